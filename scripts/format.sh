#!/usr/bin/env bash
# The project's C++ layout, from .clang-format:
#   scripts/format.sh           rewrites every tracked .cpp and .h file in place
#   scripts/format.sh --check   lists the files that differ and fails when any do
# Hand-laid tables (fonts, models, timelines, tables of test cases) keep their
# columns between "// clang-format off" and "// clang-format on".
set -euo pipefail
cd "$(dirname "$0")/.."
# Tracked files and new ones not yet added (but not ignored ones).
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  bad=()
  for f in "${files[@]}"; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
  done
  if [ ${#bad[@]} -gt 0 ]; then
    printf 'not in the project layout (run scripts/format.sh): %s\n' "${bad[@]}" >&2
    exit 1
  fi
  exit 0
fi
clang-format -i "${files[@]}"
