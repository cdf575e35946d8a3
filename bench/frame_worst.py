#!/usr/bin/env python3
"""The worst frames of the real program: each frame's wall and CPU time (the whole process,
every thread), on each back end, for the stretches where a hitch would show: the rites'
battle, a summon's battle and the world map, each from its first frame, first uses
included.

Each stretch is the sample played headless with recorded input and the fixed clock; the
program writes every frame's times (HARROWMERE_FRAME_TIMES). The runs of the back ends are
interleaved; each round gives a stretch's worst frame, its 99th percentile and its mean,
and each figure printed is the median of --runs rounds (3), so that one frame slowed by
another process on the machine does not stand for the program.

    bench/frame_worst.py                  # every stretch, three rounds
    bench/frame_worst.py --quick          # one round, the world map only
    bench/frame_worst.py --stretch rites_battle --runs 5
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import frame_cost  # noqa: E402

UP, DOWN, LEFT, RIGHT = frame_cost.UP, frame_cost.DOWN, frame_cost.LEFT, frame_cost.RIGHT
CONFIRM, MENU, HOME = frame_cost.CONFIRM, frame_cost.MENU, frame_cost.HOME
RUN = 0x1D
hold, press = frame_cost.hold, frame_cost.press


def keep_confirming(start, end):
    return [e for f in range(start, end, 20) for e in press(CONFIRM, f)]


def load_slot(slot):
    """The load screen: continue, file 1, down to the slot, load; the field is back at 190."""
    events = press(CONFIRM, 40) + press(CONFIRM, 60)
    for i in range(slot):
        events += press(DOWN, 100 + 10 * i)
    return events + press(CONFIRM, 180)


LOADED = 190


def rites_battle():
    """Save slot 4, east along the terrace and north over its line into the rites' battle;
    three items used as the command windows open, then blows until the battle is won."""
    events = load_slot(4) + hold(LEFT, LOADED + 5, LOADED + 100) + hold(UP, LOADED + 102,
                                                                        LOADED + 240)
    for window, place, side_key in ((650, 19, 0), (900, 22, UP), (1170, 24, 0)):
        events += press(DOWN, window) + press(DOWN, window + 6) + press(DOWN, window + 12)
        events += press(CONFIRM, window + 24)
        for i in range(place):
            events += press(DOWN, window + 50 + 6 * i)
        chosen = window + 50 + 6 * place + 10
        events += press(CONFIRM, chosen)
        if side_key:
            events += press(side_key, chosen + 12)
        events += press(CONFIRM, chosen + 20)
    return events + keep_confirming(1700, 2600)


RUN_BATTLE, RUN_FIRST_TURN = 207, 604 - (433 - 207)


def hall_run(release):
    """Up to the hall's gateway and up and down the hall at a run; the battle rolls at 207."""
    events = hold(UP, 33, 48) + hold(RUN, 33, 48)
    start, key = 78, UP
    while start + 22 < release:
        events += hold(key, start, start + 22) + hold(RUN, start, start + 22)
        start += 24
        key = DOWN if key == UP else UP
    return events + hold(key, start, release) + hold(RUN, start, release)


def summon_battle(index):
    """The hall's battle: Corvin calls summon `index` from his list, then Attack."""
    events = hall_run(RUN_BATTLE + 1)
    events += press(DOWN, RUN_FIRST_TURN) + press(DOWN, RUN_FIRST_TURN + 8)
    events += press(CONFIRM, RUN_FIRST_TURN + 16)
    at = RUN_FIRST_TURN + 32
    for _ in range(index):
        events += press(DOWN, at)
        at += 6
    events += press(CONFIRM, at + 8) + press(CONFIRM, at + 24)
    return events + keep_confirming(at + 200, at + 700)


def two_battles():
    """The hall's battle fought by Attack and won by 1004; then on up and down the hall at a
    run into the next battle, fought the same way."""
    events = hall_run(RUN_BATTLE + 1) + keep_confirming(RUN_FIRST_TURN, 1004)
    start, key = 1010, UP
    while start < 2300:
        events += hold(key, start, start + 22) + hold(RUN, start, start + 22)
        start += 24
        key = DOWN if key == UP else UP
    return events + keep_confirming(1010, 2400)


# name, budget constant, input events, first and last frame of the stretch, what it shows.
STRETCHES = [
    ("rites_battle", "BATTLE_FRAME_MS", rites_battle(), 440, 2600,
     "the rites' battle: ten rites, three items, the party's blows"),
    ("summon_battle", "BATTLE_FRAME_MS", summon_battle(2), 215, 1020,
     "the hall's battle with the flame summon called"),
    ("two_battles", "BATTLE_FRAME_MS", two_battles(), 1010, 2400,
     "the hall's battle won, then the hall run on into a second battle, won too"),
    ("world_map", "WORLD_MAP_FRAME_MS",
     hold(LEFT, 5, 75) + hold(DOWN, 77, 225) + press(CONFIRM, 335) + press(HOME, 339), 230,
     660, "the world map from its first frame, its message opened and closed"),
]
QUICK_STRETCHES = ("world_map",)


def run_frames(program, sample, input_path, frames, software, threads, times_path):
    """Each frame's (wall ms, cpu ms, resident KiB), from the program's record of its presents."""
    sample.choose(software)
    env = frame_cost.run_environment(sample, input_path, frames, threads,
                                     HARROWMERE_FRAME_TIMES=times_path)
    done = subprocess.run([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if done.returncode != 0:
        sys.exit("%s ended with status %d:\n%s" %
                 (program, done.returncode, done.stderr.decode(errors="replace")))
    with open(times_path) as f:
        # Line k is the frame that ends at present k + 2.
        return [tuple(float(x) for x in line.split()) for line in f if line.strip()]


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * p / 100))]


def summary(times, first, last):
    """Worst, 99th percentile and mean of wall and of CPU, the worst frame's number, and the
    resident memory at the first and the last frame."""
    span = times[max(first - 2, 0):max(last - 1, 0)]
    wall = [t[0] for t in span]
    cpu = [t[1] for t in span]
    worst_at = first + max(range(len(cpu)), key=lambda i: cpu[i])
    return dict(wall_worst=max(wall), wall_p99=percentile(wall, 99),
                wall_mean=statistics.mean(wall), cpu_worst=max(cpu),
                cpu_p99=percentile(cpu, 99), cpu_mean=statistics.mean(cpu), worst_at=worst_at,
                rss_first=span[0][2] / 1024, rss_last=span[-1][2] / 1024)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(frame_cost.HERE),
                                                        "build"))
    parser.add_argument("--program", help="the program (default: harrowmere in --build)")
    parser.add_argument("--mksample", help="the sample's builder (default: in --build)")
    parser.add_argument("--runs", type=int, default=3, help="rounds, of which the median")
    parser.add_argument("--quick", action="store_true",
                        help="one round (unless --runs), %s only" % " and ".join(QUICK_STRETCHES))
    parser.add_argument("--stretch", action="append", choices=[s[0] for s in STRETCHES])
    args = parser.parse_args()
    rounds = 1 if args.quick and "--runs" not in sys.argv else max(args.runs, 1)
    chosen = args.stretch or (QUICK_STRETCHES if args.quick else [s[0] for s in STRETCHES])
    stretches = [s for s in STRETCHES if s[0] in chosen]
    ends = [("d3d_1_thread", False, "1"), ("sw", True, None)]
    frame_ms = frame_cost.budgets()
    program = args.program or os.path.join(args.build, "harrowmere")
    sample = frame_cost.Sample(args.mksample or os.path.join(args.build, "tools", "mksample"))
    results = {}
    started = time.monotonic()
    try:
        for name, _, events, _, last, _ in stretches:
            path = os.path.join(sample.root, "input-%s.txt" % name)
            with open(path, "w") as f:
                f.write(frame_cost.input_text(events))
        times_path = os.path.join(sample.root, "frame-times.txt")
        for r in range(rounds):
            for name, _, _, first, last, _ in stretches:
                for end, software, threads in ends:
                    times = run_frames(program, sample,
                                       os.path.join(sample.root, "input-%s.txt" % name),
                                       last + 2, software, threads, times_path)
                    results.setdefault((name, end), []).append(summary(times, first, last))
            print("round %d of %d done (%.0f s)" % (r + 1, rounds, time.monotonic() - started),
                  file=sys.stderr)
    finally:
        sample.close()
    print("frames in ms, medians of %d round%s on %d cores (the process's affinity):" %
          (rounds, "" if rounds == 1 else "s", len(os.sched_getaffinity(0))))
    print("%-14s %-13s %8s %8s %8s %8s %8s %8s %7s %6s %15s" %
          ("stretch", "back end", "cpu max", "cpu p99", "cpu mean", "wall max", "wall p99",
           "wall mean", "half", "at", "resident MiB"))
    over = False
    for name, budget, _, first, last, what in stretches:
        half = frame_ms[budget] / 2
        for end, _, _ in ends:
            rows = results[(name, end)]
            m = {k: statistics.median(r[k] for r in rows) for k in rows[0]}
            fits = m["cpu_worst"] <= half and m["wall_worst"] <= half
            over = over or not fits
            print("%-14s %-13s %8.2f %8.2f %8.2f %8.2f %8.2f %9.2f %7s %6d %7.1f->%6.1f" %
                  (name, end, m["cpu_worst"], m["cpu_p99"], m["cpu_mean"], m["wall_worst"],
                   m["wall_p99"], m["wall_mean"], "fits" if fits else "OVER",
                   int(m["worst_at"]), m["rss_first"], m["rss_last"]))
        print("%-14s (%s; frames %d-%d, half of the %.0f ms frame is %.1f ms)" %
              ("", what, first, last, frame_ms[budget], half))
    if over:
        print("a worst frame is over half its budget")


if __name__ == "__main__":
    main()
