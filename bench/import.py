#!/usr/bin/env python3
"""Times quillet --import on two kinds of aliases file, with and without
--factor, and a write of the same aliases (the imported table converted
with -w -x into a new file) to compare them with: an import should take at
most twice the write's time, an import with --factor at most three times.
Checks that the table converts back to the same aliases.

The files: "written", the file a conversion of the benchmark's table
(gentable.py, N aliases and N/100 rules) writes, as a server that made it
holds it; "hand-made", N aliases whose member lists come from N/100 shared
lists, a third with a member of their own in front and a fifth with an
unquoted command with an argument at the end (each warned about), some
continuation lines, comments and blank lines, a few case-different
duplicates. Runs one of each in turn, five times (--runs); prints the
median wall time, the largest peak memory, the median of the rounds'
ratios to the write, and the factoring summary; exits 1 when a run fails
or the round trip (the table converted with -w -x, read back member by
member) differs from the other run's or, for a written file, from the
file.
Several sizes run one after the other.

    bench/import.py --quillet build/quillet [--aliases 10000,100000,1000000]
        [--files written,hand-made] [--runs 5]
"""
import argparse
import hashlib
import multiprocessing
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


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


def make_source(kind, path, count, seed, quillet, work):
    """The aliases file to import: "written", the file a conversion of the
    benchmark's table (gentable.py) writes, as on a server that made it;
    "hand-made", the generated file of shared lists, comments, continuation
    lines, commands and duplicates."""
    if kind == "written":
        table = os.path.join(work, "bench-table.csv")
        subprocess.run([sys.executable, os.path.join(HERE, "gentable.py"), str(count), str(max(1, count // 100)),
                        table, "--seed", str(seed)], check=True)
        subprocess.run([quillet, "-r", table, "-o", path, "-w", "-x"], cwd=work, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.remove(table)
        return
    # Made in a process of its own: the peak memory measured of a program
    # includes its parent's at the fork.
    maker = multiprocessing.Process(target=write_generated, args=(path, count, seed))
    maker.start()
    maker.join()
    if maker.exitcode != 0:
        sys.exit("the aliases file could not be made")


def run(quillet, kind, count, seed, runs):
    """Prints the table of one file; false when a run fails or differs."""
    ok = True
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "aliases.old")
        make_source(kind, source, count, seed, quillet, work)
        print("\n%s file, %d aliases, %.1f MB" % (kind, count, os.path.getsize(source) / 1e6))
        print("| run | wall s | peak MB | table bytes | × write | goal | note |")
        print("|---|---|---|---|---|---|---|")
        # The write of the same aliases: the plain table converted into a
        # file that is not there yet, as the import's table is new. Each
        # run's own output is removed before it: replacing a file costs the
        # system the old one's pages, which only some runs would pay.
        written = os.path.join(work, "aliases.write")
        tables = {"--import": os.path.join(work, "table0.csv"), "--import --factor": os.path.join(work, "table1.csv")}
        commands = {
            "--import": [quillet, "--import", source, "-o", tables["--import"]],
            "--import --factor": [quillet, "--import", source, "-o", tables["--import --factor"], "--factor"],
            "write": [quillet, "-r", tables["--import"], "-o", written, "-w", "-x"],
        }
        # One of each in turn, so that each round's runs see the machine
        # alike: the ratios are taken round by round.
        times = {label: [] for label in commands}
        peaks = {label: 0 for label in commands}
        last = {}
        for _ in range(runs):
            for label, args in commands.items():
                output = written if label == "write" else tables[label]
                if os.path.exists(output):
                    os.remove(output)
                done, seconds, peak = timed(args, work)
                times[label].append(seconds)
                peaks[label] = max(peaks[label], peak)
                last[label] = done
                ok = ok and done.returncode == 0
        expected = None
        results = []
        for label in ("--import", "--import --factor"):
            done = last[label]
            table = tables[label]
            note = [l for l in done.stderr.splitlines() if "saved" in l or not l.startswith("quillet: warning")]
            warnings = sum(1 for l in done.stderr.splitlines() if l.startswith("quillet: warning"))
            if warnings:
                note.append("%d warnings" % warnings)
            size = os.path.getsize(table) if os.path.exists(table) else 0
            results.append((label, size, "; ".join(note)[-160:]))
            if done.returncode != 0:
                continue
            converted = os.path.join(work, "aliases-%d" % len(results))
            back = subprocess.run([quillet, "-r", table, "-o", converted, "-w", "-x"], cwd=work,
                                  capture_output=True, text=True)
            with multiprocessing.Pool(1) as pool:
                got = pool.apply(digest, (converted,)) if back.returncode == 0 else None
                wanted = pool.apply(digest, (source,)) if kind == "written" else None
            if expected is None:
                expected = got
            # A written file holds each alias once, as the round trip does.
            if got is None or got != expected or got[1] < count or (wanted and got != wanted):
                print("round trip differs for %s" % label)
                ok = False
        write_ok = last["write"].returncode == 0
        for label, size, note in results:
            ratio = statistics.median(t / w for t, w in zip(times[label], times["write"])) if write_ok else None
            verdict = "%.0f× %s" % (GOALS[label], "met" if ratio and ratio <= GOALS[label] else "missed")
            print("| %s | %.2f | %.0f | %d | %s | %s | %s |" % (label, statistics.median(times[label]), peaks[label],
                                                              size, "%.1f" % ratio if ratio else "-", verdict, note))
        if write_ok:
            print("| write (-r -w -x) | %.2f | %.0f | | 1.0 | | |" % (statistics.median(times["write"]),
                                                                    peaks["write"]))
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--quillet", required=True)
    parser.add_argument("--aliases", default="100000", help="sizes, separated by commas")
    parser.add_argument("--files", default="written,hand-made", help="which files, separated by commas")
    # Single runs on a busy or virtual machine differ by a fifth and more.
    parser.add_argument("--runs", type=int, default=5, help="runs of each, the median counts")
    parser.add_argument("--seed", type=int, default=1)
    options = parser.parse_args()
    quillet = os.path.abspath(options.quillet)
    ok = True
    for kind in options.files.split(","):
        for count in (int(c) for c in options.aliases.split(",")):
            ok = run(quillet, kind, count, options.seed, options.runs) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
