#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build,
# then the same tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the fuzzers for a bounded time; and the program and the tests built
# (not run) with clang as well, so that both compilers see every change.
#
# Each build folder is this command's own and gets every option that
# matters spelled out, so that options left in a folder by an earlier
# configure (a benchmark build, say) cannot change what is tested; and a
# test run that finds no tests fails.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
jobs=$(nproc)

scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMO_TESTS=ON -DLUMO_BENCH=ON \
  -DLUMO_SANITIZE=OFF -DLUMO_FUZZ=OFF
(cd build && ctest --no-tests=error --output-on-failure -j "$jobs")

scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DLUMO_TESTS=ON -DLUMO_SANITIZE=ON -DLUMO_BENCH=OFF \
  -DLUMO_FUZZ=OFF -DLUMO_PAGE=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --no-tests=error --output-on-failure -j "$jobs")

scripts/build.sh build-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DLUMO_TESTS=ON -DLUMO_BENCH=OFF -DLUMO_SANITIZE=OFF -DLUMO_FUZZ=OFF -DLUMO_PAGE=OFF -DLUMO_DOS=OFF

scripts/fuzz.sh
