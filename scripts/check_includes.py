#!/usr/bin/env python3
"""Fails when the folders of game/ include each other in a circle.

Builds a folder-level graph from the #include "game/..." lines of every file
under game/ (an edge a -> b when a file of game/a includes a header of game/b)
and reports each cycle it finds, with one include line per edge as the reason.
Also checks that engine/ never includes game/, server/, tools/ or app/.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]')
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".inl")


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1)


def source_files(top):
    for folder, _, files in os.walk(os.path.join(ROOT, top)):
        for name in sorted(files):
            if name.endswith(SOURCES):
                yield os.path.join(folder, name)


def folder_of(relative, top):
    """game/board/Board.h -> board; None for a file outside a subsystem folder."""
    parts = relative.split("/")
    if len(parts) < 3 or parts[0] != top:
        return None
    return parts[1]


def game_graph():
    edges = {}  # (from, to) -> first "file:line: include" seen
    nodes = set()
    for path in source_files("game"):
        rel = os.path.relpath(path, ROOT).replace(os.sep, "/")
        src = folder_of(rel, "game")
        if src is None:
            continue
        nodes.add(src)
        for number, target in includes(path):
            dst = folder_of(target, "game")
            if dst is None or dst == src:
                continue
            edges.setdefault((src, dst), f"{rel}:{number}: #include \"{target}\"")
    graph = {n: set() for n in nodes}
    for a, b in edges:
        graph.setdefault(a, set()).add(b)
        graph.setdefault(b, set())
    return graph, edges


def strongly_connected(graph):
    """Tarjan's algorithm, iterative; returns the components with more than one folder."""
    index, low, on_stack, stack, result = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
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
                    work.append((child, iter(sorted(graph[child]))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    result.append(sorted(component))
    return result


def cycle_in(component, graph):
    """One concrete circle through the component's first folder."""
    members = set(component)
    start = component[0]
    previous = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for child in sorted(graph[node]):
            if child == start:
                path = [node]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [start]
            if child in members and child not in previous:
                previous[child] = node
                queue.append(child)
    return component


def engine_upward():
    problems = []
    for path in source_files("engine"):
        rel = os.path.relpath(path, ROOT).replace(os.sep, "/")
        for number, target in includes(path):
            if target.split("/")[0] in ("game", "server", "tools", "app"):
                problems.append(f"{rel}:{number}: engine includes \"{target}\"")
    return problems


def main():
    graph, edges = game_graph()
    failed = False
    for component in strongly_connected(graph):
        failed = True
        circle = cycle_in(component, graph)
        print("game/ folders include each other in a circle: " + " -> ".join(circle))
        for a, b in zip(circle, circle[1:]):
            print("  " + edges[(a, b)])
    for problem in engine_upward():
        failed = True
        print(problem)
    if failed:
        return 1
    print(f"include graph: {len(graph)} game/ folders, {len(edges)} edges, no circle; "
          "engine/ includes nothing above it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
