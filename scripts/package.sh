#!/usr/bin/env bash
# Builds the Debian package zorvigil_<version>_<arch>.deb from a Release build tree and prints its path.
# Usage: scripts/package.sh [build dir (default build)] [output dir (default: the build dir)]
# The build tree is configured (Release) when it does not exist yet; only the game's own targets are built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
out=$(realpath -m "${2:-$build}")

for tool in cmake cpack dpkg-shlibdeps file gzip; do
  command -v "$tool" >/dev/null || { echo "package: $tool is missing (scripts/deps.sh test installs it)" >&2; exit 1; }
done

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
# A debug or sanitizer build would be packaged as it is: refuse it.
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
sanitize=$(sed -n 's/^ZORVA_SANITIZE:[A-Z]*=//p' "$build/CMakeCache.txt")
if [ "$type" != Release ] || [ -n "$sanitize" ]; then
  echo "package: $build is a '$type' build${sanitize:+ with $sanitize}; package a Release build without sanitizers" >&2
  exit 1
fi

nice -n 15 cmake --build "$build" -j"$(nproc)" --target Zorvigil ZorvaShaders ZorvigilDebianFiles >/dev/null
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log" >&2; exit 1; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb=$out/zorvigil_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "package: cpack did not write $deb" >&2; cat "$out/cpack.log" >&2; exit 1; }
echo "$deb"
