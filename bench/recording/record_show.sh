#!/usr/bin/env bash
# The whole show as the README's video (1440x1080, 60 fps, MP4 with sound),
# timed twice: once with ffmpeg, once with a stand-in encoder that only
# reads the pipes and throws the bytes away, so that the second run costs
# our side alone (the show, drawing and scaling, the sound, the pipes).
#   bench/recording/record_show.sh [build/lumotuuri] [extra options...]
set -euo pipefail
program=${1:-build/lumotuuri}
shift || true
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The stand-in: leaves two orphaned readers behind and ends at once, so that
# their time is not counted as ours (standard input goes through descriptor
# 4: sh gives a background job /dev/null as its standard input).
mkdir "$work/bin"
cat > "$work/bin/ffmpeg" <<'STANDIN'
#!/bin/sh
exec 4<&0
if [ -e /proc/self/fd/3 ]; then (cat <&3 >/dev/null &); fi
(cat <&4 >/dev/null &)
exit 0
STANDIN
chmod +x "$work/bin/ffmpeg"

TIMEFORMAT='%R %U %S'
run() { { time "$@" >/dev/null 2>&1; } 2>&1 | tail -1; }

# Our processes' own CPU time during the real run (the program and its
# forked sound process, without ffmpeg): the last utime + stime that /proc
# shows for each of them, sampled every 0.1 s.
watch_ours() {
  local top=$1
  declare -A last=()
  while [ -e "/proc/$top" ]; do
    for pid in "$top" $(cat /proc/"$top"/task/*/children 2>/dev/null); do
      read -r _ comm rest < /proc/"$pid"/stat 2>/dev/null || continue
      [ "$comm" = "(lumotuuri)" ] || continue
      set -- $rest
      last[$pid]=$(( ${12} + ${13} ))
    done
    sleep 0.1
  done
  local total=0
  for t in "${last[@]}"; do total=$((total + t)); done
  echo "$total"
}
start=$(date +%s.%N)
"$program" --headless --record="$work/show.mp4" "$@" a >/dev/null 2>&1 &
top=$!
our_ticks=$(watch_ours "$top")
wait "$top"
wall=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
our_cpu=$(awk -v t="$our_ticks" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.1f", t / hz }')
size=$(stat -c %s "$work/show.mp4")
read -r frames seconds < <(ffprobe -v error -select_streams v:0 -count_packets \
  -show_entries stream=nb_read_packets,duration -of csv=p=0 "$work/show.mp4" | tr ',' ' ' | awk '{print $2, $1}')
read -r our_wall our_user our_sys < <(PATH="$work/bin:$PATH" run "$program" --headless --record="$work/ours.mp4" "$@" a)
# The stand-in writes nothing: the run must still have ended well.
[ -e "$work/ours.mp4" ] || { echo "the run with the stand-in failed" >&2; exit 1; }

awk -v w="$wall" -v ow="$our_wall" -v ou="$our_user" -v os="$our_sys" \
    -v frames="$frames" -v seconds="$seconds" -v size="$size" -v oc="$our_cpu" 'BEGIN {
  printf "video: %d frames, %.2f s, %.1f MB\n", frames, seconds, size / 1e6
  printf "with ffmpeg:       %.1f s wall, %.2fx real time\n", w, seconds / w
  printf "  of which ours:    %.1f s CPU (%.1f %% of the wall time)\n", oc, 100 * oc / w
  printf "our side alone:    %.1f s wall, %.1f s CPU (%.1f s user, %.1f s system)\n", ow, ou + os, ou, os
  printf "share of our side: %.1f %% of the wall time (%.1f %% in CPU)\n", 100 * ow / w, 100 * (ou + os) / w
}'
