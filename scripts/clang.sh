# Sourced by the scripts that build with clang (the sanitizer builds and the fuzzers): sets
# CLANG_CC and CLANG_CXX to the installed compiler (scripts/deps.sh installs Debian 12's clang-14).
CLANG_CC=$(command -v clang || command -v clang-14) || { echo "clang is not installed" >&2; exit 1; }
CLANG_CXX=$(command -v clang++ || command -v clang++-14) || { echo "clang++ is not installed" >&2; exit 1; }
