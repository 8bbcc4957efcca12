#!/bin/sh
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build-fuzz and fuzzes one target for a while, one job, at low priority:
#   sh scripts/fuzz.sh <target> [seconds]      e.g. sh scripts/fuzz.sh csv_reader 600
#   sh scripts/fuzz.sh                          lists the targets
# New interesting inputs go to build-fuzz/fuzz/corpus-<target>/ (not committed); a finding is
# written to build-fuzz/fuzz/crash-* and replays with build-fuzz/fuzz/fuzz_<target> <file>.
# Worth keeping: copy it to fuzz/regressions/<target>/ once fixed, so that CI replays it.
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
sh scripts/setup-debian.sh fuzz
BUILD_DIR="$(mkdir -p "${BUILD_DIR:-build-fuzz}" && cd "${BUILD_DIR:-build-fuzz}" && pwd)"
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVLO_BUILD_FUZZ=ON -DTAVLO_BUILD_TESTS=OFF -DTAVLO_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" --target fuzzers -j "${JOBS:-2}"
if [ $# -eq 0 ]; then
  ls "$BUILD_DIR/fuzz" | sed -n 's/^fuzz_//p'
  exit 0
fi
target="$1"
seconds="${2:-600}"
mkdir -p "$BUILD_DIR/fuzz/corpus-$target"
regressions="$ROOT/fuzz/regressions/$target"
[ -d "$regressions" ] || regressions=""
cd "$BUILD_DIR/fuzz"
# One process, so one core: the machine stays usable meanwhile.
export QT_QPA_PLATFORM=offscreen UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
exec nice -n 19 "./fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=30 \
  -print_final_stats=1 "corpus-$target" "$ROOT/fuzz/corpus/$target" ${regressions:+"$regressions"}
