#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demo:  ./play.sh [OPTIONS] [n|a]
# ./play.sh --web builds the browser page and opens it in the browser (or
# prints where it is when there is no display to open it on).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DLUMO_TESTS=OFF -DLUMO_BENCH=OFF
if [ "${1:-}" = "--web" ]; then
  page="$PWD/build/page/lumotuuri.html"
  [ -f "$page" ] || { echo "play.sh: the page was not built (see the configure messages)" >&2; exit 1; }
  if { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; } && command -v xdg-open >/dev/null 2>&1; then
    echo "Opening $page"
    exec xdg-open "$page"
  fi
  echo "The page is $page: open it in a browser."
  exit 0
fi
exec build/lumotuuri "$@"
