#!/bin/sh
# Checks that every C++ file in the repository is formatted as .clang-format says; lists the
# files that are not.
set -eu
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends clang-format
fi
# One run over all files: a process per file costs more than the check itself.
report="$(git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run 2>&1 || true)"
unformatted="$(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)"
if [ -n "$unformatted" ]; then
  echo "Not formatted by clang-format (format them with clang-format -i):"
  printf '  %s\n' $unformatted
  exit 1
fi
