#!/usr/bin/env python3
"""Measures the runs a server makes every hour, side by side with a write
into a folder without an aliases file: a write whose table changed in a few
rows with the old file there (so the change summary is made), and --check of
that table against the old file. Prints a markdown table of medians: wall
time, peak memory, their ratios to the write without an old file, and the
stage times of the comparison.

Several quillet executables (say, before and after a change) are measured in
turns, each run of one next to a run of the others, so that a busy machine
weighs on all alike:

    bench/oldfile.py build-before/quillet build/quillet --size 100k
"""
import argparse
import os
import shutil
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from run import SIZES, quillet_env, run, stages_of, generate  # noqa: E402

# How many alias rows of the table change: one, 1 %, all of them.
CHANGES = {"1 row": 1, "1%": 100, "100%": 0}
RATIO_GOAL = 1.3
MEMORY_GOAL = 1.5


def changed_table(table, out, every):
    """The table with one member changed in the first alias row of each
    `every` (every=1: only the 500th alias row)."""
    with open(table, encoding="utf-8") as f:
        lines = f.read().split("\n")
    n = 0
    for i, line in enumerate(lines):
        if not line.startswith("A,"):
            continue
        if (every == 1 and n == 500) or (every > 1 and n % every == 0):
            fields = line.split(",")
            fields[-1] = "changed%d@example.org" % n
            lines[i] = ",".join(fields)
        n += 1
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines))


def tables(work, size):
    aliases, rules = SIZES[size]
    base = os.path.join(work, "base-%s.csv" % size)
    if not os.path.exists(base):
        generate("gentable.py", str(aliases), str(rules), base)
    out = {}
    for label, every in CHANGES.items():
        path = os.path.join(work, "changed-%s-%s.csv" % (size, every))
        if not os.path.exists(path):
            if every:
                changed_table(base, path, every)
            else:
                generate("gentable.py", str(aliases), str(rules), path, "--seed", "2")
        out[label] = path
    return base, out


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("quillet", nargs="+", help="quillet executables, measured in turns")
    parser.add_argument("--work", default="build/bench-oldfile")
    parser.add_argument("--size", default="100k", choices=sorted(SIZES))
    parser.add_argument("--changes", default="1 row,1%,100%")
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()

    args.quillet = [os.path.abspath(q) for q in args.quillet]
    args.work = os.path.abspath(args.work)
    os.makedirs(args.work, exist_ok=True)
    base, changed = tables(args.work, args.size)
    env = quillet_env()
    old = os.path.join(args.work, "old-aliases")
    runs_dir = os.path.join(args.work, "run")
    os.makedirs(runs_dir, exist_ok=True)
    out = os.path.join(runs_dir, "aliases")
    # The old file is the reference build's write of the unchanged table.
    if os.path.exists(out):
        os.remove(out)
    r = run([args.quillet[0], "-r", base, "-w", "-x"], runs_dir, env)
    if r.code != 0:
        sys.exit("writing the old file failed: " + r.stderr[-500:])
    shutil.move(out, old)

    paths = [("no old file", base, "write")]
    for label in args.changes.split(","):
        paths.append(("write, %s changed" % label, changed[label], "write"))
        paths.append(("--check, %s changed" % label, changed[label], "check"))

    results = {(q, p[0]): [] for q in args.quillet for p in paths}
    for _ in range(args.repeat):
        for name, table, kind in paths:
            for q in args.quillet:
                if os.path.exists(out):
                    os.remove(out)
                if name != "no old file":
                    shutil.copyfile(old, out)
                command = [q, "-r", table, "-w", "-x"] if kind == "write" else [q, "-r", table, "--check"]
                r = run(command, runs_dir, env)
                if r.code not in (0,):
                    print("%s %s: exit %d %s" % (q, name, r.code, r.stderr[-300:]), file=sys.stderr)
                results[(q, name)].append(r)

    print("| executable | path | time s | x no old file | peak MB | x no old file | compare ms |")
    print("|---|---|---|---|---|---|---|")
    for q in args.quillet:
        base_t = statistics.median(r.wall for r in results[(q, "no old file")])
        base_m = statistics.median(r.peak_mb for r in results[(q, "no old file")])
        for name, _, _ in paths:
            rs = results[(q, name)]
            t = statistics.median(r.wall for r in rs)
            m = statistics.median(r.peak_mb for r in rs)
            compare = [stages_of(r.stderr).get("compare with the old file") for r in rs]
            compare = [c for c in compare if c is not None]
            print("| %s | %s | %.2f | %.2f%s | %.0f | %.2f%s | %s |" % (
                q, name, t, t / base_t, " !" if t / base_t > RATIO_GOAL and "1 row" in name else "",
                m, m / base_m, " !" if m / base_m > MEMORY_GOAL and "1 row" in name else "",
                "%.0f" % statistics.median(compare) if compare else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
