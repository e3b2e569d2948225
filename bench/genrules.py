#!/usr/bin/env python3
"""Writes a table of a pathological rule set and answers the lines of the
aliases file that the pass-by-pass steps make of it, known from the shape
without running them. run.py checks these answers against aliases.py --exact
on small tables of each shape.

chain:   R,k0,k1  R,k1,k2  ...  R,k(N-1),kN, then aliases using k0. In the
         first pass each rule rewrites its key in every row, the earlier rule
         rows included (rule i turns R,k(j),k(i) into R,k(j),k(i+1)), so the
         aliases end with kN; the second pass changes nothing.
one-key: R,k,m0  R,k,m1  ...  R,k,m(N-1), then aliases using k. The first rule
         turns the others into R,m0,m(i) and k into m0 everywhere; rule i then
         replaces m(i-1) by m(i) in every row: the aliases end with m(N-1), the
         last definition given. The second pass changes nothing.
doubling: R,d0,x  R,d1,d0,d0  ...  R,dN,d(N-1),d(N-1), then aliases using dN,
         each of which would hold 2^N members: past any work limit for N = 40,
         so no result is expected and the conversion must fail cleanly.
"""
import argparse

ALIASES = 1000


def chain(rules, out):
    rows = ["R,k%d,k%d" % (i, i + 1) for i in range(rules)]
    return write(out, rows, "k0", "k%d" % rules)


def one_key(rules, out):
    rows = ["R,k,m%d@example.org" % i for i in range(rules)]
    return write(out, rows, "k", "m%d@example.org" % (rules - 1))


def doubling(rules, out):
    rows = ["R,d0,x@example.org"] + ["R,d%d,d%d,d%d" % (i, i - 1, i - 1)
                                     for i in range(1, rules + 1)]
    return write(out, rows, "d%d" % rules, None)


def write(out, rule_rows, key, result):
    """Writes the rule rows and ALIASES alias rows holding key; answers the
    expected alias lines, in which key has become result, if there is one."""
    aliases = [("a%04d" % i, "u%d@example.org" % i) for i in range(ALIASES)]
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        for row in rule_rows:
            f.write(row + "\n")
        for name, address in aliases:
            f.write("A,%s,%s,%s\n" % (name, key, address))
    if result is None:
        return None
    return ["%s:\t%s, %s" % (name, result, address) for name, address in aliases]


SHAPES = {"chain": chain, "one-key": one_key, "doubling": doubling}


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("shape", choices=sorted(SHAPES))
    parser.add_argument("rules", type=int)
    parser.add_argument("out")
    parser.add_argument("--expected", help="also write the expected lines to this file")
    args = parser.parse_args()
    lines = SHAPES[args.shape](args.rules, args.out)
    if args.expected and lines is not None:
        with open(args.expected, "w", encoding="utf-8", newline="\n") as f:
            f.write("".join(line + "\n" for line in lines))


if __name__ == "__main__":
    main()
