#!/usr/bin/env bash
# Builds Zorvigil (Release) and starts it from build/bin/Release, installing missing packages first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target Zorvigil

cd build/bin/Release
exec ./Zorvigil "$@"
