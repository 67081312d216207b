#!/usr/bin/env bash
# Builds the fuzz targets with clang in a build of their own and runs each for a bounded
# time over its seed corpus (fuzz/corpus/<target>/). Exits non-zero when a target crashes.
#   tools/fuzz.sh [--build-only | --run-only | --check] [seconds per target] [build folder]
# Defaults: 60 seconds, build/fuzz. FUZZ_TARGETS="a b" limits the run to some targets,
# TQ_FUZZ_JOBS the parallel compilations (default: the number of processors).
# The main build runs --build-only and the test --run-only, so that the test's time limit
# covers the runs and never a cold compilation.
# --check compiles nothing: it parses every source of this build (the program's and the
# targets') with clang and the build's own flags, warnings as errors, so that code g++
# accepts and clang refuses fails ./dev test instead of the next fuzzing. Sources parsed
# before are parsed again only when they or a header they include changed.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
MODE=all
case "${1:-}" in
  --build-only) MODE=build; shift ;;
  --run-only) MODE=run; shift ;;
  --check) MODE=check; shift ;;
esac
SECONDS_EACH=${1:-60}
BUILD=${2:-$ROOT/build/fuzz}
JOBS=${TQ_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}

# Every compilation of the build, as ninja would run it, turned into a parse of the same source
# in a ninja file of its own: its stamps and dependency files keep what was parsed. The
# standard headers are most of a parse: the sources that share their flags read them from one
# precompiled header.
check_sources() {
  local dir="$BUILD/parse-check"
  mkdir -p "$dir"
  ninja -C "$BUILD" build.ninja >/dev/null
  printf '%s\n' '#include <algorithm>' '#include <array>' '#include <cstdint>' '#include <cstdio>' \
    '#include <cstdlib>' '#include <cstring>' '#include <functional>' '#include <map>' '#include <memory>' \
    '#include <optional>' '#include <span>' '#include <string>' '#include <string_view>' \
    '#include <unordered_map>' '#include <unordered_set>' '#include <utility>' '#include <vector>' \
    >"$dir/standard.h.new"
  cmp -s "$dir/standard.h.new" "$dir/standard.h" || mv "$dir/standard.h.new" "$dir/standard.h"
  rm -f "$dir/standard.h.new"
  {
    printf 'rule parse\n  command = cd %s && $cmd -fsyntax-only -MD -MT $out -MF $out.d && touch $out\n' "$BUILD"
    printf '  depfile = $out.d\n  deps = gcc\n  description = clang parses $in\n'
    printf 'rule pch\n  command = cd %s && $cmd -x c++-header $in -o $out -MD -MT $out -MF $out.d\n' "$BUILD"
    printf '  depfile = $out.d\n  deps = gcc\n  description = clang precompiles $in\n'
    ninja -C "$BUILD" -t commands all | awk -v root="$ROOT/" -v build="$BUILD/" -v dir="$dir" '
      # A compilation ends in "-c <source>"; sources the build generated are left out, and a
      # source compiled for several targets is parsed once.
      / -c [^ ]+\.cpp$/ {
        source = $NF
        if (index(source, root) != 1 || index(source, build) == 1 || seen[source]++) next
        line = $0
        sub(/^[^ ]*ccache /, "", line)
        sub(/ -MD -MT [^ ]+ -MF [^ ]+/, "", line)
        sub(/ -o [^ ]+ -c [^ ]+$/, "", line)
        gsub(/\$/, "$$", line)
        n++
        sources[n] = source
        flags[n] = line
        shared[line]++
      }
      END {
        if (n == 0) exit 1
        for (i = 1; i <= n; i++) {
          f = flags[i]
          pch = ""
          if (shared[f] >= 4) {
            if (!(f in pchs)) {
              pchs[f] = dir "/standard-" (++made) ".pch"
              printf "build %s: pch %s/standard.h\n  cmd = %s\n", pchs[f], dir, f
            }
            pch = pchs[f]
          }
          stamp = substr(sources[i], length(root) + 1)
          gsub(/\//, "_", stamp)
          if (pch != "")
            printf "build %s/%s.parsed: parse %s | %s\n  cmd = %s -include-pch %s -c %s\n", dir, stamp, sources[i], pch, f, pch, sources[i]
          else
            printf "build %s/%s.parsed: parse %s\n  cmd = %s -c %s\n", dir, stamp, sources[i], f, sources[i]
        }
      }'
  } >"$dir/build.ninja.new" || { echo "fuzz: the build lists no source to parse" >&2; return 1; }
  mv "$dir/build.ninja.new" "$dir/build.ninja"
  ninja -C "$dir" -j "$JOBS" -k 0 --quiet
}

if [ "$MODE" != run ]; then
  FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -gline-tables-only -O1"
  if [ ! -f "$BUILD/build.ninja" ] || ! grep -q -- "-gline-tables-only" "$BUILD/CMakeCache.txt"; then
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja \
      -DCMAKE_BUILD_TYPE=None -DTQ_FUZZ=ON -DTQ_BUILD_TESTS=OFF -DTQ_BUILD_BENCH=OFF -DTQ_SANITIZE=OFF \
      "-DCMAKE_C_FLAGS=$FLAGS" "-DCMAKE_CXX_FLAGS=$FLAGS" \
      "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
  fi
  if [ "$MODE" = check ]; then
    check_sources
    exit $?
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
