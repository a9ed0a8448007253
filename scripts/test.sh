#!/usr/bin/env bash
# Builds Korvan with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test;
# then builds the Release configuration with the tests, runs the receive core's stress test
# under ThreadSanitizer, and the fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
bash scripts/setup.sh

JOBS=$(nproc)

echo "== ASan/UBSan build and tests"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVAN_SANITIZE=ON -DKORVAN_BENCH=ON >/dev/null
cmake --build build-asan -j "$JOBS"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j "$JOBS" --timeout 600)

echo "== Release build with the tests (what a plain cmake build does)"
cmake -S . -B build-release-tests -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVAN_TESTS=ON -DKORVAN_BENCH=ON >/dev/null
cmake --build build-release-tests -j "$JOBS"

echo "== ThreadSanitizer: receive core stress test"
cmake -S tests/tsan -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-tsan -j "$JOBS"
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure)

echo "== Fuzz targets: the receive path, then the configuration-file reader"
CXX=clang++ cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$JOBS"
mkdir -p build-fuzz/corpus
build-fuzz/fuzz_receive -max_total_time="${KORVAN_FUZZ_SECONDS:-30}" -print_final_stats=1 \
    build-fuzz/corpus "$ROOT/fuzz/seeds" 2>build-fuzz/fuzz.log || { tail -50 build-fuzz/fuzz.log; exit 1; }
grep -E "stat::number_of_executed_units|Done" build-fuzz/fuzz.log | tail -2

echo "== Fuzzing the configuration-file reader briefly"
mkdir -p build-fuzz/corpus-config
build-fuzz/fuzz_configfile -max_total_time="${KORVAN_FUZZ_CONFIG_SECONDS:-20}" -print_final_stats=1 \
    build-fuzz/corpus-config "$ROOT/fuzz/seeds-config" 2>build-fuzz/fuzz-config.log || { tail -50 build-fuzz/fuzz-config.log; exit 1; }
grep -E "stat::number_of_executed_units|Done" build-fuzz/fuzz-config.log | tail -2
echo "All tests passed."
