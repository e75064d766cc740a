#!/bin/sh
# Installs into a temporary prefix, after building the tool alone, and makes
# the Debian package: both hold the tool, its manual page gzipped (-9n: no
# name, no time), the licence in Debian's form, the changelog, the bash
# completion and the example area; the packaged tool is stripped and runs the
# packaged example. A cross build names the emulator that runs its tool here.
set -eu
build=$1
source=$2
emulator=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files="bin/zel_cnt share/man/man1/zel_cnt.1.gz share/doc/zel-cnt/copyright
       share/doc/zel-cnt/changelog.gz share/doc/zel-cnt/examples/zel_cnt.cfg
       share/doc/zel-cnt/examples/headers.cfg share/doc/zel-cnt/examples/areas/utils.lst
       share/doc/zel-cnt/examples/zel_cnt.service
       share/doc/zel-cnt/examples/zel_cnt.timer share/doc/zel-cnt/examples/crontab
       share/bash-completion/completions/zel_cnt"

# What a tree under $1 must hold, $2 naming it.
check_tree() {
  for file in $files; do
    [ -f "$1/$file" ] || { echo "$2 lacks $file"; find "$1" -type f; exit 1; }
  done
  # Examples only: no unit where systemd would find it.
  if [ -d "$1/lib/systemd" ] || [ -d "$1/share/systemd" ] || [ -d "$1/etc" ]; then
    echo "$2 installs units or settings of its own"; exit 1
  fi
  for gzipped in share/man/man1/zel_cnt.1.gz share/doc/zel-cnt/changelog.gz; do
    # Byte 3 holds the flags (a name among them), bytes 4 to 7 the time.
    header=$(od -An -tx1 -j3 -N5 "$1/$gzipped" | tr -d ' ')
    [ "$header" = 0000000000 ] || { echo "$2: $gzipped holds a name or a time ($header)"; exit 1; }
  done
  # The configuration of header lines alone is the example's five, CR LF.
  head -c "$(head -n 5 "$source/examples/zel_cnt.cfg" | wc -c)" "$source/examples/zel_cnt.cfg" |
    cmp -s - "$1/share/doc/zel-cnt/examples/headers.cfg" ||
    { echo "$2: examples/headers.cfg is not the example's five header lines"; exit 1; }
  gzip -dc "$1/share/man/man1/zel_cnt.1.gz" | cmp -s - "$source/doc/zel_cnt.1" ||
    { echo "$2: the manual page is not doc/zel_cnt.1"; exit 1; }
  # The copyright file's licence is LICENSE's, word for word.
  awk 'licence && /^ / { sub(/^ /, ""); if ($0 == ".") $0 = ""; print } /^License: Expat$/ { licence = 1 }' \
    "$1/share/doc/zel-cnt/copyright" | cmp -s - "$work/licence" || { echo "$2: the copyright file's licence is not LICENSE's"; exit 1; }
}
sed -n '5,$p' "$source/LICENSE" > "$work/licence"

# The install after building the tool alone, as the README's first command
# builds it: that build makes the gzipped files the install copies too.
rm -f "$build/zel_cnt.1.gz" "$build/changelog.gz"
cmake --build "$build" --target zel_cnt >/dev/null
cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_tree "$work/prefix" install
$emulator "$work/prefix/bin/zel_cnt" 2>/dev/null && { echo "installed tool ran without arguments"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
dpkg-deb -x "$work"/package/*.deb "$work/root"
check_tree "$work/root/usr" package
file -L "$work/root/usr/bin/zel_cnt" | grep -q ', stripped' ||
  { echo "package: the tool is not stripped: $(file -L "$work/root/usr/bin/zel_cnt")"; exit 1; }
control=$(dpkg-deb -f "$work"/package/*.deb Section Priority Description)
for field in "Section: utils" "Priority: optional" " zel_cnt is for the sysop"; do
  printf '%s\n' "$control" | grep -q "^$field" || { echo "package control lacks '$field'"; exit 1; }
done
# The packaged example, run where it is installed, gives the example's report.
(cd "$source" && $emulator "$build/zel_cnt" examples/zel_cnt.cfg "$work/expected.bbs" >/dev/null)
(cd "$work/root/usr/share/doc/zel-cnt" &&
 $emulator "$work/root/usr/bin/zel_cnt" examples/zel_cnt.cfg "$work/packaged.bbs" >/dev/null)
cmp -s "$work/expected.bbs" "$work/packaged.bbs" || { echo "the packaged example gives another report"; exit 1; }
echo "install and package hold the tool, its manual page, licence, changelog and examples"
