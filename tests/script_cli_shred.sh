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

# --- the record is never one of the files, and tells a file's true size and storage
before=$failures
printf 'self' >self
ln self self-other-name
# RECORD|FILES...: the record under its own name, under another name of the same file
while IFS='|' read -r record files; do
  cp self self.copy
  # shellcheck disable=SC2086
  "$cli" --shred --yes --record "$record" $files >out.txt 2>err.txt
  status=$?
  [ "$status" -eq 1 ] || fail "record $record among $files: exit status $status"
  grep -qx "tallyhash-cli: $record: the record is one of the files to shred; nothing shredded" err.txt ||
    fail "record $record among $files: $(cat err.txt)"
  cmp -s self self.copy || fail "record $record among $files: the file was written: $(od -c self | head -3)"
  [ ! -s out.txt ] || fail "record $record among $files: said '$(cat out.txt)'"
done <<'TABLE'
self|self
self|kept-missing self
self-other-name|self
TABLE
# A file another program holds is not shredded, and its record says what it is.
head -c 12345 /dev/urandom >held
sleep 120 <held &
holder=$!
sleep 0.2
"$cli" --shred --yes --record held.jsonl held >out.txt 2>err.txt
status=$?
kill "$holder"
wait "$holder" 2>/dev/null
[ "$status" -eq 1 ] || fail "held file: exit status $status"
grep -q 'held: not shredded: another program has the file open' err.txt || fail "held file: $(cat err.txt)"
for field in '"size":12345' '"outcome":"in-use"' "\"mountPoint\":\"$(findmnt -n -o TARGET -T held)\""; do
  grep -qF -- "$field" held.jsonl || fail "held file: the record lacks $field: $(cat held.jsonl)"
done
grep -qF '"device":""' held.jsonl && fail "held file: the record names no device: $(cat held.jsonl)"
[ "$failures" -eq "$before" ] && ok "the record is never one of the files, and holds a held file's true size and storage"

# --- a name swapped for a link while the question is open: the file it now leads to is left alone
before=$failures
mkdir -p shared outside
printf 'listed' >shared/victim
printf 'precious' >outside/secret
python3 - "$cli" >swap.txt <<'PY'
import os, pty, select, sys, time
pid, fd = pty.fork()
if pid == 0:
    os.execv(sys.argv[1], [sys.argv[1], "--shred", "shared/victim"])
seen = b""
deadline = time.time() + 30
while b"Proceed? [y/N]" not in seen and time.time() < deadline:
    if select.select([fd], [], [], 1)[0]:
        try:
            seen += os.read(fd, 4096)
        except OSError:
            break
# Another user of the shared folder, while the question is open.
os.remove("shared/victim")
os.symlink(os.path.abspath("outside/secret"), "shared/victim")
os.write(fd, b"y\n")
while True:
    try:
        chunk = os.read(fd, 4096)
    except OSError:
        break
    if not chunk:
        break
    seen += chunk
_, status = os.waitpid(pid, 0)
print(os.waitstatus_to_exitcode(status))
sys.stdout.write(seen.decode(errors="replace"))
PY
[ "$(head -1 swap.txt)" = 1 ] || fail "swapped name: exit status $(head -1 swap.txt)"
[ "$(cat outside/secret)" = precious ] || fail "swapped name: the file the link leads to was written"
grep -q "shared/victim: not shredded: it is no longer the file that was named: a link or another file was put in its place since; nothing was written" swap.txt ||
  fail "swapped name: $(cat swap.txt)"
[ -L shared/victim ] || fail "swapped name: the link was removed"
[ "$failures" -eq "$before" ] && ok "a name swapped for a link after the question leaves the file it leads to alone"

# --- ext4 with data=journal: the journal keeps copies, so the file is never called shredded
before=$failures
if [ "$(id -u)" -eq 0 ] && command -v mkfs.ext4 >/dev/null && unshare -m true 2>/dev/null; then
  truncate -s 128M journal.img
  mkfs.ext4 -q -F journal.img >/dev/null 2>&1
  mkdir -p journaled
  unshare -m bash -c '
    mount --make-rprivate / && mount -o loop,data=journal journal.img journaled || exit 77
    seq -f "marker line %05g" 40000 >journaled/file && sync
    "$1" --shred --yes --record journal.jsonl journaled/file >out.txt 2>err.txt; echo $? >status.txt
    [ -e journaled/file ] && echo present >left.txt' _ "$cli"
  if [ $? -eq 77 ]; then
    echo "note: the kernel refused an ext4 data=journal loop mount; journaled data not tried"
  else
    [ "$(cat status.txt)" = 1 ] || fail "data=journal: exit status $(cat status.txt)"
    grep -qx "journaled/file: removed, but not destroyed: the journal keeps copies of the old data, which may remain on the disk until reused" out.txt ||
      fail "data=journal: the outcome line: $(cat out.txt)"
    grep -q ': shredded$' out.txt && fail "data=journal: called shredded"
    grep -q "^tallyhash-cli: note: on '/dev/loop[0-9]* (ext4 at .*/journaled)': data journaling: file data also goes through the journal, which keeps copies of the old data" err.txt ||
      fail "data=journal: the storage is not named first: $(cat err.txt)"
    [ ! -e left.txt ] || fail "data=journal: the file was not removed"
    grep -qF '"outcome":"removed-journal-keeps-old-data"' journal.jsonl ||
      fail "data=journal: the record's outcome: $(cat journal.jsonl)"
    grep -q '"warnings":\[[^]]*"data-journal"' journal.jsonl || fail "data=journal: the record's warnings: $(cat journal.jsonl)"
    grep -qF '"outcome":"shredded"' journal.jsonl && fail "data=journal: the record says shredded"
  fi
else
  echo "note: needs root, mkfs.ext4 and a mount namespace; data=journal not tried"
fi
[ "$failures" -eq "$before" ] && ok "journaled data is named, never called shredded, and recorded so"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all shred checks passed"
