#!/usr/bin/env bash
# End to end: the real executable starts, shows its window, answers a real F2
# with the About dialog, and closes on a real Alt-F4 with exit status 0.
set -euo pipefail
binary="$1"
log="$(mktemp)"
trap 'rm -f "$log"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true' EXIT

"$binary" >"$log" 2>&1 &
pid=$!

wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tallyhash Hashing Utility$' | head -n1)
[ -n "$wid" ] || { echo "main window not found"; cat "$log"; exit 1; }

xdotool windowfocus --sync "$wid"
sleep 0.3
xdotool key F2
about=$(timeout 10 xdotool search --sync --onlyvisible --name '^About Tallyhash\.\.\.$' | head -n1)
[ -n "$about" ] || { echo "F2 did not show the About dialog"; exit 1; }
xdotool windowfocus --sync "$about"
sleep 0.3
xdotool key Return
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^About Tallyhash\.\.\.$' >/dev/null 2>&1 || break
  sleep 0.1
done
if xdotool search --onlyvisible --name '^About Tallyhash\.\.\.$' >/dev/null 2>&1; then
  echo "the About dialog did not close"; exit 1
fi

xdotool windowfocus --sync "$wid"
sleep 0.3
xdotool key alt+F4
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "Alt-F4 did not close the window"; exit 1
fi
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || { echo "exit status $status"; cat "$log"; exit 1; }
echo "smoke test passed"
