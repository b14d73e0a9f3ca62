#!/usr/bin/env bash
# Fuzzes one reader of outside input: scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
# TARGET is one of tests/fuzz/ (sum_line, sums_file, sfv, sum_round_trip,
# handover, start_request). Builds build-fuzz with clang when needed, then runs
# the target from its seed corpus with its dictionary for SECONDS; what it
# finds new goes to a fresh folder outside the tree (printed), a crash to
# that folder's crash-* file, and the exit status is not 0.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET SECONDS [libFuzzer options...]" >&2
  exit 2
fi
target="$1" seconds="$2"; shift 2
source_dir="$root/tests/fuzz/$target"
if [ ! -d "$source_dir/corpus" ]; then
  echo "$0: no fuzz target '$target' (tests/fuzz/*/corpus)" >&2
  exit 2
fi
build="${TALLYHASH_FUZZ_BUILD:-$root/build-fuzz}"
cxx="${CXX_FUZZ:-clang++-14}" cc="${CC_FUZZ:-clang-14}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLYHASH_FUZZ=ON \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" "${launcher[@]}" >/dev/null
fi
# Builds share the machine: one at a time.
flock /tmp/tallyhash-build.lock cmake --build "$build" -j"$(nproc)" --target "fuzz_$target" >/dev/null

out="$(mktemp -d "${TMPDIR:-/tmp}/tallyhash-fuzz-$target.XXXXXX")"
mkdir -p "$out/corpus"
echo "fuzzing $target for $seconds s; new inputs and crashes: $out"
regressions=()
[ -d "$source_dir/regressions" ] && regressions=("$source_dir/regressions")
# The new corpus comes first: libFuzzer adds what it finds to the first folder.
cd "$out"
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
  "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -dict="$root/tests/fuzz/$target.dict" \
  -artifact_prefix="$out/" -print_final_stats=1 "$@" \
  "$out/corpus" "$source_dir/corpus" "${regressions[@]}"
