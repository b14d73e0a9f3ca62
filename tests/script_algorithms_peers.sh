#!/usr/bin/env bash
# The algorithms after the first ten against their peers: Python's hashlib
# (SHA-2, SHA-3, BLAKE2), coreutils' sha224sum, sha384sum and b2sum, b3sum and
# xxhsum, on files of several sizes; their sum files read back with -c; our
# BSD lines byte for byte theirs; --list names every algorithm. A peer that is
# not installed is skipped with a message.
# Usage: script_algorithms_peers.sh <built tallyhash>; the command line is
# taken from $TALLYHASH_CLI, else beside the window's binary.
set -uo pipefail

cli="$(readlink -f "${TALLYHASH_CLI:-$(dirname "$(readlink -f "$1")")/tallyhash-cli}")"
[ -x "$cli" ] || { echo "FAIL: no tallyhash-cli at $cli" >&2; exit 1; }
python=/usr/bin/python3
[ -x "$python" ] || python=python3

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }
have() { command -v "$1" >/dev/null || { echo "skipped: $1 is not installed (scripts/packages.txt lists its package)"; return 1; }; }

# Around the block sizes (64, 128, 136 for SHA3-256), BLAKE3's 1 KiB chunks,
# xxHash's 240-byte short-input limit and stripes, the engine's 1 MiB reads,
# and past the 4 MiB from which files are read ahead.
sizes=(0 1 3 64 65 135 136 137 240 241 1023 1024 1025 4096 $((1024 * 1024 + 7)) $((5 * 1024 * 1024 + 3)))
for size in "${sizes[@]}"; do head -c "$size" /dev/urandom >"size-$size"; done
stdin_sizes="0 1025 $((5 * 1024 * 1024 + 3))"

# Every hashlib digest of every file in one start of Python: lines NAME FILE DIGEST
# (a name this Python lacks is left out).
"$python" - size-* >hashlib.txt <<'PY'
import hashlib, sys
for name in ("sha224", "sha384", "sha512_256", "sha3_224", "sha3_256", "sha3_384", "sha3_512", "blake2b", "blake2s"):
    try:
        hashlib.new(name)
    except ValueError:
        continue
    for path in sys.argv[1:]:
        print(name, path, hashlib.new(name, open(path, "rb").read()).hexdigest())
PY
hashlib() { # NAME FILE
  awk -v n="$1" -v f="$2" '$1 == n && $2 == f {print $3}' hashlib.txt
}

# PEER ALGORITHM: each line, a peer and the algorithm it computes.
peer_digest() { # PEER FILE
  case "$1" in
    hashlib:*) hashlib "${1#hashlib:}" "$2" ;;
    b3sum) b3sum --no-names "$2" ;;
    xxh3) xxhsum -H3 "$2" 2>/dev/null | sed 's/.* = //' ;;
    xxh128) xxhsum -H2 "$2" 2>/dev/null | cut -d' ' -f1 ;;
    *) "$1" "$2" | cut -d' ' -f1 ;;
  esac
}
pairs=(
  "hashlib:sha224 SHA-224" "hashlib:sha384 SHA-384" "hashlib:sha512_256 SHA-512/256"
  "hashlib:sha3_224 SHA3-224" "hashlib:sha3_256 SHA3-256" "hashlib:sha3_384 SHA3-384" "hashlib:sha3_512 SHA3-512"
  "hashlib:blake2b BLAKE2b-512" "hashlib:blake2s BLAKE2s-256"
  "sha224sum SHA-224" "sha384sum SHA-384" "b2sum BLAKE2b-512" "b3sum BLAKE3" "xxh3 XXH3-64" "xxh128 XXH128"
)
before=$failures
compared=0
for pair in "${pairs[@]}"; do
  peer="${pair% *}"; algorithm="${pair#* }"
  case "$peer" in
    hashlib:*) grep -q "^${peer#hashlib:} " hashlib.txt || { echo "skipped: Python's hashlib has no ${peer#hashlib:}"; continue; } ;;
    xxh3 | xxh128) have xxhsum || continue ;;
    *) have "$peer" || continue ;;
  esac
  for size in "${sizes[@]}"; do
    want="$(peer_digest "$peer" "size-$size")"
    got="$("$cli" -a "$algorithm" "size-$size")"
    [ -n "$want" ] && [ "$got" = "$want  size-$size" ] || fail "$algorithm of $size bytes: '$got', $peer '$want'"
    # Standard input goes its own way (no size known beforehand): a few sizes.
    case " $stdin_sizes " in *" $size "*)
      got="$("$cli" -a "$algorithm" - <"size-$size")"
      [ "$got" = "$want  -" ] || fail "$algorithm of $size bytes from standard input: '$got', $peer '$want'" ;;
    esac
  done
  compared=$((compared + 1))
done
[ "$failures" -eq "$before" ] && ok "digests equal the peers' for $compared pairings and ${#sizes[@]} sizes"

# --- the text path: the same bytes as a file of them
before=$failures
printf 'abc' >abc
for algorithm in SHA-224 SHA-384 SHA-512/256 SHA3-224 SHA3-256 SHA3-384 SHA3-512 BLAKE2b-512 BLAKE2s-256 BLAKE3 \
  XXH3-64 XXH128; do
  [ "$("$cli" -a "$algorithm" --string abc)" = "$("$cli" -a "$algorithm" abc | cut -d' ' -f1)" ] ||
    fail "$algorithm: the text abc differs from the file abc"
done
[ "$failures" -eq "$before" ] && ok "text digests equal file digests for every later algorithm"

# --- sum files: ours byte for byte the peers' in the BSD form, and theirs read back
before=$failures
bsd_peer() { # ALGORITHM: the peer's BSD lines for size-*
  case "$1" in
    SHA-224) have sha224sum && sha224sum --tag size-* ;;
    SHA-384) have sha384sum && sha384sum --tag size-* ;;
    BLAKE2b-512) have b2sum && b2sum --tag size-* ;;
    XXH3-64) have xxhsum && xxhsum --tag -H3 size-* 2>/dev/null ;;
    XXH128) have xxhsum && xxhsum --tag -H2 size-* 2>/dev/null ;;
    SHA3-224 | SHA3-256 | SHA3-384 | SHA3-512)
      have rhash && rhash --bsd "--$(echo "$1" | tr 'A-Z' 'a-z')" size-* | sed 's/ *$//' ;;
    BLAKE2s-256) have rhash && rhash --bsd --blake2s size-* | sed 's/ *$//' ;;
  esac
}
for algorithm in SHA-224 SHA-384 BLAKE2b-512 XXH3-64 XXH128 SHA3-224 SHA3-256 SHA3-384 SHA3-512 BLAKE2s-256; do
  bsd_peer "$algorithm" >theirs.sums || continue
  "$cli" -a "$algorithm" --tag size-* >ours.sums
  cmp -s ours.sums theirs.sums || fail "$algorithm --tag: our lines differ from the peer's: $(diff ours.sums theirs.sums | head -3)"
  "$cli" -c --quiet theirs.sums || fail "we reject the peer's $algorithm BSD lines"
done
# The GNU form of peers that write it: an untagged line of a length that
# several algorithms share is checked and the match named.
gnu_peer() { # ALGORITHM
  case "$1" in
    SHA-224) have sha224sum && sha224sum size-* ;;
    SHA-384) have sha384sum && sha384sum size-* ;;
    BLAKE2b-512) have b2sum && b2sum size-* ;;
    BLAKE3) have b3sum && b3sum size-* ;;
    XXH128) have xxhsum && xxhsum -H2 size-* 2>/dev/null ;;
  esac
}
for algorithm in SHA-224 SHA-384 BLAKE2b-512 BLAKE3 XXH128; do
  gnu_peer "$algorithm" >theirs.sums || continue
  "$cli" -c theirs.sums >check.out 2>check.err || fail "we reject the peer's $algorithm lines: $(head -3 check.err)"
  [ "$(grep -c ": OK ($algorithm)$" check.out)" -eq "${#sizes[@]}" ] ||
    fail "$algorithm lines are not all named $algorithm: $(grep -v ": OK ($algorithm)$" check.out | head -3)"
  "$cli" -c --quiet -a "$algorithm" theirs.sums || fail "we reject the peer's $algorithm lines with -a"
done
# A damaged file fails against the peer's line.
if have b3sum; then
  b3sum size-65 >b3.sums
  printf 'x' >>size-65
  "$cli" -c b3.sums >damaged.out 2>/dev/null
  [ $? -eq 1 ] && grep -q '^size-65: FAILED$' damaged.out || fail "a damaged file passes b3sum's line: $(cat damaged.out)"
fi
[ "$failures" -eq "$before" ] && ok "sum files: BSD lines as the peers write them, the peers' lines accepted"

# --- --list names every algorithm, each once, with its length and tag
before=$failures
"$cli" --list >list.out || fail "--list exits $?"
while read -r algorithm bits tag; do
  grep -Eq "^$(printf '%s' "$algorithm" | sed 's/[/.]/\\&/g') +$bits +$((bits / 4)) +$tag$" list.out ||
    fail "--list lacks '$algorithm $bits $tag': $(grep -F "$algorithm" list.out)"
done <<'LIST'
SHA-224 224 SHA224
SHA-384 384 SHA384
SHA-512/256 256 SHA512t256
SHA3-224 224 SHA3-224
SHA3-256 256 SHA3-256
SHA3-384 384 SHA3-384
SHA3-512 512 SHA3-512
BLAKE2b-512 512 BLAKE2b
BLAKE2s-256 256 BLAKE2s
BLAKE3 256 BLAKE3
XXH3-64 64 XXH3
XXH128 128 XXH128
ADLER32 32 ADLER32
WHIRLPOOL 512 WHIRLPOOL
LIST
[ "$(($(wc -l <list.out) - 1))" -eq 22 ] || fail "--list has $(($(wc -l <list.out) - 1)) algorithms, want 22"
[ "$failures" -eq "$before" ] && ok "--list names every algorithm with its bits, digits and tag"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all algorithm peer checks passed"
