#!/usr/bin/env bash
# Prints the instruction count of one full-load frame (5 000 ships, 10 000 bullets, 1 000
# towers: flush, physics step, game update, render) under callgrind. Unlike a time, the count
# holds on a busy machine. Usage: scripts/callgrind-frame.sh [build-dir]   (default: build)
set -euo pipefail
build=${1:-build}
command -v valgrind >/dev/null || { echo "callgrind-frame: valgrind is not installed" >&2; exit 1; }
cmake --build "$build" -j2 --target GameFrameBench >/dev/null
bench=$(find "$build/bin" -name GameFrameBench -type f | head -1)
out=$(mktemp)
trap 'rm -f "$out" "$out.log"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out" \
  --toggle-collect='Zorva::Test::FullLoad::Frame(double&, double&)' \
  "$bench" --benchmark_filter='BM_FullLoadFrameTwice' >"$out.log" 2>&1
total=$(callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1; exit}')
[ -n "$total" ] || { echo "callgrind-frame: no count (see valgrind output)" >&2; cat "$out.log" >&2; exit 1; }
echo "full-load frame: $((total / 2)) instructions (mean of 2 frames)"
callgrind_annotate "$out" 2>/dev/null | awk '/file:function/ {on = 1; next} on && NF && n < 8 {print; n++}'
