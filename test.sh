#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice:
# a plain build and an AddressSanitizer + UBSan build.
set -euo pipefail
cd "$(dirname "$0")"
source ./tools/deps.sh
dav_install_deps

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

run_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300
}

# Tests need no optimisation; unoptimised builds compile much faster.
echo "== plain build"
run_build build -DCMAKE_BUILD_TYPE=Debug
echo "== sanitizer build"
ASAN_OPTIONS=detect_leaks=1 run_build build-asan -DCMAKE_BUILD_TYPE=Debug -DDAV_SANITIZE=ON
if [ -x tools/fuzz.sh ]; then
  echo "== fuzzing"
  tools/fuzz.sh
fi
echo "== all tests passed"
