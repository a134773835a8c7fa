#!/usr/bin/env bash
# Renders the application icon from its SVG source into the PNG sizes the repository ships
# (needs rsvg-convert, from librsvg2-bin; only when the artwork changes).
set -euo pipefail
cd "$(dirname "$0")/../assets"
rsvg-convert -w 256 -h 256 source/icone.svg -o icone.png
for size in 48 128 256 512; do
  rsvg-convert -w "$size" -h "$size" source/icone.svg -o "hicolor/$size.png"
done
