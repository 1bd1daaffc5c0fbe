#!/usr/bin/env bash
# Installs the Debian packages of the chosen sets, when they are missing
# (apt-get, through sudo when not root):
#
#   scripts/deps.sh [SET...]
#
#   watch    building and playing the show: the compiler and build tools,
#            the libraries the program links, the font; the window, the
#            terminal and the sound (./play.sh)
#   page     the browser page's compiler and tools (./play.sh --web)
#   dos      DOSBox, to play the DOS program (scripts/play-dos.sh)
#   release  zip and dpkg-dev, for the release archives (scripts/release.sh)
#   all      all of the above and everything the tests need, with the
#            browser test's npm package (./test.sh; the default)
set -euo pipefail

watch=(
  g++ cmake ninja-build pkg-config               # the build (and g++ -m16 for LUMO.COM)
  libpng-dev zlib1g-dev nettle-dev               # pictures and hashes
  libsdl2-dev libx11-dev libsamplerate0-dev      # the window and the sound
  libchafa-dev                                   # the terminal's CGA pictures
  console-data                                   # the 8x16 font of the text mode
)
page=(
  emscripten binaryen nodejs                     # the browser page
)
dos=(
  dosbox                                         # the DOS program's machine
)
release=(
  zip dpkg-dev                                   # the DOS zip; the .deb's library dependencies
)
tests=(
  make
  libgtest-dev libgmock-dev libbenchmark-dev     # tests and benchmarks
  libadplug-dev                                  # the reference chip model of the OPL2 tests and benchmarks
  clang libclang-rt-14-dev                       # fuzzing
  clang-format                                   # the layout check of ./test.sh
  xvfb xauth tmux openbox                        # the frontends' tests (openbox: a desktop's frames)
  libfreetype-dev fonts-dejavu-core xterm        # ... which draw the terminal's cells; sixels
  ffmpeg                                         # --record's encoder, and its tests
  chromium                                       # the browser page's tests
  xdotool                                        # the DOS program's real-time tests
  man-db groff-base bash-completion desktop-file-utils   # the install test
)

sets=("$@")
[ ${#sets[@]} -gt 0 ] || sets=(all)
packages=()
npm=false
for set in "${sets[@]}"; do
  case $set in
    watch) packages+=("${watch[@]}") ;;
    page) packages+=("${page[@]}") ;;
    dos) packages+=("${dos[@]}") ;;
    release) packages+=("${release[@]}") ;;
    all) packages+=("${watch[@]}" "${page[@]}" "${dos[@]}" "${release[@]}" "${tests[@]}"); npm=true ;;
    *) echo "deps.sh: no set '$set' (watch, page, dos, release, all)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Debian's nodejs comes without npm (other builds of it bring their own).
$npm && ! command -v npm >/dev/null 2>&1 && missing+=(npm)

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser page's test drives Chromium through an npm package.
if $npm; then
  "$(dirname "$0")/npm-deps.sh"
fi
