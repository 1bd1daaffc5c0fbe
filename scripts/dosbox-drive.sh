# dosbox-drive.sh - the one way this project sets DOSBox up to run the DOS
# program.  Sourced (not run) by scripts/play-dos.sh, the DOS tests and the
# DOS benchmark:
#
#   source scripts/dosbox-drive.sh
#   dosbox_drive DIR LUMO.COM CYCLES CARD MIXER LINE...
#   dosbox -conf DIR/dosbox.conf -noconsole
#
# dosbox_drive makes DIR (empty or new) the C: drive of a DOSBox session:
# it copies LUMO.COM there and writes DIR/dosbox.conf, which runs the LINEs
# (DOS commands, in order) on C: and then exits DOSBox.  The machine is a
# 4 MB PC with DOSBox's normal (interpreting) core, so that cycles mean the
# same on every host:
#   CYCLES  "max", or a number of instructions per emulated millisecond
#           (cycles=fixed N; 3000 is about a 386SX, 20000 a fast 486);
#   CARD    opl2: a Sound Blaster 16 whose FM part is an OPL2 at 388h;
#           none: no sound card;
#   MIXER   on: the sound is heard; off: DOSBox makes no sound at all.
# The video adapter is DOSBox's machine: an S3 VGA (svga_s3), or what
# DOSBOX_MACHINE names (cga, ega, vgaonly, ...).  DOSBox's screenshots
# (Ctrl-F5) go to DIR/capture.
dosbox_drive() {
  local dir=$1 com=$2 cycles=$3 card=$4 mixer=$5
  shift 5
  mkdir -p "$dir"
  cp "$com" "$dir/LUMO.COM"
  [ "$cycles" = max ] || cycles="fixed $cycles"
  {
    printf '[sdl]\noutput=surface\n[dosbox]\nmachine=%s\nmemsize=4\ncaptures=%s\n' \
      "${DOSBOX_MACHINE:-svga_s3}" "$dir/capture"
    printf '[cpu]\ncore=normal\ncycles=%s\n' "$cycles"
    [ "$mixer" = on ] || printf '[mixer]\nnosound=true\n'
    case $card in
      opl2) printf '[sblaster]\nsbtype=sb16\noplmode=opl2\n' ;;
      none) printf '[sblaster]\nsbtype=none\n' ;;
      *) echo "dosbox_drive: CARD is opl2 or none, not '$card'" >&2; return 2 ;;
    esac
    printf '[autoexec]\nmount c "%s"\nc:\n' "$dir"
    printf '%s\n' "$@"
    printf 'exit\n'
  } > "$dir/dosbox.conf"
}
