#!/usr/bin/env bash
# tallyhash-cli -a ALG in place of ALGsum: side by side with coreutils'
# sha256sum on the same arguments (exit status, and where the texts are the
# peer's own, the output word for word), and what a script relies on: every
# line in one write, exit status 1 for every failure, the peers' -b/-t/-z.
# Usage: script_cli_dropin.sh <built tallyhash>; the command line is taken from
# $TALLYHASH_CLI, else beside the window's binary.
set -uo pipefail

cli="$(readlink -f "${TALLYHASH_CLI:-$(dirname "$(readlink -f "$1")")/tallyhash-cli}")"
[ -x "$cli" ] || { echo "FAIL: no tallyhash-cli at $cli" >&2; exit 1; }
for tool in sha256sum python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

printf 'abc' >abc
printf 'other' >other
mkdir dir many
for i in $(seq 1 500); do printf '%s' "$i" >"many/file-$i"; done
printf 'x' >' lead'
printf 'y' >'*star'
d="$(sha256sum <abc | cut -c1-64)"
dother="$(sha256sum <other | cut -c1-64)"
dlead="$(sha256sum <' lead' | cut -c1-64)"
dstar="$(sha256sum <'*star' | cut -c1-64)"

# Sum files for the cases below (printf formats).
while IFS='|' read -r file content; do
  printf "$content" >"$file"
done <<EOF
good.sums|$d  abc\n$dother  other\n
bad.sums|$d  abc\n$d  other\n
missing.sums|$d  abc\n$d  missing\n
improper.sums|$d  abc\ngarbage\n$d  other\n
garbage.sums|garbage\nmore garbage\n
between.sums|$d  abc\ngarbage\n$d  other\nnot a line\n$dother  other\n
tab.sums|$d\tabc\n$dother\tother\n
space.sums|$d abc\n$dother other\n
reversed-first.sums|$d abc\n$dlead  lead\n$dstar *star\n$d\tabc\n
marked-first.sums|$d  abc\n$d abc\n$dlead   lead\n$dstar **star\n
long.sums|$d  $(printf 'n%.0s' $(seq 256))\n
EOF

# side WHAT MODE INPUT ARGS...: sha256sum ARGS and tallyhash-cli -a sha256 ARGS,
# standard input from INPUT, standard output and error in one stream. MODE
# full: the same exit status and the same text (each program's name taken
# off); status: the same exit status, and a message.
side() {
  local what="$1" mode="$2" input="$3"
  shift 3
  sha256sum "$@" <"$input" >theirs.txt 2>&1
  local theirs=$?
  "$cli" -a sha256 "$@" <"$input" >ours.txt 2>&1
  local ours=$?
  [ "$ours" -eq "$theirs" ] || fail "$what: exit status $ours, sha256sum's $theirs ($(head -c 300 ours.txt))"
  if [ "$mode" = full ]; then
    sed -i 's/^sha256sum: //' theirs.txt
    sed -i 's/^tallyhash-cli: //' ours.txt
    cmp -s ours.txt theirs.txt || fail "$what: output differs from sha256sum's: $(diff ours.txt theirs.txt | head -8)"
  else
    [ -s ours.txt ] || fail "$what: no message"
  fi
}

# WHAT|MODE|INPUT|ARGS (split at blanks)
before=$failures
while IFS='|' read -r what mode input args; do
  # shellcheck disable=SC2086
  side "$what" "$mode" "$input" $args
done <<'EOF'
hash: a missing file|full|/dev/null|abc missing other
hash: a folder|full|/dev/null|abc dir
hash: unknown option|status|/dev/null|--frobnicate abc
check: a mismatch|full|/dev/null|-c bad.sums
check: a listed file missing|full|/dev/null|-c missing.sums
check: strict, an improper line|full|/dev/null|-c --strict improper.sums
check: no properly formatted line|full|/dev/null|-c garbage.sums
check: a missing sum file|full|/dev/null|-c no-such.sums
check: a folder as sum file (ours names the cause, the peer says "read error")|status|/dev/null|-c dir
-t is text mode, not a string|full|/dev/null|-t abc other
--text is text mode, not a string|full|/dev/null|--text abc
-b writes the binary marker|full|/dev/null|-b abc other
--binary then --text: the last wins|full|/dev/null|--binary --text abc
-z ends lines with NUL|full|/dev/null|-z abc other
--tag with -z|full|/dev/null|--tag -z abc
--tag with --text is refused|status|/dev/null|--tag --text abc
check with --binary is refused|status|/dev/null|-c --binary good.sums
check with --zero is refused|status|/dev/null|-c --zero good.sums
check: a tab after the digest|full|/dev/null|-c tab.sums
check: one blank after the digest|full|/dev/null|-c space.sums
check: one blank first, then marked lines|full|/dev/null|-c -w reversed-first.sums
check: marked first, then one blank|full|/dev/null|-c -w marked-first.sums
check: --status then --warn|full|/dev/null|-c --status --warn improper.sums
check: --warn then --status|full|/dev/null|-c --warn --status improper.sums
check: --quiet then --warn|full|/dev/null|-c --quiet --warn bad.sums
check: --warn then --quiet|full|/dev/null|-c --warn --quiet between.sums
check: --status then --quiet|full|/dev/null|-c --status --quiet bad.sums
check: --quiet then --status|full|/dev/null|-c --quiet --status bad.sums
check: warnings between the results|full|/dev/null|-c --warn between.sums
check: standard input, improper lines|full|between.sums|-c --warn -
check: standard input, no proper line|full|garbage.sums|-c
check: standard input named -|full|garbage.sums|-c -
EOF
[ "$failures" -eq "$before" ] && ok "side by side with sha256sum: statuses, -b/-t/-z, line forms, --status/--warn/--quiet, warning order"

# --- the system's own reason in every message, beside sha256sum's
before=$failures
long="$(printf 'n%.0s' $(seq 256))"
deep="$(printf 'long-folder-name/%.0s' $(seq 300))x"
ln -s loop-b loop-a
ln -s loop-a loop-b
ln -s nowhere dangling
# WHAT|ARGS (LONG and DEEP stand for the names above)
while IFS='|' read -r what args; do
  args="${args//LONG/$long}"
  args="${args//DEEP/$deep}"
  # shellcheck disable=SC2086
  side "$what" full /dev/null $args
done <<'EOF'
a name of 256 characters|LONG abc
a path longer than the system allows|DEEP abc
a loop of links|loop-a abc
a dangling link|dangling abc
a file taken for a folder|abc/x other
check: a listed name of 256 characters|-c long.sums
EOF
side "a name holding an escape sequence" full /dev/null $'missing-\e[2K' abc
# Too many files at once for the open-file limit: -j is kept within it.
sha256sum many/* >theirs.txt
for limit in 16 7; do
  (ulimit -n "$limit" && "$cli" -j 40 many/* >ours.txt 2>ours.err)
  status=$?
  [ "$status" -eq 0 ] || fail "ulimit -n $limit, -j 40: exit status $status: $(sort ours.err | uniq -c | head -3)"
  cmp -s ours.txt theirs.txt || fail "ulimit -n $limit, -j 40: $(wc -l <ours.txt) lines, $(sort ours.err | uniq -c | head -3)"
done
[ "$failures" -eq "$before" ] && ok "messages give the system's reason, as sha256sum's do; -j stays within the open-file limit"

# --- streams have no size: read to their end, as the peers read them
before=$failures
mkfifo fifo
while IFS='|' read -r what command; do
  theirs="$(timeout 20 bash -c "${command//CMD/sha256sum}" 2>&1)"
  ours="$(timeout 20 bash -c "${command//CMD/$cli -a sha256}" 2>&1)"
  [ "$ours" = "$theirs" ] || fail "$what: '$ours', sha256sum: '$theirs'"
done <<'EOF'
process substitution|CMD <(printf hello) | sed 's| /dev/fd/[0-9]*$| FD|'
/dev/stdin as a pipe|printf hello | CMD /dev/stdin
/dev/stdin as a file|CMD /dev/stdin <abc
a FIFO|printf hello >fifo & CMD fifo; wait
a FIFO, then a file|(printf hello >fifo &); CMD fifo abc
a character device|CMD /dev/null
check: a FIFO as the sum file|(sha256sum abc >fifo &); CMD -c fifo
EOF
[ "$failures" -eq "$before" ] && ok "pipes, FIFOs and devices are read to their end"

# --- a failed write to standard output fails the run, whatever the mode
before=$failures
while read -r args; do
  # shellcheck disable=SC2086
  "$cli" $args >/dev/full 2>err.txt
  status=$?
  [ "$status" -eq 1 ] || fail "$args > /dev/full: exit status $status"
  grep -q 'write error' err.txt || fail "$args > /dev/full: no word of it: $(cat err.txt)"
done <<'EOF'
--help
--version
--list
abc
-c good.sums
-s abc
EOF
sha256sum --help >/dev/full 2>/dev/null
[ $? -eq 1 ] || fail "sha256sum --help > /dev/full does not give 1 here: the peer changed"
[ "$failures" -eq "$before" ] && ok "output that cannot be written gives exit status 1, as sha256sum's does"

# --- --progress on a narrow terminal: one line, cut to its width, files in argument order
before=$failures
head -c $((48 * 1024 * 1024)) /dev/urandom >big-a
head -c $((48 * 1024 * 1024)) /dev/urandom >big-b
script -qec "stty cols 40; '$cli' --progress -j 2 -a whirlpool big-a big-b" /dev/null >progress.tty 2>&1
python3 - progress.tty <<'PY' || fail "--progress on 40 columns: $(tr '\r' '\n' <progress.tty | cat -A | head -5)"
import sys
text = open(sys.argv[1], "rb").read().decode("utf-8", "replace").replace("\r\n", "\n")
drawn = [part for line in text.split("\n") for part in line.split("\r") if "MB/s" in part]
assert drawn, "no progress was drawn"
for part in drawn:
    assert len(part.rstrip()) <= 39, "a line wider than the terminal: %r" % part
    assert not ("big-b" in part and "big-a" in part and part.index("big-b") < part.index("big-a")), "out of order: %r" % part
PY
tr '\r' '\n' <progress.tty | grep -q ' big-a$' && tr '\r' '\n' <progress.tty | grep -q ' big-b$' ||
  fail "--progress lost a result line"
[ "$failures" -eq "$before" ] && ok "--progress fits a narrow terminal, files in argument order"

# --- --verify names what is wrong with a digest
before=$failures
while IFS='|' read -r digest pattern; do
  "$cli" --verify "$digest" abc >out.txt 2>err.txt
  status=$?
  [ "$status" -eq 1 ] || fail "--verify '$digest': exit status $status"
  grep -qE -- "$pattern" err.txt || fail "--verify '$digest': '$(cat err.txt)' lacks /$pattern/"
done <<TABLE
${d:0:10} ${d:10}|the digest has a blank inside it, at character 11
${d:0:63}g|holds g at character 64, which is not a hexadecimal digit
a|no algorithm has a digest of 1 digit;
abcdef|no algorithm has a digest of 6 digits;
  |the digest is empty
TABLE
[ "$failures" -eq "$before" ] && ok "--verify names what is wrong with the digest"

# --- several algorithms in one read: one BSD line per algorithm per file
before=$failures
head -c $((9 * 1024 * 1024 + 3)) /dev/urandom >large
for args in "abc large" "-" "-r many"; do
  input=/dev/null
  [ "$args" = - ] && input=large
  # shellcheck disable=SC2086
  "$cli" -a sha256,md5,sha1 $args <"$input" >ours.txt 2>&1 || fail "-a sha256,md5,sha1 $args: exit status $?"
  : >theirs.txt
  # shellcheck disable=SC2086
  names="$args"
  [ "$args" = "-r many" ] && names="$(printf '%s\n' many/* | LC_ALL=C sort)"
  for name in $names; do
    for tool in sha256sum md5sum sha1sum; do "$tool" --tag "$name" <"$input" >>theirs.txt; done
  done
  cmp -s ours.txt theirs.txt || fail "-a sha256,md5,sha1 $args: $(diff ours.txt theirs.txt | head -4)"
done
"$cli" -a sha256,md5 abc large >multi.sums
"$cli" -c multi.sums >out.txt || fail "-c of its own several-algorithm lines: $(cat out.txt)"
[ "$(grep -c ': OK$' out.txt)" -eq 4 ] || fail "-c of several-algorithm lines: $(cat out.txt)"
"$cli" -c -a md5 multi.sums >out.txt 2>err.txt
[ "$(grep -c ': OK$' out.txt)" -eq 2 ] || fail "-c -a md5 of several-algorithm lines: $(cat out.txt)"
"$cli" -c -a sha1,md5 multi.sums >/dev/null 2>&1 || fail "-c -a sha1,md5: the MD5 lines do not check"
"$cli" -a sha256,nonesuch abc >/dev/null 2>err.txt
[ $? -eq 1 ] && grep -q 'unknown algorithm nonesuch' err.txt || fail "an unknown algorithm in a list: $(cat err.txt)"
[ "$failures" -eq "$before" ] && ok "-a with several algorithms: the peers' BSD lines, from one read, and they check back"

# An unreadable file and an unreadable sum file, as a user who may not read them.
if command -v setpriv >/dev/null && [ "$(id -u)" -eq 0 ]; then
  before=$failures
  printf 'secret' >locked
  cp good.sums locked.sums
  chmod 000 locked locked.sums
  chmod o+rx "$work"
  as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
  for args in "locked abc" "-c locked.sums"; do
    # shellcheck disable=SC2086
    as_nobody sha256sum $args >theirs.txt 2>&1
    theirs=$?
    # shellcheck disable=SC2086
    as_nobody "$cli" -a sha256 $args >ours.txt 2>&1
    ours=$?
    [ "$ours" -eq "$theirs" ] || fail "unreadable ($args): exit status $ours, sha256sum's $theirs"
    diff <(sed 's/^tallyhash-cli: //' ours.txt) <(sed 's/^sha256sum: //' theirs.txt) >/dev/null ||
      fail "unreadable ($args): $(cat ours.txt), sha256sum: $(cat theirs.txt)"
  done
  [ "$failures" -eq "$before" ] && ok "unreadable files: status and message as sha256sum's"
fi

# --- every line in one write: standard output and error as sequenced packet
# sockets, where each write arrives as one packet.
before=$failures
packets() { # STREAM(1|2) ARGS...: prints the packets as Python reprs, one a line
  python3 - "$@" <<'PY'
import socket, subprocess, sys
stream = int(sys.argv[1])
ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
null = open("/dev/null", "wb")
args = sys.argv[2:]
process = subprocess.Popen(args, stdin=subprocess.DEVNULL,
                           stdout=theirs if stream == 1 else null,
                           stderr=theirs if stream == 2 else null)
theirs.close()
while True:
    packet = ours.recv(1 << 20)
    if not packet:
        break
    print(repr(packet))
process.wait()
PY
}
# ARGS|STREAM|PACKETS|END (the byte each packet ends with)
while IFS='|' read -r args stream want end; do
  # shellcheck disable=SC2086
  packets "$stream" "$cli" $args >packets.txt
  got="$(wc -l <packets.txt)"
  [ "$got" -eq "$want" ] || fail "$args: $got writes to stream $stream, want $want (one per line): $(head -3 packets.txt)"
  grep -vq "$end'\$" packets.txt && fail "$args: a write ends mid-line: $(grep -v "$end'\$" packets.txt | head -2)"
done <<'EOF'
many/*|1|500|\\n
-z many/*|1|500|\\x00
--tag many/*|1|500|\\n
-j 2 many/*|1|500|\\n
-c between.sums|1|3|\\n
-c --warn between.sums|2|4|\\n
-c missing.sums|2|2|\\n
missing-1 missing-2 missing-3|2|3|\\n
EOF
[ "$failures" -eq "$before" ] && ok "every output line, result or message, reaches its stream in one write"

# --- into a pipe, lines may go out several to a write; a message still comes
# in its place among them, and a line comes before a FIFO after it is read.
before=$failures
first="$(printf 'many/file-%s ' $(seq 1 250))"
second="$(printf 'many/file-%s ' $(seq 251 500))"
for jobs in 1 4; do
  # shellcheck disable=SC2086
  { sha256sum $first; echo "tallyhash-cli: missing: No such file or directory"; sha256sum $second; } >theirs.txt
  # shellcheck disable=SC2086
  "$cli" -j "$jobs" $first missing $second 2>&1 | cat >ours.txt
  cmp -s ours.txt theirs.txt || fail "-j $jobs, stdout and stderr in one pipe: out of order: $(diff ours.txt theirs.txt | head -3)"
done
rm -f fifo
mkfifo fifo
for jobs in 1 2; do
  python3 - "$cli" "$jobs" "$d" <<'PY' || fail "-j $jobs: the line before a FIFO waits for the FIFO's writer"
import os, select, subprocess, sys
cli, jobs, digest = sys.argv[1:4]
proc = subprocess.Popen([cli, "-j", jobs, "abc", "fifo"], stdout=subprocess.PIPE)
ready, _, _ = select.select([proc.stdout], [], [], 20)
got = os.read(proc.stdout.fileno(), 4096) if ready else b""
with open("fifo", "wb") as writer:
    writer.write(b"hello")
proc.communicate(timeout=20)
sys.exit(0 if got == f"{digest}  abc\n".encode() else f"got {got!r} before the FIFO was written")
PY
done
[ "$failures" -eq "$before" ] && ok "lines into a pipe: messages in their place, a line before a FIFO shown while it waits"

# --- -c reads its list as it goes: a list from a pipe still being written is
# checked line by line, whatever the number of workers, and a long list costs
# no more memory than a short one.
before=$failures
python3 - "$cli" "$d" "$dother" <<'PY' || fail "-c does not check a list as it comes"
import os, select, subprocess, sys
cli, digest, other = sys.argv[1], sys.argv[2], sys.argv[3]
failed = False

def expect(proc, stream, want, what):
    """Reads stream until want has come, for at most 20 seconds."""
    global failed
    got = b""
    while not got.endswith(want):
        ready, _, _ = select.select([stream], [], [], 20)
        chunk = os.read(stream.fileno(), 4096) if ready else b""
        if not chunk:
            print(f"{what}: {want!r} did not come while the list was open (got {got!r})", file=sys.stderr)
            failed = True
            return
        got += chunk

for args in (["-c"], ["-c", "-"], ["-c", "-j", "1"], ["-c", "-j", "2"], ["-c", "--warn", "-j", "4"]):
    what = " ".join(args)
    proc = subprocess.Popen([cli, "-a", "sha256"] + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    proc.stdin.write(f"{digest}  abc\n".encode())
    proc.stdin.flush()
    expect(proc, proc.stdout, b"abc: OK\n", what)
    proc.stdin.write(f"not a line\n{digest}  other\n".encode())
    proc.stdin.flush()
    expect(proc, proc.stdout, b"other: FAILED\n", what)
    if "--warn" in args:
        expect(proc, proc.stderr, b": 2: improperly formatted SHA256 checksum line\n", what)
    proc.stdin.write(f"{other}  other\n".encode())
    proc.stdin.close()
    out, err = proc.stdout.read(), proc.stderr.read()
    proc.wait(timeout=60)
    proc.stdout.close()
    proc.stderr.close()
    if out != b"other: OK\n" or proc.returncode != 1 or b"1 computed checksum did NOT match" not in err:
        print(f"{what}: after the end: {out!r} {err!r}, status {proc.returncode}", file=sys.stderr)
        failed = True
sys.exit(1 if failed else 0)
PY

# 400,000 lines (28 MB) of a few files over and over: held whole, the list
# alone would pass the bound.
python3 - "$d" "$dother" <<'PY'
import sys
lines = (f"{sys.argv[1]}  abc\n{sys.argv[2]}  other\n" * 100).encode()
with open("long.sums", "wb") as out:
    for _ in range(2000):
        out.write(lines)
PY
if ldd "$cli" | grep -q 'lib[at]san'; then
  # A sanitizer keeps freed memory in quarantine and adds its shadow: the
  # peak says nothing of what the list costs. The Release build checks it.
  echo "skipped: the memory bound of -c under a sanitizer build"
else
python3 - "$cli" <<'PY' || fail "-c of a long list holds it whole"
import resource, subprocess, sys
done = subprocess.run([sys.argv[1], "-c", "--quiet", "long.sums"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024
print(f"-c of 400,000 lines: peak {peak} MiB")
if done.returncode != 0 or done.stdout or done.stderr:
    sys.exit(f"-c --quiet long.sums: status {done.returncode}: {done.stdout[:200]!r} {done.stderr[:200]!r}")
if peak >= 64:
    sys.exit(f"-c of 400,000 lines peaked at {peak} MiB, over 64 MiB")
PY
fi
rm -f long.sums
[ "$failures" -eq "$before" ] && ok "-c checks a list as it comes, in bounded memory"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all drop-in checks passed"
