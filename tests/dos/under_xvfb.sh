# under_xvfb.sh - DOSBox in an Xvfb of its own, for the DOS tests that type
# keys into its window and take its screenshots.  Sourced:
#
#   source tests/dos/under_xvfb.sh
#   dosbox_under_xvfb WORK WxH
#
# Starts Xvfb with a screen of WxH (24-bit) and DOSBox on it with
# WORK/dosbox.conf (see scripts/dosbox-drive.sh), its logs in WORK; then
# DISPLAY names that display and `window` is DOSBox's window.  Both end when
# the sourcing script exits.  Xvfb picks a free display and says which on
# the descriptor given.  The limits are generous (Xvfb 30 s, DOSBox's window
# 60 s): both start slowly on a busy machine.  A failure prints one line,
# "FAIL: ...", and exits with 1.
under_xvfb_pids=()
under_xvfb_stop() { for p in "${under_xvfb_pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap under_xvfb_stop EXIT

dosbox_under_xvfb() {
  local work=$1 size=$2
  exec 3> "$work/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp > "$work/xvfb.log" 2>&1 &
  under_xvfb_pids+=($!)
  for _ in $(seq 600); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$(head -1 "$work/display")

  SDL_AUDIODRIVER=dummy dosbox -conf "$work/dosbox.conf" -noconsole > "$work/dosbox.log" 2>&1 &
  under_xvfb_pids+=($!)
  window=$(timeout 60 xdotool search --sync --class dosbox | head -1) ||
    { echo "FAIL: no DOSBox window" >&2; exit 1; }
}
