#!/usr/bin/env bash
# Soak run (not part of scripts/test.sh or CI): endless matches on all eight portals with an
# automatic defence, headless, in the ASan + UBSan build, for N minutes of wall-clock time. The
# resident memory is printed once a minute; it should stay flat, and the run must end with no
# sanitizer report (leaks are checked at exit). Exit code non-zero on any report.
# Usage: scripts/soak.sh [minutes, default 20]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
minutes=${1:-20}
jobs=$(nproc)

source scripts/clang.sh
# The test command's sanitizer build (clang's), so the two share build-asan/.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER="$CLANG_CC" -DCMAKE_CXX_COMPILER="$CLANG_CXX" \
  -DZORVA_SANITIZE=address,undefined \
  -DZORVA_BUILD_BENCHMARKS=OFF -DZORVA_BUILD_TOOLS=OFF >/dev/null || exit 1
cmake --build build-asan -j"$jobs" --target MatchSoak || exit 1

cd build-asan/tests || exit 1
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ./MatchSoak "$minutes" | grep --line-buffered -v "^Switched to"
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] && echo "soak: passed, no sanitizer report" || echo "soak: FAILED (exit code $status)"
exit "$status"
