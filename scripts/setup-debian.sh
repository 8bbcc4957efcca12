#!/bin/sh
# Installs what is missing on Debian 12 (run as root) for the groups named, each command
# needing only its own:
#   run      build and start the editor (scripts/run.sh)
#   test     build and run the tests (scripts/test.sh): run's and the test tools
#   package  build and check the Debian package (scripts/package.sh, check-package.sh)
#   fuzz     the fuzz targets with clang (scripts/fuzz.sh)
#   all      every group (the default)
#   sh scripts/setup-debian.sh test package
set -eu

RUN="cmake ninja-build g++ ccache pkg-config libzip-dev libicu-dev
  qt6-base-dev qt6-qpa-plugins qt6-translations-l10n libqt6opengl6-dev libxcb1-dev
  fonts-ipafont-gothic fonts-ipafont-mincho xdg-utils"
TEST="libgtest-dev
  xvfb xauth xdotool xclip imagemagick poppler-utils python3
  cups printer-driver-cups-pdf desktop-file-utils"
PACKAGE="dpkg-dev lintian desktop-file-utils appstream"
FUZZ="clang libclang-rt-14-dev"

[ $# -gt 0 ] || set -- all
PACKAGES="$RUN"
for group in "$@"; do
  case "$group" in
    run) ;;
    test) PACKAGES="$PACKAGES $TEST" ;;
    package) PACKAGES="$PACKAGES $PACKAGE" ;;
    fuzz) PACKAGES="$PACKAGES $FUZZ" ;;
    all) PACKAGES="$PACKAGES $TEST $PACKAGE $FUZZ" ;;
    *)
      echo "setup-debian.sh: unknown group '$group' (run, test, package, fuzz, all)" >&2
      exit 2
      ;;
  esac
done

missing=""
for package in $PACKAGES; do
  case " $missing " in *" $package "*) continue ;; esac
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
