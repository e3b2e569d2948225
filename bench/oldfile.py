#!/usr/bin/env python3
"""Measures the runs a server makes every hour, side by side with a write
into a folder without an aliases file: a write of the unchanged table (which
must leave the file as it was), a write whose table changed in a few rows
with the old file there (so the change summary is made), and --check of that
table against the old file. The table is converted under the same name each
time, as an hourly job does. Prints a markdown table of medians: wall
time, peak memory, their ratios to the write without an old file, and the
stage times of the comparison.

Several quillet executables (say, before and after a change) are measured in
turns, each run of one next to a run of the others, so that a busy machine
weighs on all alike:

    bench/oldfile.py build-before/quillet build/quillet --sizes 100k,1M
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
    `every` (every=1: only the 500th alias row). Read line by line: the
    peak memory measured of a program includes its parent's at the fork."""
    n = 0
    with open(table, encoding="utf-8", newline="") as f, open(out, "w", encoding="utf-8", newline="") as o:
        for line in f:
            if line.startswith("A,"):
                if (every == 1 and n == 500) or (every > 1 and n % every == 0):
                    end = "\n" if line.endswith("\n") else ""
                    fields = line.rstrip("\n").split(",")
                    fields[-1] = "changed%d@example.org" % n
                    line = ",".join(fields) + end
                n += 1
            o.write(line)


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


def measure(args, size, env):
    """Runs each path of one size; answers the rows of the table."""
    work = os.path.join(args.work, size)
    os.makedirs(work, exist_ok=True)
    base, changed = tables(work, size)
    old = os.path.join(work, "old-aliases")
    aside = os.path.join(work, "old-aliases-aside")
    runs_dir = os.path.join(work, "run")
    os.makedirs(runs_dir, exist_ok=True)
    out = os.path.join(runs_dir, "aliases")
    # The hourly run converts the same table file, changed or not, so the
    # header names the same table.
    table_copy = os.path.join(runs_dir, "table.csv")
    # The old file is the reference build's write of the unchanged table.
    if os.path.exists(out):
        os.remove(out)
    shutil.copyfile(base, table_copy)
    r = run([args.quillet[0], "-r", "table.csv", "-w", "-x"], runs_dir, env)
    if r.code != 0:
        sys.exit("writing the old file failed: " + r.stderr[-500:])
    shutil.move(out, old)

    paths = [("no old file", base, "write"), ("write, unchanged", base, "write")]
    for label in args.changes.split(","):
        paths.append(("write, %s changed" % label, changed[label], "write"))
        paths.append(("--check, %s changed" % label, changed[label], "check"))

    def run_path(q, name, table, kind):
        if os.path.exists(out):
            os.remove(out)
        # Every run starts from the same memory and disk: the old file
        # copied, into the folder or beside it, and all of it on the disk.
        # On a virtual machine, pages just freed (the last run's file) are
        # much faster to write than others.
        copy = out if name != "no old file" else aside
        shutil.copyfile(old, copy)
        os.utime(copy, (1e9, 1e9))
        shutil.copyfile(table, table_copy)
        os.sync()
        command = [q, "-r", "table.csv", "-w", "-x"] if kind == "write" else [q, "-r", "table.csv", "--check"]
        r = run(command, runs_dir, env)
        if r.code != 0:
            print("%s %s: exit %d %s" % (q, name, r.code, r.stderr[-300:]), file=sys.stderr)
        left = name != "no old file" and os.stat(out).st_mtime == 1e9
        if os.path.exists(aside):
            os.remove(aside)
        return r, left

    # Each path runs right after a write with no old file, which its ratio
    # is taken against: the machine's speed drifts over a round.
    results = {(q, p[0]): [] for q in args.quillet for p in paths}
    ratios = {(q, p[0]): [] for q in args.quillet for p in paths}
    left = {(q, p[0]): [] for q in args.quillet for p in paths}
    for _ in range(args.repeat):
        for name, table, kind in paths[1:]:
            for q in args.quillet:
                before, _ = run_path(q, "no old file", base, "write")
                r, was_left = run_path(q, name, table, kind)
                results[(q, "no old file")].append(before)
                results[(q, name)].append(r)
                ratios[(q, name)].append((r.wall / before.wall, r.peak_mb / before.peak_mb))
                left[(q, name)].append(was_left)

    rows = []
    for q in args.quillet:
        for name, _, _ in paths:
            rs = results[(q, name)]
            t = statistics.median(r.wall for r in rs)
            m = statistics.median(r.peak_mb for r in rs)
            rt = statistics.median(x[0] for x in ratios[(q, name)]) if ratios[(q, name)] else 1.0
            rm = statistics.median(x[1] for x in ratios[(q, name)]) if ratios[(q, name)] else 1.0
            compare = [stages_of(r.stderr).get("compare with the old file") for r in rs]
            compare = [c for c in compare if c is not None]
            goal = "1 row" in name or "unchanged" in name
            rows.append("| %s | %s | %s | %.2f | %.2f%s | %.0f | %.2f%s | %s | %s |" % (
                size, q if len(args.quillet) > 1 else os.path.basename(q), name, t, rt,
                " !" if rt > RATIO_GOAL and goal else "",
                m, rm, " !" if rm > MEMORY_GOAL and goal else "",
                "%.0f" % statistics.median(compare) if compare else "",
                "" if name == "no old file" else "yes" if all(left[(q, name)]) else "no" if "check" not in name else ""))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("quillet", nargs="+", help="quillet executables, measured in turns")
    parser.add_argument("--work", default="build/bench-oldfile")
    parser.add_argument("--sizes", default="100k", help="any of %s, comma-separated" % ",".join(sorted(SIZES)))
    parser.add_argument("--changes", default="1 row,1%,100%")
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()

    args.quillet = [os.path.abspath(q) for q in args.quillet]
    args.work = os.path.abspath(args.work)
    env = quillet_env()
    rows = []
    for size in args.sizes.split(","):
        if size not in SIZES:
            sys.exit("unknown size %s" % size)
        rows += measure(args, size, env)
    print("| size | executable | path | time s | x no old file | peak MB | x no old file | compare ms | file left as it was |")
    print("|---|---|---|---|---|---|---|---|---|")
    for row in rows:
        print(row)
    print()
    print("Goals: a write whose table changed in one row, and --check of it, at most %.1fx the time of a write "
          "with no old file, peak memory at most %.1fx (! marks a miss); an unchanged table leaves the file as it was."
          % (RATIO_GOAL, MEMORY_GOAL))
    return 0


if __name__ == "__main__":
    sys.exit(main())
