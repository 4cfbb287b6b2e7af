#!/usr/bin/env python3
"""The include graph of the game's units, measured from the sources.

A unit is a header and its source taken together (game/GameMain.h with game/GameMain.cpp;
files that share a unit's stem, such as game/GameMainDump.cpp, are units of their own). An
edge runs from a unit to every other unit whose header one of its files includes with
`#include "..."`. The script prints the number of units and edges, every edge that runs from a
lower layer to a higher one (or between the two layers side by side, services and shooting),
and every cycle (a strongly connected set of two or more units), with the includes that tie it.

    tools/include_graph.py [--root DIR] [--quiet]

The layers, from the ground up (ARCHITECTURE.md): engine < framework < game < services,
shooting < ui < app. The build refuses an upward include (CMakeLists.txt); this script shows
the whole graph, cycles within a layer included. Exit status 1 when an upward edge exists.
"""
import argparse
import os
import re
import sys
from collections import defaultdict

LAYERS = ["engine", "framework", "game", "services", "shooting", "ui", "app"]
RANK = {"engine": 0, "framework": 1, "game": 2, "services": 3, "shooting": 3, "ui": 4, "app": 5}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def unit_of(path):
    return os.path.splitext(path)[0]


def layer_of(unit):
    return unit.split("/")[0]


def read_graph(root):
    files = []
    for layer in LAYERS:
        for folder, _, names in os.walk(os.path.join(root, layer)):
            for name in names:
                if name.endswith((".h", ".cpp")):
                    files.append(os.path.relpath(os.path.join(folder, name), root))
    units = {unit_of(f) for f in files}
    edges = defaultdict(set)
    why = defaultdict(list)  # (from, to) -> the files whose includes make the edge
    for f in sorted(files):
        with open(os.path.join(root, f), encoding="utf-8", errors="replace") as text:
            for line in text:
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = unit_of(m.group(1))
                if target in units and target != unit_of(f):
                    edges[unit_of(f)].add(target)
                    why[(unit_of(f), target)].append(f)
    return units, edges, why


def upward(edges):
    out = []
    for a in edges:
        for b in edges[a]:
            la, lb = layer_of(a), layer_of(b)
            if RANK[lb] > RANK[la] or (la != lb and RANK[la] == RANK[lb]):
                out.append((a, b))
    return sorted(out)


def cycles(units, edges):
    """Strongly connected sets of two or more units (Tarjan's algorithm, iterative)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(units):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    found.append(sorted(group))
    return sorted(found, key=lambda g: (RANK[layer_of(g[0])], g))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(here), help="the source tree")
    parser.add_argument("--quiet", action="store_true", help="the counts only")
    args = parser.parse_args()
    units, edges, why = read_graph(args.root)
    up = upward(edges)
    groups = cycles(units, edges)
    print(f"units {len(units)}, edges {sum(len(v) for v in edges.values())}, "
          f"upward edges {len(up)}, cycles {len(groups)} "
          f"({sum(1 for g in groups if layer_of(g[0]) == 'engine')} inside engine/)")
    if args.quiet:
        return 1 if up else 0
    for a, b in up:
        print(f"upward: {a} -> {b} ({', '.join(why[(a, b)])})")
    for g in groups:
        print(f"cycle of {len(g)}: {' '.join(g)}")
        members = set(g)
        for a in g:
            for b in sorted(edges[a] & members):
                print(f"    {a} -> {b} ({', '.join(why[(a, b)])})")
    return 1 if up else 0


if __name__ == "__main__":
    sys.exit(main())
