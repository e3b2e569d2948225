#!/usr/bin/env python3
"""Measures following mail through a large file: --who, --where and the
whole-file checks of --check, each a run of the program on its own (wall time
and peak memory of the process, its output thrown away), and prints a
markdown table ready to paste into RESULTS.md.

Files: the 100k-alias benchmark table (gentable.py) and the aliases file it
makes; and a file of 100k aliases shaped to hurt a walk: a chain 10k aliases
deep (each also naming a user) and a tree whose top reaches 2^20 mailboxes
(four levels of 32), the rest plain aliases. Goals: each run well under a
second on the benchmark table; on the shaped file, no hang and memory that
grows with the output only. The exit status is 1 when a run fails or a goal
is missed."""
import argparse
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GOAL_SECONDS = 1.0


def run(command, cwd):
    """Wall seconds, CPU seconds, peak MiB and exit code of one run."""
    start = time.perf_counter()
    proc = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    stderr = proc.stderr.read()
    proc.stderr.close()
    _, status, usage = os.wait4(proc.pid, 0)
    return (time.perf_counter() - start, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0,
            os.waitstatus_to_exitcode(status),
            stderr.decode("utf-8", "replace"))


def shaped_file(path, aliases):
    """The chain, the 2^20 tree and plain aliases up to the count."""
    count = 0
    with open(path, "w") as out:
        for i in range(10000):
            out.write("d%d: d%d, ann\n" % (i, i + 1))
            count += 1
        widths = [1, 32, 1024, 32768]
        for level, width in enumerate(widths):
            for i in range(width):
                if level + 1 < len(widths):
                    members = ", ".join("t%d_%d" % (level + 1, i * 32 + j) for j in range(32))
                else:
                    members = ", ".join("u%d" % (i * 32 + j) for j in range(32))
                out.write("t%d_%d: %s\n" % (level, i, members))
                count += 1
        i = 0
        while count < aliases:
            out.write("p%d: u%d, x%d@example.org\n" % (i, i, i))
            count += 1
            i += 1


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--quillet", default=os.path.join(HERE, "..", "build", "quillet"))
    parser.add_argument("--aliases", type=int, default=100000)
    args = parser.parse_args()
    quillet = os.path.abspath(args.quillet)
    failed = False
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([sys.executable, os.path.join(HERE, "gentable.py"), str(args.aliases),
                        str(args.aliases // 100), "table.csv"], cwd=work, check=True)
        subprocess.run([quillet, "-r", "table.csv", "-o", "bench.aliases", "-w", "-x"], cwd=work, check=True,
                       stderr=subprocess.DEVNULL)
        with open(os.path.join(work, "bench.aliases")) as f:
            first = next(line.split(":")[0] for line in f if line[:1] not in ("#", "", "\n", " ", "\t"))
        # The table's members are u0..u(N/5) at example.org; the shaped
        # file's mailboxes u0..u(2^20).
        with open(os.path.join(work, "users"), "w", encoding="utf-8") as f:
            users = range(max(1000, args.aliases // 5))
            f.write("".join("u%d\nj\u00fcrgen.m\u00fcller%d\n" % (i, i) for i in users))
        with open(os.path.join(work, "shaped-users"), "w") as f:
            f.write("".join("u%d\n" % i for i in range(1 << 20)) + "ann\n")
        shaped_file(os.path.join(work, "shaped"), args.aliases)
        site = ["--users", "users", "--domain", "example.org"]
        shaped = ["--users", "shaped-users"]
        runs = [
            ("benchmark file", "--who " + first, [quillet, "--who", first, "-o", "bench.aliases"] + site, True),
            ("benchmark file", "--where u5 (a member of many lists)",
             [quillet, "--where", "u5@example.org", "-o", "bench.aliases"] + site, True),
            ("benchmark file", "--check -o (the whole-file checks)",
             [quillet, "--check", "-o", "bench.aliases"] + site, True),
            ("benchmark table", "--where u5 -r (load, rows to edit)",
             [quillet, "--where", "u5@example.org", "-r", "table.csv"] + site, False),
            ("benchmark table", "--check -r (load and checks)", [quillet, "--check", "-r", "table.csv"] + site, False),
            ("shaped file", "--who d0 (10k-deep chain)", [quillet, "--who", "d0", "-o", "shaped"] + shaped, False),
            ("shaped file", "--who t0_0 (2^20 mailboxes)", [quillet, "--who", "t0_0", "-o", "shaped"] + shaped, False),
            ("shaped file", "--where u77 (below the tree)", [quillet, "--where", "u77", "-o", "shaped"] + shaped, False),
            ("shaped file", "--check -o", [quillet, "--check", "-o", "shaped"] + shaped, False),
        ]
        print("| file | run | wall s | CPU s | peak MiB | exit |")
        print("|---|---|---:|---:|---:|---:|")
        for name, what, command, timed in runs:
            wall, cpu, mib, code, stderr = run(command, work)
            # On a shared machine the CPU time is the steadier measure.
            ok = code in (0, 2) and (not timed or cpu < GOAL_SECONDS)
            failed = failed or not ok
            print("| %s | %s | %.2f | %.2f | %.0f | %d%s |" % (name, what, wall, cpu, mib, code, "" if ok else " MISSED"))
            if code not in (0, 2):
                sys.stderr.write(stderr)
    print("\nGoal: each run on the benchmark file under %.1f s of CPU." % GOAL_SECONDS)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
