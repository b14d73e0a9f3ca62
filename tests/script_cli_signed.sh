#!/usr/bin/env bash
# tallyhash-cli -c on signed lists: OpenPGP (detached binary and armored,
# clearsigned), minisign and signify, made by the real tools in
# support/make_signed_lists.sh, which also writes what should be said about
# each (cases.tsv) and what gpg, minisign or signify said (shown on a
# mismatch). Also: --signed refuses everything but a good signature from a
# trusted key, a good signature never hides a failing file, a list with no
# signature is checked as before, the user's and the distribution's keyrings
# are found, and no other program is started.
# Usage: script_cli_signed.sh <built tallyhash>; the command line is taken from
# $TALLYHASH_CLI, else beside the window's binary.
set -uo pipefail

cli="$(readlink -f "${TALLYHASH_CLI:-$(dirname "$(readlink -f "$1")")/tallyhash-cli}")"
[ -x "$cli" ] || { echo "FAIL: no tallyhash-cli at $cli" >&2; exit 1; }
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
for tool in gpg gpgconf minisign signify-openbsd sha256sum timeout; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (it makes the signed lists)" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
fx="$work/fx"
mkdir -m 700 "$work/emptyhome" "$work/home" "$work/runs"

failures=0
fail() { echo "FAIL: $*" >&2; failures=1; }
ok() { echo "ok: $*"; }

if ! bash "$here/support/make_signed_lists.sh" "$fx" >"$work/make.log" 2>&1; then
  cat "$work/make.log" >&2
  echo "FAIL: support/make_signed_lists.sh could not make the signed lists" >&2
  exit 1
fi
cd "$fx" || exit 1

# The runs: tallyhash-cli -c LIST from DIR, with GNUPGHOME an empty home unless
# the case sets it, and HOME empty too (so no keyring of this machine's user
# is seen); support/signed_cases.sh holds the checks of every case.
signed_cli=("$cli")
signed_env=("HOME=$work/home")
signed_runs="$work/runs"
signed_empty="$work/emptyhome"
signed_path() { printf '%s' "$1"; }
signed_filter() { cat; }
# shellcheck source-path=SCRIPTDIR source=support/signed_cases.sh
. "$here/support/signed_cases.sh"
signed_check_cases

# A list with no signature: as before, the same standard output and exit
# status as sha256sum -c (given -a sha256, as a drop-in is), and not a word
# about signatures.
mkdir "$work/plain" && cd "$work/plain" || exit 1
printf 'abc' >abc
printf 'other' >other
d="$(sha256sum <abc | cut -c1-64)"
printf '%s  abc\n%s  other\n%s  missing\nnot a line\n' "$d" "$d" "$d" >plain.sums
sha256sum -c plain.sums >theirs.out 2>theirs.err
theirs=$?
before=$failures
signed_run unsigned plain.sums - -a sha256
got="$(cat "$work/runs/unsigned.rc")"
[ "$got" = "$theirs" ] || fail "unsigned list: exit status: sha256sum -c $theirs, tallyhash-cli $got"
cmp -s theirs.out "$work/runs/unsigned.out" || { fail "unsigned list: standard output differs from sha256sum -c:"; diff theirs.out "$work/runs/unsigned.out" >&2; }
! grep -Eiq 'sign|genuine|trusted' "$work/runs/unsigned.err" || { fail "unsigned list: something was said of a signature:"; cat "$work/runs/unsigned.err" >&2; }
signed_run unsigned--signed plain.sums - --signed
[ "$(cat "$work/runs/unsigned--signed.rc")" = 1 ] || fail "unsigned list --signed: exit status $(cat "$work/runs/unsigned--signed.rc"), expected 1"
grep -q 'no good signature from a trusted key' "$work/runs/unsigned--signed.err" || fail "unsigned list --signed: no line saying 'no good signature from a trusted key'"
! grep -q ': OK' "$work/runs/unsigned--signed.out" || fail "unsigned list --signed: a file was reported OK"
[ "$failures" -eq "$before" ] && ok "a list with no signature is checked as before"
cd "$fx" || exit 1

# --status says nothing, of the signature either: the exit status tells.
before=$failures
while IFS='|' read -r name list args want; do
  # shellcheck disable=SC2086
  signed_run "$name" "$list" - $args --status
  [ "$(cat "$work/runs/$name.rc")" = "$want" ] || fail "$name: exit status $(cat "$work/runs/$name.rc"), expected $want"
  [ ! -s "$work/runs/$name.err" ] || { fail "$name: something was said:"; cat "$work/runs/$name.err" >&2; }
  [ ! -s "$work/runs/$name.out" ] || { fail "$name: something was printed:"; cat "$work/runs/$name.out" >&2; }
done <<EOF
status-good|ed-gpg.sums|--key $fx/keys/ed.asc|0
status-bad|changed.sums|--key $fx/keys/ed.asc|1
status-unknown|other.sums|--key $fx/keys/ed.asc|0
EOF
[ "$failures" -eq "$before" ] && ok "--status says nothing of the signature; a bad one still makes the exit status 1"

# No other program is started: the one execve is tallyhash-cli's own.
if ! command -v strace >/dev/null; then
  echo "skipped: strace is not installed, so the check that no other program is started"
elif ! strace -f -qq -e trace=execve -o "$work/probe.trace" true 2>/dev/null; then
  echo "skipped: strace cannot trace here, so the check that no other program is started"
else
  before=$failures
  while IFS=$'\t' read -r name list words _; do
    case "$name" in
      good-ed-gpg | good-node-clearsigned | good-fedora-clearsigned | good-user-kbx | good-minisign-prehashed | good-signify-embedded | unknown-rsa-no-key | revoked-ed) ;;
      *) continue ;;
    esac
    gnupghome="$work/emptyhome"
    args=()
    for w in $words; do
      case "$w" in -) ;; GNUPGHOME=*) gnupghome="${w#GNUPGHOME=}" ;; *) args+=("$w") ;; esac
    done
    HOME="$work/home" GNUPGHOME="$gnupghome" timeout 120 strace -f -qq -e trace=execve -o "$work/$name.trace" \
      "$cli" -c "$list" "${args[@]}" >/dev/null 2>&1
    execs="$(grep -c 'execve(' "$work/$name.trace")"
    [ "$execs" = 1 ] || { fail "$name: a program other than tallyhash-cli was started:"; grep 'execve(' "$work/$name.trace" | cut -c1-200 >&2; }
  done <cases.tsv
  [ "$failures" -eq "$before" ] && ok "no other program is started to check a signature"
fi

# The distribution's keyrings: apt's InRelease files are signed by the archive
# keys in /usr/share/keyrings.
inrelease=
for f in /var/lib/apt/lists/*InRelease; do
  [ -f "$f" ] && { inrelease="$f"; break; }
done
if [ -z "$inrelease" ]; then
  echo "skipped: no /var/lib/apt/lists/*InRelease, so the check of /usr/share/keyrings"
else
  signed_run inrelease "$inrelease" -
  if grep -Eq "^tallyhash-cli: .*Signed by .*key from /usr/share/keyrings/" "$work/runs/inrelease.err"; then
    ok "$inrelease is signed by a key from /usr/share/keyrings"
  else
    fail "$inrelease: no 'Signed by ... key from /usr/share/keyrings/' line; stderr:"
    grep -v 'improperly formatted\|No such file' "$work/runs/inrelease.err" | head -n 8 >&2
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "FAIL: signed-list checks failed" >&2
  exit 1
fi
echo "all signed-list checks passed"
