#!/usr/bin/env bash
# The translation catalogs as CI wants them: po/tallyhash.pot holds every
# marked text of today's sources, no more (cmake --build BUILD --target
# tallyhash-pot refreshes it), and each po/<lang>.po compiles with msgfmt -c
# --check-format and is complete against it: no untranslated and no fuzzy
# entry. Passes when there is no po/<lang>.po yet.
# Usage: script_catalogs.sh <built tallyhash>, from the repository root.
set -uo pipefail

root="$(pwd)"
[ -f "$root/po/tallyhash.pot" ] || { echo "FAIL: no po/tallyhash.pot under $root" >&2; exit 1; }
for tool in xgettext msgfmt msgmerge cmake; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/packages.txt lists its package)" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

# The template as the sources give it now, beside the committed one.
cp "$root/po/tallyhash.pot" "$work/fresh.pot"
cmake -DXGETTEXT="$(command -v xgettext)" -DSOURCE_DIR="$root" -DPOT="$work/fresh.pot" \
  -DVERSION="$(sed -nE 's/^project\(tallyhash VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")" \
  -P "$root/cmake/MakePot.cmake" >"$work/pot.log" 2>&1 || { cat "$work/pot.log" >&2; fail "cannot extract the template"; }
# The texts must be the same; where they are used (#: lines) may have moved
# with other changes, and the date is the day's.
texts_of() { grep -v -e '^"POT-Creation-Date:' -e '^#:' "$1"; }
if ! diff <(texts_of "$root/po/tallyhash.pot") <(texts_of "$work/fresh.pot") >"$work/pot.diff"; then
  head -n 40 "$work/pot.diff" >&2
  fail "po/tallyhash.pot is not the sources' template: refresh it (cmake --build build --target tallyhash-pot)"
else
  ok "po/tallyhash.pot holds every marked text"
fi

shopt -s nullglob
catalogs=("$root"/po/*.po)
[ ${#catalogs[@]} -gt 0 ] || echo "no po/<lang>.po yet: nothing more to check"
for po in "${catalogs[@]}"; do
  lang="$(basename "$po" .po)"
  msgfmt -c --check-format -o /dev/null "$po" 2>"$work/$lang.check" ||
    { cat "$work/$lang.check" >&2; fail "$lang: msgfmt -c --check-format rejects po/$lang.po"; continue; }
  # Complete against today's texts: an entry the catalog lacks counts as untranslated.
  msgmerge --quiet --no-fuzzy-matching -o "$work/$lang.merged.po" "$po" "$work/fresh.pot" 2>"$work/$lang.merge" ||
    { cat "$work/$lang.merge" >&2; fail "$lang: msgmerge cannot merge po/$lang.po"; continue; }
  stats="$(LC_ALL=C msgfmt --statistics -o /dev/null "$work/$lang.merged.po" 2>&1)"
  if grep -Eq 'fuzzy|untranslated' <<<"$stats"; then
    fail "$lang: po/$lang.po is not complete: $stats"
    msgattrib --only-fuzzy "$po" 2>/dev/null | grep -A1 '^msgid' | head -n 20 >&2
    msgattrib --untranslated "$work/$lang.merged.po" 2>/dev/null | grep -A1 '^msgid' | head -n 20 >&2
  else
    ok "$lang: $stats"
  fi
done

[ "$failures" -eq 0 ]
