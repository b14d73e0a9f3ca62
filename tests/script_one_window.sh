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

# The window's process by its window: a start that handed over has none.
visible_windows() { xdotool search --onlyvisible --name "$title" 2>/dev/null | wc -l; }
# Closes a window of ours with Alt-F4 and waits for its process to end.
close_window() { # pid window
  xdotool windowfocus "$2" 2>/dev/null
  xdotool key --clearmodifiers alt+F4
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then fail "Alt-F4 did not close window $2"; kill "$1"; fi
  wait "$1" 2>/dev/null
}

# (xdotool matches any of --pid and --name unless told --all.)
# --- a frozen window --------------------------------------------------------
# A later start behind it opens a window of its own within the hand-over's few
# seconds, and from then on serves the starts that follow.
kill -STOP "$first"
"$binary" "$work/b.txt" >"$work/frozen.log" 2>&1 &
second=$!
second_window="$(timeout 20 xdotool search --all --sync --onlyvisible --pid "$second" --name "$title" 2>/dev/null | head -n 1)"
if [ -n "$second_window" ]; then
  ok "behind a frozen window, a later start opens its own"
  timeout 20 "$binary" "$work/a.txt" >"$work/third.log" 2>&1
  status=$?
  [ "$status" = 0 ] || { cat "$work/third.log" >&2; fail "the start after the frozen window's: exit status $status"; }
  sleep 0.5
  [ "$(visible_windows)" = 2 ] || fail "$(visible_windows) main windows beside the frozen one's, want 2"
else
  fail "behind a frozen window, a later start opened no window of its own within 20 s"
fi
kill -CONT "$first"
if [ -n "$second_window" ]; then
  # The first window serves again once the second has ended and taken the
  # lock and the channel along.
  close_window "$second" "$second_window"
  sleep 3
  timeout 20 "$binary" "$work/a.txt" >"$work/fourth.log" 2>&1 || fail "the start after the second window closed did not hand over"
  sleep 0.5
  [ "$(visible_windows)" = 1 ] || fail "$(visible_windows) main windows after the second closed, want 1"
else
  kill "$second" 2>/dev/null
  wait "$second" 2>/dev/null
fi

# The first window's start printed no toolkit complaint.
grep -E "Gtk-(CRITICAL|WARNING)" "$work/first.log" >&2 && fail "the first start printed toolkit complaints"
close_window "$first" "$window"
first=""

# --- a lock that names a live process that is not ours ----------------------
lockname="$(printf 'tallyhash-%s-%s' "$(id -un)" "$DISPLAY" | tr -c 'A-Za-z0-9_.\n-' '_')"
mkdir -m 700 "$work/stale"
sleep 600 &
stranger=$!
# As a window that ended without a word leaves it: its number, private.
printf '%d\0' "$stranger" >"$work/stale/$lockname.lock"
chmod 600 "$work/stale/$lockname.lock"
XDG_RUNTIME_DIR="$work/stale" "$binary" >"$work/stale.log" 2>&1 &
first=$!
window="$(timeout 30 xdotool search --all --sync --onlyvisible --pid "$first" --name "$title" 2>/dev/null | head -n 1)"
if [ -n "$window" ]; then
  XDG_RUNTIME_DIR="$work/stale" timeout 20 "$binary" "$work/a.txt" >"$work/later.log" 2>&1 || fail "a start behind a stale lock did not hand over"
  sleep 0.5
  [ "$(visible_windows)" = 1 ] || fail "$(visible_windows) main windows with a stale lock, want 1"
  close_window "$first" "$window"
else
  fail "no window with a stale lock"
fi
first=""
kill "$stranger"
wait "$stranger" 2>/dev/null

# --- something else where the channel goes ----------------------------------
# A folder or a file there is left alone: a message, and the home folder.
for kind in folder file; do
  mkdir -m 700 "$work/in-the-way-$kind" "$work/home-$kind"
  socket="$work/in-the-way-$kind/$lockname.socket"
  if [ "$kind" = folder ]; then mkdir "$socket"; else printf 'keep me' >"$socket"; fi
  HOME="$work/home-$kind" XDG_RUNTIME_DIR="$work/in-the-way-$kind" "$binary" >"$work/way.log" 2>&1 &
  first=$!
  window="$(timeout 30 xdotool search --all --sync --onlyvisible --pid "$first" --name "$title" 2>/dev/null | head -n 1)"
  if [ -n "$window" ]; then
    HOME="$work/home-$kind" XDG_RUNTIME_DIR="$work/in-the-way-$kind" timeout 20 "$binary" "$work/a.txt" \
      >"$work/way-later.log" 2>&1 || fail "a $kind at the channel: the later start did not hand over"
    sleep 0.5
    [ "$(visible_windows)" = 1 ] || fail "a $kind at the channel: $(visible_windows) main windows, want 1"
    close_window "$first" "$window"
  else
    fail "a $kind at the channel: no window"
  fi
  first=""
  grep -q "home folder" "$work/way.log" || fail "a $kind at the channel: no message; got: $(cat "$work/way.log")"
  if [ "$kind" = folder ]; then [ -d "$socket" ]; else [ "$(cat "$socket")" = 'keep me' ]; fi ||
    fail "the $kind at the channel was not left alone"
done

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "all start checks passed"
