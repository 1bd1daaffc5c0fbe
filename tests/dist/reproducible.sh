#!/usr/bin/env bash
# reproducible.sh SOURCE BUILD WORK CXX
# Builds the DOS program and the page a second time, from a copy of the
# checkout SOURCE in another folder (a longer path) into a build folder of
# another build type, and compares them with build folder BUILD's: two
# builds of one commit in two folders make the same bytes (no path, no
# time, no build type in them).  Only the targets of the two, on 2 cores.
set -euo pipefail
source=$1
build=$2
work=$3
cxx=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work"
copy=$work/another/folder/for/the/same/checkout
mkdir -p "$copy"
# The checkout's files as they are (tracked, and new ones not ignored).
(cd "$source" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) |
  tar -xf - -C "$copy"
SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct) \
  cmake -S "$copy" -B "$copy/out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$cxx" \
  -DLUMO_TESTS=OFF -DLUMO_BENCH=OFF > "$work/configure.log" 2>&1 ||
  fail "configure failed: $(tail -20 "$work/configure.log")"
cmake --build "$copy/out" -j 2 --target lumo_dos lumo_page > "$work/build.log" 2>&1 ||
  fail "build failed: $(tail -20 "$work/build.log")"
for file in dos/LUMO.COM page/lumotuuri.wasm page/lumotuuri.html; do
  cmp "$build/$file" "$copy/out/$file" || fail "$file differs between $build and $copy/out"
done
echo "PASS: LUMO.COM $(sha256sum < "$build/dos/LUMO.COM" | cut -c1-16), lumotuuri.html" \
     "$(sha256sum < "$build/page/lumotuuri.html" | cut -c1-16): the same in both folders"
