#!/usr/bin/env bash
# tallyhash-cli --shred as a user meets it: a refusal names its cause, a name
# with control characters never reaches the terminal raw, and Ctrl-C ends the
# pass in hand and says what was left partly overwritten and what untouched.
# Usage: script_cli_shred.sh <built tallyhash>; the command line is taken from
# $TALLYHASH_CLI, else beside the window's binary.
set -uo pipefail

cli="$(readlink -f "${TALLYHASH_CLI:-$(dirname "$(readlink -f "$1")")/tallyhash-cli}")"
[ -x "$cli" ] || { echo "FAIL: no tallyhash-cli at $cli" >&2; exit 1; }

work="$(mktemp -d)"
cleanup() {
  chattr -i -a "$work"/immutable "$work"/append-only 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

# --- each refusal of the file itself names its cause, and nothing is written
before=$failures
mkdir folder
mkfifo fifo
ln -s nowhere dangling
printf 'keep' >immutable
printf 'keep' >append-only
printf 'keep' >locked
chmod 444 locked
chmod o+rwx "$work"
attributes=yes
{ chattr +i immutable && chattr +a append-only; } 2>/dev/null || attributes=no
# NAME|what the message must say (a regular expression)
while IFS='|' read -r name pattern; do
  [ "$attributes" = no ] && [[ "$name" == immutable || "$name" == append-only ]] && continue
  # As a user other than root where the file's permissions are the point.
  run=("$cli")
  if [ "$name" = locked ] && [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || { echo "note: no setpriv; the unwritable file not tried"; continue; }
    run=(setpriv --reuid=65534 --regid=65534 --clear-groups "$cli")
  fi
  "${run[@]}" --shred --yes "$name" >out.txt 2>err.txt
  status=$?
  [ "$status" -eq 1 ] || fail "$name: exit status $status"
  grep -qE -- "^tallyhash-cli: $name: not shredded: $pattern; nothing was written\$" err.txt ||
    fail "$name: the message does not name the cause /$pattern/: $(cat err.txt)"
  [ ! -s out.txt ] || fail "$name: said '$(cat out.txt)'"
done <<'TABLE'
missing|No such file or directory
folder|Is a directory
fifo|a FIFO, not a regular file
/dev/null|a device, not a regular file
dangling|a symbolic link to a file that does not exist
immutable|the file is immutable \(chattr \+i\)
append-only|the file is append-only \(chattr \+a\)
locked|Permission denied
TABLE
for name in immutable append-only locked; do
  [ "$(cat "$name")" = keep ] || fail "$name was written"
done
[ "$attributes" = yes ] || echo "note: chattr is not supported here; immutable and append-only not tried"

# A read-only file system is named as such, not blamed on the folder.
if unshare -m true 2>/dev/null; then
  mkdir ro
  unshare -m bash -c '
    mount -t tmpfs none ro && printf keep >ro/file && mount -o remount,ro ro &&
    "$1" --shred --yes ro/file >out.txt 2>err.txt; echo $? >status.txt' _ "$cli"
  [ "$(cat status.txt)" = 1 ] || fail "read-only file system: exit status $(cat status.txt)"
  grep -q 'ro/file: not shredded: it is on a read-only file system; nothing was written' err.txt ||
    fail "read-only file system: $(cat err.txt)"
else
  echo "note: no mount namespace here; the read-only file system not tried"
fi
[ "$failures" -eq "$before" ] && ok "each refusal names its cause, and nothing is written"

# --- names with control characters reach the terminal escaped
before=$failures
name=$'esc-\e[2K-\r-name'
printf 'x' >"$name"
"$cli" --shred --yes "$name" >out.txt 2>err.txt
grep -q $'\e' out.txt err.txt && fail "an escape character reached the output: $(od -c out.txt | head -3)"
grep -q $'\r' out.txt && fail "a carriage return reached the output"
grep -qF "'esc-'\$'\\033''[2K-'\$'\\r''-name': shredded" out.txt || fail "the shredded line: $(od -c out.txt | head -4)"
[ ! -e "$name" ] || fail "the file with an odd name was not shredded"
"$cli" --shred --yes $'gone-\e]0;title\a' >out.txt 2>err.txt
grep -q $'\e' err.txt && fail "an escape character reached the message: $(od -c err.txt | head -3)"
[ "$failures" -eq "$before" ] && ok "names are escaped in shredded lines and messages"

# --- Ctrl-C during a pass: the pass ends, and the run says what it left
before=$failures
for f in first second third; do head -c $((96 * 1024 * 1024)) /dev/urandom >"$f"; cp "$f" "$f.copy"; done
python3 - "$cli" >interrupt.txt <<'PY'
import signal, subprocess, sys, time
# As from a terminal: the interrupt reaches a program that did not ignore it.
process = subprocess.Popen([sys.argv[1], "--shred", "--yes", "--passes", "15", "first", "second", "third"],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
time.sleep(0.4)
process.send_signal(signal.SIGINT)
out, err = process.communicate(timeout=120)
print(process.returncode)
sys.stdout.write(err.decode(errors="replace"))
sys.stdout.write(out.decode(errors="replace"))
PY
[ "$(head -1 interrupt.txt)" = 130 ] || fail "interrupted shred: exit status $(head -1 interrupt.txt)"
grep -q '^tallyhash-cli: first: not shredded: interrupted during a pass; it keeps its name and is partly overwritten$' interrupt.txt ||
  fail "the file in hand is not named: $(cat interrupt.txt)"
for f in second third; do
  grep -q "^tallyhash-cli: $f: not shredded: interrupted before it was reached; untouched\$" interrupt.txt ||
    fail "$f is not named as untouched: $(cat interrupt.txt)"
  cmp -s "$f" "$f.copy" || fail "$f was touched"
done
[ -e first ] || fail "the file in hand lost its name"
grep -q ': shredded$' interrupt.txt && fail "something was said to be shredded: $(cat interrupt.txt)"
[ "$failures" -eq "$before" ] && ok "Ctrl-C ends the pass and names the file partly overwritten and those untouched"

# --- a pass the system stops says why, and that the file is partly overwritten
before=$failures
head -c 3145728 /dev/urandom >limited
cp limited limited.copy
# A limit on file sizes below the file's own: writes past it fail mid-pass.
( trap '' XFSZ; ulimit -f 1024; "$cli" --shred --yes limited ) >out.txt 2>err.txt
status=$?
[ "$status" -eq 1 ] || fail "failed pass: exit status $status"
grep -q "^tallyhash-cli: limited: not shredded: a pass failed (File too large); it keeps its name, but is already partly overwritten\$" err.txt ||
  fail "failed pass: $(cat err.txt)"
[ -e limited ] || fail "the file of a failed pass lost its name"
cmp -s limited limited.copy && fail "nothing of the file was overwritten"
[ "$failures" -eq "$before" ] && ok "a failed pass gives the system's reason"

# --- copy-on-write storage: named first, the file removed but never called shredded, and recorded
before=$failures
if [ "$(id -u)" -eq 0 ] && command -v mkfs.btrfs >/dev/null && unshare -m true 2>/dev/null; then
  truncate -s 320M btrfs.img
  mkfs.btrfs -q -f btrfs.img >/dev/null 2>&1
  mkdir cow
  head -c 2000000 /dev/urandom >cow.orig
  digest=$(sha256sum cow.orig | cut -c1-64)
  unshare -m bash -c '
    mount --make-rprivate / && mount -o loop btrfs.img cow || exit 77
    cp cow.orig cow/file && sync
    "$1" --shred --yes --record record.jsonl cow/file >out.txt 2>err.txt; echo $? >status.txt
    [ -e cow/file ] && echo present >left.txt' _ "$cli"
  if [ $? -eq 77 ]; then
    echo "note: the kernel refused a btrfs loop mount; copy-on-write storage not tried"
  else
    [ "$(cat status.txt)" = 1 ] || fail "btrfs: exit status $(cat status.txt)"
    grep -qx "cow/file: removed, not overwritten in place: its old data may remain on the disk until reused" out.txt ||
      fail "btrfs: the outcome line: $(cat out.txt)"
    grep -q ': shredded$' out.txt && fail "btrfs: called shredded"
    grep -q "^tallyhash-cli: note: on '/dev/loop[0-9]* (btrfs at .*/cow)': a copy-on-write file system" err.txt ||
      fail "btrfs: the storage is not named first: $(cat err.txt)"
    [ ! -e left.txt ] || fail "btrfs: the file was not removed"
    [ "$(wc -l <record.jsonl)" = 1 ] || fail "btrfs: the record has $(wc -l <record.jsonl) lines"
    for field in '"path":"cow/file"' '"size":2000000' '"fileSystem":"btrfs"' '"passes":3' \
                 "\"sha256Before\":\"$digest\"" '"extentsMoved":true' '"outcome":"removed-not-overwritten-in-place"'; do
      grep -qF -- "$field" record.jsonl || fail "btrfs: the record lacks $field: $(cat record.jsonl)"
    done
  fi
else
  echo "note: needs root, mkfs.btrfs and a mount namespace; copy-on-write storage not tried"
fi
# A record that cannot be kept stops the run before anything is written.
printf 'keep' >kept
"$cli" --shred --yes --record no-such-folder/record.jsonl kept >out.txt 2>err.txt
status=$?
[ "$status" -eq 1 ] || fail "unwritable record: exit status $status"
grep -q "no-such-folder/record.jsonl: cannot open the record for appending; nothing shredded" err.txt ||
  fail "unwritable record: $(cat err.txt)"
[ "$(cat kept)" = keep ] || fail "unwritable record: the file was written"
[ "$failures" -eq "$before" ] && ok "copy-on-write storage is named, the file is not called shredded, and the record holds the facts"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all shred checks passed"
