#!/usr/bin/env bash
# Installs what is missing, checks the layout of the C++ files, builds, and
# runs every test: the normal build,
# then the same tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the fuzzers for a bounded time; and the program, the tests and the
# benchmarks built (not run) with clang and with gcc's Release options as
# well, so that both compilers at every optimisation level see every change.
#
# Each build folder is this command's own and gets every option that
# matters spelled out, so that options left in a folder by an earlier
# configure (a benchmark build, say) cannot change what is tested; and a
# test run that finds no tests fails.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
jobs=$(nproc)

# The layout of every C++ file, as .clang-format has it.
scripts/format.sh --check

scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMO_TESTS=ON -DLUMO_BENCH=ON \
  -DLUMO_SANITIZE=OFF -DLUMO_FUZZ=OFF
(cd build && ctest --no-tests=error --output-on-failure -j "$jobs")

scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DLUMO_TESTS=ON -DLUMO_SANITIZE=ON -DLUMO_BENCH=OFF \
  -DLUMO_FUZZ=OFF -DLUMO_PAGE=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --no-tests=error --output-on-failure -j "$jobs")

# Compiled only: clang, and gcc's -O3 (where gcc 12 has false warnings of
# its own that -O2 never shows), the program, the tests and the benchmarks.
scripts/build.sh build-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DLUMO_TESTS=ON -DLUMO_BENCH=ON -DLUMO_SANITIZE=OFF -DLUMO_FUZZ=OFF -DLUMO_PAGE=OFF -DLUMO_DOS=OFF
scripts/build.sh build-gcc-release -DCMAKE_BUILD_TYPE=Release -DLUMO_TESTS=ON -DLUMO_BENCH=ON \
  -DLUMO_SANITIZE=OFF -DLUMO_FUZZ=OFF -DLUMO_PAGE=OFF -DLUMO_DOS=OFF

scripts/fuzz.sh
