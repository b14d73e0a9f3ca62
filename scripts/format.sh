#!/usr/bin/env bash
# Formats the C++ sources under .clang-format with clang-format-14.
#   scripts/format.sh           rewrites every file that does not match, in place
#   scripts/format.sh --check   changes nothing; names the files that do not match
#                               and fails (scripts/test.sh runs this)
# The files: every tracked *.cpp and *.h in a git checkout, every one found
# otherwise (build folders left out), less the excluded paths below.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
formatter=clang-format-14

# Paths (globs relative to the top folder) that are not ours to format: the
# fuzz targets' inputs, and any source brought in from elsewhere.
excluded=('tests/fuzz/*/corpus/*' 'tests/fuzz/*/regressions/*')

mode=fix
case "${1:-}" in
  "") ;;
  --check) mode=check ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac
if ! command -v "$formatter" >/dev/null; then
  echo "$0: $formatter is missing (scripts/packages.txt lists its package)" >&2
  exit 1
fi

cd "$root"
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
  mapfile -d '' listed < <(git ls-files -z -- '*.cpp' '*.h')
else
  mapfile -d '' listed < <(find . \( -path './.git' -o -path './build*' -o -path './out' \) -prune \
    -o -type f \( -name '*.cpp' -o -name '*.h' \) -printf '%P\0' | sort -z)
fi
files=()
for file in "${listed[@]}"; do
  [ -f "$file" ] || continue # deleted but not yet committed
  for pattern in "${excluded[@]}"; do
    # shellcheck disable=SC2053 # the pattern is a glob on purpose
    [[ "$file" == $pattern ]] && continue 2
  done
  files+=("$file")
done
if [ ${#files[@]} -eq 0 ]; then
  echo "$0: no C++ files found under $root" >&2
  exit 1
fi

if [ "$mode" = fix ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$formatter" -i --style=file
  exit 0
fi

# One run over all files; each mismatch is reported as FILE:LINE:COL: error: ...
unformatted=()
if ! report="$(printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$formatter" --dry-run --Werror --style=file 2>&1)"; then
  mapfile -t unformatted < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$report" | sort -u)
  if [ ${#unformatted[@]} -eq 0 ]; then
    echo "FAIL: $formatter did not run through:" >&2
    echo "$report" >&2
    exit 1
  fi
fi
if [ ${#unformatted[@]} -gt 0 ]; then
  {
    echo "FAIL: ${#unformatted[@]} of ${#files[@]} C++ files do not match .clang-format ($formatter):"
    printf '  %s\n' "${unformatted[@]}"
    echo "Run scripts/format.sh to reformat them. What it would change (at most 200 lines):"
    for file in "${unformatted[@]}"; do
      "$formatter" --style=file "$file" | diff -u --label "a/$file" --label "b/$file" "$file" - || true
    done | head -n 200 || true
  } >&2
  exit 1
fi
echo "${#files[@]} C++ files match .clang-format"
