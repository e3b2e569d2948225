#!/usr/bin/env python3
"""Finds include cycles among the units of a source tree.

A unit is a header and its source file (core/aliases/aliasdiff.h and .cpp).
Unit A uses unit B when either of A's files includes B's header; a cycle
of such uses means neither can be understood, built or tested alone.
Prints each cycle found and exits 1, or exits 0 when there is none.

    scripts/includecycles.py core [app window]
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def units(roots, top):
    uses = {}
    for root in roots:
        for folder, _, files in os.walk(os.path.join(top, root)):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(folder, name), top)
                unit = os.path.splitext(path)[0]
                with open(os.path.join(top, path), encoding="utf-8") as f:
                    found = INCLUDE.findall(f.read())
                uses.setdefault(unit, set()).update(
                    os.path.splitext(i)[0] for i in found if os.path.splitext(i)[0] != unit)
    return {u: {v for v in used if v in uses} for u, used in uses.items()}


def cycles(uses):
    # Tarjan's strongly connected components; a component of more than
    # one unit is a cycle.
    index, low, stack, on, found = {}, {}, [], set(), []
    counter = [0]

    def visit(u):
        index[u] = low[u] = counter[0]
        counter[0] += 1
        stack.append(u)
        on.add(u)
        for v in sorted(uses[u]):
            if v not in index:
                visit(v)
                low[u] = min(low[u], low[v])
            elif v in on:
                low[u] = min(low[u], index[v])
        if low[u] == index[u]:
            component = []
            while True:
                v = stack.pop()
                on.discard(v)
                component.append(v)
                if v == u:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for u in sorted(uses):
        if u not in index:
            visit(u)
    return found


def main():
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    roots = sys.argv[1:] or ["core"]
    found = cycles(units(roots, top))
    for component in found:
        print("include cycle: " + " <-> ".join(component))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
