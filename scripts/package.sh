#!/bin/sh
# Builds the Debian package tavlo-editor_<version>_amd64.deb into the project folder.
# Install it with: apt install ./tavlo-editor_*.deb
# BUILD_DIR names the build folder (default build-package, a release build of the program
# alone); a folder already configured is used as it is.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup-debian.sh
BUILD_DIR="${BUILD_DIR:-build-package}"
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTAVLO_BUILD_TESTS=OFF -DTAVLO_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$BUILD_DIR" -j "$(nproc)"
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$BUILD_DIR/CPackConfig.cmake")"
package="tavlo-editor_${version}_$(dpkg --print-architecture).deb"
mv "$BUILD_DIR/$package" .
echo "$package"
