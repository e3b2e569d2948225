#!/usr/bin/env python3
"""A straightforward conversion of an alias table, as an administrator would
write it without Quillet: read the rows, expand the rules, write the aliases
file. The result is that of applying the rules in row order, pass after pass,
to every other row, rule rows included, until a pass changes nothing.

Usage: aliases.py [--exact] table.csv

Each rule is expanded once (looked up in a dictionary, its members expanded in
turn) when that gives the same rows as the pass-by-pass steps: every key is
given once and stands only among the members of alias and rule rows, never as
a row's kind, an alias name or in a comment. Otherwise, or with --exact, the
pass-by-pass steps run as they are, which can take quadratic time. Standard
error names the way taken. Rules that never settle end the run with exit
code 1 and no file.

The csv module reads the table: exact for tables whose quotes enclose whole
fields and hold no quote and no line break, as the generators write them.
"""
import csv
import sys
import time


class NeverSettles(Exception):
    pass


def read_rows(path):
    rows = []
    with open(path, encoding="utf-8", newline="") as f:
        for fields in csv.reader(f, quotechar='"'):
            row = []
            for field in fields:
                if field.startswith("#"):
                    break
                if field:
                    row.append(field)
            rows.append(row if row else ["B", "", ""])
    return rows


def rules_for_expanding_once(rows):
    """The rules by key when expanding each once gives the exact rows, else None."""
    rules = {}
    for row in rows:
        if row[0] == "R":
            if len(row) < 2 or row[1] in rules:
                return None
            rules[row[1]] = row[2:]
    for row in rows:
        kind = row[0]
        if kind in rules:
            return None
        if kind == "A":
            if len(row) > 1 and row[1] in rules:
                return None
        elif kind != "R" and any(f in rules for f in row[1:]):
            return None
    return rules


def expand_once(rows, rules):
    """Replaces every key among the members of alias rows by its full expansion."""
    expanded = {}

    def expand(key):
        found = expanded.get(key)
        if found is not None:
            return found
        # Depth first without recursion: rule chains run 100k deep.
        stack = [[key, 0]]
        open_keys = {key}
        while stack:
            top = stack[-1]
            fields = rules[top[0]]
            i = top[1]
            while i < len(fields) and (fields[i] not in rules or fields[i] in expanded):
                i += 1
            if i < len(fields):
                if fields[i] in open_keys:
                    raise NeverSettles(fields[i])
                top[1] = i
                stack.append([fields[i], 0])
                open_keys.add(fields[i])
                continue
            members = []
            for f in fields:
                if f in rules:
                    members.extend(expanded[f])
                else:
                    members.append(f)
            expanded[top[0]] = members
            open_keys.discard(top[0])
            stack.pop()
        return expanded[key]

    for n, row in enumerate(rows):
        if row[0] == "A" and len(row) > 2:
            members = row[:2]
            for f in row[2:]:
                if f in rules:
                    members.extend(expand(f))
                else:
                    members.append(f)
            rows[n] = members
    # A loop among the rules never settles once its keys stand anywhere but
    # in their own rows; keys used nowhere else change nothing.
    for key, fields in rules.items():
        for f in fields:
            if f in rules and f != key:
                expand(f)


def expand_pass_by_pass(rows):
    """The exact steps: each rule row in turn, read as it stands when reached,
    replaces its key in every other row; passes repeat until one changes
    nothing. An index from each field to the rows that may hold it spares
    scanning rows without the key; the rows that hold it do not depend on the
    order in which they are rewritten."""
    holders = {}
    for n, row in enumerate(rows):
        for f in row:
            holders.setdefault(f, set()).add(n)
    while True:
        total = 0
        for i in range(len(rows)):
            rule = rows[i]
            if not rule or rule[0] != "R" or len(rule) < 2:
                continue
            key, replacement = rule[1], rule[2:]
            rewritten = [n for n in holders.get(key, ()) if n != i and key in rows[n]]
            if rewritten and key in replacement:
                raise NeverSettles(key)
            for n in rewritten:
                row = rows[n]
                new = []
                for f in row:
                    if f == key:
                        new.extend(replacement)
                        total += 1
                    else:
                        new.append(f)
                rows[n] = new
                for f in replacement:
                    holders.setdefault(f, set()).add(n)
            holders[key] = {i} if key in rule else set()
        if total <= 0:
            return


def main():
    args = sys.argv[1:]
    exact = "--exact" in args
    path = [a for a in args if a != "--exact"][0]
    rows = read_rows(path)
    rules = None if exact else rules_for_expanding_once(rows)
    try:
        if rules is not None:
            sys.stderr.write("expansion: each rule once\n")
            expand_once(rows, rules)
        else:
            sys.stderr.write("expansion: pass by pass\n")
            sys.stderr.flush()
            expand_pass_by_pass(rows)
    except NeverSettles as e:
        sys.exit("rule %s never settles" % e)

    lines = []
    blank = False
    for row in rows:
        kind = row[0] if row else None
        if kind == "A" and len(row) > 1:
            lines.append(row[1] + ":\t" + ", ".join(row[2:]))
            blank = False
        elif kind == "C":
            lines.append("# " + "".join(f + " " for f in row[1:]))
            blank = False
        elif kind == "B" and not blank:
            lines.append("")
            blank = True

    with open("aliases", "w", encoding="utf-8", newline="\n") as f:
        f.write("#\n#aliases made by quillet\n#   from %s\n" % path)
        f.write("#   on   %s\n#\n" % time.strftime("%Y/%m/%d %H:%M:%S"))
        for line in lines:
            f.write(line + "\n")


if __name__ == "__main__":
    main()
