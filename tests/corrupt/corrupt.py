#!/usr/bin/env python3
"""Seeded corruptions of the sample's files, each run through the real program.

Builds the sample data once with mksample, then for each case damages one file (or one
member of an archive) of a copy of it: a truncation, flipped bytes, a zeroed header, a
huge count or an offset outside the file. The program runs headless on the copy for a
bounded number of frames, on a walk that reads the damaged file: a battle file's case runs
into the hall's battle, an effect file's case plays the action whose effect reads it (Fire
in the hall's battle, the rites in the Rite Keeper's battle), a movie's case takes the way
out to the closing movie, and a boss model's case plays its effect through `hmdata fx
trace`. The run is judged:

  named   the program said what was wrong, in a line on standard error naming the file
  clean   no line at all and a normal exit: the damage changed nothing the game reads
  crash   a signal or an exit status other than 0 or 1
  hang    the time bound passed
  report  a sanitizer wrote a report
  silent  the program exited 1, or wrote lines, but none of them names the damaged file;
          or it looked clean, but a run with the debug output on shows a refusal that
          standard error kept to itself
  unnamed a --named case ran clean
  misnamed a line blames an archive entry that the archive does not hold, or gives the
          archive lookup's own line ("OFFSET ERROR"), which names no archive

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
# The effects' files: the common effect textures the battle loads beside SEFFECT1, the
# effect archive's members of the modules that the effect walks play (found by the loose
# copies of each module's folder), the boss model files, and the closing movie.
EFFECT_FILES = ["kv3/data/battle/SEFFECT2.TEX", "kv3/data/battle/SEFFECT3.TEX"]
EFFECT_ARCHIVE = "kv3/data/battle/mdemo.lgp"
# What an effect archive member is read as: the binary forms of sprite tables (.S),
# textures (.TEX) and models (.RSD, .P); the sources beside them are not read.
EFFECT_KINDS = (".S", ".TEX", ".RSD", ".P")
# A boss model file and the module that reads it, played alone on the sample's stage.
BOSS_FILES = [("kv3/data/battle/ENEMY331.DAT", "SUMMON/LASTBOSS"),
              ("kv3/data/battle/ENEMY012.DAT", "weapon/weapon1")]
MOVIES = ["kv3/data/movies/demo.avi"]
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

CONFIRM, DOWN, UP, LEFT, RIGHT = 0x1C, 0xD0, 0xC8, 0xCB, 0xCD


class Keys:
    """An input file built by frames, as the e2e tests build theirs (e2e/recorded_input.h)."""

    def __init__(self, text=""):
        self.text = text

    def hold(self, key, down, up):
        self.text += "%d key 0x%02X down\n%d key 0x%02X up\n" % (down, key, up, key)
        return self

    def press(self, key, at):
        return self.hold(key, at, at + 2)


# Fire from Corvin's orb in the hall's battle (e2e/spell_cast.h): his first command window
# opens at 378, the spell list's tenth row holds Fire, and the fire burns from about 500.
def fire_walk():
    keys = Keys(BATTLE_INPUT)
    first = 378
    keys.press(DOWN, first).press(CONFIRM, first + 8)
    at = first + 24
    for _ in range(27 // 3):
        keys.press(DOWN, at)
        at += 6
    keys.press(CONFIRM, at + 8).press(CONFIRM, at + 24)
    return keys.text


FIRE_FRAMES = 560


# The rites' battle from slot 4 of the sample save file (e2e/test_enemy_attacks.cpp): the
# load screen, east along the start row and north over the terrace's line; the first three
# command windows use the reach items 71, 74 (on the Keeper) and 76 while the Keeper casts
# its rites in turn.
def rites_walk():
    keys = Keys()
    keys.press(CONFIRM, 40).press(CONFIRM, 60)
    for i in range(4):
        keys.press(DOWN, 100 + 10 * i)
    keys.press(CONFIRM, 180)
    loaded = 190
    keys.hold(LEFT, loaded + 5, loaded + 100).hold(UP, loaded + 102, loaded + 240)
    for window, place, side in [(650, 19, 0), (900, 22, UP), (1170, 24, 0)]:
        keys.press(DOWN, window).press(DOWN, window + 6).press(DOWN, window + 12)
        keys.press(CONFIRM, window + 24)
        for i in range(place):
            keys.press(DOWN, window + 50 + 6 * i)
        chosen = window + 50 + 6 * place + 10
        keys.press(CONFIRM, chosen)
        if side:
            keys.press(side, chosen + 12)
        keys.press(CONFIRM, chosen + 20)
    return keys.text


# The rites' modules and the frame by which each has played its effect (the last frame at
# which that test sees it, and some more).
RITES = [("SPECIAL/KAEN", 560), ("SPECIAL/REZA2", 640), ("SPECIAL/MIZU", 720),
         ("SPECIAL/TANE", 810), ("special/sander", 930), ("SPECIAL/KEMU1", 1220),
         ("SPECIAL/BAKYU", 1040), ("SPECIAL/HARI", 1175), ("SPECIAL/HAKAI", 1185),
         ("SPECIAL/JIBAKU2", 1315), ("SPECIAL/DOKUFUKI", 1440), ("special/renbaku", 1425)]

# The gate's way out (e2e/recorded_input.h): play ends through the closing movie.
WAY_OUT_INPUT = Keys().hold(DOWN, 5, 200).hold(RIGHT, 200, 400).text
WAY_OUT_FRAMES = 3000


class Walk:
    """What a case plays to reach its damaged file: the program with an input for a number
    of frames (from a save slot when `save`), or one effect module through the trace tool."""

    def __init__(self, kind, text="", frames=0, save=False, module=None):
        self.kind, self.text, self.frames, self.save, self.module = kind, text, frames, save, module


FIELD, HALL, FIRE, WAY_OUT = "field", "hall", "fire", "way out"


def walk_of(kind, frames, args):
    if kind == FIELD:
        return Walk(FIELD, INPUT, args.frames)
    if kind == HALL:
        return Walk(HALL, BATTLE_INPUT, BATTLE_FRAMES)
    if kind == FIRE:
        return Walk(FIRE, fire_walk(), FIRE_FRAMES)
    if kind == WAY_OUT:
        return Walk(WAY_OUT, WAY_OUT_INPUT, WAY_OUT_FRAMES)
    if kind == "rites":
        return Walk("rites", rites_walk(), frames, save=True)
    return Walk(kind, frames=frames, module=kind[len("trace "):])

SANITIZER = re.compile(r"AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|"
                       r"runtime error:|ThreadSanitizer")


def lgp_entries(data):
    """The entries of an archive: (name, folder or "", data offset). A name stored more than
    once has the folder of its copy from the archive's folder groups."""
    count = struct.unpack_from("<I", data, 12)[0]
    entries = []
    for i in range(count):
        entry = 16 + 27 * i
        name = data[entry:entry + 20].split(b"\0")[0].decode("latin-1")
        entries.append([name, "", struct.unpack_from("<I", data, entry + 20)[0]])
    at = 16 + 27 * count + 30 * 30 * 4
    groups = struct.unpack_from("<H", data, at)[0]
    at += 2
    for _ in range(groups):
        copies = struct.unpack_from("<H", data, at)[0]
        at += 2
        for _ in range(copies):
            folder = data[at:at + 128].split(b"\0")[0].decode("latin-1")
            entries[struct.unpack_from("<H", data, at + 128)[0]][1] = folder
            at += 130
    return entries


def lgp_member(data, member):
    """The data range of an archive member, "NAME" or "FOLDER/NAME" for a name stored more
    than once: (start, size)."""
    folder, _, name = member.rpartition("/")
    for entry_name, entry_folder, at in lgp_entries(data):
        if entry_name.lower() == name.lower() and \
                (not entry_folder or entry_folder.lower().endswith(folder.lower())):
            return at + 24, struct.unpack_from("<I", data, at + 20)[0]
    raise KeyError(member)


def damage(data, start, size, kind, rng, in_place=False):
    """`data` with the range [start, start + size) damaged by `kind`. An archive member cut
    `in_place` keeps the archive whole and gives the member a smaller size in its header."""
    out = bytearray(data)
    head = min(size, HEAD)
    if kind == "truncate" and in_place:
        struct.pack_into("<I", out, start - 4, rng.randrange(0, max(size, 1)))
        return bytes(out)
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


def module_members(pristine, folder):
    """The effect archive's members that a module reads: the binary files of its folder's
    loose copy, as "FOLDER/NAME" (the archive tells copies of a name apart by folder)."""
    battle = os.path.join(pristine, "kv3/data/battle")
    here = battle
    for part in folder.split("/"):
        found = [n for n in os.listdir(here) if n.lower() == part.lower()]
        if not found:
            return []
        here = os.path.join(here, found[0])
    with open(os.path.join(pristine, EFFECT_ARCHIVE), "rb") as f:
        stored = {(n.lower(), d.lower()) for n, d, _ in lgp_entries(f.read())}
    names = sorted(n for n in os.listdir(here) if os.path.splitext(n)[1].upper() in EFFECT_KINDS)
    return [folder + "/" + n for n in names
            if any(s == n.lower() and (not d or d.endswith(folder.lower())) for s, d in stored)]


def target_list(which, pristine):
    """The damaged files and members of sets, each with the walk that reads it: "field"
    (what the first seconds read), "battle" (the hall's battle), "effects" (the effects'
    textures, sprite tables and models, the boss models and the movie), several of them
    separated by commas, or "all" (the three in that order). A case of one set is the same
    case in a longer list only when it draws a target of its own set."""
    if which == "all":
        which = "field,battle,effects"
    targets = []
    for name in which.split(","):
        targets += set_targets(name, pristine)
    return targets


def set_targets(name, pristine):
    if name == "field":
        return [(f, None, (FIELD, 0)) for f in FILES] + [(p, m, (FIELD, 0)) for p, m in MEMBERS]
    if name == "battle":
        return [(f, None, (HALL, 0)) for f in BATTLE_FILES] + \
            [(p, m, (HALL, 0)) for p, m in BATTLE_MEMBERS]
    effects = [(f, None, (HALL, 0)) for f in EFFECT_FILES]
    effects += [(EFFECT_ARCHIVE, m, (FIRE, 0)) for m in module_members(pristine, "MAGIC/FIRE")]
    for folder, frames in RITES:
        effects += [(EFFECT_ARCHIVE, m, ("rites", frames))
                    for m in module_members(pristine, folder)]
    effects += [(f, None, ("trace " + module, 60)) for f, module in BOSS_FILES]
    effects += [(f, None, (WAY_OUT, 0)) for f in MOVIES]
    return effects


def target_sets(text):
    """The --targets argument, checked."""
    if text != "all" and any(n not in ("field", "battle", "effects") for n in text.split(",")):
        raise argparse.ArgumentTypeError("not all, field, battle or effects: " + text)
    return text


def make_case(number, seed, pristine, targets):
    """The case's target, its walk, kind and damaged bytes, all drawn from its own seed."""
    rng = random.Random(seed * 1000003 + number)
    path, member, walk = targets[rng.randrange(len(targets))]
    kind = KINDS[rng.randrange(len(KINDS))]
    with open(os.path.join(pristine, path), "rb") as f:
        data = f.read()
    start, size = lgp_member(data, member) if member else (0, len(data))
    # A cut effect member is cut inside its archive, where the effect's reader meets it;
    # the field's and battle's members cut their archive, as their fixed sets have it.
    in_place = member is not None and path == EFFECT_ARCHIVE
    return path, member, walk, kind, damage(data, start, size, kind, rng, in_place)


def copy_tree(pristine, root, damaged_path, damaged_bytes, walk=None):
    """A copy of the sample in `root`: links for the files, new bytes for the damaged one.
    The trace tool writes the battle folder's common textures from their sources: for its
    walks that folder's own files (but its archives) are copies."""
    written = os.path.normpath("kv3/data/battle") if walk and walk.module else None
    for folder, _, files in os.walk(pristine):
        rel = os.path.relpath(folder, pristine)
        os.makedirs(os.path.join(root, rel), exist_ok=True)
        for name in files:
            source = os.path.join(folder, name)
            target = os.path.join(root, rel, name)
            if os.path.normpath(os.path.join(rel, name)) == os.path.normpath(damaged_path):
                with open(target, "wb") as f:
                    f.write(damaged_bytes)
            elif os.path.normpath(rel) == written and not name.lower().endswith(".lgp"):
                shutil.copyfile(source, target)
            else:
                os.link(source, target)


def names_file(line, path, member):
    """The line names the damaged file (or the archive member) by its file name."""
    words = [os.path.basename(path)]
    if member:
        words.append(member.rpartition("/")[2])
    low = line.lower()
    return any(w.lower() in low for w in words)


def run_program(args, root, walk, debug=False):
    """The walk's exit status (None: the time bound passed) and standard error."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("HARROWMERE_")}
    env.update(SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    if walk.module:
        command = [args.hmdata, "fx", "trace", walk.module, "--frames", str(walk.frames),
                   "--root", root]
    else:
        command = [args.program]
        # The field's walk reads the tree's input file, which its cases damage.
        replayed = os.path.join(root, "play.txt" if walk.kind == FIELD else "walk.txt")
        if walk.kind != FIELD:
            with open(replayed, "w") as f:
                f.write(walk.text)
        if walk.save:
            os.makedirs(os.path.join(root, "kv3/save"), exist_ok=True)
            shutil.copyfile(os.path.join(root, "kv3/sample_save00.kv3"),
                            os.path.join(root, "kv3/save/save00.kv3"))
        env.update(HARROWMERE_REGISTRY=os.path.join(root, "harrowmere.reg"),
                   HARROWMERE_ROOT=root, HARROWMERE_FRAMES=str(walk.frames),
                   HARROWMERE_FIXED_CLOCK="17", HARROWMERE_INPUT=replayed)
    if debug:
        env["HARROWMERE_DEBUG"] = "1"
    try:
        done = subprocess.run(command, env=env, cwd=root, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, timeout=args.timeout)
        return done.returncode, done.stderr.decode("latin-1")
    except subprocess.TimeoutExpired as e:
        return None, (e.stderr or b"").decode("latin-1")


ENTRY_LABEL = re.compile(r"\((\S+\.lgp) entry ([^)]+)\)", re.IGNORECASE)


def archive_entries(pristine):
    """The entry names of every archive of the sample, by the archive's file name."""
    entries = {}
    for folder, _, files in os.walk(pristine):
        for name in files:
            if name.lower().endswith(".lgp"):
                with open(os.path.join(folder, name), "rb") as f:
                    entries[name.lower()] = {n.lower() for n, _, _ in lgp_entries(f.read())}
    return entries


def misnames(line, entries):
    """The line takes an entry the archive lacks for one of its files, or is the archive
    lookup's own line."""
    if "OFFSET ERROR" in line:
        return True
    return any(entry.lower() not in entries.get(archive.lower(), {entry.lower()})
               for archive, entry in ENTRY_LABEL.findall(line))


def refusals(err):
    """The debug lines that tell of a refusal, in the words the engine marks them with."""
    return [l.strip() for l in err.splitlines() if "ERROR" in l or "refused" in l]


def run_case(number, args, pristine, work, targets, baselines):
    path, member, walk_key, kind, damaged = make_case(number, args.seed, pristine, targets)
    walk = walk_of(*walk_key, args)
    said, baseline = baselines[walk.kind]
    root = os.path.join(work, "case%04d" % number)
    copy_tree(pristine, root, path, damaged, walk)
    code, err = run_program(args, root, walk)
    # What the undamaged walk says too (the trace tool's own lines) is no case's.
    lines = [l for l in err.splitlines() if l.strip() and l.strip() not in said]
    if code is None:
        verdict = "hang"
    elif SANITIZER.search(err):
        verdict = "report"
    elif code < 0 or code not in (0, 1):
        verdict = "crash"
    elif any(misnames(l, args.entries) for l in lines):
        verdict = "misnamed"
        lines = [next(l for l in lines if misnames(l, args.entries))]
    elif any(names_file(l, path, member) for l in lines):
        verdict = "named"
    elif code == 0 and not lines:
        verdict = "clean"
        # A reader that refuses in its debug line alone looks clean from outside.
        _, debug_err = run_program(args, root, walk, debug=True)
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
    parser.add_argument("--hmdata", help="the data tool, which plays the boss models' "
                        "effects (default: beside --mksample's folder)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--targets", default="all", type=target_sets,
                        help="the files damaged: all, or field (the first seconds), battle (the "
                        "hall's battle), effects, or several separated by commas")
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
    args.hmdata = os.path.abspath(args.hmdata or os.path.join(
        os.path.dirname(args.mksample), "hmdata"))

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
    # The field's first seconds read the input file: "play.txt" is one of the targets.
    with open(os.path.join(pristine, "play.txt"), "w") as f:
        f.write(INPUT)
    before = snapshot(pristine)
    args.entries = archive_entries(pristine)
    targets = target_list(args.targets, pristine)
    cases = list(range(args.first, args.first + args.count))
    cases += [n for n in args.named if n not in cases]

    # The undamaged sample's own lines and debug refusals are no case's, on each walk the
    # cases take (the longest of each kind: a shorter one says no more).
    longest = {}
    for n in cases:
        walk = walk_of(*make_case(n, args.seed, pristine, targets)[2], args)
        if walk.kind not in longest or walk.frames > longest[walk.kind].frames:
            longest[walk.kind] = walk

    def baseline(walk):
        undamaged = os.path.join(work, "undamaged " + walk.kind.replace("/", "_"))
        copy_tree(pristine, undamaged, "", b"", walk)
        said = {l.strip() for l in run_program(args, undamaged, walk)[1].splitlines()}
        debug = set(refusals(run_program(args, undamaged, walk, debug=True)[1]))
        shutil.rmtree(undamaged, ignore_errors=True)
        return walk.kind, (said, debug)

    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        baselines = dict(pool.map(baseline, longest.values()))
        for result in pool.map(lambda n: run_case(n, args, pristine, work, targets, baselines),
                               cases):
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
