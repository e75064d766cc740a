#!/bin/sh
# The manual page must format without a single warning.
set -eu
warnings=$(groff -man -Tutf8 -ww "$1" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  printf '%s\n' "$warnings"
  exit 1
fi
