#!/bin/sh
# Installs what building, running and testing TavloEditor needs on Debian 12 (run as root).
set -eu

PACKAGES="cmake ninja-build g++ ccache pkg-config libzip-dev libicu-dev
  qt6-base-dev qt6-qpa-plugins qt6-translations-l10n libqt6opengl6-dev libxcb1-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool xclip imagemagick poppler-utils
  cups printer-driver-cups-pdf
  dpkg-dev lintian desktop-file-utils appstream xdg-utils"

missing=""
for package in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done

if [ -n "$missing" ]; then
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # shellcheck disable=SC2086
  apt-get install -y -qq --no-install-recommends $missing
fi
