#!/usr/bin/env bash
# Makes the release of one commit in a new folder:
#
#   scripts/release.sh OUTDIR [COMMIT]      (COMMIT: HEAD unless given, e.g. v1.1.0)
#
# OUTDIR (which must not exist, or be empty) then holds, for version V of
# CMake's project() and the machine's architecture A:
#
#   lumotuuri_V_A.deb                the Debian package (CPack), under /usr
#   lumotuuri-V-Linux-A.tar.gz       the same files as a tarball (CPack)
#   lumotuuri-V-dos.zip              LUMO.COM, FILE_ID.DIZ and LUMO.TXT
#   lumotuuri-V.html                 the page
#   SHA256SUMS                       the checksums of the four
#
# The commit is built from `git archive` in a folder of its own, so that
# nothing of the working tree that is not committed reaches the release,
# with SOURCE_DATE_EPOCH set to the commit's time: every date in the
# outputs (the man page, the archives' entries) is the commit's, and two
# releases of one commit are the same bytes (docs/releasing.md).
set -euo pipefail
# The files and folders of the archives readable by all, whatever the
# caller's umask.
umask 022
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: scripts/release.sh OUTDIR [COMMIT]" >&2; exit 2; }
out=$1
commit=${2:-HEAD}
if [ -e "$out" ] && [ -n "$(ls -A "$out")" ]; then
  echo "release.sh: $out is not empty" >&2
  exit 2
fi
rev=$(git -C "$root" rev-parse --verify --quiet "$commit^{commit}") ||
  { echo "release.sh: no commit '$commit'" >&2; exit 2; }
if [ "$commit" = HEAD ] && [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
  echo "release.sh: the working tree has changes that are not committed; the release is of $rev as committed"
fi

"$root/scripts/deps.sh" watch page release

SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct "$rev")
export SOURCE_DATE_EPOCH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/source"
git -C "$root" archive "$rev" | tar -xf - -C "$work/source"

build=$work/build
echo "Building $rev (of $(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC'))"
cmake -S "$work/source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DLUMO_WERROR=ON -DLUMO_TESTS=OFF -DLUMO_BENCH=OFF > "$work/configure.log"
cmake --build "$build" -j "${JOBS:-$(nproc)}" > "$work/build.log" ||
  { tail -30 "$work/build.log" >&2; exit 1; }
for made in page/lumotuuri.html dos/LUMO.COM; do
  [ -f "$build/$made" ] || { echo "release.sh: $made was not built" >&2; exit 1; }
done
version=$("$build/lumotuuri" --version | awk '{ print $2 }')

mkdir -p "$out"
(cd "$build" && cpack -G "DEB;TGZ" -B "$work/packages" > "$work/cpack.log") ||
  { cat "$work/cpack.log" >&2; exit 1; }
cp "$work/packages"/*.deb "$work/packages"/*.tar.gz "$out/"

# The DOS archive: its entries in a fixed order with the commit's time
# (in UTC: zip stores local time), all rw-r--r--, no extra fields of
# the host's (-X), marked as made on DOS (-k).
dos=$work/dos
mkdir -p "$dos"
cp "$build/dos/LUMO.COM" "$build/dist/FILE_ID.DIZ" "$build/dist/LUMO.TXT" "$dos/"
chmod 644 "$dos"/*
touch -d "@$SOURCE_DATE_EPOCH" "$dos"/*
(cd "$dos" && TZ=UTC zip -q -X -k -9 "$work/lumotuuri-$version-dos.zip" FILE_ID.DIZ LUMO.COM LUMO.TXT)
cp "$work/lumotuuri-$version-dos.zip" "$out/"
cp "$build/page/lumotuuri.html" "$out/lumotuuri-$version.html"

(cd "$out" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | LC_ALL=C sort |
  xargs sha256sum > SHA256SUMS)
echo "Release $version of $rev in $out:"
(cd "$out" && ls -l --time-style=+ | tail -n +2 && cat SHA256SUMS)
