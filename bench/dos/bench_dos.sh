#!/usr/bin/env bash
# bench_dos.sh LUMO.COM [CYCLES...]   (run by hand; about 2.5 minutes)
#
# How fast a PC the DOS program needs, measured in DOSBox with a fixed
# number of cycles (instructions per emulated millisecond):
#
# 1. LUMO /B a at 10000 cycles: virtual time, so every pass of the main loop
#    processes one tick and draws once; the untouched hardware timer's
#    time-of-day count tells how long each scene's passes took, printed as
#    cycles per pass (one pass = one tick's work, the drawing, the copy to
#    B800h, and the music's interrupt every fourth tick).  A tick lasts
#    13.73 ms, so at N cycles a pass may take 13.73 * N cycles.
# 2. LUMO /T a, the whole show in real time at each CYCLES (default 3000
#    3200 3400 3600 3800 4000 5000), all at once: passes, the passes that
#    had to catch up more than one tick ("late"), and the most ticks one
#    pass caught up.  The show draws after every tick where late is 0 (or
#    below 1 % of the passes).
set -euo pipefail
com=$(realpath "$1")
shift
cycles=("$@")
[ ${#cycles[@]} -gt 0 ] || cycles=(3000 3200 3400 3600 3800 4000 5000)
command -v dosbox > /dev/null || { echo "dosbox is needed (scripts/deps.sh installs it)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../../scripts/dosbox-drive.sh"

# run DIR CYCLES SWITCHES: LUMO.COM with SWITCHES in DOSBox, headless.
run() {
  dosbox_drive "$1" "$com" "$2" opl2 off "LUMO.COM $3"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 900 \
    dosbox -conf "$1/dosbox.conf" -noconsole > "$1/dosbox.log" 2>&1
}

bench_cycles=10000
run "$work/bench" $bench_cycles "/B a" &
for n in "${cycles[@]}"; do run "$work/live_$n" "$n" "/T a" & done
wait

echo "Cycles per pass, virtual time (DOSBox cycles=fixed $bench_cycles):"
echo "frames     passes  cycles/pass  fewest cycles for one pass a tick"
tr -d '\r' < "$work/bench/LUMO.BEN" | awk -v n=$bench_cycles '{
  ms = $4 * 65536 / 1193182 * 1000; per = ms * n / $3
  printf "%4d-%-4d  %6d  %11.0f  %6.0f\n", $1, $2, $3, per, per / (16384 / 1193182 * 1000) }'
echo
echo "The whole show in real time:"
echo "cycles  passes  late  late %  most ticks in a pass"
for n in "${cycles[@]}"; do
  tim=$(tr -d '\r' < "$work/live_$n/LUMO.TIM")
  v() { echo "$tim" | awk -v k="$1" '$1 == k { print $2 }'; }
  awk -v n="$n" -v p="$(v passes)" -v l="$(v late_passes)" -v m="$(v most_ticks)" \
    'BEGIN { printf "%6d  %6d  %4d  %6.2f  %d\n", n, p, l, 100 * l / p, m }'
done
