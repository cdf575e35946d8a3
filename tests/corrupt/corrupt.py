#!/usr/bin/env python3
"""Seeded corruptions of the sample's files, each run through the real program.

Builds the sample data once with mksample, then for each case damages one file (or one
member of an archive) of a copy of it: a truncation, flipped bytes, a zeroed header, a
huge count or an offset outside the file. The program runs headless on the copy for a
bounded number of frames (a battle file's case runs into the hall's battle), and the run
is judged:

  named   the program said what was wrong, in a line on standard error naming the file
  clean   no line at all and a normal exit: the damage changed nothing the game reads
  crash   a signal or an exit status other than 0 or 1
  hang    the time bound passed
  report  a sanitizer wrote a report
  silent  the program exited 1, or wrote lines, but none of them names the damaged file;
          or it looked clean, but a run with the debug output on shows a refusal that
          standard error kept to itself
  unnamed a --named case ran clean

Exit status 0 when every case is named or clean (and every --named case named), 1
otherwise; --list shows each case.
"""

import argparse
import concurrent.futures
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile

# The files the game reads in its first seconds on the sample, by the data root.
FILES = [
    "harrowmere.reg",
    "play.txt",
    "FIGSTAND.A",
    "FIGWALK.A",
    "FIGRUN.A",
    "kv3/data/field/PBODY.P",
    "kv3/data/field/PBODY.RSD",
    "kv3/data/field/FIGR.HRC",
    "kv3/data/field/hand_1.TEX",
    "kv3/data/kernel/kernel.bin",
    "kv3/data/kernel/window.bin",
    "kv3/data/sound/audio.fmt",
    "kv3/data/sound/audio.dat",
]
# Archive members, damaged inside the archive.
MEMBERS = [
    ("kv3/data/field/fdemo.lgp", "hm_gate"),
    ("kv3/data/field/fdemo.lgp", "MAPLIST"),
    ("kv3/data/menu/menu_us.lgp", "usfont_h.TEX"),
    ("kv3/data/menu/menu_us.lgp", "usfont_a_h.TEX"),
    ("kv3/data/menu/menu_us.lgp", "btl_win_h.TEX"),
]
# The battle's files, read when the hall's battle comes: the scene archive, the camera
# scripts, the shadow and marker models, the common effect texture, and the members of the
# battle archive its models and stage come from (the party's three, the two enemies', the
# stage's).
BATTLE_FILES = [
    "kv3/data/battle/demo.bin",
    "kv3/data/battle/camdat0.bin",
    "kv3/data/battle/KAGE.DAT",
    "kv3/data/battle/MARK.DAT",
    "kv3/data/battle/SEFFECT1.TEX",
]
BATTLE_MEMBERS = [("kv3/data/battle/bdemo.lgp", name) for name in [
    "RSAA", "RSAB", "RSAN", "RSCK", "RSDA", "RTAA", "RTAB", "RTAO", "RTDA", "RUAA", "RUAB",
    "RUAS", "RUDA", "DWAA", "DWAB", "DWAM", "DWDA", "DXAA", "DXAB", "DXCK", "DXDA", "OGAA",
    "OGAB", "OGAM", "SBAA", "SBAB", "SBCK", "SBDA"]]
KINDS = ["truncate", "flip", "zero_header", "huge_count", "offset_outside"]
# Damage other than a truncation lands in a file's first bytes, where its counts,
# offsets and headers lie: a flipped pixel or sample is no fault a reader can see.
HEAD = 256

# Left Shift opens the main menu over the field, which reads the menu's textures.
INPUT = "# corrupted-input campaign\n20 key 0x2A down\n22 key 0x2A up\n"
# Up to the gateway and up and down the hall at a run (the arrows with the run key), the
# last leg released at frame 208: with the fixed clock the hall's battle begins at 207 (as
# the e2e battle tests' hall run has it), and the run ends as the battle plays.
def hall_run(release):
    legs = [(33, 48, 0xC8)]
    start, key = 78, 0xC8
    while start + 22 < release:
        legs.append((start, start + 22, key))
        start, key = start + 24, 0xD0 if key == 0xC8 else 0xC8
    legs.append((start, release, key))
    lines = []
    for down, up, arrow in legs:
        lines += [(down, arrow, "down"), (down, 0x1D, "down"), (up, arrow, "up"), (up, 0x1D, "up")]
    return "".join("%d key 0x%02X %s\n" % line for line in lines)


BATTLE_INPUT = hall_run(208)
BATTLE_FRAMES = 424
# The display options of the software rasteriser.
SOFTWARE_RASTERISER = "640 480 np hw nosys full nocaps alpha d3d2 sw"


def is_battle(path):
    return any(path == p for p in BATTLE_FILES) or any(path == p for p, _ in BATTLE_MEMBERS)

SANITIZER = re.compile(r"AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|"
                       r"runtime error:|ThreadSanitizer")


def lgp_member(data, name):
    """The data range of an archive member: (start, size)."""
    count = struct.unpack_from("<I", data, 12)[0]
    for i in range(count):
        entry = 16 + 27 * i
        entry_name = data[entry:entry + 20].split(b"\0")[0].decode("latin-1")
        if entry_name == name:
            at = struct.unpack_from("<I", data, entry + 20)[0]
            return at + 24, struct.unpack_from("<I", data, at + 20)[0]
    raise KeyError(name)


def damage(data, start, size, kind, rng):
    """`data` with the range [start, start + size) damaged by `kind`."""
    out = bytearray(data)
    head = min(size, HEAD)
    if kind == "truncate":
        return bytes(out[:start + rng.randrange(0, max(size, 1))])
    if kind == "flip":
        for _ in range(rng.randint(1, 8)):
            at = start + rng.randrange(head)
            out[at] ^= 1 << rng.randrange(8)
    elif kind == "zero_header":
        n = min(head, rng.choice([2, 4, 8, 16, 32, 64]))
        out[start:start + n] = bytes(n)
    else:
        at = start + (rng.randrange(max(head - 3, 1)) & ~1)
        if kind == "huge_count":
            value = rng.choice([0xFFFF, 0x7FFF, 0xFFFFFFFF, 0x7FFFFFFF, 0x10000])
        else:
            value = size + rng.randrange(1, 1 << 20)
        width = 2 if value <= 0xFFFF and rng.random() < 0.5 else 4
        field = struct.pack("<H" if width == 2 else "<I", value & (0xFFFF if width == 2 else
                                                                    0xFFFFFFFF))
        out[at:at + width] = field[:max(0, min(width, start + size - at))]
    return bytes(out)


def target_list(which):
    """The damaged files and members of a set: "field" (what the first seconds read),
    "battle", or "all" (the two, field first: a "field" case is the same case in "all" only
    when it draws a field target)."""
    field = [(f, None) for f in FILES] + MEMBERS
    battle = [(f, None) for f in BATTLE_FILES] + BATTLE_MEMBERS
    return {"field": field, "battle": battle, "all": field + battle}[which]


def make_case(number, seed, pristine, which="all"):
    """The case's target, kind and damaged bytes, all drawn from its own seed."""
    rng = random.Random(seed * 1000003 + number)
    targets = target_list(which)
    path, member = targets[rng.randrange(len(targets))]
    kind = KINDS[rng.randrange(len(KINDS))]
    with open(os.path.join(pristine, path), "rb") as f:
        data = f.read()
    start, size = lgp_member(data, member) if member else (0, len(data))
    return path, member, kind, damage(data, start, size, kind, rng)


def copy_tree(pristine, root, damaged_path, damaged_bytes):
    """A copy of the sample in `root`: links for the files, new bytes for the damaged one."""
    for folder, _, files in os.walk(pristine):
        rel = os.path.relpath(folder, pristine)
        os.makedirs(os.path.join(root, rel), exist_ok=True)
        for name in files:
            source = os.path.join(folder, name)
            target = os.path.join(root, rel, name)
            if os.path.normpath(os.path.join(rel, name)) == os.path.normpath(damaged_path):
                with open(target, "wb") as f:
                    f.write(damaged_bytes)
            else:
                os.link(source, target)


def names_file(line, path, member):
    """The line names the damaged file (or the archive member) by its file name."""
    words = [os.path.basename(path)]
    if member:
        words.append(member)
    low = line.lower()
    return any(w.lower() in low for w in words)


def run_program(args, root, debug=False, battle=False):
    """The program's exit status (None: the time bound passed) and standard error."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("HARROWMERE_")}
    env.update(SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
               HARROWMERE_REGISTRY=os.path.join(root, "harrowmere.reg"),
               HARROWMERE_ROOT=root,
               HARROWMERE_FRAMES=str(BATTLE_FRAMES if battle else args.frames),
               HARROWMERE_FIXED_CLOCK="17",
               HARROWMERE_INPUT=os.path.join(root, "battle.txt" if battle else "play.txt"))
    if debug:
        env["HARROWMERE_DEBUG"] = "1"
    try:
        done = subprocess.run([args.program], env=env, cwd=root, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, timeout=args.timeout)
        return done.returncode, done.stderr.decode("latin-1")
    except subprocess.TimeoutExpired as e:
        return None, (e.stderr or b"").decode("latin-1")


def refusals(err):
    """The debug lines that tell of a refusal, in the words the engine marks them with."""
    return [l.strip() for l in err.splitlines() if "ERROR" in l or "refused" in l]


def run_case(number, args, pristine, work, baselines):
    path, member, kind, damaged = make_case(number, args.seed, pristine, args.targets)
    battle = is_battle(path)
    baseline = baselines[battle]
    root = os.path.join(work, "case%04d" % number)
    copy_tree(pristine, root, path, damaged)
    code, err = run_program(args, root, battle=battle)
    lines = [l for l in err.splitlines() if l.strip()]
    if code is None:
        verdict = "hang"
    elif SANITIZER.search(err):
        verdict = "report"
    elif code < 0 or code not in (0, 1):
        verdict = "crash"
    elif any(names_file(l, path, member) for l in lines):
        verdict = "named"
    elif code == 0 and not lines:
        verdict = "clean"
        # A reader that refuses in its debug line alone looks clean from outside.
        _, debug_err = run_program(args, root, debug=True, battle=battle)
        hidden = [l for l in refusals(debug_err) if l not in baseline]
        if hidden:
            verdict, lines = "silent", ["(debug output only) " + hidden[0]]
    else:
        verdict = "silent"
    # The data folder's untouched files are links: a write through one would change the
    # pristine copy, which is checked at the end.
    if verdict in ("named", "clean") and not args.keep:
        shutil.rmtree(root, ignore_errors=True)
    target = path + ("[" + member + "]" if member else "")
    first = next((l for l in lines if names_file(l, path, member)), lines[0] if lines else "")
    return number, verdict, kind, target, code, first


def snapshot(root):
    state = {}
    for folder, _, files in os.walk(root):
        for name in files:
            p = os.path.join(folder, name)
            with open(p, "rb") as f:
                state[os.path.relpath(p, root)] = hash(f.read())
    return state


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the harrowmere program")
    parser.add_argument("--mksample", required=True, help="the sample data builder")
    parser.add_argument("--count", type=int, default=40, help="cases, numbered from --first")
    parser.add_argument("--first", type=int, default=0)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--targets", choices=["all", "field", "battle"], default="all",
                        help="the files damaged: all, the field's first seconds, the battle's")
    parser.add_argument("--named", type=int, nargs="*", default=[],
                        help="cases of --seed run as well, each of which must be named")
    parser.add_argument("--frames", type=int, default=50, help="frames a run is bounded to")
    parser.add_argument("--timeout", type=float, default=120, help="seconds before a hang")
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    parser.add_argument("--keep", action="store_true", help="keep every case's data folder")
    parser.add_argument("--list", action="store_true", help="one line for each case")
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)
    args.mksample = os.path.abspath(args.mksample)

    work = tempfile.mkdtemp(prefix="hm_corrupt_")
    pristine = os.path.join(work, "sample")
    subprocess.run([args.mksample, pristine], check=True, stdout=subprocess.DEVNULL)
    # The software rasteriser draws the same pictures as Direct3D on Mesa at a third of the
    # cost, as in the e2e harness (see e2e/sample_run.h); HM_E2E_DIRECT3D=1 keeps Direct3D.
    if os.environ.get("HM_E2E_DIRECT3D") != "1":
        with open(os.path.join(pristine, "APP.CFG"), "w") as f:
            f.write("sw.cfg\n")
        with open(os.path.join(pristine, "sw.cfg"), "w") as f:
            f.write(SOFTWARE_RASTERISER + "\n")
    with open(os.path.join(pristine, "play.txt"), "w") as f:
        f.write(INPUT)
    with open(os.path.join(pristine, "battle.txt"), "w") as f:
        f.write(BATTLE_INPUT)
    before = snapshot(pristine)
    # The undamaged sample's own debug refusals are no case's, on each of the two walks.
    undamaged = os.path.join(work, "undamaged")
    copy_tree(pristine, undamaged, "", b"")
    baselines = {battle: set(refusals(run_program(args, undamaged, debug=True, battle=battle)[1]))
                 for battle in (False, True)}
    shutil.rmtree(undamaged, ignore_errors=True)

    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        cases = list(range(args.first, args.first + args.count))
        cases += [n for n in args.named if n not in cases]
        for result in pool.map(lambda n: run_case(n, args, pristine, work, baselines), cases):
            results.append(result)

    tally = {}
    # A case that once showed a fault must stay named: a clean run of it is a reader that
    # stopped saying so.
    results = [(n, "unnamed" if n in args.named and v == "clean" else v, *rest)
               for n, v, *rest in results]
    for number, verdict, kind, target, code, line in results:
        tally[verdict] = tally.get(verdict, 0) + 1
        if args.list or verdict not in ("named", "clean"):
            print("case %d %s: %s of %s, exit %s: %s" % (number, verdict, kind, target, code,
                                                         line[:160]))
    unchanged = snapshot(pristine) == before
    print("%d cases (seed %d): %s; data folder %s" %
          (len(results), args.seed,
           ", ".join("%d %s" % (tally[k], k) for k in sorted(tally)),
           "unchanged" if unchanged else "CHANGED"))
    bad = any(v not in ("named", "clean") for _, v, *_ in results) or not unchanged
    if bad:
        print("kept in " + work)
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
