#!/usr/bin/env bash
# Redraws the application icon's PNG sizes from data/icons/app.cuebrow.Cuebrow.svg. The PNGs are
# committed, so building needs no SVG renderer; run this after changing the SVG
# (needs rsvg-convert, Debian package librsvg2-bin).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
icons="$root/data/icons"
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing: apt-get install librsvg2-bin" >&2; exit 1; }
for size in 16 22 24 32 48 64 128 256 512; do
  mkdir -p "$icons/png/$size"
  rsvg-convert -w "$size" -h "$size" "$icons/app.cuebrow.Cuebrow.svg" -o "$icons/png/$size/app.cuebrow.Cuebrow.png"
done
echo "Icons written to $icons/png"
