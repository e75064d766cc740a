#!/bin/sh
# Makes the Windows package: one folder with the tool, the README and the
# manual as plain text, and the tool needing no DLL but Windows' own.
set -eu
build=$1
name=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G ZIP -B "$work" >/dev/null)
[ -f "$work/$name.zip" ] || { echo "no $name.zip"; ls "$work"; exit 1; }
(cd "$work" && unzip -q "$name.zip")
for file in zel_cnt.exe README.md zel_cnt.txt; do
  [ -s "$work/$name/$file" ] || { echo "package lacks $file"; exit 1; }
done
grep -q "^NAME" "$work/$name/zel_cnt.txt" || { echo "the manual is not plain text"; exit 1; }
if grep -q "$(printf '\033')" "$work/$name/zel_cnt.txt"; then echo "escapes in the manual"; exit 1; fi
dlls=$(x86_64-w64-mingw32-objdump -p "$work/$name/zel_cnt.exe" | sed -n 's/.*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
[ "$dlls" = "kernel32.dll msvcrt.dll shell32.dll " ] || { echo "needs DLLs beyond Windows' own: $dlls"; exit 1; }
echo "package holds zel_cnt.exe, README.md and zel_cnt.txt"
