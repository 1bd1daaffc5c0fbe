#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demo:  ./play.sh [OPTIONS] [n|a]
# ./play.sh --web builds the browser page and opens it in the browser (or
# prints where it is when there is no display to open it on).
#
# The program is built into build-play/ (Release, without the tests and the
# benchmarks), a folder of its own, so that the test command's folders keep
# their options.  It runs where you stand: paths in the arguments are taken
# from your current folder.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
# Only what building and watching needs (scripts/deps.sh lists the sets);
# the browser page's compiler too for --web.
if [ "${1:-}" = "--web" ]; then
  "$root/scripts/deps.sh" watch page
else
  "$root/scripts/deps.sh" watch
fi
"$root/scripts/build.sh" "$root/build-play" -DCMAKE_BUILD_TYPE=Release -DLUMO_TESTS=OFF -DLUMO_BENCH=OFF
if [ "${1:-}" = "--web" ]; then
  page="$root/build-play/page/lumotuuri.html"
  [ -f "$page" ] || { echo "play.sh: the page was not built (see the configure messages)" >&2; exit 1; }
  if { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; } && command -v xdg-open >/dev/null 2>&1; then
    echo "Opening $page"
    exec xdg-open "$page"
  fi
  echo "The page is $page: open it in a browser."
  exit 0
fi
exec "$root/build-play/lumotuuri" "$@"
