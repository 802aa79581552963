#!/usr/bin/env bash
# Renders the PNG sizes of the icon from its SVG (rsvg-convert, from
# librsvg2-bin). Run after changing the SVG; the PNGs are kept in the tree so
# that a build needs no renderer.
set -euo pipefail
cd "$(dirname "$0")"
for n in 16 22 24 32 48 64 128 256; do
  mkdir -p "${n}x${n}"
  rsvg-convert -w "$n" -h "$n" com.tavrix.octaview.svg -o "${n}x${n}/com.tavrix.octaview.png"
done
