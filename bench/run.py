#!/usr/bin/env python3
"""Converts generated tables with quillet in batch mode and prints, per size,
the wall time and peak memory of the whole process, the time of each stage,
and two references measured side by side on the same input: the I/O floor
(cat the table, write a file of the output's size with head) and the
straightforward Python conversion in aliases.py, whose output must equal
quillet's."""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gentable  # noqa: E402

SIZES = {"10k": (10000, 100), "100k": (100000, 1000), "1M": (1000000, 10000)}
STAGES = ["read", "expand", "build", "log", "write"]
HEADER_LINES = 5  # the header holds the date of the write


def run(command, cwd, env=None):
    """Runs command; answers wall seconds, peak resident MB and stderr."""
    start = time.perf_counter()
    proc = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    stderr = proc.stderr.read()
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit("%s failed (%d):\n%s" % (command[0], proc.returncode, stderr.decode()))
    return wall, usage.ru_maxrss / 1024.0, stderr.decode("utf-8", "replace")


def body_of(path):
    with open(path, "rb") as f:
        for _ in range(HEADER_LINES):
            f.readline()
        return f.read()


def measure(name, quillet, workdir, repeat):
    aliases, rules = SIZES[name]
    table = os.path.abspath(os.path.join(workdir, "table-%s.csv" % name))
    if not os.path.exists(table):
        gentable.generate(aliases, rules, 1, table)
    ours_dir = os.path.join(workdir, "ours-" + name)
    python_dir = os.path.join(workdir, "python-" + name)
    floor_dir = os.path.join(workdir, "floor-" + name)
    for d in (ours_dir, python_dir, floor_dir):
        os.makedirs(d, exist_ok=True)

    env = dict(os.environ, QT_LOGGING_RULES="quillet.timing.debug=true",
               QT_QPA_PLATFORM="offscreen")
    ours, python, floor = [], [], []
    stages = {s: [] for s in STAGES}
    size = None
    for _ in range(repeat):
        wall, peak, stderr = run([quillet, "-r", table, "-w", "-x"], ours_dir, env)
        ours.append((wall, peak))
        for stage, ms in re.findall(r"quillet\.timing: (\w+)[^\n]*?: (\d+) ms", stderr):
            if stage in stages:
                stages[stage].append(int(ms))
        size = os.path.getsize(os.path.join(ours_dir, "aliases"))
        floor.append(run(["sh", "-c", 'cat "$1" >/dev/null && head -c "$2" /dev/zero >aliases',
                          "floor", table, str(size)], floor_dir)[:2])
        python.append(run([sys.executable, os.path.join(HERE, "aliases.py"), table],
                          python_dir)[:2])

    same = body_of(os.path.join(ours_dir, "aliases")) == body_of(os.path.join(python_dir, "aliases"))
    median = statistics.median
    return {
        "name": name, "aliases": aliases, "rules": rules,
        "csv_mb": os.path.getsize(table) / 1e6, "out_mb": size / 1e6,
        "ours": median(w for w, _ in ours), "ours_mb": max(p for _, p in ours),
        "stages": {s: median(v) if v else float("nan") for s, v in stages.items()},
        "floor": median(w for w, _ in floor),
        "python": median(w for w, _ in python), "python_mb": max(p for _, p in python),
        "same": same,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("quillet", help="the quillet executable")
    parser.add_argument("--work", default="build/bench", help="folder for tables and outputs")
    parser.add_argument("--sizes", default="10k,100k,1M", help="any of " + ",".join(SIZES))
    parser.add_argument("--repeat", type=int, default=3, help="runs per size; medians are shown")
    args = parser.parse_args()
    quillet = os.path.abspath(args.quillet)
    os.makedirs(args.work, exist_ok=True)

    results = []
    print("| size | CSV MB | output MB | quillet s | peak MB | "
          + " | ".join(s + " ms" for s in STAGES)
          + " | floor s | Python s | Python MB | quillet/floor | Python/quillet | same output |")
    print("|" + "---|" * (11 + len(STAGES)))
    for name in args.sizes.split(","):
        r = measure(name, quillet, args.work, args.repeat)
        results.append(r)
        print("| %s aliases, %s rules | %.1f | %.1f | %.2f | %.0f | %s | %.3f | %.2f | %.0f | %.1f | %.1f | %s |" % (
            r["aliases"], r["rules"], r["csv_mb"], r["out_mb"], r["ours"], r["ours_mb"],
            " | ".join("%.0f" % r["stages"][s] for s in STAGES),
            r["floor"], r["python"], r["python_mb"], r["ours"] / r["floor"],
            r["python"] / r["ours"], "yes" if r["same"] else "NO"), flush=True)

    for a, b in zip(results, results[1:]):
        print("%s -> %s: %.1f times the rows, %.1f times the time"
              % (a["name"], b["name"], b["aliases"] / a["aliases"], b["ours"] / a["ours"]))
    if not all(r["same"] for r in results):
        sys.exit("quillet's output differs from the Python conversion")


if __name__ == "__main__":
    main()
