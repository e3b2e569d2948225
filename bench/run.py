#!/usr/bin/env python3
"""Converts generated tables with quillet in batch mode (-r TABLE -w -x) and
prints markdown tables, ready to paste into RESULTS.md: per table the wall
time, peak memory and exit code of the whole process, the time of each stage
(from the quillet.timing logging category), and two references measured side
by side on the same input: the I/O floor (cat the table, write a file of the
output's size with head) and the Python conversion in aliases.py, run with
this interpreter. Last comes every speed goal with its ratio and whether it
is met.

Tables: two shapes at each size (gentable.py: members from a shared pool;
gendistinct.py: many distinct members) and pathological rule sets
(genrules.py). Quillet's output must equal the Python conversion's, or for
the rule sets the exact result known from their shape (which Python may not
reach within its time limit); the rule set past any work limit must fail
cleanly and keep the old aliases file. A run past its time limit is killed
and shown as a timeout. The exit status is 1 when an output is wrong or a
reference fails its check against the pass-by-pass steps."""
import argparse
import json
import os
import platform
import re
import resource
import signal
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import genrules  # noqa: E402

SIZES = {"10k": (10000, 100), "100k": (100000, 1000), "1M": (1000000, 10000)}
SHAPES = {"shared": ("gentable.py", "shared members"),
          "distinct": ("gendistinct.py", "distinct members")}
RULE_SETS = {"chain-10k": ("chain", 10000, "chain of 10k rules"),
             "one-key-10k": ("one-key", 10000, "10k rules with one key"),
             "chain-100k": ("chain", 100000, "chain of 100k rules"),
             "doubling-40": ("doubling", 40, "40 doubling rules (2^40 members an alias)"),
             "chain-lists-10k": ("chain-lists", 10000, "10k rules: a chain of renames, lists using it"),
             "renames-lists-10k": ("renames-lists", 10000,
                                   "10k rules: renames of one key, lists using it"),
             "twice-10k": ("twice", 10000, "10k rules: 5k keys each given twice"),
             "one-key-lists-10k": ("one-key-lists", 10000, "10k lists with one key (never settle)")}
FAILING = {"doubling", "one-key-lists"}  # shapes whose steps never end, which must fail cleanly
PAST_WORK_LIMIT = {"doubling"}  # whose steps can't be followed even on small tables
OLD_ALIASES = "# the aliases file from before\n"
MEMORY_CAP_MB = 4096  # for the runs that must fail, so that they cannot take the machine
HEADER_LINES = 5  # the header holds the date of the write

# The goals: per size the speed against Python and the floor, and the peak
# memory; per rule set the wall time, read "well under a second" as at most
# half a second and "a few seconds" or "within seconds" as at most five.
FASTER_THAN_PYTHON = 5.0
TIMES_FLOOR = 3.0
PEAK_MB = {"100k": 100, "1M": 500}
RULE_SET_SECONDS = {"chain-10k": (0.5, "well under 1 s"),
                    "one-key-10k": (0.5, "well under 1 s"),
                    "chain-100k": (5.0, "a few seconds"),
                    "doubling-40": (5.0, "fails cleanly within seconds"),
                    "chain-lists-10k": (1.0, "under 1 s"),
                    "renames-lists-10k": (1.0, "under 1 s"),
                    "twice-10k": (1.0, "under 1 s"),
                    "one-key-lists-10k": (1.0, "fails cleanly under 1 s")}
# The window goals, measured by windowbench (bench/windowbench.cpp) on the
# 100k table with shared members: its JSON key, the limit, the unit.
WINDOW_GOALS = [("In the window: the 100k table loaded, log pane filled, in under 0.5 s",
                 "load_median_s", 0.5, "s"),
                ("In the window: the pane's 2000 lines inserted in under 30 ms",
                 "insert_median_ms", 30.0, "ms")]

STAGE_LINE = re.compile(r"^quillet\.timing: (.+): (\d+(?:\.\d+)?) ms\s*$", re.M)
NUMBER = re.compile(r"[\d.,]+")


class Run:
    """One finished or killed process."""

    def __init__(self, wall, peak_mb, code, timed_out, stderr):
        self.wall, self.peak_mb, self.code = wall, peak_mb, code
        self.timed_out, self.stderr = timed_out, stderr


def run(command, cwd, env=None, timeout=None, memory_mb=None):
    """Runs command, killing it after timeout seconds, its address space
    limited to memory_mb if given."""
    def limit():
        size = memory_mb << 20
        resource.setrlimit(resource.RLIMIT_AS, (size, size))

    start = time.perf_counter()
    proc = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, preexec_fn=limit if memory_mb else None)
    lock = threading.Lock()
    state = {"exited": False, "killed": False}

    def kill():
        with lock:
            if not state["exited"]:
                os.kill(proc.pid, signal.SIGKILL)
                state["killed"] = True

    timer = threading.Timer(timeout, kill) if timeout else None
    if timer:
        timer.start()
    stderr = proc.stderr.read()
    proc.stderr.close()
    # Wait without reaping first, so that the timer never signals a reused pid.
    os.waitid(os.P_PID, proc.pid, os.WEXITED | os.WNOWAIT)
    with lock:
        state["exited"] = True
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if timer:
        timer.cancel()
    proc.returncode = os.waitstatus_to_exitcode(status)
    return Run(wall, usage.ru_maxrss / 1024.0, proc.returncode, state["killed"],
               stderr.decode("utf-8", "replace"))


def stages_of(stderr):
    """Stage name (the message without its numbers) to milliseconds."""
    stages = {}
    for text, ms in STAGE_LINE.findall(stderr):
        name = " ".join(w for w in text.split() if not NUMBER.fullmatch(w))
        stages[name] = stages.get(name, 0.0) + float(ms)
    return stages


def open_body(path):
    f = open(path, "rb")
    for _ in range(HEADER_LINES):
        f.readline()
    return f


def same_body(aliases, reference, reference_has_header=True):
    """Whether the aliases file equals the reference after the headers."""
    with open_body(aliases) as a, \
            (open_body(reference) if reference_has_header else open(reference, "rb")) as b:
        while True:
            x, y = a.read(1 << 20), b.read(1 << 20)
            if x != y:
                return False
            if not x:
                return True


def fresh(path, generator):
    """Whether the generated file exists and is newer than its generator."""
    return os.path.exists(path) and os.path.getmtime(path) > os.path.getmtime(script(generator))


def script(name):
    return os.path.join(HERE, name)


def generate(generator, *args):
    """Runs a generator in a process of its own: the peak memory that Linux
    reports for a child includes the parent's, so this one stays small."""
    subprocess.run([sys.executable, script(generator)] + [str(a) for a in args], check=True)


def remove(path):
    if os.path.exists(path):
        os.remove(path)


class Case:
    """One table to convert: a shape at a size, or a rule set."""

    def __init__(self, name, label, table, expected=None):
        self.name, self.label, self.table, self.expected = name, label, table, expected
        self.must_fail = False


def shape_case(shape, size, work):
    generator, what = SHAPES[shape]
    aliases, rules = SIZES[size]
    table = os.path.abspath(os.path.join(work, "%s-%s.csv" % (shape, size)))
    if not fresh(table, generator):
        print("(generating %s)" % table, file=sys.stderr, flush=True)
        generate(generator, aliases, rules, table)
    label = "%s aliases / %s rules, %s" % (size, short(rules), what)
    return Case("%s-%s" % (shape, size), label, table)


def rule_set_case(name, work):
    shape, rules, label = RULE_SETS[name]
    table = os.path.abspath(os.path.join(work, name + ".csv"))
    expected = None if shape in FAILING else os.path.abspath(os.path.join(work, name + ".expected"))
    if not (fresh(table, "genrules.py") and (expected is None or fresh(expected, "genrules.py"))):
        print("(generating %s)" % table, file=sys.stderr, flush=True)
        generate("genrules.py", shape, rules, table, *(["--expected", expected] if expected else []))
    case = Case(name, "%s, %s aliases" % (label, short(genrules.ALIASES)), table, expected)
    case.must_fail = shape in FAILING
    return case


def quillet_env():
    """The unattended run, as from cron: no display, stage times on."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env["QT_LOGGING_RULES"] = "quillet.timing.debug=true"
    env["QT_MESSAGE_PATTERN"] = "%{if-category}%{category}: %{endif}%{message}"
    return env


def measure(case, quillet, work, repeat, timeout, python_timeout):
    dirs = {k: os.path.join(work, "%s-%s" % (k, case.name)) for k in ("ours", "python", "floor")}
    for d in dirs.values():
        os.makedirs(d, exist_ok=True)
    ours_out = os.path.join(dirs["ours"], "aliases")
    python_out = os.path.join(dirs["python"], "aliases")
    env = quillet_env()
    ours, python, floor, stages = [], [], [], []
    same, python_same, size = True, None, None
    python_way = ""
    for _ in range(repeat):
        if not any(r.timed_out for r in ours):
            remove(ours_out)
            r = run([quillet, "-r", case.table, "-w", "-x"], dirs["ours"], env, timeout)
            ours.append(r)
            stages.append(stages_of(r.stderr))
            if r.code == 0 and os.path.exists(ours_out):
                size = os.path.getsize(ours_out)
                if case.expected:
                    same = same and same_body(ours_out, case.expected, False)
            else:
                same = False
        if not any(r.timed_out for r in python):
            remove(python_out)
            r = run([sys.executable, script("aliases.py"), case.table],
                    dirs["python"], None, python_timeout)
            python.append(r)
            python_way = r.stderr.splitlines()[0].replace("expansion: ", "") if r.stderr else ""
            if r.code == 0:
                size = size or os.path.getsize(python_out)
                if case.expected:
                    python_same = same_body(python_out, case.expected, False) \
                        and python_same is not False
                elif os.path.exists(ours_out):
                    same = same and same_body(ours_out, python_out)
            elif not case.expected:
                same = None  # nothing to compare with
        if size is None and case.expected:
            size = os.path.getsize(case.expected)
        if size is not None:
            floor.append(run(["sh", "-c", 'cat "$1" >/dev/null && head -c "$2" /dev/zero >aliases',
                              "floor", case.table, str(size)], dirs["floor"]))

    done = [r for r in ours if not r.timed_out]
    python_done = [r for r in python if r.code == 0]
    names = []
    for s in stages:
        names += [n for n in s if n not in names]
    message = ""
    failed = [r for r in ours if not r.timed_out and r.code != 0]
    if failed:
        lines = [l for l in failed[-1].stderr.splitlines() if not l.startswith("quillet.timing:")]
        message = " / ".join(lines[-2:])[:300]
    return {
        "case": case, "csv_mb": os.path.getsize(case.table) / 1e6,
        "out_mb": size / 1e6 if size is not None else None,
        "ours": statistics.median(r.wall for r in done) if done else None,
        "ours_mb": max(r.peak_mb for r in ours),
        "timed_out": any(r.timed_out for r in ours),
        "exits": sorted({r.code for r in ours if not r.timed_out}),
        "stages": {n: statistics.median(s[n] for s in stages if n in s) for n in names},
        "floor": statistics.median(r.wall for r in floor) if floor else None,
        "python": statistics.median(r.wall for r in python_done) if python_done else None,
        "python_mb": max(r.peak_mb for r in python_done) if python_done else None,
        "python_timed_out": any(r.timed_out for r in python),
        "python_exit": python[-1].code,
        "python_way": python_way,
        "python_same": python_same,
        "same": same, "message": message,
    }


def measure_failing(case, quillet, work, repeat, timeout):
    """Runs a table past any work limit over an old aliases file, which must
    stay as it was."""
    d = os.path.join(work, "ours-" + case.name)
    os.makedirs(d, exist_ok=True)
    aliases = os.path.join(d, "aliases")
    # Rules rewrite each other, so the rule that fails may have any field
    # of a rule row as its key by then.
    keys = set(f for row in re.findall(r"^R,([^\n]+)", open(case.table, encoding="utf-8").read(), re.M)
               for f in row.split(","))
    runs, kept, named = [], True, True
    for _ in range(repeat):
        with open(aliases, "w", encoding="utf-8") as f:
            f.write(OLD_ALIASES)
        r = run([quillet, "-r", case.table, "-w", "-x"], d, quillet_env(), timeout, MEMORY_CAP_MB)
        runs.append(r)
        with open(aliases, encoding="utf-8", errors="replace") as f:
            kept = kept and f.read() == OLD_ALIASES
        said = [l for l in r.stderr.splitlines() if not l.startswith("quillet.timing:")]
        named = named and any(k in re.findall(r"[\w@.-]+", l) for l in said for k in keys)
        if r.timed_out:
            break
    done = [r for r in runs if not r.timed_out]
    stages = [stages_of(r.stderr) for r in runs]
    names = []
    for s in stages:
        names += [n for n in s if n not in names]
    said = [l for l in runs[-1].stderr.splitlines() if not l.startswith("quillet.timing:")]
    return {
        "case": case, "csv_mb": os.path.getsize(case.table) / 1e6, "out_mb": None,
        "ours": statistics.median(r.wall for r in done) if done else None,
        "ours_mb": max(r.peak_mb for r in runs),
        "timed_out": any(r.timed_out for r in runs),
        "exits": sorted({r.code for r in runs if not r.timed_out}),
        "stages": {n: statistics.median(s[n] for s in stages if n in s) for n in names},
        "floor": None, "python": None, "python_mb": None, "python_timed_out": False,
        "python_exit": None, "python_way": "", "python_same": None,
        "kept": kept, "named": named,
        "same": None, "message": " / ".join(said[-2:])[:300],
    }


def failure_faults(r):
    """What keeps a run that must fail from failing cleanly."""
    faults = []
    if r["timed_out"]:
        faults.append("timeout")
    if r["exits"] and r["exits"] != [1]:
        faults.append("exit %s" % ", ".join(str(e) for e in r["exits"]))
    if not r["kept"]:
        faults.append("old aliases file changed")
    if not r["named"]:
        faults.append("no rule named")
    return faults


def failed_cleanly(r):
    return not failure_faults(r)


def check_references(shapes, rule_sets, work):
    """On small tables of each shape, the expansion that aliases.py takes for
    speed and the results known for the rule sets must equal the pass-by-pass
    steps of aliases.py --exact; where a rule set has no result, the steps
    must never settle."""
    d = os.path.join(work, "reference-check")
    os.makedirs(d, exist_ok=True)
    table = os.path.abspath(os.path.join(d, "table.csv"))
    out = os.path.join(d, "aliases")
    exact = os.path.join(d, "exact")

    def convert(*args):
        return subprocess.run([sys.executable, script("aliases.py")] + list(args)
                              + [table], cwd=d, stderr=subprocess.DEVNULL).returncode == 0

    answers = {}
    for shape in shapes:
        ok = True
        for seed in (1, 2, 3):
            generate(SHAPES[shape][0], 3000, 30, table, "--seed", seed)
            if convert("--exact"):
                os.replace(out, exact)
                ok = ok and convert() and same_body(out, exact)
            else:
                ok = False
        answers[shape] = ok
    for shape in sorted({RULE_SETS[name][0] for name in rule_sets} - PAST_WORK_LIMIT):
        ok = True
        for rules in (1, 2, 30, 300):
            remove(exact)
            generate("genrules.py", shape, rules, table, "--expected", exact)
            if os.path.exists(exact):
                ok = ok and convert("--exact") and same_body(out, exact, False)
            else:
                ok = ok and shape in FAILING and not convert("--exact")
        answers[shape] = ok
    return answers


def short(n):
    for step, unit in ((1000000, "M"), (1000, "k")):
        if n >= step and n % step == 0:
            return "%d%s" % (n // step, unit)
    return str(n)


def megabytes(value):
    if value is None:
        return "–"
    return "%.1f" % value if value >= 1 else "%.2f" % value


def seconds(value, digits=2):
    return "%.*f" % (digits, value) if value is not None else "–"


def ratio(a, b):
    return "%.1f" % (a / b) if a is not None and b else "–"


def row_of(r, timeout, python_timeout):
    c = r["case"]
    ours = "timeout (%g s)" % timeout if r["timed_out"] else seconds(r["ours"])
    exit_code = "killed" if r["timed_out"] and not r["exits"] else \
        ", ".join(str(e) for e in r["exits"]) + (", killed" if r["timed_out"] else "")
    if c.must_fail:
        python = "not run"
    elif r["python"] is not None:
        python = seconds(r["python"])
    elif r["python_timed_out"]:
        python = "timeout (%g s)" % python_timeout
    else:
        python = "failed (%d)" % r["python_exit"]
    python += " (%s)" % r["python_way"] if r["python_way"] == "pass by pass" else ""
    reference = "fails cleanly" if c.must_fail else \
        "exact result of the shape" if c.expected else "Python"
    if r["timed_out"]:
        same = "– (timeout)"
    elif c.must_fail:
        same = "yes" if failed_cleanly(r) else "**NO**: " + ", ".join(failure_faults(r))
    elif r["exits"] != [0]:
        same = "– (exit %s)" % ", ".join(str(e) for e in r["exits"])
    elif r["same"] is None:
        same = "– (no reference)"
    else:
        same = "yes" if r["same"] else "**NO**"
    return "| %s | %s | %s | %s | %.0f | %s | %s | %s | %s | %s | %s | %s | %s |" % (
        c.label, megabytes(r["csv_mb"]), megabytes(r["out_mb"]),
        ours, r["ours_mb"], exit_code, seconds(r["floor"], 3), ratio(r["ours"], r["floor"]),
        python, "%.0f" % r["python_mb"] if r["python_mb"] is not None else "–",
        ratio(r["python"], r["ours"]), reference, same)


def exact(r):
    return not r["timed_out"] and r["exits"] == [0] and r["same"] is True


def goal_rows(results, timeout, window):
    """Rows of the goals table: goal, measured, ratio, met."""
    rows = []

    def yes(ok):
        return "yes" if ok else "**no**"

    for size, peak in PEAK_MB.items():
        aliases, rules = SIZES[size]
        for shape, (_, what) in SHAPES.items():
            title = "%s aliases / %s rules, %s:" % (size, short(rules), what)
            r = results.get("%s-%s" % (shape, size))
            goals = ["%s at least %g× faster than Python" % (title, FASTER_THAN_PYTHON),
                     "%s within %g× the I/O floor" % (title, TIMES_FLOOR),
                     "%s peak memory at most %d MB" % (title, peak),
                     "%s output equals the Python conversion's" % title]
            if r is None:
                rows += [(g, "not run", "–", "–") for g in goals]
                continue
            if r["ours"] is None:
                failed = "quillet: " + ("timeout" if r["timed_out"] else "exit %s" % r["exits"])
                rows += [(g, failed, "–", "**no**") for g in goals[:2]]
            else:
                speed = r["python"] / r["ours"] if r["python"] else None
                rows.append((goals[0], "%.2f s, Python %s s" % (r["ours"], seconds(r["python"])),
                             "%.1f×" % speed if speed else "–",
                             yes(speed is not None and speed >= FASTER_THAN_PYTHON)))
                floor = r["ours"] / r["floor"] if r["floor"] else None
                rows.append((goals[1], "%.2f s, floor %s s" % (r["ours"], seconds(r["floor"], 3)),
                             "%.1f×" % floor if floor else "–",
                             yes(floor is not None and floor <= TIMES_FLOOR)))
            rows.append((goals[2], "%.0f MB" % r["ours_mb"], "%.2f of the limit" % (r["ours_mb"] / peak),
                         yes(r["ours_mb"] <= peak)))
            rows.append((goals[3], "yes" if exact(r) else "no", "–", yes(exact(r))))
    for name, (limit, words) in RULE_SET_SECONDS.items():
        fails = RULE_SETS[name][0] in FAILING
        goal = "%s: %s (at most %g s), %s" % (
            RULE_SETS[name][2], words, limit,
            "exit code 1 naming a rule, old aliases file kept" if fails else "exact result")
        r = results.get(name)
        if r is None:
            rows.append((goal, "not run", "–", "–"))
            continue
        if fails:
            ok = failed_cleanly(r)
            measured = "%s s, %s" % (seconds(r["ours"]), "failed cleanly" if ok
                                     else ", ".join(failure_faults(r)))
            rows.append((goal, measured,
                         "%.1f× the limit" % (r["ours"] / limit) if r["ours"] is not None else "–",
                         yes(ok and r["ours"] <= limit)))
            continue
        if r["timed_out"]:
            measured, share = "timeout after %g s" % timeout, "–"
        else:
            measured = "%.2f s, exit %s, %s" % (
                r["ours"], ", ".join(str(e) for e in r["exits"]),
                "exact" if exact(r) else "not exact")
            share = "%.1f× the limit" % (r["ours"] / limit)
        rows.append((goal, measured, share,
                     yes(exact(r) and r["ours"] is not None and r["ours"] <= limit)))
    for goal, key, limit, unit in WINDOW_GOALS:
        if window is None:
            rows.append((goal, "not run", "–", "–"))
            continue
        value = window[key]
        rows.append((goal, "%.*f %s (median of %d)" % (2 if unit == "s" else 1, value, unit,
                                                      len(window[key.replace("median_", "")])),
                     "%.2f of the limit" % (value / limit), yes(value <= limit)))
    return rows


def measure_window(windowbench, table, timeout):
    """The window benchmark's medians, or None when it can't run."""
    try:
        done = subprocess.run([windowbench, table], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              timeout=timeout, check=True)
        return json.loads(done.stdout)
    except (OSError, subprocess.SubprocessError, ValueError) as e:
        print("(window benchmark failed: %s)" % e, file=sys.stderr, flush=True)
        return None


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("quillet", help="the quillet executable")
    parser.add_argument("--work", default="build/bench", help="folder for tables and outputs")
    parser.add_argument("--sizes", default=",".join(SIZES),
                        help="any of %s, or none" % ",".join(SIZES))
    parser.add_argument("--shapes", default=",".join(SHAPES),
                        help="table shapes at each size: any of %s" % ",".join(SHAPES))
    parser.add_argument("--rule-sets", default=",".join(RULE_SETS),
                        help="pathological rule sets: any of %s, or none" % ",".join(RULE_SETS))
    parser.add_argument("--repeat", type=int, default=3,
                        help="runs per table; medians are shown (none after a timeout)")
    parser.add_argument("--timeout", type=float, default=120,
                        help="seconds before a run of quillet, or of Python on a sized table, "
                             "is killed")
    parser.add_argument("--python-timeout", type=float, default=30,
                        help="seconds before the Python conversion of a rule set is killed")
    parser.add_argument("--windowbench", help="the window benchmark executable (default: windowbench "
                        "next to quillet); it runs when the 100k table with shared members does")
    args = parser.parse_args()

    def choose(text, known, what):
        names = [] if text == "none" else [n for n in text.split(",") if n]
        unknown = [n for n in names if n not in known]
        if unknown:
            parser.error("unknown %s: %s" % (what, ", ".join(unknown)))
        return names

    sizes = choose(args.sizes, SIZES, "size")
    shapes = choose(args.shapes, SHAPES, "shape")
    rule_sets = choose(args.rule_sets, RULE_SETS, "rule set")
    quillet = os.path.abspath(args.quillet)
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)

    print("Quillet benchmark, %s: %s; Python %s (%s); %s, %d cores. Runs per table: %d, "
          "times are medians, peak memory is the largest of the runs."
          % (time.strftime("%Y-%m-%d %H:%M"), quillet, platform.python_version(),
             sys.executable, platform.platform(terse=True), os.cpu_count(), args.repeat))
    print()
    checks = check_references(shapes if sizes else [], rule_sets, work)
    print("Reference check, small tables of each shape against the pass-by-pass steps "
          "(aliases.py --exact): "
          + ", ".join("%s %s" % (s, "yes" if ok else "**NO**") for s, ok in checks.items()))
    print()
    print("| table | CSV MB | output MB | quillet s | peak MB | exit | floor s | quillet/floor "
          "| Python s | Python MB | Python/quillet | checked against | same output |")
    print("|" + "---|" * 13, flush=True)
    cases = [lambda s=s, z=z: shape_case(s, z, work) for z in sizes for s in shapes]
    cases += [lambda n=n: rule_set_case(n, work) for n in rule_sets]
    results = {}
    for make in cases:
        case = make()
        if case.must_fail:
            r = measure_failing(case, quillet, work, args.repeat, args.timeout)
        else:
            r = measure(case, quillet, work, args.repeat, args.timeout,
                        args.timeout if case.expected is None else args.python_timeout)
        results[case.name] = r
        print(row_of(r, args.timeout, args.python_timeout), flush=True)
    window = None
    if "shared-100k" in results:
        windowbench = args.windowbench or os.path.join(os.path.dirname(quillet), "windowbench")
        window = measure_window(windowbench, results["shared-100k"]["case"].table, args.timeout)
        if window:
            print()
            print("Window (windowbench, each load in a fresh process): 100k table loaded, pane filled: "
                  "%s s; 2000 lines inserted into a full pane: %s ms"
                  % (", ".join("%.3f" % t for t in window["load_s"]),
                     ", ".join("%.1f" % t for t in window["insert_ms"])))

    notes = ["%s: quillet said: %s" % (r["case"].label, r["message"].replace("|", "\\|"))
             for r in results.values() if r["message"]]
    notes += ["%s: the Python conversion differs from the exact result" % r["case"].label
              for r in results.values() if r["python_same"] is False]
    if notes:
        print()
        print("\n".join("- " + n for n in notes))

    names = []
    for r in results.values():
        names += [n for n in r["stages"] if n not in names]
    print()
    print("Stage times in ms, medians (quillet.timing):")
    print()
    if names:
        print("| table | " + " | ".join(names) + " |")
        print("|" + "---|" * (1 + len(names)))
        for r in results.values():
            print("| %s | %s |" % (r["case"].label, " | ".join(
                "%.0f" % r["stages"][n] if n in r["stages"] else "–" for n in names)))
    else:
        print("(none logged)")

    growth = []
    for shape in shapes:
        done = [(z, results["%s-%s" % (shape, z)]) for z in sizes]
        for (a, ra), (b, rb) in zip(done, done[1:]):
            if ra["ours"] and rb["ours"]:
                growth.append("%s members, %s -> %s: %.1f times the rows, %.1f times the time"
                              % (shape, a, b, SIZES[b][0] / SIZES[a][0], rb["ours"] / ra["ours"]))
    chains = [results.get("chain-10k"), results.get("chain-100k")]
    if all(r and r["ours"] for r in chains):
        growth.append("chain of rules, 10k -> 100k: 10.0 times the rules, %.1f times the time"
                      % (chains[1]["ours"] / chains[0]["ours"]))
    if growth:
        print()
        print("\n".join(growth))

    print()
    print("Goals:")
    print()
    print("| goal | measured | ratio | met |")
    print("|---|---|---|---|")
    for row in goal_rows(results, args.timeout, window):
        print("| %s | %s | %s | %s |" % row)

    wrong = [r["case"].label for r in results.values()
             if r["same"] is False and r["exits"] == [0] and not r["timed_out"]]
    wrong += [r["case"].label for r in results.values() if r["python_same"] is False]
    wrong += [r["case"].label + " (old aliases file changed)" for r in results.values()
              if r["case"].must_fail and not r["kept"]]
    wrong += ["reference check " + s for s, ok in checks.items() if not ok]
    if wrong:
        sys.exit("wrong output: " + "; ".join(wrong))


if __name__ == "__main__":
    main()
