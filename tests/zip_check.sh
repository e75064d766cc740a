#!/bin/sh
# Makes the Windows package and checks it as a sysop gets it: one folder with
# the tool, README.txt, LICENSE.txt, the manual as plain text and the example
# area, every text file in CR LF; the tool needs no DLL but Windows' own; and
# run from the unpacked folder under Wine on its own example, it writes the
# example's bulletin.
set -eu
build=$1
name=$2
source=$3
emulator=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G ZIP -B "$work" >/dev/null)
[ -f "$work/$name.zip" ] || { echo "no $name.zip"; ls "$work"; exit 1; }
(cd "$work" && unzip -q "$name.zip")
folder=$work/$name
texts="README.txt LICENSE.txt zel_cnt.txt examples/zel_cnt.cfg examples/headers.cfg examples/areas/utils.lst
       examples/areas/games.lst examples/areas/docs.lst"
for file in zel_cnt.exe $texts; do
  [ -s "$folder/$file" ] || { echo "package lacks $file"; (cd "$folder" && find . -type f); exit 1; }
done
extra=$(cd "$folder" && find . -type f | sed 's|^\./||' | grep -vxF "$(printf '%s\n' zel_cnt.exe $texts)" || true)
[ -z "$extra" ] || { echo "package holds more: $extra"; exit 1; }
for file in $texts; do
  # Every line feed follows a carriage return.
  if tr -d '\r' < "$folder/$file" | cmp -s - "$folder/$file" ||
     [ "$(tr -cd '\n' < "$folder/$file" | wc -c)" != "$(grep -c "$(printf '\r')\$" "$folder/$file")" ]; then
    echo "$file is not CR LF text"; exit 1
  fi
done
tr -d '\r' < "$folder/LICENSE.txt" | cmp -s - "$source/LICENSE" || { echo "LICENSE.txt is not LICENSE"; exit 1; }
grep -q "^NAME" "$folder/zel_cnt.txt" || { echo "the manual is not plain text"; exit 1; }
if grep -q "$(printf '\033')" "$folder/zel_cnt.txt"; then echo "escapes in the manual"; exit 1; fi
# README.txt is for running the tool, not for building it.
if grep -qiE 'cmake|mingw|\.ci/|build-windows' "$folder/README.txt"; then
  echo "README.txt tells of building"; exit 1
fi
for topic in "Task Scheduler" "--format=NAME" "--listing=STYLE" "Exit codes" "zel_cnt.exe examples\\zel_cnt.cfg"; do
  grep -qF -- "$topic" "$folder/README.txt" || { echo "README.txt lacks '$topic'"; exit 1; }
done
dlls=$(x86_64-w64-mingw32-objdump -p "$folder/zel_cnt.exe" | sed -n 's/.*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
[ "$dlls" = "kernel32.dll msvcrt.dll shell32.dll " ] || { echo "needs DLLs beyond Windows' own: $dlls"; exit 1; }

# README.txt's first run, in the unpacked folder.
output=$(cd "$folder" && "$emulator" zel_cnt.exe 'examples\zel_cnt.cfg' FILECNT.BBS </dev/null 2>&1) ||
  { echo "the example run failed ($?): $output"; exit 1; }
[ -z "$output" ] || { echo "the example run printed: $output"; exit 1; }
report=$folder/FILECNT.BBS
head -c 7 "$report" | cmp -s - "$(printf '@CLS@\r\n' > "$work/cls"; echo "$work/cls")" ||
  { echo "the bulletin is not PCBoard's"; exit 1; }
for total in "Total Directories:  @X0D         3" "Total Files:        @X0E        11" \
             "Total MegaBytes:    @X09         5"; do
  grep -qF "$total" "$report" || { echo "the bulletin lacks '$total'"; cat "$report"; exit 1; }
done
echo "package holds zel_cnt.exe, README.txt, LICENSE.txt, zel_cnt.txt and examples, and runs its example"
