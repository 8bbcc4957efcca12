#!/bin/sh
# Installs what is missing, builds and starts the editor, opening a CSV file when one is given.
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
sh "$ROOT/scripts/setup-debian.sh"
(cd "$ROOT" && sh scripts/build.sh -DTAVLO_BUILD_TESTS=OFF -DTAVLO_BUILD_BENCH=OFF)
# Started from the caller's folder, so that a relative file name means what the user meant.
exec "$ROOT/build/tavlo-editor" "$@"
