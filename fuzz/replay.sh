#!/bin/sh
# Runs every input of the given folders through a fuzzer once; folders that do not exist are
# skipped. Usage: replay.sh <fuzzer> <folder>...
set -eu
fuzzer="$1"
shift
list="$(mktemp)"
log="$(mktemp)"
trap 'rm -f "$list" "$log"' EXIT
for folder in "$@"; do
  [ -d "$folder" ] && find "$folder" -maxdepth 1 -type f -print0 >>"$list"
done
count="$(tr -cd '\0' <"$list" | wc -c)"
echo "replaying $count inputs with $(basename "$fuzzer")"
[ "$count" -gt 0 ] || exit 0
# Given files rather than folders, libFuzzer runs each of them once and stops at the first
# that fails.
if xargs -0 "$fuzzer" -rss_limit_mb=4096 -timeout=60 <"$list" >"$log" 2>&1; then
  echo "all inputs ran clean"
else
  grep -v '^Executed ' "$log" | tail -n 80
  exit 1
fi
