#!/usr/bin/env bash
# The window program's command line, end to end: --help, --version and a wrong
# option answer on the terminal without a display; a later start with files
# hands them to the window already open and ends, so that one process and one
# window remain. (What the window does with them: gui_start.)
# Usage: script_one_window.sh <built tallyhash>, under an X server.
set -uo pipefail
binary="$(readlink -f "$1")"
title='^Tallyhash Hashing Utility$'
work="$(mktemp -d)"
chmod 700 "$work"
first=""
cleanup() {
  [ -n "$first" ] && kill "$first" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

# --- answers on the terminal, no display needed -----------------------------
# option | exit status | standard output holds | standard error holds
while IFS='|' read -r option status out err; do
  got_out="$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$binary" $option 2>"$work/err")"
  got_status=$?
  [ "$got_status" = "$status" ] || fail "tallyhash $option: exit status $got_status, want $status"
  [ -z "$out" ] || grep -q -- "$out" <<<"$got_out" || fail "tallyhash $option: output lacks '$out': $got_out"
  [ -n "$out" ] || [ -z "$got_out" ] || fail "tallyhash $option: unexpected output: $got_out"
  [ -z "$err" ] || grep -q -- "$err" "$work/err" || fail "tallyhash $option: error lacks '$err'"
  [ -n "$err" ] || [ ! -s "$work/err" ] || fail "tallyhash $option: unexpected error output: $(cat "$work/err")"
done <<'CASES'
--help|0|Usage: tallyhash|
-h|0|--shred|
--version|0|^tallyhash [0-9]|
--bogus|2||Unknown long option
--verify --shred file|2||Choose one mode
CASES
[ "$failures" -eq 0 ] && ok "terminal answers"

# --- one window --------------------------------------------------------------
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display; run under xvfb-run" >&2; exit 1; }
export XDG_RUNTIME_DIR="$work"
printf abc >"$work/a.txt"
printf def >"$work/b.txt"

"$binary" >"$work/first.log" 2>&1 &
first=$!
window="$(timeout 30 xdotool search --sync --onlyvisible --pid "$first" --name "$title" 2>/dev/null | head -n 1)"
[ -n "$window" ] || { cat "$work/first.log" >&2; echo "FAIL: the first window did not appear" >&2; exit 1; }

# Two later starts, one with a mode and one without: each ends at once with
# status 0, and no window of its own.
for args in "$work/a.txt" "--verify $work/a.txt $work/b.txt"; do
  # shellcheck disable=SC2086
  timeout 20 "$binary" $args >"$work/later.log" 2>&1
  status=$?
  [ "$status" = 0 ] || { cat "$work/later.log" >&2; fail "tallyhash $args: exit status $status"; }
done
kill -0 "$first" 2>/dev/null || fail "the first window's process ended"
sleep 0.5
windows="$(xdotool search --onlyvisible --name "$title" 2>/dev/null | wc -l)"
[ "$windows" = 1 ] || fail "$windows main windows on the display, want 1"

# Another folder stands for another user's: that start gets a window of its own.
mkdir -m 700 "$work/other"
XDG_RUNTIME_DIR="$work/other" "$binary" "$work/a.txt" >"$work/other.log" 2>&1 &
other=$!
if timeout 30 xdotool search --sync --onlyvisible --pid "$other" --name "$title" >/dev/null 2>&1; then
  ok "a start with its own folder opens its own window"
else
  fail "a start with another folder did not open its own window"
fi
kill "$other" 2>/dev/null
wait "$other" 2>/dev/null

[ "$failures" -eq 0 ] && ok "later starts handed over; one process and one window remain"
xdotool windowfocus "$window" 2>/dev/null
xdotool key --clearmodifiers alt+F4
for _ in $(seq 100); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$first" 2>/dev/null; then fail "Alt-F4 did not close the first window"; else wait "$first"; first=""; fi
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "all start checks passed"
