#!/usr/bin/env bash
# tallyhash-cli against real peers installed from Debian: coreutils' *sum tools,
# rhash, and Python's hashlib and zlib. Digests of files of several sizes, sum
# files both ways, odd names through hash then check, messages and exit
# statuses, the ambiguous-length check, -j order, --shred's refusal and its
# work, and a start with no display.
# Usage: script_cli_peers.sh <built tallyhash>; the command line is taken from
# $TALLYHASH_CLI, else beside the window's binary.
set -uo pipefail

cli="$(readlink -f "${TALLYHASH_CLI:-$(dirname "$(readlink -f "$1")")/tallyhash-cli}")"
[ -x "$cli" ] || { echo "FAIL: no tallyhash-cli at $cli" >&2; exit 1; }
python=/usr/bin/python3
[ -x "$python" ] || python=python3
for tool in sha256sum sha1sum md5sum sha512sum rhash script ldd; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/packages.txt lists its package)" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

# expect_status WHAT WANT GOT
expect_status() { [ "$3" -eq "$2" ] || fail "$1: exit status $3, want $2"; }

# --- digests of files of several sizes, against every peer that has the algorithm
make_file() { head -c "$2" /dev/urandom >"$1"; }
sizes=(0 1 63 64 65 $((1024 * 1024 + 7)))
for size in "${sizes[@]}"; do make_file "size-$size" "$size"; done

peer_digest() { # ALGORITHM FILE
  case "$1" in
    MD5) md5sum <"$2" | cut -d' ' -f1 ;;
    SHA-1) sha1sum <"$2" | cut -d' ' -f1 ;;
    SHA-256) sha256sum <"$2" | cut -d' ' -f1 ;;
    SHA-512) sha512sum <"$2" | cut -d' ' -f1 ;;
    CRC32) "$python" -c 'import sys, zlib; print("%08x" % zlib.crc32(open(sys.argv[1], "rb").read()))' "$2" ;;
    ADLER32) "$python" -c 'import sys, zlib; print("%08x" % zlib.adler32(open(sys.argv[1], "rb").read()))' "$2" ;;
    RIPEMD-160) rhash -p '%{ripemd160}\n' "$2" ;;
    TIGER) rhash -p '%{tiger}\n' "$2" ;;
    WHIRLPOOL) rhash -p '%{whirlpool}\n' "$2" ;;
    # A second peer where there is one: rhash for CRC32, hashlib for the SHA family and MD5.
    CRC32/rhash) rhash -p '%{crc32}\n' "$2" ;;
    SHA-256/hashlib | SHA-512/hashlib | SHA-1/hashlib | MD5/hashlib)
      local name="${1%/hashlib}"; name="${name//-/}"
      "$python" -c 'import sys, hashlib; print(hashlib.new(sys.argv[1], open(sys.argv[2], "rb").read()).hexdigest())' \
        "${name,,}" "$2" ;;
  esac
}
peers=(MD5 SHA-1 SHA-256 SHA-512 CRC32 ADLER32 RIPEMD-160 TIGER WHIRLPOOL
       CRC32/rhash SHA-256/hashlib SHA-512/hashlib SHA-1/hashlib MD5/hashlib)
before=$failures
for peer in "${peers[@]}"; do
  algorithm="${peer%%/*}"
  for size in "${sizes[@]}"; do
    want="$(peer_digest "$peer" "size-$size")"
    got="$("$cli" -a "$algorithm" "size-$size")"
    [ "$got" = "$want  size-$size" ] || fail "$peer of $size bytes: '$got', peer '$want'"
    got="$("$cli" -a "$algorithm" - <"size-$size")"
    [ "$got" = "$want  -" ] || fail "$peer of $size bytes from standard input: '$got', peer '$want'"
  done
done
[ "$failures" -eq "$before" ] && ok "digests equal the peers' for ${#peers[@]} peer pairings and ${#sizes[@]} sizes"

# The algorithm's usual spellings; default SHA-256.
before=$failures
while read -r spelling algorithm; do
  [ "$("$cli" -a "$spelling" size-65)" = "$("$cli" -a "$algorithm" size-65)" ] || fail "-a $spelling is not $algorithm"
done <<'EOF'
sha256 SHA-256
Sha-256 SHA-256
sha1 SHA-1
ripemd160 RIPEMD-160
rmd160 RIPEMD-160
crc32 CRC32
adler32 ADLER32
tiger TIGER
whirlpool WHIRLPOOL
ripemd-256 RIPEMD-256
EOF
[ "$("$cli" size-65)" = "$(sha256sum size-65)" ] || fail "the default is not SHA-256"
[ "$failures" -eq "$before" ] && ok "spellings of -a, and SHA-256 by default"

# --string: the window's text hashing (UTF-8 bytes).
before=$failures
while IFS='|' read -r algorithm text want; do
  got="$("$cli" -a "$algorithm" --string "$text")"
  [ "$got" = "$want" ] || fail "--string '$text' with $algorithm: '$got', want '$want'"
done <<EOF
SHA-256|abc|$(printf abc | sha256sum | cut -d' ' -f1)
MD5|é|$(printf 'é' | md5sum | cut -d' ' -f1)
CRC32|abc|352441c2
ADLER32|abc|024d0127
SHA-1||$(printf '' | sha1sum | cut -d' ' -f1)
EOF
[ "$failures" -eq "$before" ] && ok "--string hashes the UTF-8 bytes; CRC32 in the usual order"

# --- sum files both ways, GNU and BSD forms
before=$failures
for pair in md5:MD5 sha1:SHA-1 sha256:SHA-256 sha512:SHA-512; do
  tool="${pair%%:*}sum"; algorithm="${pair#*:}"
  for form in "" --tag; do
    "$cli" -a "$algorithm" $form size-* >ours.sums
    "$tool" $form size-* >theirs.sums
    cmp -s ours.sums theirs.sums || fail "$algorithm $form: our lines differ from $tool's"
    "$tool" -c --quiet ours.sums || fail "$tool -c rejects our $algorithm $form lines"
    "$cli" -c --quiet theirs.sums || fail "we reject $tool's $form lines"
    "$cli" -c --quiet -a "$algorithm" theirs.sums || fail "we reject $tool's $form lines with -a $algorithm"
  done
done
# Sum files of the other peers: rhash's BSD lines and its SFV-less CRC32 lines.
rhash --crc32 --bsd size-* >rhash-bsd.sums
"$cli" -c --quiet rhash-bsd.sums || fail "we reject rhash's BSD CRC32 lines"
[ "$failures" -eq "$before" ] && ok "sum files: ours byte for byte the peers', accepted both ways, GNU and BSD"

# --- odd names: hash then check, and escaped exactly as sha256sum escapes them
names=(" " "a b" " leading" "trailing " $'new\nline' 'back\slash' $'both\\and\nnewline' $'carriage\rreturn'
       "é-ü-中" $'\xff\xfe-not-utf8' "-dash" "star*" "(parens)" "tab	here")
mkdir odd && cd odd || exit 1
for name in "${names[@]}"; do printf '%s' "$name" >"./$name"; done
before=$failures
"$cli" -- "${names[@]}" >../ours.sums
sha256sum -- "${names[@]}" >../theirs.sums
cmp -s ../ours.sums ../theirs.sums || fail "GNU lines of odd names differ from sha256sum's: $(diff <(od -c ../ours.sums) <(od -c ../theirs.sums) | head -5)"
"$cli" --tag -- "${names[@]}" >../ours-tag.sums
sha256sum --tag -- "${names[@]}" >../theirs-tag.sums
cmp -s ../ours-tag.sums ../theirs-tag.sums || fail "BSD lines of odd names differ from sha256sum's"
for sums in ours.sums ours-tag.sums; do
  "$cli" -c -a sha256 "../$sums" >../ours.check 2>&1 || fail "odd names do not check from $sums: $(head -3 ../ours.check)"
  sha256sum -c "../$sums" >../theirs.check 2>&1
  cmp -s ../ours.check ../theirs.check || fail "check output of odd names differs from sha256sum -c's ($sums)"
  [ "$(grep -c ': OK$' ../ours.check)" -eq "${#names[@]}" ] || fail "not every odd name was checked OK ($sums)"
done
# The files change: each check line must now say FAILED, escaped as the peer does.
for name in "${names[@]}"; do printf 'changed' >>"./$name"; done
"$cli" -c -a sha256 ../ours.sums >../ours.check 2>/dev/null
status=$?
sha256sum -c ../ours.sums >../theirs.check 2>/dev/null
cmp -s ../ours.check ../theirs.check || fail "FAILED lines of odd names differ from sha256sum -c's"
expect_status "changed odd names" 1 "$status"
cd .. || exit 1
[ "$failures" -eq "$before" ] && ok "${#names[@]} odd names round-trip and escape as sha256sum does"

# --- check: line forms, options, messages and statuses
printf 'abc' >abc
printf 'other' >other
abc256="$(sha256sum <abc | cut -d' ' -f1)"
abcmd5="$(md5sum <abc | cut -d' ' -f1)"
upper="${abc256^^}"
# name|content of the sum file (printf format)|options|status|stdout|stderr pattern ('' for empty)
before=$failures
while IFS='|' read -r what content options want_status want_out want_err; do
  printf "$content" >case.sums
  # shellcheck disable=SC2086
  "$cli" -c $options case.sums >case.out 2>case.err
  status=$?
  expect_status "$what" "$want_status" "$status"
  got_out="$(cat case.out)"
  [ "$got_out" = "$(printf "$want_out")" ] || fail "$what: stdout '$got_out', want '$(printf "$want_out")'"
  if [ -z "$want_err" ]; then
    [ ! -s case.err ] || fail "$what: unexpected stderr '$(cat case.err)'"
  else
    grep -qE -- "$want_err" case.err || fail "$what: stderr '$(cat case.err)' lacks /$want_err/"
  fi
done <<EOF
GNU line (64 digits: two candidates)|$abc256  abc\n||0|abc: OK (SHA-256)|
binary marker|$abc256 *abc\n|-a sha256|0|abc: OK|
upper-case digest|$upper  abc\n|-a sha256|0|abc: OK|
CRLF line ends|$abc256  abc\r\n$abcmd5  abc\r\n||0|abc: OK (SHA-256)\nabc: OK (MD5)|
byte-order mark|\xef\xbb\xbf$abc256  abc\n|-a sha256|0|abc: OK|
BSD line|SHA256 (abc) = $abc256\n||0|abc: OK|
BSD line, our tag|SHA-256 (abc) = $abc256\n||0|abc: OK|
BSD line without blanks|MD5(abc)=$abcmd5\n||0|abc: OK|
escaped name|\\\\$abc256  a\\\\\\\\b\n||1|a\\\\b: FAILED open or read|b'?: No such file or directory
comments and blank lines|# note\n\n$abc256  abc\n|-a sha256|0|abc: OK|
mismatch|$abc256  other\n||1|other: FAILED|WARNING: 1 computed checksum did NOT match
two mismatches|$abc256  other\n$abc256  other\n||1|other: FAILED\nother: FAILED|WARNING: 2 computed checksums did NOT match
missing file|$abc256  missing\n||1|missing: FAILED open or read|missing: No such file or directory.*|WARNING: 1 listed file could not be read
missing, ignored|$abc256  missing\n$abc256  abc\n|--ignore-missing -a sha256|0|abc: OK|
only missing, ignored|$abc256  missing\n|--ignore-missing|1||no file was verified
improper line|garbage\n$abc256  abc\n|-a sha256|0|abc: OK|WARNING: 1 line is improperly formatted
improper lines, strict|garbage\nmore garbage\n$abc256  abc\n|--strict -a sha256|1|abc: OK|WARNING: 2 lines are improperly formatted
improper line, warn|garbage\n$abc256  abc\n|--warn -a sha256|0|abc: OK|case.sums: 1: improperly formatted
no proper line|garbage\n||1||no properly formatted checksum lines found
quiet|$abc256  abc\n$abc256  other\n|--quiet|1|other: FAILED|did NOT match
status|$abc256  abc\n$abc256  other\n|--status|1||
status, all good|$abc256  abc\n|--status|0||
digest of a length no algorithm has|${abc256:0:60}  abc\n||1||no properly formatted
tag and -a disagree|MD5 (abc) = $abcmd5\n|-a SHA-256|1||no properly formatted
unknown tag|SHA3 (abc) = $abc256\n||1||no properly formatted
non-hex digest|${abc256:0:63}g  abc\n||1||no properly formatted
no name|$abc256 \n||1||no properly formatted
name of one blank, as the peers read it|$abc256  \n||1| : FAILED open or read|' ': No such file or directory
bad escape|\\\\$abc256  a\\\\qb\n||1||no properly formatted
EOF
[ "$failures" -eq "$before" ] && ok "check: line forms, options, messages and statuses"

# With -a naming the algorithm, the same lines and summary warnings as
# sha256sum -c, word for word (without it a 64-digit line also names SHA-256).
before=$failures
printf '%s  abc\n%s  other\n%s  missing\ngarbage\n' "$abc256" "$abc256" "$abc256" >mixed.sums
"$cli" -c -a sha256 mixed.sums >ours.out 2>ours.err
sha256sum -c mixed.sums >theirs.out 2>theirs.err
cmp -s ours.out theirs.out || fail "check lines differ from sha256sum -c's: $(diff ours.out theirs.out)"
diff <(grep WARNING ours.err | sed 's/^tallyhash-cli: //') <(grep WARNING theirs.err | sed 's/^sha256sum: //') >/dev/null ||
  fail "summary warnings differ from sha256sum -c's: $(cat ours.err)"
[ "$failures" -eq "$before" ] && ok "check lines and summary warnings word for word as sha256sum -c"

# --- the ambiguous lengths: both candidates from one read, the match named
before=$failures
while read -r algorithm; do
  digest="$("$cli" -a "$algorithm" abc | cut -d' ' -f1)"
  printf '%s  abc\n' "$digest" >ambiguous.sums
  got="$("$cli" -c ambiguous.sums)"
  [ "$got" = "abc: OK ($algorithm)" ] || fail "a $algorithm digest without a tag: '$got'"
  got="$("$cli" --verify "$digest" abc)"
  [ "$got" = "abc: OK ($algorithm)" ] || fail "--verify with a $algorithm digest: '$got'"
done <<'EOF'
ADLER32
CRC32
RIPEMD-160
SHA-1
RIPEMD-256
SHA-256
SHA-512
WHIRLPOOL
EOF
# Unambiguous lengths name nothing (48 digits: TIGER alone; MD5 shares 32 with XXH128).
printf '%s  abc\n' "$("$cli" -a TIGER abc | cut -d' ' -f1)" >tiger.sums
[ "$("$cli" -c tiger.sums)" = "abc: OK" ] || fail "a TIGER line names an algorithm"
# With -a the length is not guessed: the other candidate fails.
printf '%s  abc\n' "$("$cli" -a RIPEMD-160 abc | cut -d' ' -f1)" >rmd.sums
"$cli" -c -a SHA-1 rmd.sums >/dev/null 2>&1
expect_status "a RIPEMD-160 line checked with -a SHA-1" 1 $?
[ "$failures" -eq "$before" ] && ok "ambiguous lengths: both computed, the matching algorithm named"

# --- --verify: trimmed and case-insensitive, statuses
before=$failures
while IFS='|' read -r what digest options want_status; do
  # shellcheck disable=SC2086
  "$cli" $options --verify "$digest" abc >/dev/null 2>&1
  expect_status "--verify: $what" "$want_status" $?
done <<EOF
exact|$abc256||0
upper case and blanks around|  $upper	||0
blank inside|${abc256:0:10} ${abc256:10}||1
blank inside, with -a|${abc256:0:10} ${abc256:10}|-a sha256|1
one digit changed|${abc256:0:63}0||1
with -a|$abc256|-a sha256|0
with -a of another algorithm|$abc256|-a RIPEMD-256|1
CRC32 in the usual order|352441c2||0
CRC32 in the window's order|c2412435|-a crc32|1
length of no algorithm|abcdef||1
EOF
"$cli" --verify "$abc256" missing >out.txt 2>err.txt
expect_status "--verify of a missing file" 1 $?
grep -q "missing" err.txt || fail "--verify of a missing file does not name it"
[ ! -s out.txt ] || fail "--verify of a missing file printed '$(cat out.txt)'"
[ "$failures" -eq "$before" ] && ok "--verify compares as the window does"

# --- errors: status 1, as the peers give, the name in the message, no partial line
before=$failures
while IFS='|' read -r what args pattern; do
  # shellcheck disable=SC2086
  "$cli" $args >out.txt 2>err.txt
  status=$?
  expect_status "$what" 1 "$status"
  grep -qE -- "$pattern" err.txt || fail "$what: stderr '$(cat err.txt)' lacks /$pattern/"
  grep -q 'terminate\|what()' err.txt && fail "$what: a stack trace or an uncaught exception"
done <<'EOF'
unknown algorithm|-a sha3 abc|unknown algorithm sha3
missing file|missing-file|missing-file: No such file or directory
a folder|odd|odd: Is a directory
unknown option|--frobnicate abc|frobnicate
missing sum file|-c no-such.sums|no-such.sums: No such file or directory
check and verify together|-c x --verify y z|excludes
--passes without --shred|--passes 3 abc|passes
--passes out of range|--shred --yes --passes 1 abc|passes
--strict without checking|--strict abc|meaningful only when checking
EOF
# A failed file among good ones: its line is missing, the others are there, in order.
"$cli" abc missing-file other >out.txt 2>err.txt
expect_status "a missing file among others" 1 $?
[ "$(cut -d' ' -f3 out.txt | tr '\n' ' ')" = "abc other " ] || fail "lines around a missing file: $(cat out.txt)"
[ "$failures" -eq "$before" ] && ok "errors give status 1, name the file, print no partial line"

# --- -j: argument order, whatever finishes first
before=$failures
make_file big $((24 * 1024 * 1024))
list=(big size-0 abc big size-65 missing-file size-1 other)
"$cli" -j 1 "${list[@]}" >one.txt 2>/dev/null
"$cli" -j 4 "${list[@]}" >four.txt 2>/dev/null
expect_status "-j 4 with a missing file" 1 $?
cmp -s one.txt four.txt || fail "-j 4 output differs from -j 1: $(diff one.txt four.txt)"
[ "$(wc -l <four.txt)" -eq 7 ] || fail "-j 4 printed $(wc -l <four.txt) lines for 7 readable files"
sha256sum "${list[@]}" >peer.txt 2>/dev/null
cmp -s peer.txt four.txt || fail "-j 4 lines differ from sha256sum's: $(diff peer.txt four.txt)"
"$cli" "${list[@]}" >default.txt 2>/dev/null
cmp -s one.txt default.txt || fail "the default -j differs from -j 1"
# --progress writes nothing when standard error is no terminal.
"$cli" --progress big >/dev/null 2>progress.err
[ ! -s progress.err ] || fail "--progress wrote to a standard error that is no terminal"
[ "$failures" -eq "$before" ] && ok "-j keeps argument order; --progress stays off without a terminal"

# --progress on a terminal: the figures reach it through the engine's observer.
script -qec "$cli --progress -a whirlpool big" /dev/null >progress.tty 2>&1
grep -q 'MB/s' progress.tty || fail "--progress on a terminal showed no speed: $(tr '\r' '\n' <progress.tty | head -3)"
grep -q "$("$cli" -a whirlpool big | cut -c1-40)" progress.tty ||
  fail "--progress on a terminal lost the result line"

# --- shred: refuses without a terminal and --yes; shreds with --yes
before=$failures
mkdir shred && cd shred || exit 1
printf 'secret' >victim
"$cli" --shred victim </dev/null >out.txt 2>err.txt
status=$?
[ "$status" -ne 0 ] || fail "--shred without a terminal and without --yes succeeded"
[ -f victim ] && [ "$(cat victim)" = secret ] || fail "--shred without --yes touched the file"
grep -q -- '--yes' err.txt || fail "the refusal does not point to --yes: $(cat err.txt)"
# On a terminal it asks; "n" leaves the file.
script -qec "$cli --shred victim" /dev/null <<<"n" >tty.txt 2>&1
[ -f victim ] && [ "$(cat victim)" = secret ] || fail "answering n on a terminal shredded the file"
grep -q 'Proceed' tty.txt || fail "no question on a terminal: $(cat tty.txt)"
# "y" on a terminal shreds it.
cp victim answered-yes
script -qec "$cli --shred answered-yes" /dev/null <<<"y" >tty.txt 2>&1
[ ! -e answered-yes ] || fail "answering y on a terminal left the file: $(cat tty.txt)"
grep -q 'answered-yes: shredded' tty.txt || fail "answering y on a terminal: $(cat tty.txt)"
"$cli" --shred --yes --passes 2 victim >out.txt 2>err.txt
expect_status "--shred --yes" 0 $?
[ ! -e victim ] || fail "--shred --yes left the file"
[ "$(cat out.txt)" = "victim: shredded" ] || fail "--shred --yes said '$(cat out.txt)'"
leftovers="$(find . -regex './[0-9]\{8\}')"
[ -z "$leftovers" ] || fail "an eight-digit leftover: $leftovers"
# A file that cannot be shredded: named on stderr, status 1, never reported shredded.
printf 'x' >kept
"$cli" --shred --yes kept no-such-file >out.txt 2>err.txt
expect_status "--shred with a missing file" 1 $?
[ "$(cat out.txt)" = "kept: shredded" ] || fail "shred output '$(cat out.txt)'"
grep -q 'no-such-file: not shredded' err.txt || fail "the missing file is not named: $(cat err.txt)"
cd .. || exit 1
[ "$failures" -eq "$before" ] && ok "--shred refuses without a terminal or --yes, asks on one, shreds with --yes"

# --- no display, no window libraries; help, version, list
before=$failures
ldd "$cli" | grep -qiE 'libgtk|libgdk|libwx_gtk|libX11' && fail "tallyhash-cli links window libraries: $(ldd "$cli" | grep -iE 'gtk|gdk|X11')"
got="$(env -u DISPLAY -u WAYLAND_DISPLAY "$cli" --string abc)"
[ "$got" = "$abc256" ] || fail "without a display: '$got'"
"$cli" --help >help.txt
expect_status "--help" 0 $?
grep -q '352441c2' help.txt || fail "--help does not tell the CRC32 order"
"$cli" --version | grep -qE '^tallyhash-cli [0-9]+\.[0-9]+' || fail "--version"
"$cli" --list >list.txt
for row in "ADLER32 +32 +8" "CRC32 +32 +8" "MD5 +128 +32" "RIPEMD-160 +160 +40" "RIPEMD-256 +256 +64" \
           "SHA-1 +160 +40" "SHA-256 +256 +64" "SHA-512 +512 +128" "TIGER +192 +48" "WHIRLPOOL +512 +128"; do
  grep -qE "^$row( |$)" list.txt || fail "--list lacks '$row'"
done
[ "$failures" -eq "$before" ] && ok "no display needed; --help, --version and --list"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all tallyhash-cli checks passed"
