#!/usr/bin/env bash
# tallyhash-cli in other languages: under German and French locales its
# messages (a -c warning, --help, a usage error, and the window program's
# --help) are translated from the build folder's catalogs, while what
# programs read stays byte for byte as under C: sum lines, -c's "name: OK"
# and "name: FAILED" lines, --json (the system's reasons in its rows too),
# --verify's line, a manifest written and its audit lines. Under C.UTF-8 and
# en_US.UTF-8 every message is the C run's. A language whose catalog
# (po/<lang>.po) or locale is missing is skipped with a message; exit 77 when
# all are.
# Usage: script_cli_language.sh <built tallyhash>; the command line is taken
# from $TALLYHASH_CLI, else beside the window's binary.
set -uo pipefail

window="$(readlink -f "$1")"
cli="$(readlink -f "${TALLYHASH_CLI:-$(dirname "$window")/tallyhash-cli}")"
[ -x "$cli" ] || { echo "FAIL: no tallyhash-cli at $cli" >&2; exit 1; }
catalogs="$(dirname "$cli")/locale"

# The translated warning after one mismatch (msgid "WARNING: %llu computed
# checksum did NOT match", with 1), as po/<lang>.po has it; empty: not known
# here yet, then only checked to be translated. Fill in at merge.
declare -A one_mismatch=([de]="WARNUNG: 1 berechnete Prüfsumme passte NICHT" [fr]="Attention : 1 somme de contrôle calculée ne correspond PAS")
declare -A locale_of=([de]=de_DE.UTF-8 [fr]=fr_FR.UTF-8)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

# Whether the C library has the locale (locale -a spells UTF-8 as utf8).
have_locale() {
  local wanted
  wanted="$(tr '[:upper:]' '[:lower:]' <<<"${1/UTF-8/utf8}")"
  locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | grep -qx "$wanted"
}

printf 'abc' >a.txt
printf 'hello\n' >b.txt
mkdir -p tree/sub && printf 'x' >tree/x.txt && printf 'y' >tree/sub/y.txt
"$cli" a.txt b.txt >sums
# b.txt listed with a wrong digest: one OK, one FAILED.
sed -E "2s/^[0-9a-f]{64}/$(printf '0%.0s' $(seq 64))/" sums >mixed

# Every run in one language: OUT_DIR/<name>.out and .err, and each status.
run_all() {
  local dir="$1"
  shift
  mkdir -p "$dir"
  local env=(env -u LANGUAGE "$@")
  "${env[@]}" "$cli" a.txt b.txt >"$dir/hash.out" 2>"$dir/hash.err"
  "${env[@]}" "$cli" -a md5,sha1,crc32 --tag a.txt >"$dir/tag.out" 2>"$dir/tag.err"
  # A file that is not there: its JSON row's reason is the system's words.
  "${env[@]}" "$cli" --json a.txt b.txt gone.txt >"$dir/json.out" 2>"$dir/json.err"
  "${env[@]}" "$cli" -a sha256 -c mixed >"$dir/check.out" 2>"$dir/check.err"
  echo $? >"$dir/check.status"
  "${env[@]}" "$cli" -a sha256 --json -c mixed >"$dir/check-json.out" 2>"$dir/check-json.err"
  "${env[@]}" "$cli" --verify "$(cut -d' ' -f1 <sums | head -n 1)" a.txt >"$dir/verify.out" 2>"$dir/verify.err"
  rm -f tree/MANIFEST
  "${env[@]}" "$cli" --manifest tree/MANIFEST >"$dir/manifest.out" 2>"$dir/manifest.err"
  cp tree/MANIFEST "$dir/MANIFEST"
  "${env[@]}" "$cli" --audit tree/MANIFEST >"$dir/audit.out" 2>"$dir/audit.err"
  "${env[@]}" "$cli" --help >"$dir/help.out" 2>"$dir/help.err"
  "${env[@]}" "$cli" --no-such-option >"$dir/usage.out" 2>"$dir/usage.err"
  # The window's program answers --help on the terminal, before any window.
  "${env[@]}" "$window" --help >"$dir/window-help.out" 2>"$dir/window-help.err"
}

# The runs whose standard output programs read: the same in every language.
machine_runs=(hash tag json check check-json verify audit)

# As with gettext, LANGUAGE counts for nothing under the C locale.
run_all C LANG=C LC_ALL=C LANGUAGE=de
grep -qx 'tallyhash-cli: WARNING: 1 computed checksum did NOT match' C/check.err ||
  fail "the C run's warning is not the English one: $(cat C/check.err)"
grep -qx 'a.txt: OK' C/check.out && grep -qx 'b.txt: FAILED' C/check.out ||
  fail "the C run of -c shows no OK and FAILED line: $(cat C/check.out)"

# English stays English: every byte of every stream as under C.
for locale in C.UTF-8 en_US.UTF-8; do
  if ! have_locale "$locale"; then
    echo "skipped $locale: the locale is not on this machine (locale-gen $locale)"
    continue
  fi
  if [ "$locale" = C.UTF-8 ]; then
    run_all "$locale" LANG="$locale" LC_ALL="$locale" LANGUAGE=fr
  else
    run_all "$locale" LANG="$locale" LC_ALL="$locale"
  fi
  same=1
  for f in C/*; do
    cmp -s "$f" "$locale/${f#C/}" || { fail "$locale: ${f#C/} differs from the C run"; same=0; }
  done
  [ "$same" = 1 ] && ok "$locale: every output and message as under C"
done

ran=0
for lang in de fr; do
  locale="${locale_of[$lang]}"
  if ! have_locale "$locale"; then
    echo "skipped $lang: the locale $locale is not on this machine (locale-gen $locale)"
    continue
  fi
  if [ ! -f "$catalogs/$lang/LC_MESSAGES/tallyhash.mo" ]; then
    echo "skipped $lang: no $lang catalog in this build (po/$lang.po is not there)"
    continue
  fi
  ran=$((ran + 1))
  before=$failures
  run_all "$lang" LANGUAGE="$lang" LANG="$locale" LC_ALL="$locale"

  for name in "${machine_runs[@]}"; do
    cmp -s "C/$name.out" "$lang/$name.out" || fail "$lang: the standard output of the $name run differs from C's"
  done
  cmp -s C/MANIFEST "$lang/MANIFEST" || fail "$lang: the manifest written differs from C's"
  cmp -s C/check.status "$lang/check.status" || fail "$lang: -c's exit status differs from C's"
  grep -qx 'b.txt: FAILED' "$lang/check.out" && grep -qx 'a.txt: OK' "$lang/check.out" ||
    fail "$lang: -c's result lines are not a.txt: OK and b.txt: FAILED: $(cat "$lang/check.out")"

  warning="$(cat "$lang/check.err")"
  if [ -n "${one_mismatch[$lang]}" ]; then
    [ "$warning" = "tallyhash-cli: ${one_mismatch[$lang]}" ] || fail "$lang: -c's warning is '$warning'"
  else
    [ "$warning" != "$(cat C/check.err)" ] || fail "$lang: -c's warning is the English one"
    grep -q '^tallyhash-cli: .*1' <<<"$warning" || fail "$lang: -c's warning lost its count: '$warning'"
  fi
  iconv -f UTF-8 -t UTF-8 "$lang/check.err" >/dev/null 2>&1 || fail "$lang: the warning is not UTF-8"

  cmp -s C/help.out "$lang/help.out" && fail "$lang: --help is the English one"
  cmp -s C/window-help.out "$lang/window-help.out" && fail "$lang: tallyhash --help is the English one"
  grep -q -- "--verify" "$lang/window-help.out" || fail "$lang: tallyhash --help lost --verify"
  for option in --check --json --shred --manifest --audit; do
    grep -q -- "$option" "$lang/help.out" || fail "$lang: --help lost $option"
  done
  # The parser's message, and the hint after it.
  [ "$(head -n 1 C/usage.err)" != "$(head -n 1 "$lang/usage.err")" ] || fail "$lang: a usage error is told in English"
  grep -q -- "--no-such-option" "$lang/usage.err" || fail "$lang: a usage error lost the option's name"
  [ "$(tail -n 1 C/usage.err)" != "$(tail -n 1 "$lang/usage.err")" ] || fail "$lang: a usage error's hint is English"
  grep -q "tallyhash-cli --help" "$lang/usage.err" || fail "$lang: a usage error no longer names --help"
  [ "$failures" -eq "$before" ] && ok "$lang: messages translated, every output programs read as under C"
done

# LANGUAGE goes before the locale, as with gettext: its first entry with a
# catalog, or English, counts.
if [ -d de ] && [ -d fr ]; then
  said() { env -u LANGUAGE "$@" "$cli" -a sha256 -c mixed 2>&1 >/dev/null; }
  [ "$(said LC_ALL=de_DE.UTF-8 LANGUAGE=xx:fr)" = "$(cat fr/check.err)" ] ||
    fail "LANGUAGE=xx:fr under de_DE.UTF-8 is not told in French"
  [ "$(said LC_ALL=de_DE.UTF-8 LANGUAGE=en:fr)" = "$(cat C/check.err)" ] ||
    fail "LANGUAGE=en:fr under de_DE.UTF-8 is not told in English"
  if have_locale en_US.UTF-8; then
    [ "$(said LC_ALL=en_US.UTF-8 LANGUAGE=de)" = "$(cat de/check.err)" ] ||
      fail "LANGUAGE=de under en_US.UTF-8 is not told in German"
  fi
fi

[ "$failures" -eq 0 ] || exit 1
[ "$ran" -gt 0 ] || { echo "skipped: no language could be run"; exit 77; }
exit 0
