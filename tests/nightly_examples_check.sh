#!/bin/sh
# The nightly-run examples: systemd finds nothing wrong in the service and the
# timer, and the service's command and the crontab line, run with the board
# at /bbs moved to a temporary folder and the tool at /usr/bin/zel_cnt being
# the one built, write the bulletin of the example area, exit 0 and print
# nothing (so that cron mails nothing).
set -eu
source=$1
tool=$2
emulator=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

if command -v systemd-analyze >/dev/null; then
  for unit in zel_cnt.service zel_cnt.timer; do
    sed "s|/usr/bin/zel_cnt|$tool|" "$source/examples/$unit" > "$work/$unit"
  done
  # systemd-analyze exits 0 on some faults it only warns about: any output counts.
  complaints=$(systemd-analyze verify --man=no "$work/zel_cnt.service" "$work/zel_cnt.timer" 2>&1) ||
    complaints="$complaints (exit status $?)"
  [ -z "$complaints" ] || { echo "systemd-analyze: $complaints"; failed=1; }
else
  echo "no systemd-analyze: the units are not verified"
fi

expected=$work/expected.bbs
(cd "$source" && $emulator "$tool" examples/zel_cnt.cfg "$expected" >/dev/null)
# The board: the example area with its configuration at the top.
board=$work/bbs
mkdir -p "$board/display"
cp -R "$source/examples" "$board/examples"
cp "$source/examples/zel_cnt.cfg" "$board/zel_cnt.cfg"
service_command=$(sed -n 's/^ExecStart=//p' "$source/examples/zel_cnt.service")
service_folder=$(sed -n 's/^WorkingDirectory=//p' "$source/examples/zel_cnt.service")
cron_command=$(grep -v '^#' "$source/examples/crontab" | grep -v '=' | sed 's/^\([^ ]* \)\{5\} *//')
for run in "service|cd $service_folder && $service_command" "crontab|$cron_command"; do
  name=${run%%|*}
  command=$(printf '%s\n' "${run#*|}" | sed "s|/bbs|$board|g; s|/usr/bin/zel_cnt|$emulator $tool|")
  rm -f "$board/display/filecnt.bbs"
  output=$(sh -c "$command" 2>&1) || { echo "$name: exit status $?: $output"; failed=1; continue; }
  [ -z "$output" ] || { echo "$name printed: $output"; failed=1; }
  cmp -s "$board/display/filecnt.bbs" "$expected" || { echo "$name: not the example's bulletin"; failed=1; }
done
[ $failed -eq 0 ] && echo "the units verify; the service's command and the crontab line write the bulletin"
exit $failed
