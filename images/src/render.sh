#!/usr/bin/env bash
# Renders the pictures from their SVG sources: the toolbar pictures and the
# About banner into images/, the application icon into images/icon/ at every
# size the program and the desktop use, and the Windows icon file.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert.
set -euo pipefail
src="$(cd "$(dirname "$0")" && pwd)"
images="$(dirname "$src")"

for name in add entry separator verify tHash copy paste delete shred; do
  rsvg-convert -w 32 -h 32 -o "$images/$name.png" "$src/$name.svg"
done
rsvg-convert -w 400 -h 80 -o "$images/about.png" "$src/about.svg"

# Below 32 pixels the full drawing blurs; a pixel-grid version stands in.
for size in 16 24 32 36 48 64 128 256; do
  if [ "$size" -lt 32 ]; then
    from="$src/tallyhash-small.svg"
  else
    from="$images/icon/tallyhash.svg"
  fi
  rsvg-convert -w "$size" -h "$size" -o "$images/icon/tallyhash-$size.png" "$from"
done

# One .ico with every size, for the Windows resource script's icon group.
ico_inputs=()
for size in 16 24 32 36 48 64 128 256; do
  ico_inputs+=("$images/icon/tallyhash-$size.png")
done
convert "${ico_inputs[@]}" "$images/../app/tallyhash.ico"
