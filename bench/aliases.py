#!/usr/bin/env python3
"""A straightforward conversion of an alias table, as an administrator would
write it without Quillet: read the rows, look rules up in a dictionary and
expand them recursively, then write the aliases file."""
import csv
import sys
import time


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
            rows.append(row if row else ["B"])
    return rows


def main():
    path = sys.argv[1]
    rows = read_rows(path)
    rules = {row[1]: row[2:] for row in rows if row[0] == "R" and len(row) > 1}
    expanded = {}

    def expand(field):
        if field not in rules:
            return [field]
        if field not in expanded:
            expanded[field] = [m for f in rules[field] for m in expand(f)]
        return expanded[field]

    lines = []
    blank = False
    for row in rows:
        kind = row[0]
        if kind == "A" and len(row) > 1:
            members = [m for f in row[2:] for m in expand(f)]
            lines.append(row[1] + ":\t" + ", ".join(members))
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
