#!/bin/sh
# Installs what is missing for it, builds and runs the whole test suite. It builds in the
# editor's own build folder with the same flags (scripts/build.sh), so that after
# scripts/run.sh only the tests are compiled.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup-debian.sh test
sh scripts/build.sh -DTAVLO_BUILD_TESTS=ON
cd "${BUILD_DIR:-build}"
ctest --output-on-failure -j "$(nproc)" --timeout 600
