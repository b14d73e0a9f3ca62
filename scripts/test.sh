#!/usr/bin/env bash
# Installs what is missing, checks the C++ files' format, builds, and runs every
# test headless under its own X server: the Release build, an AddressSanitizer +
# UBSan build, and a ThreadSanitizer build of the window and worker tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1

echo "== Locales for the tests in other languages"
"$root/scripts/make-locales.sh"

echo "== Format: every C++ file as .clang-format says (clang-format-14; scripts/format.sh fixes)"
"$root/scripts/format.sh" --check

# run_suite DIR "CTEST ARGS" [CMAKE ARGS...]
run_suite() {
  local dir="$1" ctest_args="$2"; shift 2
  "$root/scripts/build.sh" "$dir" "$@"
  # One X server for the whole suite; each test also has a ctest timeout.
  # shellcheck disable=SC2086
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$dir" --output-on-failure --timeout 900 $ctest_args
}

echo "== Release build"
run_suite "$root/build" ""
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite "$root/build-asan" "" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLYHASH_SANITIZE=ON
echo "== Fuzz targets: each briefly from its seed corpus (clang's libFuzzer; a crash fails)"
for target in sum_line sums_file sfv sum_round_trip handover start_request signed_list manifest; do
  "$root/scripts/fuzz.sh" "$target" "${TALLYHASH_FUZZ_SECONDS:-15}"
done
echo "== ThreadSanitizer build (threads: the window, the worker, their hand-over and the read-ahead)"
# The system's GLib, GTK and X libraries are not instrumented; tests/tsan.supp
# silences what is raised inside them only.
TSAN_OPTIONS="halt_on_error=0 suppressions=$root/tests/tsan.supp" \
  run_suite "$root/build-tsan" "-L gui|script|threads -E script_install_package" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLYHASH_TSAN=ON

echo "== Windows: cross-build and proof under Wine"
# A cold build of the Windows dependencies takes 25 to 60 minutes; it runs here
# when its cache exists (a warm run takes 1 to 3 minutes) or when asked for.
win_cache_ready() {
  local dir
  for dir in "${TALLYHASH_WIN_CACHE:-/var/cache/tallyhash-win}" "${XDG_CACHE_HOME:-$HOME/.cache}/tallyhash-win"; do
    compgen -G "$dir/*/.complete" >/dev/null && return 0
  done
  return 1
}
if [ "${TALLYHASH_WINDOWS:-auto}" = 1 ] || { [ "${TALLYHASH_WINDOWS:-auto}" = auto ] && win_cache_ready; }; then
  bash "$root/scripts/windows/ci.sh" "$root/build-win"
else
  echo "skipped: no Windows dependency cache on this machine; build it once with scripts/windows/build.sh," \
       "or run with TALLYHASH_WINDOWS=1"
fi
