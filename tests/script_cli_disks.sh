#!/usr/bin/env bash
# tallyhash-cli on a disk that seeks: files on a device that reports itself
# rotational are read one at a time by default, files on flash in parallel,
# and -j given by the user wins. The device is a loop device told to report
# itself rotational or not; what runs at once is read off the --progress line
# on a terminal ("a  12% ... |  b  10% ..." shows two files at once).
# Needs root, losetup, mkfs.ext4, a mount namespace and script; says so and
# passes where one is missing.
# Usage: script_cli_disks.sh <built tallyhash>; the command line is taken from
# $TALLYHASH_CLI, else beside the window's binary.
set -uo pipefail

cli="$(readlink -f "${TALLYHASH_CLI:-$(dirname "$(readlink -f "$1")")/tallyhash-cli}")"
[ -x "$cli" ] || { echo "FAIL: no tallyhash-cli at $cli" >&2; exit 1; }
if [ "$(id -u)" -ne 0 ] || ! command -v losetup >/dev/null || ! command -v mkfs.ext4 >/dev/null ||
   ! command -v script >/dev/null || ! unshare -m true 2>/dev/null; then
  echo "note: needs root, losetup, mkfs.ext4, script and a mount namespace; not tried here"
  exit 0
fi

work="$(mktemp -d)"
device=""
cleanup() {
  [ -n "$device" ] && losetup -d "$device"
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

truncate -s 256M disk.img
device="$(losetup -f --show disk.img)" || { echo "note: no free loop device; not tried"; device=""; exit 0; }
rotational="/sys/block/${device#/dev/}/queue/rotational"
mkfs.ext4 -q disk.img || { fail "mkfs.ext4"; exit 1; }
mkdir mnt

# together ROTATIONAL ARGS...: prints "together" when the progress line ever
# showed two files at once, else "apart".
together() {
  local flag="$1"
  shift
  echo "$flag" >"$rotational"
  unshare -m bash -c '
    mount "$1" mnt || exit 1
    shift
    cd mnt && script -qec "$*" /dev/null' _ "$device" "$cli" --progress -a whirlpool "$@" first second >progress.tty 2>&1
  if tr '\r' '\n' <progress.tty | grep -q 'first.*|.*second\|second.*|.*first'; then echo together; else echo apart; fi
}

unshare -m bash -c '
  mount "$1" mnt && head -c $((64 * 1024 * 1024)) /dev/urandom >mnt/first &&
  head -c $((64 * 1024 * 1024)) /dev/urandom >mnt/second' _ "$device" || { fail "could not fill the disk"; exit 1; }

# ROTATIONAL|-j|WANT
while IFS='|' read -r flag jobs want; do
  args=()
  [ -n "$jobs" ] && args=(-j "$jobs")
  # The files may sit in the page cache: the rule goes by what the device
  # reports, so the test shows it all the same.
  got="$(together "$flag" "${args[@]}")"
  [ "$got" = "$want" ] || fail "rotational=$flag -j '${jobs}': files read $got, want $want ($(tr '\r' '\n' <progress.tty | grep -c MB/s) progress lines)"
  tr '\r' '\n' <progress.tty | grep -q ' first$' || fail "rotational=$flag: no result line"
done <<'TABLE'
1||apart
1|2|together
0||together
TABLE
[ "$failures" -eq 0 ] && ok "a rotational disk is read one file at a time, flash in parallel, -j wins"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all disk checks passed"
