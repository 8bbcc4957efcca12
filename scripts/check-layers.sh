#!/bin/sh
# Checks that dependencies between the folders under src/ point down: a folder includes only
# folders listed before it in src/CMakeLists.txt, and src/core includes no widget or GUI header.
set -eu
cd "$(dirname "$0")/.."
order=$(sed -n 's/^add_subdirectory(\([a-z_]*\))$/\1/p' src/CMakeLists.txt)
status=0
below=""
for folder in $order; do
  for file in $(find "src/$folder" -name '*.h' -o -name '*.cpp'); do
    for used in $(sed -n 's/^#include "\([a-z_]*\)\/.*/\1/p' "$file" | sort -u); do
      [ "$used" = "$folder" ] && continue
      case " $below " in
        *" $used "*) ;;
        *) echo "$file includes $used/, which is not below $folder/"; status=1 ;;
      esac
    done
  done
  below="$below $folder"
done
if grep -rn -E '#include <(QtWidgets|QtGui|QWidget|QApplication|QGuiApplication|QPainter|QFont)' src/core; then
  echo "src/core must stay display-free"
  status=1
fi
exit $status
