#!/usr/bin/env bash
# Each man page given renders with man -l at 80 columns without a single
# warning from the formatter, and has its NAME, SYNOPSIS and DESCRIPTION.
# Usage: man_test.sh PAGE...   (exit 77: man is not installed)
set -euo pipefail
command -v man >/dev/null || { echo "man is not installed"; exit 77; }
export LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat PAGER=cat
status=0
for page in "$@"; do
  warnings=$(man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || true)
  if [ -n "$warnings" ]; then
    echo "$page: formatter warnings:"; echo "$warnings"; status=1
  fi
  text=$(man -E UTF-8 -l "$page" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION; do
    grep -q "^$section\$" <<<"$text" || { echo "$page: no $section section"; status=1; }
  done
  # No line of the rendered page is wider than the terminal.
  wide=$(awk 'length($0) > 80' <<<"$text")
  [ -z "$wide" ] || { echo "$page: lines wider than 80 columns:"; echo "$wide"; status=1; }
done
exit $status
