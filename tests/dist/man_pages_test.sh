#!/usr/bin/env bash
# The manual pages format without a warning, as man and lintian format them.
# Usage: man_pages_test.sh PAGE...   Exits 77 (skipped) without man or groff.
set -uo pipefail
command -v man >/dev/null && command -v groff >/dev/null ||
  { echo "SKIP: man or groff is not installed"; exit 77; }
status=0
for page in "$@"; do
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  out+=$(groff -man -Tutf8 -ww -z -K utf8 "$page" 2>&1)
  if [ -n "$out" ]; then
    echo "FAIL: $page:"$'\n'"$out"
    status=1
  fi
done
exit "$status"
