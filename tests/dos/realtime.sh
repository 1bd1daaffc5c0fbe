#!/usr/bin/env bash
# realtime.sh LUMO.COM WORKDIR esc|ctrl-c|ctrl-break
#
# Plays the DOS program in real time in DOSBox (under Xvfb, keys typed with
# xdotool as a user would): the menu gets '1' (music), the show runs with
# the real timer at divisor 4000h and its interrupt chained, and at the
# second marker (see src/machines/dos/timing.cpp) the show is ended: by
# the Escape key, by Ctrl-C, or by the Ctrl-Break interrupt (int 1Bh; the
# program raises it itself under /C, as DOSBox's keyboard raises none).
# Then it checks:
#   - 728 ticks took 10.0 s of the host's clock: 72.826 Hz within 0.1 %;
#   - the show ended within a few seconds and the DOS prompt came back
#     (the autoexec's next line ran);
#   - LUMO.TIM: vectors 8, 1Bh and 23h as they were, the timer back at the
#     standard rate, the DOS clock advanced once per four ticks, and a
#     break was taken exactly in the two break modes.
set -euo pipefail
com=$1
work=$2
mode=$3
case $mode in
  esc) key=Escape switches="/T" ;;
  ctrl-c) key=ctrl+c switches="/T" ;;
  ctrl-break) key="" switches="/T /C" ;;
  *) echo "usage: realtime.sh LUMO.COM WORKDIR esc|ctrl-c|ctrl-break" >&2; exit 2 ;;
esac

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
source "$(dirname "$0")/../../scripts/dosbox-drive.sh"
dosbox_drive "$work" "$com" 20000 opl2 off "LUMO.COM $switches" "echo back> PROMPT.TXT"

source "$(dirname "$0")/under_xvfb.sh"
dosbox_under_xvfb "$work" 800x600
xdotool windowfocus --sync "$window"
sleep 1
xdotool key 1

# Waits up to $2 seconds for file $1; prints the host time it was seen.
wait_for() {
  local deadline=$((SECONDS + $2))
  while [ ! -e "$1" ]; do
    [ $SECONDS -lt $deadline ] || fail "$(basename "$1") did not appear within $2 s"
    sleep 0.001
  done
  echo "$EPOCHREALTIME"
}
t1=$(wait_for "$work/LUMOT1.MRK" 60)
t2=$(wait_for "$work/LUMOT2.MRK" 30)
[ -z "$key" ] || xdotool key "$key"
wait_for "$work/PROMPT.TXT" 5 > /dev/null

# 728 ticks at 1193182 / 16384 Hz; awk does the arithmetic.
read -r rate within < <(awk -v a="$t1" -v b="$t2" 'BEGIN {
  rate = 728 / (b - a); error = rate / (1193182 / 16384) - 1
  printf "%.4f %d\n", rate, (error < 0 ? -error : error) < 0.001 }')
echo "tick rate against the host clock: $rate Hz (728 ticks in $(awk -v a="$t1" -v b="$t2" 'BEGIN { printf "%.4f", b - a }') s)"
[ "$within" = 1 ] || fail "the tick rate $rate Hz is not 72.826 Hz within 0.1 %"

tim=$(tr -d '\r' < "$work/LUMO.TIM")
echo "$tim"
value() { echo "$tim" | awk -v n="$1" '$1 == n { print $2 }'; }
interrupts=$(value interrupts)
bios=$(value bios_ticks)
[ "$(value vectors)" = 1 ] || fail "vectors 8, 1Bh, 23h were not given back"
[ "$(value timer_max)" -gt 60000 ] || fail "the timer is not back at the standard rate"
[ "$interrupts" -ge 800 ] || fail "only $interrupts timer interrupts"
diff=$((bios - interrupts / 4))
[ "${diff#-}" -le 1 ] || fail "the DOS clock took $bios counts for $interrupts ticks"
expect_break=1
[ "$mode" = esc ] && expect_break=0
[ "$(value break)" = "$expect_break" ] || fail "break is $(value break), expected $expect_break"
echo "PASS"
