#!/usr/bin/env bash
# Builds the DOS program and plays it in DOSBox with the AdLib music:
#   scripts/play-dos.sh [n|a]      (no argument: the program's own menu)
# Installs what is missing first (what ./play.sh needs, and DOSBox) and builds into
# build-play/, as ./play.sh does.  The program itself is then
# build-play/dos/LUMO.COM; copy it to a DOS machine to play it there.  DOSBox runs it as a fast 486 (cycles=fixed 20000); the show draws
# after (nearly) every tick from about 3200 (see bench/dos/bench_dos.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# DOSBox's window needs an X display: without one SDL draws DOSBox into
# this terminal as text art, where neither Esc nor Ctrl-C works as it should.
if [ -z "${DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "play-dos.sh: no display to open DOSBox's window on (DISPLAY is not set)" >&2
  exit 2
fi
"$root/scripts/deps.sh" watch dos
"$root/scripts/build.sh" "$root/build-play" -DCMAKE_BUILD_TYPE=Release -DLUMO_TESTS=OFF -DLUMO_BENCH=OFF
work=$(mktemp -d)
# The terminal's modes are put back whatever DOSBox does to them (a crash
# leaves them as it set them), and on every way out of this script.
modes=$( [ -t 0 ] && stty -g 2>/dev/null || true)
restore() {
  [ -z "$modes" ] || stty "$modes" 2>/dev/null || true
  rm -rf "$work"
}
trap restore EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
source "$root/scripts/dosbox-drive.sh"
dosbox_drive "$work" "$root/build-play/dos/LUMO.COM" 20000 opl2 on "LUMO.COM ${1:-}"
echo "Playing $root/build-play/dos/LUMO.COM in DOSBox (Esc ends the show)"
dosbox -conf "$work/dosbox.conf" -noconsole > /dev/null
