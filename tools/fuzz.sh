#!/usr/bin/env bash
# Builds the libFuzzer target of the database file reader with clang into
# build-fuzz/ and runs it for about a minute (DAV_FUZZ_SECONDS), seeded with
# the test fixtures. Skipped when clang++ is missing. A finding fails the run
# and leaves its input in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, skipped"
  exit 0
fi
seconds=${DAV_FUZZ_SECONDS:-60}
cmake -S . -B build-fuzz -G Ninja -DDAV_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target odb_file_fuzz

corpus=build-fuzz/corpus/odb_file
mkdir -p "$corpus"
cp tests/odb/fixtures/*.odb "$corpus"/
log=build-fuzz/odb_file_fuzz.log
status=0
(cd build-fuzz && ./tests/odb/fuzz/odb_file_fuzz -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
  -dict=../tests/odb/fuzz/odb.dict -print_final_stats=1 corpus/odb_file) >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 80 "$log"
  echo "fuzz: odb_file_fuzz found a problem (log: $log)"
  exit "$status"
fi
grep -E "^(Done|stat::)" "$log" || true
echo "fuzz: odb_file_fuzz clean"
