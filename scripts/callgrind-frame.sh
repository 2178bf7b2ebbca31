#!/usr/bin/env bash
# Prints the instruction count of one full-load frame (5 000 ships, 10 000 bullets, 1 000
# towers: flush, physics step, game update, render; the mean of the bench's two warm-up frames
# and two more) under callgrind, or with `late` of one
# match step of wave 20 at its peak (about 810 ships, 20 towers at level 3; the mean of the 20
# steps of two x10 frames). Unlike a time, the count holds on a busy machine.
# Usage: scripts/callgrind-frame.sh [build-dir] [late]   (default: build)
set -euo pipefail
build=${1:-build}
what=${2:-full}
command -v valgrind >/dev/null || { echo "callgrind-frame: valgrind is not installed" >&2; exit 1; }
cmake --build "$build" -j2 --target GameFrameBench >/dev/null
bench=$(find "$build/bin" -name GameFrameBench -type f | head -1)
out=$(mktemp)
trap 'rm -f "$out" "$out.log"' EXIT
if [ "$what" = late ]; then
  toggle='*LateStep*' filter='BM_LateWaveFrames' count=20 label='late-wave step'
else
  toggle='Zorva::Test::FullLoad::Frame(double&, double&)' filter='BM_FullLoadFrameTwice' count=4 label='full-load frame'
fi
valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="$toggle" \
  "$bench" --benchmark_filter="$filter" >"$out.log" 2>&1
total=$(callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1; exit}')
[ -n "$total" ] || { echo "callgrind-frame: no count (see valgrind output)" >&2; cat "$out.log" >&2; exit 1; }
echo "$label: $((total / count)) instructions (mean of $count)"
callgrind_annotate "$out" 2>/dev/null | awk '/file:function/ {on = 1; next} on && NF && n < 8 {print; n++}'
