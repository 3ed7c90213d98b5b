#!/usr/bin/env bash
# Builds one fuzz target and runs it: fuzz/run.sh <name> [seconds] (default 30)
# runs fuzz_<name> on a copy of the seed corpus corpus/<name>/ with the
# dictionary <name>.dict when there is one. The committed corpus stays small;
# crashes land in <build>/fuzz/artifacts/.
set -euo pipefail
name="$1"
secs="${2:-30}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUOR_FUZZ_BUILD:-$root/build-fuzz}"

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUOR_FUZZ=ON -DQUOR_SANITIZE=ON -DQUOR_TESTS=OFF -DQUOR_BENCHMARKS=OFF
fi
# QUOR_FUZZ_BUILD_ONLY=1: builds the targets named (fuzz/run.sh xml reply ...)
# and runs none; QUOR_FUZZ_NO_BUILD=1: runs one built before (several at once
# must not build in the same folder).
if [ -n "${QUOR_FUZZ_BUILD_ONLY:-}" ]; then
  exec cmake --build "$build" -j "${QUOR_JOBS:-3}" --target "${@/#/fuzz_}"
fi
[ -n "${QUOR_FUZZ_NO_BUILD:-}" ] || cmake --build "$build" -j "${QUOR_JOBS:-3}" --target "fuzz_$name"

corpus="$build/fuzz/corpus-$name"
artifacts="$build/fuzz/artifacts"
mkdir -p "$corpus" "$artifacts"
cp -n "$root/fuzz/corpus/$name"/* "$corpus"/
dict=()
[ -f "$root/fuzz/$name.dict" ] && dict=(-dict="$root/fuzz/$name.dict")

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$build/fuzz/fuzz_$name" "$corpus" "${dict[@]}" \
  -max_total_time="$secs" -timeout=5 -rss_limit_mb=4096 \
  -artifact_prefix="$artifacts/" -print_final_stats=1
