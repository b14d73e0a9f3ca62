#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless under its own
# X server: the Release build, then an AddressSanitizer + UBSan build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1

run_suite() {
  local dir="$1"; shift
  "$root/scripts/build.sh" "$dir" "$@"
  # One X server for the whole suite; each window test also has a ctest timeout.
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$dir" --output-on-failure --timeout 600
}

echo "== Release build"
run_suite "$root/build"
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLYHASH_SANITIZE=ON
