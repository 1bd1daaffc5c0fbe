#!/usr/bin/env bash
# screen.sh LUMOTUURI SCREEN_CHECK LUMO.COM WORKDIR MACHINE
#
# The DOS program's screen as DOSBox's MACHINE (svga_s3, cga) shows it,
# under Xvfb: LUMO.COM /H holds the pictures of two frames in virtual time
# (the same pictures as the host's), and DOSBox's screenshots (Ctrl-F5, six
# of each, a tenth of a second apart, so that a blinking cursor is caught
# in its visible phase) are compared cell by cell with the host's --shot
# of those frames (screen_check):
#   - frame 470, the title page: no cursor in the top left cell, which is
#     blank in light grey on black;
#   - frame 552, the opening's first white flash: every cell's background
#     bright white, not the light grey of a blinking attribute.
set -euo pipefail
lumotuuri=$1
check=$2
com=$3
work=$4
machine=$5
frames=(470 552)
shots=6

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
source "$(dirname "$0")/../../scripts/dosbox-drive.sh"
DOSBOX_MACHINE=$machine dosbox_drive "$work" "$com" max none off \
  "LUMO.COM /H$(IFS=,; echo "${frames[*]}") n"
mkdir -p "$work/capture"

source "$(dirname "$0")/under_xvfb.sh"
dosbox_under_xvfb "$work" 1024x768

# Waits up to $2 seconds for file $1.
wait_for() {
  local deadline=$((SECONDS + $2))
  while [ ! -e "$1" ]; do
    [ $SECONDS -lt $deadline ] || fail "$(basename "$1") did not appear within $2 s"
    sleep 0.02
  done
}

# Takes a screenshot into $shot.
taken=0
screenshot() {
  shot=$work/capture/$(printf 'lumo_%03d.png' $taken)
  xdotool key --window "$window" ctrl+F5
  wait_for "$shot" 10
  taken=$((taken + 1))
}

used=()
for i in "${!frames[@]}"; do
  wait_for "$work/LUMOH$((i + 1)).MRK" 60
  # DOSBox draws the held picture at its next frame: the screenshots count
  # from the first that equals the one before (or after twenty tries).
  screenshot
  for _ in $(seq 20); do
    last=$shot
    sleep 0.05
    screenshot
    cmp -s "$last" "$shot" && break
  done
  for _ in $(seq $shots); do
    screenshot
    used+=("$shot")
    sleep 0.1
  done
  xdotool key --window "$window" space
done

"$lumotuuri" --headless $(for f in "${frames[@]}"; do printf -- '--shot=%s:%s/host_%s.png ' "$f" "$work" "$f"; done) n
status=0
for i in "${!frames[@]}"; do
  f=${frames[$i]}
  echo "frame $f:"
  "$check" "$work/host_$f.png" "${used[@]:$((i * shots)):$shots}" ||
    { echo "FAIL: frame $f differs from the host's on $machine" >&2; status=1; }
done
[ $status = 0 ] || exit 1
echo "PASS"
