#!/usr/bin/env bash
# Start-up failures a player can meet each give one clear line and exit code 1, never a crash
# or a hang: a missing or broken model, a missing, broken, cut, swapped or huge shader, a shader
# the validator refuses, a missing data folder, a damaged sound or one that is a FIFO, a missing or empty audio
# configuration or one that is a folder, no display, no Vulkan driver. Each case runs a copy of the program in a temporary tree
# (<tree>/build/bin/Release/ with the shaders, <tree>/data/), so the real data is never touched.
source "$(dirname "$0")/harness.sh"
e2e_init "$@"

bin_dir=$(dirname "$E2E_EXE")
[ -d "$E2E_SRC/data/Models" ] || { e2e_log "SKIP: no data/Models yet"; exit 77; }

# make_tree <name>: a fresh copy of the program, its shaders and the data; prints the executable.
make_tree() {
  local tree=$E2E_WORK/$1
  mkdir -p "$tree/build/bin/Release"
  cp "$E2E_EXE" "$bin_dir/Scene.vert.spv" "$bin_dir/Scene.frag.spv" "$tree/build/bin/Release/"
  cp -r "$E2E_SRC/data" "$tree/data"
  echo "$tree/build/bin/Release/$(basename "$E2E_EXE")"
}

# expect_failure <case> <line regex> <executable> [env assignments...]
expect_failure() {
  local name=$1 line=$2 exe=$3
  shift 3
  if [ $# -gt 0 ]; then
    local saved_display=${DISPLAY-}
    export "$@"
    [ "${DISPLAY-x}" = "" ] && unset DISPLAY
    e2e_run_to_exit 60 "$exe"
    export DISPLAY=$saved_display
  else
    e2e_run_to_exit 60 "$exe"
  fi
  e2e_check "$name: ends by itself" test -n "$E2E_EXIT"
  e2e_check "$name: exit code 1 (got ${E2E_EXIT:-none})" test "${E2E_EXIT:-none}" = 1
  e2e_check "$name: says so" grep -qE -- "$line" "$E2E_LOG"
}

exe=$(make_tree missing-model)
model=$(ls "$(dirname "$exe")/../../../data/Models/"*.obj | head -n1)
rm "$model"
expect_failure "missing model" "^TinyObjReader: .*$(basename "$model")" "$exe"

exe=$(make_tree missing-data)
rm -r "$(dirname "$exe")/../../../data"
expect_failure "missing data folder" "^Zorvigil: the data folder was not found: looked in .*/data .*--data" "$exe"
e2e_check "missing data folder: said before any model is read" bash -c "! grep -q TinyObjReader '$E2E_LOG'"

exe=$(make_tree empty-model)
: >"$(ls "$(dirname "$exe")/../../../data/Models/"*.obj | tail -n1)"
expect_failure "empty model" "^Model .* has no faces" "$exe"

exe=$(make_tree missing-shader)
rm "$(dirname "$exe")/Scene.frag.spv"
expect_failure "missing shader" "^Shader: cannot read $(dirname "$exe")/Scene\.frag\.spv" "$exe"

exe=$(make_tree broken-shader)
echo "not a shader" >"$(dirname "$exe")/Scene.vert.spv"
expect_failure "broken shader" "^Shader: $(dirname "$exe")/Scene\.vert\.spv is not a SPIR-V program" "$exe"

# SPIR-V in its header, cut off in the middle of an instruction after it.
exe=$(make_tree cut-shader)
shader="$(dirname "$exe")/Scene.vert.spv"
python3 - "$shader" <<'PY'
import struct, sys
path = sys.argv[1]
words = open(path, "rb").read()
count = len(words) // 4
# Walk to the instruction that holds the middle word and cut one word into it.
at, middle = 5, count // 2
while True:
    size = struct.unpack_from("<I", words, 4 * at)[0] >> 16
    if at + size > middle and size > 1:
        break
    at += size
open(path, "wb").write(words[: 4 * (at + 1)])
PY
expect_failure "cut shader" "^Shader: $(dirname "$exe")/Scene\.vert\.spv is damaged" "$exe"

# Whole instructions, the last ones missing: the validator sees the function never ends. The
# validation layer is on (as in every test here): the program must never reach it.
exe=$(make_tree shader-cut-at-an-instruction)
shader="$(dirname "$exe")/Scene.vert.spv"
python3 - "$shader" <<'PY'
import struct, sys
path = sys.argv[1]
words = open(path, "rb").read()
at, starts = 5, []
while 4 * at < len(words):
    starts.append(at)
    at += struct.unpack_from("<I", words, 4 * at)[0] >> 16
open(path, "wb").write(words[: 4 * starts[-3]])
PY
expect_failure "shader cut at an instruction boundary" "^Shader: $(dirname "$exe")/Scene\.vert\.spv is damaged \(" "$exe"

# A gigabyte (sparse: no disk is used), refused by its size before a byte is read.
exe=$(make_tree huge-shader)
truncate -s 1G "$(dirname "$exe")/Scene.frag.spv"
expect_failure "a 1 GB shader" "^Shader: cannot read $(dirname "$exe")/Scene\.frag\.spv: it is larger than" "$exe"

exe=$(make_tree garbage-shader)
shader="$(dirname "$exe")/Scene.frag.spv"
head -c 20 "$bin_dir/Scene.frag.spv" >"$shader"
head -c 4000 /dev/urandom >>"$shader"
expect_failure "garbage after the header" "^Shader: $(dirname "$exe")/Scene\.frag\.spv (is damaged|has no fragment entry point)" "$exe"

exe=$(make_tree swapped-shaders)
cp "$bin_dir/Scene.frag.spv" "$(dirname "$exe")/Scene.vert.spv"
cp "$bin_dir/Scene.vert.spv" "$(dirname "$exe")/Scene.frag.spv"
expect_failure "swapped shaders" "^Shader: $(dirname "$exe")/Scene\.vert\.spv has no vertex entry point \"main\"" "$exe"

# Whole, well-formed instructions, but one no driver knows: the SPIR-V validator refuses it before
# the driver sees it. Validation is off here, so no layer stands between the program and the driver.
exe=$(make_tree refused-shader)
shader="$(dirname "$exe")/Scene.vert.spv"
python3 - "$shader" <<'PY'
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
at = 5
while 4 * at < len(data):
    word = struct.unpack_from("<I", data, 4 * at)[0]
    if word & 0xFFFF == 54:  # OpFunction: the next instruction is in the body
        at += word >> 16
        size = struct.unpack_from("<I", data, 4 * at)[0] >> 16
        struct.pack_into("<I", data, 4 * at, (size << 16) | 0x7FFF)
        break
    at += word >> 16
open(path, "wb").write(data)
PY
expect_failure "shader no driver knows" \
  "^Shader: .*/Scene\.vert\.spv is damaged \(" \
  "$exe" ZORVA_VALIDATION=0

exe=$(make_tree damaged-sound)
cp "$E2E_SRC/tests/data/broken-sounds/flip-4-bits-huge-allocation.ogg" "$(dirname "$exe")/../../../data/Audio/NextWave.ogg"
expect_failure "damaged sound" "^Failed to load audio file\. .*/Audio/NextWave\.ogg$" "$exe"

# A FIFO would block the start for good if it were opened for reading.
exe=$(make_tree sound-fifo)
sound="$(dirname "$exe")/../../../data/Audio/NextWave.ogg"
rm "$sound"
mkfifo "$sound"
expect_failure "sound that is a FIFO" "^Failed to load audio file\. .*/Audio/NextWave\.ogg$" "$exe"

exe=$(make_tree alsa-configuration-folder)
expect_failure "ALSA configuration that is a folder" \
  "^Audio: cannot read the ALSA configuration $E2E_WORK \(named by ALSA_CONFIG_PATH\)" "$exe" ALSA_CONFIG_PATH="$E2E_WORK"

exe=$(make_tree missing-alsa-configuration)
expect_failure "missing ALSA configuration" \
  "^Audio: cannot read the ALSA configuration /nonexistent/alsa\.conf" "$exe" ALSA_CONFIG_PATH=/nonexistent/alsa.conf

# PortAudio asserts (exit 134) on a configuration that defines no sound device.
exe=$(make_tree empty-alsa-configuration)
: >"$E2E_WORK/empty-alsa.conf"
expect_failure "empty ALSA configuration" \
  "^Audio: cannot use the ALSA configuration $E2E_WORK/empty-alsa\.conf \(named by ALSA_CONFIG_PATH\): it defines no sound device$" \
  "$exe" ALSA_CONFIG_PATH="$E2E_WORK/empty-alsa.conf"

exe=$(make_tree no-display)
expect_failure "no display" "^Window: cannot start the window system" "$exe" DISPLAY=

exe=$(make_tree no-vulkan)
expect_failure "no Vulkan driver" "^Vulkan: " "$exe" VK_ICD_FILENAMES=/nonexistent.json VK_DRIVER_FILES=/nonexistent.json

e2e_finish
