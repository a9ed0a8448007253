#!/usr/bin/env bash
# Builds Korvan with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test;
# then builds the Release configuration with the tests, runs the receive core's stress test
# under ThreadSanitizer, and the fuzz targets briefly. Prints the time of each stage at the end.
#
# Every build compiles through ccache (installed by setup.sh) with the checkout as its base
# directory, so a fresh clone elsewhere reuses what earlier builds compiled.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
source scripts/stages.sh

stage "set-up" bash scripts/setup.sh

JOBS=$(nproc)
# The fuzz builds use clang directly; they share the cache rules of the CMake builds.
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1 CCACHE_INODECACHE=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Four configurations of the whole program; the default 5 GB would evict one to keep another.
ccache --max-size=12G >/dev/null 2>&1 || true

asan_build() {
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVAN_SANITIZE=ON -DKORVAN_BENCH=ON >/dev/null
    cmake --build build-asan -j "$JOBS"
}
asan_tests() {
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # Most tests spend their time waiting for the link (module time-outs, page polls) and use
    # little processor, so three run per core; the longest start first (COST in CMake).
    (cd build-asan && ctest --output-on-failure -j "$((JOBS * 3))" --timeout 600)
}
release_build() {
    cmake -S . -B build-release-tests -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVAN_TESTS=ON -DKORVAN_BENCH=ON >/dev/null
    cmake --build build-release-tests -j "$JOBS"
}
tsan_build() {
    cmake -S tests/tsan -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
    cmake --build build-tsan -j "$JOBS"
}
tsan_test() {
    (cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure)
}
fuzz_build() {
    CXX=clang++ cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
    cmake --build build-fuzz -j "$JOBS"
}
fuzz_receive() {
    mkdir -p build-fuzz/corpus
    build-fuzz/fuzz_receive -max_total_time="${KORVAN_FUZZ_SECONDS:-30}" -print_final_stats=1 \
        build-fuzz/corpus "$ROOT/fuzz/seeds" 2>build-fuzz/fuzz.log || { tail -50 build-fuzz/fuzz.log; return 1; }
    grep -E "stat::number_of_executed_units|Done" build-fuzz/fuzz.log | tail -2
}
fuzz_config() {
    mkdir -p build-fuzz/corpus-config
    build-fuzz/fuzz_configfile -max_total_time="${KORVAN_FUZZ_CONFIG_SECONDS:-20}" -print_final_stats=1 \
        build-fuzz/corpus-config "$ROOT/fuzz/seeds-config" 2>build-fuzz/fuzz-config.log || { tail -50 build-fuzz/fuzz-config.log; return 1; }
    grep -E "stat::number_of_executed_units|Done" build-fuzz/fuzz-config.log | tail -2
}

stage "ASan/UBSan build" asan_build
stage "ASan/UBSan tests" asan_tests
stage "Release build with the tests (what a plain cmake build does)" release_build
stage "ThreadSanitizer build" tsan_build
stage "ThreadSanitizer: receive core stress test" tsan_test
stage "Fuzz targets build" fuzz_build
stage "Fuzzing the receive path" fuzz_receive
stage "Fuzzing the configuration-file reader" fuzz_config
stage_summary
echo "All tests passed."
