#!/usr/bin/env bash
# Installs the Debian packages the build, the show and the tests need, when
# they are missing (apt-get, through sudo when not root).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config make          # the build
  libpng-dev zlib1g-dev nettle-dev               # pictures and hashes
  libsdl2-dev libx11-dev libsamplerate0-dev      # the window and the sound
  console-data                                   # the 8x16 font of the text mode
  libgtest-dev libgmock-dev libbenchmark-dev     # tests and benchmarks
  clang libclang-rt-14-dev                       # fuzzing
  clang-format                                   # the layout check of ./test.sh
  xvfb xauth tmux                                # the frontends' tests
  ffmpeg                                         # --record's encoder, and its tests
  emscripten binaryen nodejs chromium            # the browser page and its tests
  dosbox xdotool                                 # the DOS program's tests, scripts/play-dos.sh
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Debian's nodejs comes without npm (other builds of it bring their own).
command -v npm >/dev/null 2>&1 || missing+=(npm)

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser page's test drives Chromium through an npm package.
"$(dirname "$0")/npm-deps.sh"
