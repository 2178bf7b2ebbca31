#!/usr/bin/env bash
# Start-up failures a player can meet each give one clear line and exit code 1, never a crash
# or a hang: a missing or broken model, a missing or broken shader, no display, no Vulkan
# driver. Each case runs a copy of the program in a temporary tree
# (<tree>/build/bin/Release/ with the shaders, <tree>/data/), so the real data is never touched.
source "$(dirname "$0")/harness.sh"
e2e_init "$@"

bin_dir=$(dirname "$E2E_EXE")
[ -d "$E2E_SRC/data/Models" ] || { e2e_log "SKIP: no data/Models yet"; exit 77; }

# make_tree <name>: a fresh copy of the program, its shaders and the data; prints the executable.
make_tree() {
  local tree=$E2E_WORK/$1
  mkdir -p "$tree/build/bin/Release"
  cp "$E2E_EXE" "$bin_dir/VertexShader.cso" "$bin_dir/PixelShader.cso" "$tree/build/bin/Release/"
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

exe=$(make_tree empty-model)
: >"$(ls "$(dirname "$exe")/../../../data/Models/"*.obj | tail -n1)"
expect_failure "empty model" "^Model .* has no faces" "$exe"

exe=$(make_tree missing-shader)
rm "$(dirname "$exe")/PixelShader.cso"
expect_failure "missing shader" "^Shader: cannot read $(dirname "$exe")/PixelShader\.cso" "$exe"

exe=$(make_tree broken-shader)
echo "not a shader" >"$(dirname "$exe")/VertexShader.cso"
expect_failure "broken shader" "^Shader: $(dirname "$exe")/VertexShader\.cso is not a SPIR-V program" "$exe"

exe=$(make_tree no-display)
expect_failure "no display" "^Window: cannot start the window system" "$exe" DISPLAY=

exe=$(make_tree no-vulkan)
expect_failure "no Vulkan driver" "^Vulkan: " "$exe" VK_ICD_FILENAMES=/nonexistent.json VK_DRIVER_FILES=/nonexistent.json

e2e_finish
