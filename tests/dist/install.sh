#!/usr/bin/env bash
# install.sh BUILD WORK PAGE DOS
# `cmake --install` of the build folder BUILD into a fresh prefix under
# WORK puts exactly the files it should there (the page when PAGE is 1,
# LUMO.COM when DOS is 1) and lists them in its manifest; the installed
# program runs; the man page renders without a warning and names every
# option and key of --help; the desktop entry is valid and names the
# installed program and icon; the icons are the sizes their folders say;
# the bash completion completes; and removing the manifest's files (the
# uninstall) leaves no file behind.
set -euo pipefail
build=$1
work=$2
page=$3
dos=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix

# The component by name, so that the manifest is install_manifest_lumotuuri.txt
# and a real install's install_manifest.txt in BUILD stays as it is.
cmake --install "$build" --prefix "$prefix" --component lumotuuri > "$work/install.log" ||
  fail "cmake --install failed: $(cat "$work/install.log")"
manifest=$build/install_manifest_lumotuuri.txt

sizes="16 22 24 32 48 64 128 256"
expected=(bin/lumotuuri share/man/man1/lumotuuri.1.gz share/bash-completion/completions/lumotuuri
          share/applications/lumotuuri.desktop share/doc/lumotuuri/LICENSE)
for size in $sizes; do expected+=("share/icons/hicolor/${size}x${size}/apps/lumotuuri.png"); done
[ "$page" = 1 ] && expected+=(share/lumotuuri/lumotuuri.html)
[ "$dos" = 1 ] && expected+=(share/lumotuuri/LUMO.COM)
printf '%s\n' "${expected[@]}" | sort > "$work/expected"
(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) > "$work/found"
diff "$work/expected" "$work/found" > "$work/diff" || fail "installed files differ (< expected, > found): $(cat "$work/diff")"
sed "s|^$prefix/||" "$manifest" | sort > "$work/listed"
diff "$work/expected" "$work/listed" > "$work/diff" || fail "the manifest differs (< expected, > listed): $(cat "$work/diff")"

# The installed program is the build's.
[ "$("$prefix/bin/lumotuuri" --version)" = "$("$build/lumotuuri" --version)" ] || fail "--version differs"
[ "$page" = 1 ] && { cmp "$prefix/share/lumotuuri/lumotuuri.html" "$build/page/lumotuuri.html" || fail "the page differs"; }
[ "$dos" = 1 ] && { cmp "$prefix/share/lumotuuri/LUMO.COM" "$build/dos/LUMO.COM" || fail "LUMO.COM differs"; }

# Each icon is a PNG of the size its folder names (IHDR's width and height).
for size in $sizes; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/lumotuuri.png
  [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$icon is no PNG"
  read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$icon")
  [ "$w $h" = "$size $size" ] || fail "$icon is ${w}x$h"
done

# The man page: no warning from the formatter; its sections; every option
# and every key of --help.
command -v man > /dev/null || fail "man is needed (man-db; scripts/deps.sh installs it)"
MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/lumotuuri.1.gz" > "$work/man.txt" 2> "$work/man.err" ||
  fail "man -l failed: $(cat "$work/man.err")"
[ ! -s "$work/man.err" ] || fail "man -l warns: $(cat "$work/man.err")"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS TIME "OUTPUT FILES" "EXIT STATUS" ENVIRONMENT FILES EXAMPLES; do
  grep -qx "$section" "$work/man.txt" || fail "the man page has no $section section"
done
"$prefix/bin/lumotuuri" --help > "$work/help.txt"
options=$(sed -n 's/^  \(-[a-z], \)\{0,1\}\(--[a-z-]*\).*/\2/p' "$work/help.txt")
[ "$(echo "$options" | wc -l)" -gt 20 ] || fail "too few options read from --help: $options"
for option in $options; do
  grep -q -- "^       \(-[a-z], \)\{0,1\}$option\b" "$work/man.txt" || fail "the man page has no $option"
done
# (Its key lines are columns apart by two spaces or more: where, unless it
# is the line before's, the keys, what they do; a wrapped line has one.)
sed -n '/^Keys:$/,/^$/p' "$work/help.txt" | awk -F '  +' 'NF >= 3 { print $(NF - 1) }' > "$work/keys.txt"
[ "$(wc -l < "$work/keys.txt")" -ge 4 ] || fail "too few keys read from --help: $(cat "$work/keys.txt")"
sed -n '/^KEYS$/,/^TIME$/p' "$work/man.txt" > "$work/man-keys.txt"
while read -r keys; do
  grep -qF -- "$keys" "$work/man-keys.txt" || fail "the man page's KEYS has no '$keys'"
done < "$work/keys.txt"

# The desktop entry.
desktop=$prefix/share/applications/lumotuuri.desktop
command -v desktop-file-validate > /dev/null || fail "desktop-file-validate is needed (desktop-file-utils)"
desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop" | sort -u)
[ "$exec_program" = lumotuuri ] && [ -x "$prefix/bin/$exec_program" ] || fail "Exec names '$exec_program'"
[ "$(sed -n 's/^Icon=//p' "$desktop")" = lumotuuri ] || fail "Icon is not lumotuuri"

# The completion, as bash-completion loads it: an option, a choice after
# its =, and only .rad files after --play-tune.
completion=/usr/share/bash-completion/bash_completion
[ -f "$completion" ] || fail "bash-completion is needed"
mkdir "$work/files"
touch "$work/files/t.rad" "$work/files/x.txt"
# complete_words LINE CWORD WORD...: what the completion offers for the
# command line LINE, which bash has split into the WORDs (at the "=" too),
# the cursor at the end of word CWORD; one a line.  (compopt works only
# inside a real completion: a stand-in here.)
complete_words() {
  (cd "$work/files" && bash -c '
    source "$1"; source "$2"; shift 2
    compopt() { :; }
    COMP_LINE=$1; COMP_POINT=${#COMP_LINE}; COMP_CWORD=$2; shift 2
    COMP_WORDS=("$@")
    _lumotuuri lumotuuri "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}"' - "$completion" "$prefix/share/bash-completion/completions/lumotuuri" "$@")
}
check_completion() {  # EXPECTED LINE CWORD WORD...
  local expected=$1 got
  shift
  got=$(complete_words "$@")
  [ "$got" = "$expected" ] || fail "'$1' completes as '$got', not '$expected'"
}
check_completion --cga= "lumotuuri --cg" 1 lumotuuri --cg
check_completion sextants "lumotuuri --cga=s" 3 lumotuuri --cga = s
check_completion t.rad "lumotuuri --play-tune " 2 lumotuuri --play-tune ""
check_completion "$(printf 'n\na')" "lumotuuri --gentle " 2 lumotuuri --gentle ""

# The uninstall: the manifest's files removed, nothing is left.
xargs rm -f < "$manifest"
[ -z "$(find "$prefix" -type f)" ] || fail "left after removing the manifest's files: $(find "$prefix" -type f)"
echo "PASS: ${#expected[@]} files installed, listed and removed"
