#!/bin/sh
# Installs into a temporary prefix and makes the Debian package: both must
# hold the tool and its manual page. A cross build names the emulator that
# runs its tool here.
set -eu
build=$1
emulator=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/zel_cnt share/man/man1/zel_cnt.1; do
  [ -f "$work/prefix/$file" ] || { echo "install lacks $file"; exit 1; }
done
$emulator "$work/prefix/bin/zel_cnt" 2>/dev/null && { echo "installed tool ran without arguments"; exit 1; }
(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
contents=$(dpkg-deb -c "$work"/package/*.deb)
for file in ./usr/bin/zel_cnt ./usr/share/man/man1/zel_cnt.1; do
  printf '%s\n' "$contents" | grep -q " $file\$" || { echo "package lacks $file"; printf '%s\n' "$contents"; exit 1; }
done
echo "install and package hold the tool and its manual page"
