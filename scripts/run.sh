#!/usr/bin/env bash
# Installs what is missing, builds Tallyhash (Release) and starts it from the
# project folder, where it finds its images/ folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Tallyhash is a desktop program and needs a display: run this from a desktop session (DISPLAY is not set)." >&2
  exit 1
fi
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
cd "$root"
exec "$root/build/tallyhash"
