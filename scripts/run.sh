#!/bin/sh
# Installs what is missing, builds and starts the editor, opening a CSV file when one is given.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup-debian.sh
sh scripts/build.sh -DTAVLO_BUILD_TESTS=OFF -DTAVLO_BUILD_BENCH=OFF
exec ./build/tavlo-editor "$@"
