#!/usr/bin/env bash
# dos_texts.sh FILE_ID.DIZ LUMO.TXT
# The DOS archive's texts as DOS tools read them: plain printable ASCII,
# every line ended by CR LF; the description at most 10 lines of at most
# 45 characters (what archive lists and BBSes show), the text file lines
# of at most 79.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
check() {  # FILE MAXLINES MAXWIDTH
  local file=$1 lines=$2 width=$3
  [ -s "$file" ] || fail "$file is missing or empty"
  LC_ALL=C grep -q $'[^\r -~]' "$file" && fail "$file has a byte that is not printable ASCII or CR"
  [ "$(tr -cd '\n' < "$file" | wc -c)" = "$(tr -cd '\r' < "$file" | wc -c)" ] || fail "$file: CRs and LFs differ"
  LC_ALL=C grep -q $'[^\r]$' "$file" && fail "$file has a line not ended by CR LF"
  [ "$(tail -c 2 "$file" | od -An -tx1 | tr -d ' \n')" = 0d0a ] || fail "$file does not end with CR LF"
  local count longest
  count=$(wc -l < "$file")
  longest=$(tr -d '\r' < "$file" | awk '{ if (length($0) > n) n = length($0) } END { print n + 0 }')
  [ "$count" -le "$lines" ] || fail "$file has $count lines, more than $lines"
  [ "$longest" -le "$width" ] || fail "$file has a line of $longest characters, more than $width"
  echo "$file: $count lines, the longest $longest characters"
}
check "$1" 10 45
check "$2" 1000 79
