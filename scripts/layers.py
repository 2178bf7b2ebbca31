#!/usr/bin/env python3
"""Draws the layers of the code from its includes: each folder under src/ is a box, an arrow is
"includes something from". Writes docs/layers.dot and, with Graphviz's dot, docs/layers.png.
Fails (exit 1) when two folders include each other, directly or round a loop.

Usage: scripts/layers.py [--check]   (--check: look for loops and a stale docs/layers.dot, write nothing)
"""
import os
import re
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SRC = os.path.join(ROOT, "src")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)

# The folders drawn; a file belongs to the deepest one that holds it.
FOLDERS = [
    "Main", "MatchRun",
    "Zorvigil", "Zorvigil/Screen", "Zorvigil/Layers", "Zorvigil/Game", "Zorvigil/Menus", "Zorvigil/Hud", "Zorvigil/Ui",
    "Zorvigil/Controls", "Zorvigil/Scene", "Zorvigil/User",
    "Zorvigil/Match", "Zorvigil/Systems", "Zorvigil/Entities",
    "Platform", "Platform/Vulkan", "Platform/PortAudio",
    "Engine", "Engine/Core", "Engine/Graphics", "Engine/Physics",
]
LAYER = {"Main": "composition root", "MatchRun": "tool", "Zorvigil": "game", "Platform": "platform", "Engine": "engine"}


def folder_of(path):
    rel = os.path.relpath(path, SRC).replace(os.sep, "/")
    best = None
    for folder in FOLDERS:
        if rel.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def populated():
    folders = set()
    for directory, _, files in os.walk(SRC):
        for name in files:
            if name.endswith((".h", ".cpp")):
                folders.add(folder_of(os.path.join(directory, name)))
    return folders


def edges():
    found = set()
    for directory, _, files in os.walk(SRC):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(directory, name)
            source = folder_of(path)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for include in INCLUDE.findall(text):
                for candidate in (os.path.join(directory, include), os.path.join(SRC, include)):
                    if os.path.exists(candidate):
                        target = folder_of(os.path.normpath(candidate))
                        if target and source and target != source:
                            found.add((source, target))
                        break
    return found


def loops(found):
    graph = {}
    for a, b in found:
        graph.setdefault(a, set()).add(b)
    cycles = []
    state = {}

    def visit(node, path):
        state[node] = 1
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                cycles.append(path[path.index(nxt):] + [nxt])
            elif nxt not in state:
                visit(nxt, path + [nxt])
        state[node] = 2

    for node in sorted(graph):
        if node not in state:
            visit(node, [node])
    return cycles


def main():
    found = edges()
    cycles = loops(found)
    for cycle in cycles:
        print("layers: a loop: " + " -> ".join(cycle))
    text = dot_text(found)
    dot = os.path.join(ROOT, "docs", "layers.dot")
    if "--check" in sys.argv:
        with open(dot, encoding="utf-8") as f:
            stale = f.read() != text
        if stale:
            print("layers: docs/layers.dot no longer matches the includes: run scripts/layers.py")
        return 1 if cycles or stale else 0
    with open(dot, "w", encoding="utf-8") as f:
        f.write(text)
    subprocess.run(["dot", "-Tpng", "-Gdpi=80", dot, "-o", os.path.join(ROOT, "docs", "layers.png")], check=True)
    return 1 if cycles else 0


def dot_text(found):
    drawn = populated()
    lines = ["digraph layers {", '  rankdir=TB; node [shape=box, style="rounded,filled", fillcolor="#eef2f7", fontname="sans"];']
    for top in ("Main", "MatchRun", "Zorvigil", "Platform", "Engine"):
        members = [f for f in FOLDERS if (f == top or f.startswith(top + "/")) and f in drawn]
        lines.append('  subgraph "cluster_%s" { label="%s (%s)"; fontname="sans";' % (top, top, LAYER[top]))
        for member in members:
            lines.append('    "%s";' % member)
        lines.append("  }")
    for a, b in sorted(found):
        lines.append('  "%s" -> "%s";' % (a, b))
    lines.append("}")
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    sys.exit(main())
