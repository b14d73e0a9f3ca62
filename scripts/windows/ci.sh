#!/usr/bin/env bash
# The Windows build and its proof under Wine, for the test run:
#   scripts/windows/ci.sh [BUILD_DIR]
# Reuses the dependency cache when present (see build.sh); prints how long
# each half took.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$(realpath -m "${1:-$here/../../build-win}")"
t0=$SECONDS
"$here/build.sh" "$out"
t1=$SECONDS
"$here/wine-proof.sh" "$out"
echo "== Windows build $((t1 - t0)) s, Wine proof $((SECONDS - t1)) s"
