#!/usr/bin/env bash
# Renders the program's icon (packaging/icons/quillon.svg) into the PNG sizes
# that the package installs beside it. Run after changing the SVG and commit
# the PNGs; the build itself does not need a renderer. Needs rsvg-convert
# (Debian package librsvg2-bin).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
icons="$here/packaging/icons"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "$icons/${size}x${size}"
  rsvg-convert -w "$size" -h "$size" "$icons/quillon.svg" -o "$icons/${size}x${size}/quillon.png"
done
