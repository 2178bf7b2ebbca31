#!/usr/bin/env python3
"""Plays one 20-wave defence against all eight portals headless, with every tower on Nearest and
with mixes of target priorities, and prints the wave reached, lives left, ships destroyed and the
match time of each.

    scripts/target-priorities.py [build/bin/Release/MatchRun] [--seed N]

The defence: a ring of Archers and Canons round the core, each built as soon as its price is
there and upgraded as the coins allow (MatchRun's --targets sets each kind's priority as it is
built)."""

import argparse
import os
import subprocess
import tempfile

RING = [(2, 1, "archer"), (-2, -1, "archer"), (1, -2, "canon"), (-1, 2, "canon"),
        (2, -1, "archer"), (-2, 1, "archer"), (1, 2, "canon"), (-1, -2, "canon"),
        (3, 0, "archer"), (-3, 0, "archer"), (0, 3, "canon"), (0, -3, "canon"),
        (3, 2, "archer"), (-3, -2, "archer"), (2, 3, "canon"), (-2, -3, "canon"),
        (3, -2, "archer"), (-3, 2, "archer"), (2, -3, "canon"), (-2, 3, "canon")]

MIXES = ["", "archer=first,canon=strongest", "archer=weakest,canon=strongest", "archer=first,canon=weakest",
         "archer=first,canon=first", "archer=strongest,canon=strongest", "archer=weakest,canon=weakest"]


def ring_script():
    lines = []
    # Every second of match time for half an hour: each place and upgrade is refused until affordable.
    for step in range(0, 60 * 60 * 30, 60):
        lines += [f"{step} place {kind} {x} {y}" for x, y, kind in RING]
        if step >= 600:
            lines += [f"{step} upgrade {x} {y}" for x, y, _ in RING]
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("matchrun", nargs="?", default="build/bin/Release/MatchRun")
    parser.add_argument("--seed", type=int, default=20)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        script = os.path.join(folder, "ring.script")
        with open(script, "w") as f:
            f.write(ring_script())
        print(f"{'priorities':34} {'wave':>4} {'lives':>5} {'kills':>5} {'time':>6}")
        for mix in MIXES:
            command = [args.matchrun, "--waves", "20", "--portals", "255", "--seed", str(args.seed), "--speed", "10",
                       "--script", script]
            if mix:
                command += ["--targets", mix]
            line = subprocess.run(command, check=True, capture_output=True, text=True).stdout.split()
            figures = dict(word.split("=", 1) for word in line)
            seconds = int(figures["steps"]) // 60
            print(f"{mix or 'all nearest':34} {figures['wave']:>4} {max(0, int(figures['lives'])):>5} "
                  f"{figures['kills']:>5} {seconds // 60:>3}:{seconds % 60:02d}")


if __name__ == "__main__":
    main()
