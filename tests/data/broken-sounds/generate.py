#!/usr/bin/env python3
"""Writes damaged copies of tests/data/LoaderMono.ogg that made the previous decoder (stb_vorbis)
overflow, shift negative values or ask for absurd allocations. Each recipe flips the listed
(byte offset, bit) pairs; the loader must refuse every file cleanly. Run from anywhere:
    tests/data/broken-sounds/generate.py

fuzz-*.ogg are committed as the fuzzer found them (scripts/fuzz.sh): fuzz-chained-broken-link.ogg
made the library lose memory while scanning a seekable source for its links.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "LoaderMono.ogg")

RECIPES = {
    "flip-1518-overflow.ogg": [(1518, 5)],
    "flip-2534-overflow.ogg": [(2534, 5)],
    "flip-162-1107-negative-shift.ogg": [(162, 2), (1107, 2)],
    "flip-4-bits-huge-allocation.ogg": [(3616, 3), (3442, 7), (3745, 5), (165, 4)],
}


def main():
    with open(SOURCE, "rb") as f:
        source = f.read()
    for name, flips in RECIPES.items():
        data = bytearray(source)
        for offset, bit in flips:
            data[offset] ^= 1 << bit
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
