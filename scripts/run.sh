#!/bin/sh
# Installs what is missing for it, builds and starts the editor, opening a CSV file when one is
# given. The build folder is the one scripts/test.sh and scripts/package.sh use too.
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
sh "$ROOT/scripts/setup-debian.sh" run
(cd "$ROOT" && sh scripts/build.sh -DTAVLO_BUILD_TESTS=OFF -DTAVLO_BUILD_BENCH=OFF)
# Started from the caller's folder, so that a relative file name means what the user meant.
exec "$ROOT/build/tavlo-editor" "$@"
