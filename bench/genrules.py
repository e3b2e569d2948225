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
chain-lists: R,k0,k1  R,g0,x0,k0,y0  R,k1,k2  R,g1,x1,k1,y1  ... for N/2
         pairs, then aliases using g(i) and k0. Each key is given once: as in
         the chain, every k(i) ends as k(N/2), in the lists too, and each g(i)
         gives x(i),k(N/2),y(i); the second pass changes nothing.
renames-lists: R,k,m0  R,g0,x0,k,y0  R,k,m1  R,g1,x1,k,y1  ... for N/2
         pairs, then aliases using g(i) and k. As in one-key, the first rule
         turns k into m0 everywhere, the lists included, and the later renames,
         now R,m0,m(i), pass m along until every row holds the last, m(N/2-1).
         Each g(i), replaced in the aliases in the first pass, gives x(i), the
         last m, y(i); the second pass changes nothing.
twice:   R,t(i),a(i),b(i),c(i) for N/2 keys, then R,t(i),d(i),e(i),f(i) for
         the same keys, then aliases using t(i). The first definition turns
         the second into R,a(i),b(i),c(i),d(i),e(i),f(i), a rule for a(i),
         and the aliases into a(i),b(i),c(i); that rule then replaces a(i) in
         the first definition and in the aliases, which end with
         b(i),c(i),d(i),e(i),f(i),b(i),c(i). The second pass changes nothing.
one-key-lists: R,k,a(i),b(i),c(i) for i < N, then aliases using k. The first
         rule makes the others R,a0,b0,c0,a(i),b(i),c(i); the second replaces
         a0 by b0,c0,a1,b1,c1, making the third R,b0,c0,a1,b1,c1,b0,c0,a2,b2,c2,
         whose list holds its own key b0, which stands in other rows: from
         N = 3 on the steps never settle, and the conversion must fail cleanly
         at CSV line 3. Two rules settle: k ends as b0,c0,a1,b1,c1,b0,c0.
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
    return write_aliases(out, rule_rows, lambda i: [key],
                         None if result is None else lambda i: [result])


def write_aliases(out, rule_rows, keys, results):
    """Writes the rule rows and ALIASES alias rows, the i-th holding keys(i)
    and an address of its own; answers the expected alias lines, in which
    the keys have become results(i), unless results is None."""
    aliases = [("a%04d" % i, "u%d@example.org" % i) for i in range(ALIASES)]
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        for row in rule_rows:
            f.write(row + "\n")
        for i, (name, address) in enumerate(aliases):
            f.write("A,%s\n" % ",".join([name] + keys(i) + [address]))
    if results is None:
        return None
    return ["%s:\t%s" % (name, ", ".join(results(i) + [address]))
            for i, (name, address) in enumerate(aliases)]


def chain_lists(rules, out):
    n = max(1, rules // 2)
    rows = []
    for i in range(n):
        rows += ["R,k%d,k%d" % (i, i + 1), "R,g%d,x%d@example.org,k%d,y%d@example.org" % (i, i, i, i)]
    end = "k%d" % n
    return write_aliases(out, rows, lambda j: ["g%d" % (j % n), "k0"],
                         lambda j: ["x%d@example.org" % (j % n), end, "y%d@example.org" % (j % n), end])


def renames_lists(rules, out):
    n = max(1, rules // 2)
    rows = []
    for i in range(n):
        rows += ["R,k,m%d@example.org" % i, "R,g%d,x%d@example.org,k,y%d@example.org" % (i, i, i)]
    end = "m%d@example.org" % (n - 1)
    return write_aliases(out, rows, lambda j: ["g%d" % (j % n), "k"],
                         lambda j: ["x%d@example.org" % (j % n), end, "y%d@example.org" % (j % n), end])


def twice(rules, out):
    n = max(1, rules // 2)
    first = ["R,t%d,a%d@example.org,b%d@example.org,c%d@example.org" % (i, i, i, i) for i in range(n)]
    second = ["R,t%d,d%d@example.org,e%d@example.org,f%d@example.org" % (i, i, i, i) for i in range(n)]

    def result(j):
        b, c, d, e, f = ("%s%d@example.org" % (v, j % n) for v in "bcdef")
        return [b, c, d, e, f, b, c]
    return write_aliases(out, first + second, lambda j: ["t%d" % (j % n)], result)


def one_key_lists(rules, out):
    rows = ["R,k,a%d@example.org,b%d@example.org,c%d@example.org" % (i, i, i) for i in range(rules)]
    if rules == 1:
        result = "a0@example.org, b0@example.org, c0@example.org"
    elif rules == 2:
        result = ", ".join("%s@example.org" % v for v in ("b0", "c0", "a1", "b1", "c1", "b0", "c0"))
    else:
        result = None
    return write(out, rows, "k", result)


SHAPES = {"chain": chain, "one-key": one_key, "doubling": doubling, "chain-lists": chain_lists,
          "renames-lists": renames_lists, "twice": twice, "one-key-lists": one_key_lists}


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
