#!/usr/bin/env bash
# Fuzzes the readers of files a player can replace, edit or share: the sound decoder
# (ClipLoaderFuzz), the OBJ model loader (ModelLoaderFuzz), the settings and records reader
# (UserFileFuzz), the journal and script reader (JournalFuzz), the replay list's reader
# (ReplayFuzz) and the saved-match reader (SavedMatchFuzz). Builds them with clang,
# libFuzzer, ASan and UBSan (assertions on) in build-fuzz/, seeds each from data/ and
# tests/data/, and runs each for a
# bounded time. Exits non-zero when a fuzzer finds a crash, a leak, a hang or undefined behaviour;
# the input that did it is kept under build-fuzz/findings/.
# Usage: scripts/fuzz.sh [seconds per fuzzer, default 60]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-60}
jobs=$(nproc)

source scripts/clang.sh

# -O1 keeps the fuzzers fast while the sanitizers and assertions stay on; line tables (-g1) are all
# a report needs.
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER="$CLANG_CC" -DCMAKE_CXX_COMPILER="$CLANG_CXX" \
  -DCMAKE_C_FLAGS=-O1 -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DZORVA_SANITIZE=address,undefined -DZORVA_BUILD_FUZZERS=ON \
  -DZORVA_BUILD_TESTS=OFF -DZORVA_BUILD_BENCHMARKS=OFF -DZORVA_BUILD_TOOLS=OFF -DZORVA_UNITY_BUILD=ON >/dev/null || exit 1
cmake --build build-fuzz -j"$jobs" --target ClipLoaderFuzz ModelLoaderFuzz UserFileFuzz JournalFuzz ReplayFuzz SavedMatchFuzz || exit 1

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvigil-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
findings=$root/build-fuzz/findings
mkdir -p "$findings" "$work/clips" "$work/models" "$work/userfiles" "$work/journals" "$work/saved"

cp data/Audio/*.ogg tests/data/*.ogg tests/data/broken-sounds/*.ogg "$work/clips/"
# A model seed is its OBJ, then a "#--mtl--" line and its MTL, which the target writes as m.mtl.
for obj in data/Models/*.obj; do
  mtl=${obj%.obj}.mtl
  {
    sed 's/^mtllib .*/mtllib m.mtl/' "$obj"
    printf '#--mtl--\n'
    [ -f "$mtl" ] && cat "$mtl"
  } >"$work/models/$(basename "$obj")"
done

# User-file seeds: what the game writes, and what a player or a newer version may make of it.
printf '# Zorvigil settings\nfullscreen = true\nvsync = false\nmusic_volume = 40\neffects_volume = 70\nui_scale = 150\n' \
  >"$work/userfiles/settings.ini"
printf '\xef\xbb\xbf[video]\r\nfullscreen = yes\r\nfuture_key = 3 # newer\r\n[audio]\r\nmusic_volume = 101\r\n' \
  >"$work/userfiles/newer.ini"
printf 'key_upgrade = Delete\nkey_sell = U\npad_sell = DpadLeft\nkey_help = F1\nkey_pause = F1\npad_pause = None\nkey_camera_left = Left\npad_help = A\nkey_next_tower = k\n' \
  >"$work/userfiles/bindings.ini"
printf '# records\nendless_best_wave 1 7\nendless_best_wave 9 4\nbest_time 3 12.5\n' >"$work/userfiles/records.txt"
printf 'endless_best_wave 2 9\ndaily_best 2026-12-13 lost 4 0 5000\ndaily_best 2026-12-14 won 10 35 40000\nmatch_best 10 21 won 10 35 40000 2026-12-14\nmatch_best 21 128 lost 12 0 90000 2026-12-11\nmatch_best 7 300 lost -1 0 1 2026-14-01\n' \
  >"$work/userfiles/records-daily-and-matches.txt"
cp tests/data/journals/*.journal "$work/journals/"
# Saved-match seeds: what the game writes, before the first wave and during it.
cp tests/data/saved/*.match "$work/saved/"

# The fuzzers run side by side, one per core, each on a corpus of its own (libFuzzer adds to it).
cp -r "$work/journals" "$work/replays"
run() { # <fuzzer> <corpus>: the fuzzer's report goes to <fuzzer>.report, its verdict to <fuzzer>.failed
  local fuzzer=$1 corpus=$2
  {
    echo "fuzz: $fuzzer for ${seconds}s on $(ls "$corpus" | wc -l) seeds"
    # The loaders' own failure lines would flood the log: the fuzzer's output goes to a file,
    # shown only when it finds something.
    if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "build-fuzz/bin/Debug/$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/$fuzzer-" -close_fd_mask=1 -print_final_stats=1 "$corpus" \
      >"$work/$fuzzer.log" 2>&1; then
      echo "fuzz: $fuzzer FOUND A FAULT (input kept under $findings):"
      grep -v -E "^(TinyObjReader|Model |Failed to load)" "$work/$fuzzer.log" | tail -n 60
      touch "$work/$fuzzer.failed"
    else
      grep -E "stat::number_of_executed_units|DONE" "$work/$fuzzer.log" | tail -n 2
    fi
  } >"$work/$fuzzer.report"
}
fuzzers=(ClipLoaderFuzz:clips ModelLoaderFuzz:models UserFileFuzz:userfiles JournalFuzz:journals ReplayFuzz:replays
  SavedMatchFuzz:saved)
for entry in "${fuzzers[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n
  done
  run "${entry%%:*}" "$work/${entry#*:}" &
done
wait
failed=0
for entry in "${fuzzers[@]}"; do
  cat "$work/${entry%%:*}.report"
  [ -e "$work/${entry%%:*}.failed" ] && failed=1
done
exit $failed
