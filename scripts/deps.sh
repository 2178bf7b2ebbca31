#!/usr/bin/env bash
# Installs the Debian packages Zorvigil needs that are not installed yet.
# Usage: scripts/deps.sh [run|test]   (run: build and play; test: also the test tools)
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libglfw3-dev libvulkan-dev glslc libimgui-dev portaudio19-dev libasound2-dev libjack-jackd2-dev
  libstb-dev libtinyobjloader-dev libglm-dev spirv-tools
  mesa-vulkan-drivers
  libvorbis-dev libebur128-dev libbullet-dev libnanoflann-dev libgtest-dev libgmock-dev libbenchmark-dev
)
if [ "${1:-run}" = test ]; then
  packages+=(xvfb xauth vulkan-validationlayers xdotool imagemagick x11-utils alsa-utils python3 procps strace gdb
    desktop-file-utils appstream)
  # The Debian package: dpkg-shlibdeps, file (which CPack runs on the binaries), lintian, man.
  packages+=(dpkg-dev file lintian man-db)
  # libFuzzer and the sanitizer runtimes for clang (scripts/fuzz.sh).
  packages+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing Debian packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "deps: not root and no sudo; install as root: apt-get install ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
