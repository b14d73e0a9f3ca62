#!/usr/bin/env bash
# tallyhash-cli -r: every file under the folders named, sorted by name at each
# level, named as reached from the argument; symbolic links left out unless
# --follow; an unreadable folder named, counted as a failure, the rest hashed.
# The lines check back with -c and with sha256sum -c.
# Usage: script_cli_folders.sh <built tallyhash>; the command line is taken from
# $TALLYHASH_CLI, else beside the window's binary.
set -uo pipefail

cli="$(readlink -f "${TALLYHASH_CLI:-$(dirname "$(readlink -f "$1")")/tallyhash-cli}")"
[ -x "$cli" ] || { echo "FAIL: no tallyhash-cli at $cli" >&2; exit 1; }

work="$(mktemp -d)"
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

# A tree whose name order differs from the order of whole paths ("a/..."
# before "a-c" at the top level), with odd names, an empty folder, links and
# a FIFO.
mkdir -p tree/a/b tree/c tree/empty 'tree/sp ace' "tree/$(printf 'new\nline')"
printf 1 >tree/a/b/x
printf 2 >tree/a-c
printf 3 >tree/c/y
printf 4 >'tree/sp ace/f'
printf 5 >"tree/$(printf 'new\nline')/f"
printf 6 >tree/B
ln -s ../a tree/c/to-folder
ln -s ../a-c tree/c/to-file
ln -s nowhere tree/c/dangling
mkfifo tree/fifo

# The expected names: sorted by name at each level, links and FIFOs left out
# (with follow: links followed, the dangling one kept, so that it is named).
expected() { # ROOT FOLLOW
  python3 - "$1" "$2" <<'PY'
import os, stat, sys
root, follow = os.fsencode(sys.argv[1]), sys.argv[2] == "1"
def walk(path, shown):
    for name in sorted(os.listdir(path)):
        full, label = os.path.join(path, name), (shown if shown.endswith(b"/") else shown + b"/") + name
        mode = os.lstat(full).st_mode
        if stat.S_ISLNK(mode):
            if not follow:
                continue
            if not os.path.exists(full):
                sys.stdout.buffer.write(label + b"\0")
                continue
            mode = os.stat(full).st_mode
        if stat.S_ISDIR(mode):
            walk(full, label)
        elif stat.S_ISREG(mode):
            sys.stdout.buffer.write(label + b"\0")
walk(root, root)
PY
}

before=$failures
# ROOT|FOLLOW|OPTIONS
while IFS='|' read -r root follow options; do
  expected "$root" "$follow" | xargs -0 sha256sum >theirs.txt 2>/dev/null
  # shellcheck disable=SC2086
  "$cli" -r $options "$root" >ours.txt 2>ours.err
  status=$?
  cmp -s ours.txt theirs.txt || fail "-r $options $root: $(diff ours.txt theirs.txt | head -6)"
  want=0
  [ "$follow" = 1 ] && want=1 # the dangling link is named and counts
  [ "$status" -eq "$want" ] || fail "-r $options $root: exit status $status, want $want: $(cat ours.err)"
  sha256sum -c --quiet ours.txt || fail "sha256sum -c rejects the lines of -r $options $root"
  "$cli" -c --quiet ours.txt || fail "-c rejects the lines of -r $options $root"
done <<'TABLE'
tree|0|
tree/|0|
./tree|0|
tree|0|-j 1
tree|1|--follow
TABLE
grep -q 'tree/c/dangling: No such file or directory' ours.err || fail "--follow: the dangling link is not named: $(cat ours.err)"
[ "$failures" -eq "$before" ] && ok "-r: sorted at each level, named from the argument, links only with --follow; checks back"

# A link loop with --follow is named once per way into it, and the walk ends.
before=$failures
ln -s .. tree/a/up
timeout 60 "$cli" -r --follow tree >ours.txt 2>ours.err
status=$?
[ "$status" -eq 1 ] || fail "a link loop: exit status $status"
grep -q "tree/a/up: a symbolic link loop" ours.err || fail "a link loop is not named: $(cat ours.err)"
[ "$(grep -c 'tree/a/b/x$' ours.txt)" -ge 1 ] || fail "a link loop: the files were not hashed"
rm tree/a/up
[ "$failures" -eq "$before" ] && ok "--follow: a link loop is named and not walked"

# A link to a folder above the one named (its parent, its grandparent) is a
# loop as well: named and not followed, so nothing beside the named folder
# is hashed, also when the folder is named through a link of its own.
before=$failures
mkdir -p above/g/p/named/sub
printf 1 >above/g/p/named/sub/f
printf 2 >above/g/p/beside
printf 3 >above/g/aside
ln -s above/g/p/named alias
# NAMED|LINK|TARGET
while IFS='|' read -r named link target; do
  ln -s "$target" "above/g/p/named/$link"
  timeout 60 "$cli" -r --follow "$named" >ours.txt 2>ours.err
  status=$?
  want="$(sha256sum <above/g/p/named/sub/f | cut -c1-64)  $named/sub/f"
  [ "$(cat ours.txt)" = "$want" ] || fail "--follow $named with $link -> $target: $(head -c 300 ours.txt)"
  [ "$(cat ours.err)" = "tallyhash-cli: $named/$link: a symbolic link loop: a link to a folder that holds it; not followed" ] ||
    fail "--follow $named with $link -> $target: not named as a loop: $(head -c 300 ours.err)"
  [ "$status" -eq 1 ] || fail "--follow $named with $link -> $target: exit status $status"
  rm "above/g/p/named/$link"
done <<TABLE
above/g/p/named|up|..
above/g/p/named|sub/up|../..
above/g/p/named|sub/up|../../..
above/g/p/named|up|$work/above/g
alias|up|..
alias|sub/up|../../..
TABLE
[ "$failures" -eq "$before" ] && ok "--follow: a link to a folder above the one named is named and not followed"

# An unreadable folder: named where it is, a failure, the rest goes on.
if command -v setpriv >/dev/null && [ "$(id -u)" -eq 0 ]; then
  before=$failures
  rm tree/fifo
  mkdir tree/c/locked
  printf 7 >tree/c/locked/secret
  chmod 000 tree/c/locked
  chmod -R o+rX tree
  chmod 000 tree/c/locked
  chmod o+x "$work"
  setpriv --reuid=65534 --regid=65534 --clear-groups "$cli" -r tree >ours.txt 2>ours.err
  status=$?
  [ "$status" -eq 1 ] || fail "an unreadable folder: exit status $status"
  [ "$(cat ours.err)" = "tallyhash-cli: tree/c/locked: Permission denied" ] || fail "an unreadable folder: $(cat ours.err)"
  expected tree 0 | grep -zv '^tree/c/locked' | xargs -0 sha256sum >theirs.txt
  cmp -s ours.txt theirs.txt || fail "an unreadable folder: the rest was not hashed: $(diff ours.txt theirs.txt)"
  [ "$failures" -eq "$before" ] && ok "an unreadable folder is named, fails the run, and the rest is hashed"
fi

# Without -r a folder is refused as before; -r goes with hashing only.
before=$failures
"$cli" tree >/dev/null 2>err.txt
[ $? -eq 1 ] && grep -q 'tree: Is a directory' err.txt || fail "a folder without -r: $(cat err.txt)"
"$cli" -c -r x >/dev/null 2>&1
[ $? -eq 1 ] || fail "-c -r is not refused"
[ "$failures" -eq "$before" ] && ok "a folder without -r is refused; -r only when hashing"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all folder checks passed"
