#!/bin/sh
# Usage: check_pages.sh <page>...
# Each manual page renders without a warning of man or groff at 80 columns, and its NAME line is
# one that man -k and whatis can index. Any complaint is printed, and the status is 1.
status=0
for page in "$@"; do
  warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    printf '%s: warnings when rendered:\n%s\n' "$page" "$warnings" >&2
    status=1
  fi
  if ! lexgrog "$page" >/dev/null 2>&1; then
    echo "$page: no NAME line that whatis can index" >&2
    status=1
  fi
done
exit "$status"
