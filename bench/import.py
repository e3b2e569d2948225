#!/usr/bin/env python3
"""Times quillet --import on a generated aliases file, with and without
--factor, and a write of the same aliases (the imported table converted
with -w -x) to compare them with: an import should take at most twice
the write's time, an import with --factor at most three times. Checks
that the table converts back to the same aliases.

The file: N aliases (100k by default) whose member lists come from N/100
shared lists, a third with a member of their own in front and a fifth with
one at the end; some continuation lines, comments and blank lines, a few
case-different duplicates. Prints the wall time and peak memory of each run
and the factoring summary; exits 1 when a run fails or the round trip (the
table converted with -w -x, read back member by member) differs. Several
sizes run one after the other.

    bench/import.py --quillet build/quillet [--aliases 10000,100000,1000000]
"""
import argparse
import hashlib
import multiprocessing
import os
import random
import subprocess
import sys
import tempfile
import time


def generate(count, seed):
    rng = random.Random(seed)
    shared = [["u%d@example.org" % rng.randrange(count) for _ in range(rng.randrange(3, 12))]
              for _ in range(max(1, count // 100))]
    lines = ["# generated aliases file, %d aliases" % count, ""]
    for i in range(count):
        members = list(rng.choice(shared))
        if i % 3 == 0:
            members.insert(0, "own%d" % i)
        if i % 5 == 0:
            members.append("|/usr/bin/archive %d" % i)
        if i % 1000 == 0:
            lines.extend(["", "# section %d" % (i // 1000)])
        if i % 7 == 0 and len(members) > 2:
            lines.append("alias%d: %s," % (i, ", ".join(members[:2])))
            lines.append("\t%s" % ", ".join(members[2:]))
        else:
            lines.append("alias%d: %s" % (i, ", ".join(members)))
        if i % 10007 == 0:
            lines.append("ALIAS%d: duplicate" % i)
    return "\n".join(lines) + "\n"


def members_by_name(path):
    """name -> member list of an aliases file as Quillet writes it (one line an alias)."""
    result = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            name, _, value = line.rstrip("\n").partition(":")
            name = name.lower()
            if name not in result:
                result[name] = [m.strip() for m in value.split(",")]
    return result


def write_generated(path, count, seed):
    with open(path, "w", encoding="utf-8") as f:
        f.write(generate(count, seed))


def digest(path):
    """A digest of the aliases of a file as Quillet writes it, and their number."""
    aliases = members_by_name(path)
    h = hashlib.sha256()
    for name in sorted(aliases):
        h.update(("%s:%s\n" % (name, ",".join(aliases[name]))).encode())
    return h.hexdigest(), len(aliases)


def timed(args, cwd):
    """The run's result, wall time and own peak memory (MB)."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        start = time.perf_counter()
        process = subprocess.Popen(args, cwd=cwd, stdout=out, stderr=err)
        _, status, usage = os.wait4(process.pid, 0)
        seconds = time.perf_counter() - start
        out.seek(0)
        err.seek(0)
        done = subprocess.CompletedProcess(args, os.waitstatus_to_exitcode(status),
                                           out.read().decode(), err.read().decode())
    return done, seconds, usage.ru_maxrss / 1024


# The most an import may take, in writes of the same aliases.
GOALS = {"--import": 2.0, "--import --factor": 3.0}


def run(quillet, count, seed):
    """Prints the table of one size; false when a run fails or differs."""
    ok = True
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "aliases.old")
        # Made, and read back, in processes of their own: the peak memory
        # measured of a program includes its parent's at the fork.
        maker = multiprocessing.Process(target=write_generated, args=(source, count, seed))
        maker.start()
        maker.join()
        if maker.exitcode != 0:
            sys.exit("the aliases file could not be made")
        print("\n%d aliases, %.1f MB file" % (count, os.path.getsize(source) / 1e6))
        print("| run | wall s | peak MB | table bytes | × write | goal | note |")
        print("|---|---|---|---|---|---|---|")
        expected = None
        results = []
        for label, extra in (("--import", []), ("--import --factor", ["--factor"])):
            table = os.path.join(work, "table%d.csv" % len(extra))
            done, seconds, peak = timed([quillet, "--import", source, "-o", table] + extra, work)
            note = [l for l in done.stderr.splitlines() if "saved" in l or not l.startswith("quillet: warning")]
            size = os.path.getsize(table) if os.path.exists(table) else 0
            results.append((label, seconds, peak, size, "; ".join(note)[:120]))
            if done.returncode != 0:
                ok = False
                continue
            converted = os.path.join(work, "aliases%d" % len(extra))
            back = subprocess.run([quillet, "-r", table, "-o", converted, "-w", "-x"], cwd=work,
                                  capture_output=True, text=True)
            with multiprocessing.Pool(1) as pool:
                got = pool.apply(digest, (converted,)) if back.returncode == 0 else None
            if expected is None:
                expected = got
            if got is None or got != expected or got[1] < count:
                print("round trip differs for %s" % label)
                ok = False
        # The write of the same aliases: the plain table converted into a
        # file that is not there yet, as the import's table is new.
        write = None
        if os.path.exists(os.path.join(work, "table0.csv")):
            written = os.path.join(work, "aliases.write")
            if os.path.exists(written):
                os.remove(written)
            done, write, write_peak = timed([quillet, "-r", "table0.csv", "-o", written, "-w", "-x"], work)
            ok = ok and done.returncode == 0
        for label, seconds, peak, size, note in results:
            ratio = "%.1f" % (seconds / write) if write else "-"
            verdict = "%.0f× %s" % (GOALS[label], "met" if write and seconds <= GOALS[label] * write else "missed")
            print("| %s | %.2f | %.0f | %d | %s | %s | %s |" % (label, seconds, peak, size, ratio, verdict, note))
        if write:
            print("| write (-r -w -x) | %.2f | %.0f | | 1.0 | | |" % (write, write_peak))
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--quillet", required=True)
    parser.add_argument("--aliases", default="100000", help="sizes, separated by commas")
    parser.add_argument("--seed", type=int, default=1)
    options = parser.parse_args()
    quillet = os.path.abspath(options.quillet)
    ok = True
    for count in (int(c) for c in options.aliases.split(",")):
        ok = run(quillet, count, options.seed) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
