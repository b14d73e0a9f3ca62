#!/usr/bin/env bash
# End to end: the real executable starts, shows its window, answers a real F2
# with the About dialog, and closes on a real Alt-F4 with exit status 0. Then,
# under a window manager as on a desktop, a start logs no toolkit complaint and
# the window is centred on the screen.
set -euo pipefail
binary="$1"
log="$(mktemp)"
trap 'rm -f "$log"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; [ -n "${manager:-}" ] && kill "$manager" 2>/dev/null || true' EXIT

# close_with_alt_f4 WINDOW: the window's process ($pid) ends with exit status 0.
close_with_alt_f4() {
  xdotool windowfocus --sync "$1"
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
}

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

close_with_alt_f4 "$wid"

openbox --sm-disable >/dev/null 2>&1 &
manager=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  "$binary" >"$log" 2>&1 &
  pid=$!
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tallyhash Hashing Utility$' | head -n1)
  [ -n "$wid" ] || { echo "main window not found under a window manager"; cat "$log"; exit 1; }
  sleep 0.5
  read -r screen_width _ < <(xdotool getdisplaygeometry)
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  left=$X right=$((screen_width - X - WIDTH))
  if [ $((left - right)) -gt 40 ] || [ $((right - left)) -gt 40 ]; then
    echo "the window is not centred: $left pixels on its left, $right on its right"; exit 1
  fi
  close_with_alt_f4 "$wid"
  if grep -E "Gtk-(CRITICAL|WARNING)" "$log"; then
    echo "the start under a window manager printed toolkit complaints"; exit 1
  fi
  kill "$manager" 2>/dev/null || true
  wait "$manager" 2>/dev/null || true
  manager=""
else
  echo "skipped under a window manager: openbox did not start"
fi
echo "smoke test passed"
