#!/bin/sh
# Builds the Debian package tavlo-editor_<version>_amd64.deb into the project folder.
# Install it with: apt install ./tavlo-editor_*.deb
# BUILD_DIR names the build folder (default build, the editor's own, so that after
# scripts/run.sh or scripts/test.sh nothing is compiled again); a folder already configured is
# used as it is, a new one is configured as scripts/run.sh does.
set -eu
cd "$(dirname "$0")/.."
# The package's folders and files get their modes from the install rules and this mask, never
# from the caller's (under umask 077 they would be private to root).
umask 022
sh scripts/setup-debian.sh package
BUILD_DIR="${BUILD_DIR:-build}"
if [ -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake --build "$BUILD_DIR" -j "$(nproc)"
else
  BUILD_DIR="$BUILD_DIR" sh scripts/build.sh -DTAVLO_BUILD_TESTS=OFF -DTAVLO_BUILD_BENCH=OFF
fi
# A fresh staging folder: one left by a build under another umask keeps its modes.
rm -rf "$BUILD_DIR/_CPack_Packages"
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$BUILD_DIR/CPackConfig.cmake")"
package="tavlo-editor_${version}_$(dpkg --print-architecture).deb"
mv "$BUILD_DIR/$package" .
echo "$package"
