#!/usr/bin/env bash
# tallyhash-cli --manifest, --audit (--update, --accept) and --folder-digest on
# real files: a manifest the usual tools still check, each audit status made
# on purpose (a byte flipped with size and time put back is CORRUPT, an edit
# is CHANGED, a rename is MOVED), damage never taken in by routine, a run
# killed half-way that continues without reading again what it had read, a
# manifest on a read-only mount, and the h1: digest computed here from its
# definition.
# Usage: script_cli_manifest.sh <built tallyhash>; the command line is taken
# from $TALLYHASH_CLI, else beside the window's binary.
set -uo pipefail

cli="$(readlink -f "${TALLYHASH_CLI:-$(dirname "$(readlink -f "$1")")/tallyhash-cli}")"
[ -x "$cli" ] || { echo "FAIL: no tallyhash-cli at $cli" >&2; exit 1; }

work="$(mktemp -d)"
mounted=""
cleanup() {
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null
  chmod -R u+rwx "$work"
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

# Sets a file's modification time to nanoseconds since 1970.
set_time() { python3 -c 'import os,sys; os.utime(sys.argv[1], ns=(int(sys.argv[2]), int(sys.argv[2])))' "$1" "$2"; }
time_of() { python3 -c 'import os,sys; print(os.lstat(sys.argv[1]).st_mtime_ns)' "$1"; }
# Flips one byte in place and puts the size and time back: what a failing
# disk does, and no program that writes files.
flip_byte() {
  local was
  was="$(time_of "$1")"
  python3 - "$1" "$2" <<'PY'
import sys
with open(sys.argv[1], "r+b") as f:
    f.seek(int(sys.argv[2])); b = f.read(1); f.seek(int(sys.argv[2])); f.write(bytes([b[0] ^ 0x01]))
PY
  set_time "$1" "$was"
}

newline_name="$(printf 'new\nline')"
make_tree() { # FOLDER
  rm -rf "$1"
  mkdir -p "$1/sub" "$1/deep/er"
  printf 'kept as it is\n' >"$1/keep.txt"
  head -c 100000 /dev/urandom >"$1/flip.bin"
  printf 'grows\n' >"$1/grow.txt"
  printf 'same size A\n' >"$1/edit-same-size.txt"
  printf 'only touched\n' >"$1/touched.txt"
  printf 'a photo\n' >"$1/old.jpg"
  printf 'to be removed\n' >"$1/gone.txt"
  printf 'odd name\n' >"$1/$newline_name"
  printf 'back\\slash\n' >"$1/back\\slash"
  printf 'deep\n' >"$1/deep/er/file"
  printf 'future\n' >"$1/future.txt"
  printf 'past\n' >"$1/past.txt"
  : >"$1/empty"
  set_time "$1/future.txt" 4102444800000000123 # 2100, with nanoseconds
  set_time "$1/past.txt" 1700000000123456789
}

# --- Create: the usual tools read it as any list -------------------------
make_tree arch
if "$cli" --manifest arch/MANIFEST >out 2>err; then ok "manifest written"; else fail "--manifest: $(cat err)"; fi
grep -qx "arch/MANIFEST: 13 files listed (SHA-256)" out || fail "the manifest says what it listed: $(cat out)"
grep -q MANIFEST arch/MANIFEST && fail "the manifest lists itself"
[ -e arch/MANIFEST.partial ] && fail "the progress state is left after a finished run"
if (cd arch && sha256sum -c --strict MANIFEST >../peer.out 2>&1); then ok "sha256sum -c --strict reads the manifest"
else fail "sha256sum -c --strict: $(cat peer.out)"; fi
grep -q "improperly" peer.out && fail "sha256sum finds improperly formatted lines: $(cat peer.out)"
[ "$(grep -c ': OK$' peer.out)" = 13 ] || fail "sha256sum checks every file: $(cat peer.out)"
grep -q '^#= 7 4102444800000000123$' arch/MANIFEST || fail "a time kept to the nanosecond: $(cat arch/MANIFEST)"
"$cli" -a md5 --manifest arch/md5.list >/dev/null 2>err || fail "-a md5 --manifest: $(cat err)"
if (cd arch && md5sum -c --strict md5.list >../peer.out 2>&1); then ok "md5sum -c reads an MD5 manifest"
else fail "md5sum -c: $(cat peer.out)"; fi
grep -q "md5.list" peer.out && fail "the MD5 manifest lists itself: $(cat peer.out)"
rm arch/md5.list
# Folders named: inside the manifest's folder only.
"$cli" --manifest arch/sub.list arch/deep >out 2>err || fail "--manifest with a folder: $(cat err)"
grep -q '  deep/er/file$' arch/sub.list && [ "$(grep -vc '^#' arch/sub.list)" = 1 ] ||
  fail "only the folder named, relative to the manifest: $(cat arch/sub.list)"
# Its audit covers that folder only; a folder gone leaves its files missing.
"$cli" --audit arch/sub.list >out 2>err && [ "$(tail -1 out)" = "1 OK" ] ||
  fail "the audit of a manifest of one folder reads that folder only: $(cat out err)"
mv arch/deep arch/deep.away
"$cli" --audit arch/sub.list >out 2>err
[ "$(cat out)" = "$(printf 'deep/er/file: MISSING\n1 MISSING, 0 OK')" ] || fail "a folder gone: $(cat out err)"
mv arch/deep.away arch/deep
rm arch/sub.list
if "$cli" --manifest arch/x.list "$work" >out 2>err; then fail "a folder outside the manifest's folder is taken"
else grep -q "is not inside the manifest's folder" err || fail "outside folder message: $(cat err)"; fi

# --- Audit: each status made on purpose ----------------------------------
if "$cli" --audit arch/MANIFEST >out 2>err; then ok "an untouched tree audits clean"; else fail "untouched audit: $(cat out err)"; fi
grep -qx "13 OK" out || fail "summary of an untouched tree: $(tail -1 out)"

flip_byte arch/flip.bin 5000
flip_byte arch/future.txt 0
printf 'more\n' >>arch/grow.txt
set_time arch/grow.txt 1800000000000000000
printf 'same size B\n' >arch/edit-same-size.txt
set_time arch/edit-same-size.txt 1800000000000000000
touch -d '2001-01-01' arch/touched.txt
# A clock set back: an edit with an older time is an edit all the same.
printf 'PAST\n' >arch/past.txt
set_time arch/past.txt 1600000000000000000
mv arch/old.jpg arch/sub/new.jpg
printf 'new file\n' >arch/added.txt
rm arch/gone.txt

# name|the line the audit prints for it (the summary and order come after)
cat >cases.tsv <<EOF
flip.bin	flip.bin: CORRUPT
future.txt	future.txt: CORRUPT
grow.txt	grow.txt: CHANGED
edit-same-size	edit-same-size.txt: CHANGED
past (clock back)	past.txt: CHANGED
touched	touched.txt: OK
keep	keep.txt: OK
empty	empty: OK
newline name	\\new\\nline: OK
backslash name	back\\slash: OK
moved	sub/new.jpg: MOVED from old.jpg
new	added.txt: NEW
missing	gone.txt: MISSING
EOF
"$cli" --audit arch/MANIFEST >audit.out 2>audit.err
status=$?
while IFS=$'\t' read -r what line; do
  if grep -qxF -- "$line" audit.out; then ok "audit: $what"; else fail "audit: $what: no line '$line' in: $(cat audit.out)"; fi
done <cases.tsv
[ "$status" = 1 ] || fail "CORRUPT files make the exit status 1 (was $status)"
summary="2 CORRUPT, 1 MISSING, 3 CHANGED, 1 MOVED, 1 NEW, 6 OK"
[ "$(tail -1 audit.out)" = "$summary" ] || fail "summary line: $(tail -1 audit.out)"
# Rows of listed files come in the tree's order; unlisted, then missing, last.
[ "$(tail -4 audit.out | head -3 | tr '\n' '|')" = "added.txt: NEW|sub/new.jpg: MOVED from old.jpg|gone.txt: MISSING|" ] ||
  fail "order of the unlisted and missing rows: $(cat audit.out)"
"$cli" --audit arch/MANIFEST --quiet >out 2>/dev/null
grep -q ': OK$' out && fail "--quiet leaves OK lines"
[ "$(tail -1 out)" = "$summary" ] || fail "--quiet keeps the summary: $(tail -1 out)"
"$cli" --audit arch/MANIFEST --status >out 2>err; status=$?
[ -s out ] || [ -s err ] && fail "--status says something: $(cat out err)"
[ "$status" = 1 ] || fail "--status exit status $status"
"$cli" --audit arch/MANIFEST -v >out 2>/dev/null
grep -qxF "grow.txt: CHANGED (now $(sha256sum <arch/grow.txt | cut -d' ' -f1))" out || fail "-v shows the new digest: $(cat out)"

# --- Update: edits taken in, damage kept until accepted ------------------
cp arch/MANIFEST before-update
"$cli" --audit arch/MANIFEST --update >out 2>err; status=$?
[ "$status" = 1 ] || fail "an update that keeps CORRUPT entries exits 1 (was $status)"
grep -qx "arch/MANIFEST: updated" out || fail "update says so: $(cat out)"
grep -q "2 CORRUPT files keep their old entries; --accept NAME takes one in" err || fail "kept damage is said: $(cat err)"
grep -q "$(grep -A1 -x '#= 100000 .*' before-update | tail -1 | cut -c1-64)  flip.bin" arch/MANIFEST ||
  fail "the CORRUPT file keeps its old digest"
"$cli" --audit arch/MANIFEST >out 2>/dev/null; status=$?
[ "$(tail -1 out)" = "2 CORRUPT, 11 OK" ] && [ "$status" = 1 ] ||
  fail "after an update only the damage stays: $(tail -1 out) (exit $status)"
"$cli" --audit arch/MANIFEST --update --accept flip.bin --accept arch/future.txt --accept keep.txt >out 2>err; status=$?
[ "$status" = 0 ] || fail "accepting every CORRUPT file exits 0 (was $status): $(cat err)"
grep -q "'\?keep.txt'\?: not CORRUPT in this audit" err || fail "accepting a file that is not CORRUPT is said: $(cat err)"
"$cli" --audit arch/MANIFEST >out 2>/dev/null || fail "after accepting, the audit is clean: $(cat out)"
[ "$(tail -1 out)" = "13 OK" ] || fail "after accepting: $(tail -1 out)"
(cd arch && sha256sum -c --strict --quiet MANIFEST) || fail "the updated manifest checks with sha256sum"
if "$cli" --audit arch/MANIFEST --accept x >/dev/null 2>err; then fail "--accept without --update is taken"; fi

# --- A manifest edited by hand, and lists the peers made -----------------
{
  head -3 arch/MANIFEST
  echo "this is not a line of any list"
  sed -n 3,4p arch/MANIFEST # the same file again
  tail -n +4 arch/MANIFEST
} >arch/hand.list
"$cli" --audit arch/hand.list >out 2>err; status=$?
grep -q "hand.list: line 4: improperly formatted" err || fail "a broken line is named by number: $(cat err)"
grep -q "hand.list: line 7: listed again (first on line 6); the first is kept" err ||
  fail "a name listed twice is said: $(cat err)"
grep -q "WARNING: 2 lines of the manifest could not be taken" err || fail "broken lines are counted: $(cat err)"
[ "$(tail -1 out)" = "1 NEW, 13 OK" ] || fail "the rest of a broken manifest is audited: $(tail -1 out)"
rm arch/hand.list
# sha256sum's own list, escapes and all, audits (no size or time: an edit
# cannot be told from damage, so a difference is CHANGED).
(cd arch && find . -type f ! -name MANIFEST -print0 | sed -z 's|^\./||' | xargs -0 sha256sum >../peer.list) && mv peer.list arch/
flip_byte arch/keep.txt 0
"$cli" --audit arch/peer.list >out 2>err
grep -qxF '\new\nline: OK' out && grep -qxF 'back\slash: OK' out || fail "escaped names of a peer's list: $(cat out err)"
grep -qx "keep.txt: CHANGED" out || fail "without facts a difference is CHANGED: $(cat out)"
grep -qx "MANIFEST: NEW" out || fail "the other manifest is a file like any: $(cat out)"
rm arch/peer.list
flip_byte arch/keep.txt 0
"$cli" --audit missing.list >out 2>err && fail "a manifest that is not there audits"
grep -q "missing.list: No such file or directory" err || fail "a missing manifest is said: $(cat err)"
"$cli" --audit arch >out 2>err && fail "a folder audits as a manifest"

# --- Resume: killed half-way, run again ----------------------------------
# 300 small files, then a large sparse one that keeps the run busy long
# enough to be killed after the small ones were recorded.
mkdir big
for i in $(seq -w 1 300); do printf '%s\n' "$i" >"big/a$i"; done
truncate -s 3G big/zz-sparse
resume_case() { # KIND: manifest or audit
  local kind="$1" args
  if [ "$kind" = manifest ]; then args=(--manifest big/M -j1); else args=(--audit big/M -j1); fi
  "$cli" "${args[@]}" >/dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 1 400); do
    [ -f big/M.partial ] && [ "$(wc -l <big/M.partial)" -ge 257 ] && break
    sleep 0.05
  done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  local carried
  carried=$(($(wc -l <big/M.partial) - 1))
  [ "$carried" -ge 256 ] && [ "$carried" -le 300 ] || { fail "$kind: the state keeps what was read ($carried)"; return; }
  # The run again opens none of the files it had read.
  strace -f -qq -e trace=openat,open -o trace.log "$cli" "${args[@]}" >again.out 2>again.err
  grep -q "continuing: $carried of 301 files done" again.err || fail "$kind: continuing is said: $(cat again.err)"
  local opened
  opened="$(grep -c '/big/a[0-9]' trace.log)"
  if [ "$opened" = $((300 - carried)) ]; then ok "$kind: a killed run continues without reading again"
  else fail "$kind: $opened small files opened again, $((300 - carried)) were not read before"; fi
  [ -e big/M.partial ] && fail "$kind: the state is left after the run ends"
}
resume_case manifest
cp big/M whole-interrupted
rm big/M
"$cli" --manifest big/M >/dev/null 2>&1
cmp -s big/M whole-interrupted || fail "an interrupted manifest ends as an uninterrupted one: $(diff big/M whole-interrupted | head)"
resume_case audit
[ "$(tail -1 again.out)" = "301 OK" ] || fail "a continued audit ends as an uninterrupted one: $(tail -1 again.out)"
# A state of another run (the manifest changed since) is not taken over.
printf 'tallyhash audit progress 1: SHA-256 1 1\n0 0 %s  a001\n' "$(printf x | sha256sum | cut -c1-64)" >big/M.partial
"$cli" --audit big/M -j1 >out 2>err
grep -q continuing err && fail "a state of another run is taken over: $(cat err)"
[ "$(tail -1 out)" = "301 OK" ] || fail "audit after a foreign state: $(tail -1 out)"
rm -rf big

# --- Files and folders that cannot be read --------------------------------
# Root reads everything: the audit then runs as another user.
as_user=()
if [ "$(id -u)" = 0 ]; then as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups); fi
mkdir -p ur/lockdir/inner
printf 'a\n' >ur/open.txt
printf 'b\n' >ur/locked.txt
printf 'c\n' >ur/lockdir/inner/x
"$cli" --manifest ur/M >/dev/null 2>&1 || fail "manifest of the unreadable tree"
chmod 755 "$work"
chmod -R a+rX ur
chmod 000 ur/locked.txt ur/lockdir
if [ "${#as_user[@]}" -gt 0 ] && ! "${as_user[@]}" "$cli" --version >/dev/null 2>&1; then
  echo "skipped: the command line cannot run as another user here"
else
  "${as_user[@]}" "$cli" --audit ur/M >out 2>err; status=$?
  grep -qx "locked.txt: UNREADABLE (Permission denied)" out || fail "an unreadable file with its reason: $(cat out err)"
  grep -qx "lockdir: UNREADABLE (Permission denied)" out || fail "an unreadable folder with its reason: $(cat out err)"
  grep -q MISSING out && fail "files beneath an unreadable folder are called missing: $(cat out)"
  [ "$(tail -1 out)" = "2 UNREADABLE, 1 OK" ] || fail "summary with unreadable files: $(tail -1 out)"
  [ "$status" = 1 ] || fail "unreadable files make the exit status 1 (was $status)"
  ok "unreadable files and folders"
fi
chmod -R u+rwX ur
chmod 700 "$work"

# --- A manifest on a read-only medium ------------------------------------
mkdir ro
if mount --bind arch ro 2>/dev/null && mount -o remount,ro,bind ro 2>/dev/null; then
  mounted="$work/ro"
  cp arch/MANIFEST before-ro
  "$cli" --audit ro/MANIFEST >out 2>err || fail "an audit on a read-only mount: $(cat out err)"
  [ "$(tail -1 out)" = "13 OK" ] || fail "read-only audit: $(tail -1 out)"
  printf 'x' >>arch/grow.txt # through the writable name: the read-only view sees it
  "$cli" --audit ro/MANIFEST --update >out 2>err && fail "an update on a read-only mount says it worked"
  grep -q "ro/MANIFEST: cannot be updated: .*[Rr]ead-only file system" err || fail "why the update failed: $(cat err)"
  cmp -s arch/MANIFEST before-ro || fail "a failed update changed the manifest"
  umount ro && mounted=""
  ok "read-only medium"
else
  echo "skipped: a read-only bind mount needs root and mount rights here"
fi

# --- Real file systems: the times each keeps, damage told from an edit ----
# name|mkfs command (the image comes last)|the time kept for a file set to ...123456789 ns
cat >filesystems.tsv <<'EOF'
ext4	mkfs.ext4 -q -F	1700000000123456789
ext4, 128-byte inodes (whole seconds)	mkfs.ext4 -q -F -I 128	1700000000000000000
XFS	mkfs.xfs -q -f	1700000000123456789
btrfs	mkfs.btrfs -q -f	1700000000123456789
EOF
if [ "$(id -u)" = 0 ] && unshare -m true 2>/dev/null; then
  while IFS=$'\t' read -r what mkfs kept; do
    rm -f fs.img && truncate -s 320M fs.img
    # shellcheck disable=SC2086
    $mkfs fs.img >/dev/null 2>&1 || { echo "skipped: $what: $mkfs failed"; continue; }
    mkdir -p fsmnt
    unshare -m bash -c '
      mount --make-rprivate / && mount -o loop fs.img fsmnt || exit 77
      cli="$1"
      python3 -c "import os; [open(\"fsmnt/\" + n, \"wb\").write(os.urandom(4096)) for n in (\"damaged\", \"edited\", \"kept\")]"
      for f in damaged edited kept; do python3 -c "import os,sys; os.utime(sys.argv[1], ns=(1700000000123456789,)*2)" fsmnt/$f; done
      "$cli" --manifest fsmnt/M >/dev/null 2>&1 || exit 3
      grep -A1 "^#= 4096 " fsmnt/M | head -1 | cut -d" " -f3 >fs.kept
      was=$(python3 -c "import os; print(os.lstat(\"fsmnt/damaged\").st_mtime_ns)")
      python3 -c "f = open(\"fsmnt/damaged\", \"r+b\"); f.seek(100); f.write(b\"\\0\" * 8)"
      python3 -c "import os,sys; os.utime(\"fsmnt/damaged\", ns=(int(sys.argv[1]),)*2)" "$was"
      python3 -c "f = open(\"fsmnt/edited\", \"r+b\"); f.seek(100); f.write(b\"\\0\" * 8)"
      touch -d "2030-01-01" fsmnt/edited
      sync
      "$cli" --audit fsmnt/M >fs.out 2>&1' _ "$cli"
    case $? in
      77) echo "skipped: $what: the kernel refused the loop mount" ;;
      3) fail "$what: --manifest failed" ;;
      *)
        [ "$(cat fs.kept)" = "$kept" ] || fail "$what: the time kept is $(cat fs.kept), expected $kept"
        grep -qx "damaged: CORRUPT" fs.out && grep -qx "edited: CHANGED" fs.out && grep -qx "kept: OK" fs.out &&
          ok "$what: damage told from an edit" || fail "$what: $(cat fs.out)" ;;
    esac
    rm -f fs.img fs.out fs.kept
  done <filesystems.tsv
else
  echo "skipped: real file systems need root and a mount namespace"
fi

# --- One digest for a folder, computed here from its definition ----------
mkdir -p fd/a/b fd/c
printf 1 >fd/a/b/x
printf 2 >fd/a-c # "a-c" sorts before "a/b/x" as whole names, after "a" by levels
printf 3 >fd/c/y
printf '' >fd/empty
h1() {
  python3 - "$1" <<'PY'
import base64, hashlib, os, sys
root = sys.argv[1]
names = []
for folder, dirs, files in os.walk(root):
    for f in files:
        p = os.path.join(folder, f)
        if os.path.isfile(p) and not os.path.islink(p):
            names.append(os.path.relpath(p, root).replace(os.sep, "/"))
summary = hashlib.sha256()
for name in sorted(names, key=lambda n: n.encode("utf-8", "surrogateescape")):
    with open(os.path.join(root, name), "rb") as f:
        summary.update(("%s  %s\n" % (hashlib.sha256(f.read()).hexdigest(), name)).encode("utf-8", "surrogateescape"))
print("h1:" + base64.b64encode(summary.digest()).decode())
PY
}
got="$("$cli" --folder-digest fd 2>err)"
[ "$got" = "$(h1 fd)" ] && ok "folder digest" || fail "folder digest $got, expected $(h1 fd): $(cat err)"
mkdir fd0
[ "$("$cli" --folder-digest fd0)" = "h1:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=" ] || fail "an empty folder's digest"
printf x >"fd/$newline_name"
if "$cli" --folder-digest fd >out 2>err; then fail "a name with a line feed is taken: $(cat out)"
else grep -q "line feed" err || fail "a name with a line feed is refused with why: $(cat err)"; fi

# --- Usage ---------------------------------------------------------------
while IFS=$'\t' read -r what args; do
  # shellcheck disable=SC2086
  if "$cli" $args >/dev/null 2>&1; then fail "usage: $what is taken"; else ok "usage: $what refused"; fi
done <<'EOF'
two modes	--audit a --manifest b
update without audit	--update --manifest b
several algorithms	-a md5,sha1 --manifest b
folder digest with -a	-a md5 --folder-digest fd
audit with a file	--audit a b
EOF

[ "$failures" = 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "all manifest checks passed"
