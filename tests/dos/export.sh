#!/usr/bin/env bash
# export.sh LUMOTUURI LUMO.COM WORKDIR
# --export-dos=DIR writes exactly the LUMO.COM this build made, creating DIR;
# a folder that cannot be made is status 1 with one line and nothing written.
set -euo pipefail
lumotuuri=$1
com=$2
work=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"
"$lumotuuri" --export-dos="$work/out" || fail "--export-dos failed"
cmp "$work/out/LUMO.COM" "$com" || fail "the exported LUMO.COM differs from the build's"
[ "$(ls "$work/out")" = LUMO.COM ] || fail "more than LUMO.COM written: $(ls "$work/out")"
set +e
message=$("$lumotuuri" --export-dos="$work/missing/out" 2>&1)
status=$?
set -e
[ $status -eq 1 ] || fail "status $status for a folder that cannot be made"
[ "$(echo "$message" | wc -l)" -eq 1 ] || fail "not one line: $message"
[ ! -e "$work/missing" ] || fail "something was written"
echo "PASS: $(stat -c %s "$work/out/LUMO.COM") bytes, identical"
