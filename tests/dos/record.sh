#!/usr/bin/env bash
# record.sh LUMOTUURI DOSREC LUMO.COM WORKDIR n|a
#
# Runs the DOS program's recording (LUMO.COM /R, virtual time) in DOSBox,
# headless, and requires every frame's hash, and with music the DRO file,
# to be identical to what the host program records of the same show on the
# emulated PC (lumotuuri --headless --hashes / --dro).
set -euo pipefail
lumotuuri=$1
dosrec=$2
com=$3
work=$4
sound=$5

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
source "$(dirname "$0")/../../scripts/dosbox-drive.sh"
card=none
[ "$sound" = a ] && card=opl2
dosbox_drive "$work" "$com" max "$card" off "LUMO.COM /R $sound"

SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 300 \
  dosbox -conf "$work/dosbox.conf" -noconsole > "$work/dosbox.log" 2>&1 || fail "DOSBox failed (see $work/dosbox.log)"
[ -e "$work/LUMO.REC" ] || fail "no LUMO.REC"

dro_args=()
host_dro=()
if [ "$sound" = a ]; then
  dro_args=(--dro="$work/dos.dro")
  host_dro=(--dro="$work/host.dro")
fi
"$dosrec" "$work/LUMO.REC" --hashes="$work/dos.txt" "${dro_args[@]}"
"$lumotuuri" --headless --hashes="$work/host.txt" "${host_dro[@]}" "$sound"

frames=$(wc -l < "$work/dos.txt")
[ "$frames" -eq 2292 ] || fail "the DOS program delivered $frames frames, not 2292"
if ! cmp -s "$work/dos.txt" "$work/host.txt"; then
  diff "$work/dos.txt" "$work/host.txt" | head -5 >&2
  fail "frame hashes differ from the host's"
fi
if [ "$sound" = a ]; then
  cmp "$work/dos.dro" "$work/host.dro" || fail "the DRO differs from the host's"
  echo "DRO identical: $(stat -c %s "$work/dos.dro") bytes"
fi
echo "PASS: all $frames frames identical to the host's"
rm -f "$work/LUMO.REC"
