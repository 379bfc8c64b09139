#!/usr/bin/env python3
"""Finds loops between the sources of a tree: include_loops.py FOLDER

A source is a header with the files that implement it: x.h, x.cpp, and
the platform halves x_posix.cpp and x_win32.cpp. One source uses another
when any of its files includes the other's header by name ("x.h"); the
sources must use each other in no loop, directly or through others. Prints
each loop found and exits with 1; exits with 0 when there is none. Folders
whose name starts with "build" or "." are left out.
"""
import os
import re
import sys

SOURCE_FILE = re.compile(r"\.(h|c|cc|cpp)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def source_of(path, root):
    stem = SOURCE_FILE.sub("", os.path.relpath(path, root))
    return re.sub(r"_(posix|win32)$", "", stem)


def uses(root):
    files = []
    for folder, folders, names in os.walk(root):
        folders[:] = sorted(f for f in folders if not f.startswith((".", "build")))
        files += [os.path.join(folder, n) for n in sorted(names) if SOURCE_FILE.search(n)]
    by_name = {}
    for path in files:
        by_name.setdefault(os.path.basename(path), []).append(path)
    used = {}
    for path in files:
        source = source_of(path, root)
        used.setdefault(source, set())
        with open(path, encoding="utf-8", errors="replace") as text:
            for line in text:
                match = INCLUDE.match(line)
                for header in by_name.get(os.path.basename(match.group(1)), []) if match else []:
                    if source_of(header, root) != source:
                        used[source].add(source_of(header, root))
    return used


def loops(used):
    """The groups of sources that reach each other (Tarjan's algorithm)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(source):
        index[source] = low[source] = len(index)
        stack.append(source)
        on_stack.add(source)
        for other in sorted(used.get(source, ())):
            if other not in index:
                visit(other)
                low[source] = min(low[source], low[other])
            elif other in on_stack:
                low[source] = min(low[source], index[other])
        if low[source] == index[source]:
            group = []
            while not group or group[-1] != source:
                group.append(stack.pop())
                on_stack.discard(group[-1])
            if len(group) > 1:
                found.append(sorted(group))

    sys.setrecursionlimit(10000)
    for source in sorted(used):
        if source not in index:
            visit(source)
    return found


def main():
    if len(sys.argv) != 2:
        print("usage: include_loops.py FOLDER", file=sys.stderr)
        return 2
    used = uses(sys.argv[1])
    found = loops(used)
    for group in found:
        print("loop between " + ", ".join(group) + ":")
        for source in group:
            for other in sorted(used[source] & set(group)):
                print("  " + source + " includes " + other)
    if not found:
        print("%d sources, no loop between them" % len(used))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
