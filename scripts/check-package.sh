#!/bin/sh
# Checks a built package the way Debian and the desktops will: lintian (errors fail), the
# desktop entry, the AppStream data, the files it must hold, and the program answering
# --version without a display.
set -eu
deb="${1:?usage: sh scripts/check-package.sh tavlo-editor_<version>_<arch>.deb}"
lintian --fail-on error --display-info "$deb"

listing="$(dpkg -c "$deb" | awk '{print $NF}')"
for path in \
  ./usr/bin/tavlo-editor \
  ./usr/share/applications/tavlo-editor.desktop \
  ./usr/share/icons/hicolor/scalable/apps/tavlo-editor.svg \
  ./usr/share/icons/hicolor/48x48/apps/tavlo-editor.png \
  ./usr/share/icons/hicolor/256x256/apps/tavlo-editor.png \
  ./usr/share/metainfo/jp.example.morvi_soft.TavloEditor.metainfo.xml \
  ./usr/share/tavlo-editor/help.htm \
  ./usr/share/man/man1/tavlo-editor.1.gz \
  ./usr/share/doc/tavlo-editor/copyright \
  ./usr/share/doc/tavlo-editor/changelog.gz; do
  echo "$listing" | grep -qx "$path" || { echo "the package lacks $path" >&2; exit 1; }
done

unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/tavlo-editor.desktop"
appstreamcli validate --no-net \
  "$unpacked/usr/share/metainfo/jp.example.morvi_soft.TavloEditor.metainfo.xml"
for type in text/csv text/tab-separated-values; do
  grep -q "^MimeType=.*$type;" "$unpacked/usr/share/applications/tavlo-editor.desktop" ||
    { echo "the desktop entry does not offer $type" >&2; exit 1; }
done
version="$(env -u DISPLAY -u WAYLAND_DISPLAY "$unpacked/usr/bin/tavlo-editor" --version)"
echo "$version" | head -n 1
dpkg-deb -f "$deb" Depends
echo "package checks: ok"
