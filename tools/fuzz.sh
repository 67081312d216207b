#!/usr/bin/env bash
# Builds the fuzz targets with clang in a build of their own and runs each for a bounded
# time over its seed corpus (fuzz/corpus/<target>/). Exits non-zero when a target crashes.
#   tools/fuzz.sh [--build-only | --run-only] [seconds per target] [build folder]
# Defaults: 60 seconds, build/fuzz. FUZZ_TARGETS="a b" limits the run to some targets,
# TQ_FUZZ_JOBS the parallel compilations (default: the number of processors).
# The main build runs --build-only and the test --run-only, so that the test's time limit
# covers the runs and never a cold compilation.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
MODE=all
case "${1:-}" in
  --build-only) MODE=build; shift ;;
  --run-only) MODE=run; shift ;;
esac
SECONDS_EACH=${1:-60}
BUILD=${2:-$ROOT/build/fuzz}
JOBS=${TQ_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}

if [ "$MODE" != run ]; then
  FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -gline-tables-only -O1"
  if [ ! -f "$BUILD/build.ninja" ] || ! grep -q -- "-gline-tables-only" "$BUILD/CMakeCache.txt"; then
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja \
      -DCMAKE_BUILD_TYPE=None -DTQ_FUZZ=ON -DTQ_BUILD_TESTS=OFF -DTQ_BUILD_BENCH=OFF -DTQ_SANITIZE=OFF \
      "-DCMAKE_C_FLAGS=$FLAGS" "-DCMAKE_CXX_FLAGS=$FLAGS" \
      "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
  fi
  cmake --build "$BUILD" --target tq_fuzz_all -j "$JOBS"
  [ "$MODE" != build ] || exit 0
fi

targets=${FUZZ_TARGETS:-$(cd "$ROOT/fuzz" && ls *_fuzz.cpp | sed 's/_fuzz\.cpp$//')}
status=0
for t in $targets; do
  if [ ! -x "$BUILD/fuzz/fuzz_$t" ]; then
    echo "fuzz: $BUILD/fuzz/fuzz_$t is not built (the build step builds it)" >&2
    status=1
    continue
  fi
  work="$BUILD/fuzz-work/$t"
  mkdir -p "$work/corpus" "$work/artifacts"
  echo "fuzz: $t for ${SECONDS_EACH}s"
  # New inputs go to the work corpus; the committed seeds, and those the build made, are only read.
  made=()
  [ ! -d "$BUILD/fuzz/seeds/$t" ] || made=("$BUILD/fuzz/seeds/$t")
  if ! ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
      "$BUILD/fuzz/fuzz_$t" "$work/corpus" "$ROOT/fuzz/corpus/$t" "${made[@]}" \
      -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -max_len=65536 -timeout=20 \
      -artifact_prefix="$work/artifacts/" -print_final_stats=1 >"$work/log.txt" 2>&1; then
    echo "fuzz: $t FAILED; artifacts in $work/artifacts/, log follows" >&2
    tail -n 60 "$work/log.txt" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|Done" "$work/log.txt" | tail -n 2 || true
  fi
done
exit $status
