#!/usr/bin/env bash
# The engine library stands alone: a program that links it (its own tests)
# loads no window library and runs without a display.
#   script_engine_alone.sh PATH/TO/tallyhash
set -euo pipefail
build="$(dirname "$1")"
status=0
for program in unit_platform unit_digest; do
  binary="$build/tests/$program"
  [ -x "$binary" ] || { echo "missing $binary"; exit 1; }
  if ldd "$binary" | grep -E 'libgtk|libgdk|libwx_gtk|libX11'; then
    echo "FAIL: $program loads a window library"
    status=1
  fi
done
# No display at all, not even an X authority to fall back on.
if ! env -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY "$build/tests/unit_platform" >/tmp/engine-alone.$$ 2>&1; then
  cat /tmp/engine-alone.$$
  echo "FAIL: the engine's platform tests did not run without a display"
  status=1
fi
rm -f /tmp/engine-alone.$$
[ $status -eq 0 ] && echo "the engine links no window library and runs without a display"
exit $status
