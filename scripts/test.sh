#!/usr/bin/env bash
# Builds and runs every test: the Release build (unit, platform and end-to-end tests), MatchRun
# built for x86-64-v3 replaying the golden journals, the
# ASan + UBSan build (unit and platform tests, then a minute of fuzzing for each file loader) and
# the ThreadSanitizer build (the tests of code that runs threads: audio, physics worker, replay scan,
# the saved match's writer).
# Installs missing Debian packages first. Exits non-zero if any stage fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

scripts/deps.sh test || exit 1

failed=()
stage() {
  local name=$1
  shift
  echo "=== $name"
  local start=$SECONDS
  if ! "$@"; then
    failed+=("$name")
  fi
  echo "=== $name: $(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s"
}

release() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null &&
    cmake --build build -j"$jobs" &&
    (cd build && ctest --output-on-failure -j"$jobs" -L 'unit|platform') &&
    # The end-to-end tests drive a real window with xdotool and time their clicks against the frame
    # rate of a software renderer: a run that lost a click to a starved machine gets one more try.
    # Each has a display of its own and spends most of its time waiting: they run side by side.
    (cd build && ctest --output-on-failure --repeat until-pass:2 -j"$jobs" -L e2e)
}

# Debug with its assertions, at the sanitizers' recommended -O1: much faster tests than at -O0.
# Line tables only (-g1): what their reports need, and the builds take a third less time.
sanitized_flags="-g1 -O1"
# The sanitizer builds are clang's: they build in two thirds of GCC's time, and the tests then see a
# second compiler (the Release build is GCC's).
source scripts/clang.sh

sanitized() {
  local result=0
  # Whole matches run several times slower here: the frame-rate sweep keeps two of its cases (the Release
  # stage runs all of them); the sanitizers see the same code in every case.
  local asan_skip='^Rates/AnyFrameRate\.PlaysTheSameMatchAsSixtyFramesPerSecond/(35fps|144fps|jittered|x3|x10at35fps)$'
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER="$CLANG_CC" -DCMAKE_CXX_COMPILER="$CLANG_CXX" \
    -DCMAKE_CXX_FLAGS_DEBUG="$sanitized_flags" -DZORVA_SANITIZE=address,undefined \
    -DZORVA_BUILD_BENCHMARKS=OFF -DZORVA_BUILD_TOOLS=OFF -DZORVA_UNITY_BUILD=ON >/dev/null &&
    cmake --build build-asan -j"$jobs" &&
    (cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --output-on-failure -j"$jobs" -L 'unit|platform' -E "$asan_skip") || result=1
  # The loaders that read replaceable files, fuzzed for a minute each (clang build in build-fuzz/).
  scripts/fuzz.sh 60 || result=1
  return $result
}

thread() {
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER="$CLANG_CC" -DCMAKE_CXX_COMPILER="$CLANG_CXX" \
    -DCMAKE_CXX_FLAGS_DEBUG="$sanitized_flags" -DZORVA_SANITIZE=thread \
    -DZORVA_BUILD_BENCHMARKS=OFF -DZORVA_BUILD_TOOLS=OFF -DZORVA_UNITY_BUILD=ON >/dev/null || return 1
  local targets
  targets=$(cmake --build build-tsan --target help | sed -n 's/^\.\.\. \(PortAudio[A-Za-z]*Test\)$/\1/p')
  [ -n "$targets" ] || { echo "no audio engine tests found"; return 1; }
  # The physics step's worker thread: the identity scenes that share their searches with it.
  local physics='PhysicsEngineWorkerThread\.|PhysicsEngineMatchesTranscription\.StepByStep/(lattice|odd_bodies_long_frames)( |$)'
  # The replay viewer's second match, which plays the journal ahead on its own thread.
  local replay='ReplayViewer\.TheScanAheadLeavesAKeyframeAtEveryWaveSoJumpsRunNoSteps$'
  # The saved match's writer thread, which formats and writes while the match plays on.
  local saving='MatchSaving\.'
  # shellcheck disable=SC2086
  cmake --build build-tsan -j"$jobs" --target $targets PhysicsEngineTest ReplayViewerTest MatchSavingTest &&
    (cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j"$jobs" -R "PortAudio|$physics|$replay|$saving")
}

# The golden journals replayed by MatchRun built for x86-64-v3, whose fused multiply-add would
# round differently if the build let the compiler contract: a shared replay must play the same
# match on a distribution's or a -march=native build. Only the one program is built.
another_target() {
  if ! grep -qw fma /proc/cpuinfo || ! grep -qw avx2 /proc/cpuinfo; then
    echo "skipped: this processor cannot run x86-64-v3 code"
    return 0
  fi
  cmake -S . -B build-v3 -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-march=x86-64-v3 -DCMAKE_C_FLAGS=-march=x86-64-v3 \
    -DZORVA_BUILD_TESTS=OFF -DZORVA_BUILD_BENCHMARKS=OFF -DZORVA_BUILD_TOOLS=OFF -DZORVA_UNITY_BUILD=ON >/dev/null &&
    cmake --build build-v3 -j"$jobs" --target MatchRun || return 1
  local journal result=0
  for journal in tests/data/journals/*.journal; do
    if ! build-v3/bin/Release/MatchRun --replay "$journal" >/dev/null; then
      echo "x86-64-v3: $journal replays to another match"
      result=1
    fi
  done
  return $result
}

stage "Release build: unit, platform and end-to-end tests" release
stage "x86-64-v3 build: the golden journals replay exactly" another_target
stage "ASan + UBSan build: unit and platform tests, loader fuzzing" sanitized
stage "ThreadSanitizer build: audio engine, physics worker, replay scan and saving tests" thread

if [ ${#failed[@]} -ne 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "All test stages passed."
