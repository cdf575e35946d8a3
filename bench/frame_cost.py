#!/usr/bin/env python3
"""What a frame of the real program costs: the whole process's CPU (user and system, every
thread) and the wall time, a frame, on each back end, for the stretches of play that matter.

Each stretch is the sample played headless with recorded input and the fixed clock, run
to two frame bounds inside the stretch; the cost a frame is the difference of the two
runs' costs over the difference of their bounds, so that start-up, loading and the way to
the stretch cancel. The runs of all back ends are interleaved, and each figure is the
median of --runs rounds (5).

    bench/frame_cost.py                      # every stretch, five rounds
    bench/frame_cost.py --quick              # one round, two stretches, shorter bounds
    bench/frame_cost.py --mesa-threads 2,4   # Direct3D with those Mesa thread counts too
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

# Scan codes of the default bindings.
UP, DOWN, LEFT, RIGHT = 0xC8, 0xD0, 0xCB, 0xCD
CONFIRM, MENU, HOME = 0x1C, 0x2A, 0xC7


def hold(key, start, end):
    return [(start, key, "down"), (end, key, "up")]


def press(key, at):
    return hold(key, at, at + 2)


# name, budget constant, input events, short bound, long bound (frames), what it shows.
STRETCHES = [
    ("field", "FIELD_FRAME_MS", hold(DOWN, 5, 2000), 80, 380,
     "the gate, walking south into its lower wall"),
    ("battle", "BATTLE_FRAME_MS",
     hold(UP, 5, 105) + hold(UP, 140, 230) + hold(DOWN, 232, 322) + hold(UP, 324, 414) +
     hold(DOWN, 416, 434), 600, 900, "the hall's battle, the party left alone"),
    ("world_map", "WORLD_MAP_FRAME_MS",
     hold(LEFT, 5, 75) + hold(DOWN, 77, 225) + press(CONFIRM, 335) + press(HOME, 339), 360,
     660, "the world map around the party, its message closed"),
    ("menu", "MENU_FRAME_MS", press(MENU, 10), 90, 390, "the main menu over the field"),
    ("orb_screen", "MENU_FRAME_MS",
     press(MENU, 10) + press(DOWN, 70) + press(DOWN, 78) + press(CONFIRM, 86) +
     press(CONFIRM, 94), 150, 450, "the orb screen of the leader"),
    ("field_window", "FIELD_FRAME_MS", hold(RIGHT, 5, 30) + press(CONFIRM, 40), 110, 400,
     "the gate with the villager's message window, its page typed"),
    ("field_window4", "FIELD_FRAME_MS",
     hold(DOWN, 5, 83) + hold(RIGHT, 85, 137) + press(CONFIRM, 142), 200, 500,
     "the gate with the notice board's four message windows, typed and held open"),
]
QUICK_STRETCHES = ("field", "menu")


def budgets():
    """The module frames of budget_reference.h, in milliseconds."""
    found = {}
    with open(os.path.join(HERE, "budget_reference.h")) as f:
        for m in re.finditer(r"constexpr double (\w+_FRAME_MS) = ([0-9.]+);", f.read()):
            found[m.group(1)] = float(m.group(2))
    return found


def input_text(events):
    return "".join("%d key 0x%02X %s\n" % e for e in sorted(events))


class Sample:
    """The sample data set in a folder of its own, with the back end chosen per run."""

    def __init__(self, mksample):
        self.root = tempfile.mkdtemp(prefix="frame_cost.")
        subprocess.run([mksample, self.root], check=True, stdout=subprocess.DEVNULL)

    def choose(self, software):
        cfg, words = os.path.join(self.root, "APP.CFG"), os.path.join(self.root, "sw.cfg")
        if software:
            with open(cfg, "w") as f:
                f.write("sw.cfg\n")
            with open(words, "w") as f:
                f.write("640 480 np hw nosys full nocaps alpha d3d2 sw\n")
        else:
            for path in (cfg, words):
                if os.path.exists(path):
                    os.remove(path)

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)


# name, software rasteriser, LP_NUM_THREADS (None: unset, the program's own choice).
def back_ends(extra_threads):
    ends = [("d3d_1_thread", False, "1"), ("d3d_default", False, None)]
    ends += [("d3d_%s_threads" % n, False, n) for n in extra_threads]
    ends.append(("sw", True, None))
    return ends


def run_environment(sample, input_path, frames, threads, **more):
    """The environment of a headless run of the sample to `frames` frames."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("HARROWMERE_") and k != "LP_NUM_THREADS"}
    env.update(SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
               HARROWMERE_REGISTRY=os.path.join(sample.root, "harrowmere.reg"),
               HARROWMERE_ROOT=sample.root, HARROWMERE_INPUT=input_path,
               HARROWMERE_FIXED_CLOCK="17", HARROWMERE_FRAMES=str(frames), **more)
    if threads is not None:
        env["LP_NUM_THREADS"] = threads
    return env


def run_once(program, sample, input_path, frames, software, threads):
    """CPU seconds, wall seconds and context switches of one run to `frames` frames."""
    sample.choose(software)
    env = run_environment(sample, input_path, frames, threads)
    start = time.monotonic()
    child = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
    err = child.stderr.read()
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit("%s ended with status %d after %d frames:\n%s" %
                 (program, child.returncode, frames, err.decode(errors="replace")))
    return (usage.ru_utime + usage.ru_stime, wall, usage.ru_nvcsw + usage.ru_nivcsw)


def measure(program, sample, stretches, ends, rounds, quick):
    """Per stretch and back end: lists of (cpu ms, wall ms, switches) a frame, one a round."""
    results = {(s[0], e[0]): [] for s in stretches for e in ends}
    inputs = {}
    for name, _, events, _, _, _ in stretches:
        inputs[name] = os.path.join(sample.root, "input-%s.txt" % name)
        with open(inputs[name], "w") as f:
            f.write(input_text(events))
    for r in range(rounds):
        for name, _, _, short, long, _ in stretches:
            if quick:
                long = short + (long - short) // 3
            for end, software, threads in ends:
                a = run_once(program, sample, inputs[name], short, software, threads)
                b = run_once(program, sample, inputs[name], long, software, threads)
                n = long - short
                results[(name, end)].append(((b[0] - a[0]) * 1000 / n, (b[1] - a[1]) * 1000 / n,
                                             (b[2] - a[2]) / n))
        print("round %d of %d done" % (r + 1, rounds), file=sys.stderr)
    return results


def report(results, stretches, ends, frame_ms):
    print("%-13s %-15s %9s %9s %7s %8s %9s" %
          ("stretch", "back end", "cpu ms", "wall ms", "cpu/sw", "budget", "switches"))
    for name, budget, _, _, _, what in stretches:
        sw = statistics.median(x[0] for x in results[(name, "sw")])
        for end, _, _ in ends:
            rows = results[(name, end)]
            cpu = statistics.median(x[0] for x in rows)
            wall = statistics.median(x[1] for x in rows)
            switches = statistics.median(x[2] for x in rows)
            ratio = "%6.1fx" % (cpu / sw) if sw > 0 else "      -"
            print("%-13s %-15s %9.2f %9.2f %7s %7.0f%% %9.1f" %
                  (name, end, cpu, wall, ratio, 100 * cpu / frame_ms[budget], switches))
        print("%-13s (%s, a %.0f ms frame)" % ("", what, frame_ms[budget]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(HERE), "build"),
                        help="the build folder (harrowmere and tools/mksample)")
    parser.add_argument("--program", help="the program (default: harrowmere in --build)")
    parser.add_argument("--mksample", help="the sample's builder (default: in --build)")
    parser.add_argument("--runs", type=int, default=5, help="rounds, of which the median")
    parser.add_argument("--quick", action="store_true",
                        help="one round (unless --runs), %s only, a third of the frames" %
                        " and ".join(QUICK_STRETCHES))
    parser.add_argument("--stretch", action="append", choices=[s[0] for s in STRETCHES],
                        help="measure only this stretch (may be given more than once)")
    parser.add_argument("--mesa-threads", default="",
                        help="comma-separated LP_NUM_THREADS values to measure as well")
    args = parser.parse_args()
    rounds = args.runs
    if args.quick and "--runs" not in sys.argv:
        rounds = 1
    chosen = args.stretch or (QUICK_STRETCHES if args.quick else [s[0] for s in STRETCHES])
    stretches = [s for s in STRETCHES if s[0] in chosen]
    ends = back_ends([n for n in args.mesa_threads.split(",") if n])
    frame_ms = budgets()
    program = args.program or os.path.join(args.build, "harrowmere")
    sample = Sample(args.mksample or os.path.join(args.build, "tools", "mksample"))
    try:
        results = measure(program, sample, stretches, ends, max(rounds, 1), args.quick)
    finally:
        sample.close()
    print("cost a frame, medians of %d round%s on %d cores (the process's affinity):" %
          (rounds, "" if rounds == 1 else "s", len(os.sched_getaffinity(0))))
    report(results, stretches, ends, frame_ms)


if __name__ == "__main__":
    main()
