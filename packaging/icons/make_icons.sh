#!/usr/bin/env bash
# Makes the program's icon for the desktop (the applications menu, the window list): a white "Z"
# over an accent bar on a dark rounded square, the look of the picture in the main window's
# banner. One drawing on a 256 x 256 grid gives zolvik.svg and, drawn by ImageMagick at each
# size, the PNGs of the hicolor theme.
# Usage: packaging/icons/make_icons.sh   (writes into the folder of this script)
set -euo pipefail
cd "$(dirname "$0")"

DARK='#1b3550'
EDGE='#0e1e2e'
ACCENT='#f2c230'
SQUARE='8,8 248,248'
RADIUS=48
BAR='40,200 216,216'
Z='68,44 188,44 188,72 106,156 190,156 190,184 66,184 66,156 148,72 68,72'
SIZES=(16 22 24 32 48 64 128 256)

split() { local IFS=' ,'; read -r -a parts <<<"$1"; }
split "$SQUARE"; square=("${parts[@]}")
split "$BAR"; bar=("${parts[@]}")
cat >zolvik.svg <<SVG
<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <rect x="${square[0]}" y="${square[1]}" width="$((square[2] - square[0]))" height="$((square[3] - square[1]))" rx="$RADIUS" ry="$RADIUS" fill="$DARK" stroke="$EDGE" stroke-width="4"/>
  <rect x="${bar[0]}" y="${bar[1]}" width="$((bar[2] - bar[0]))" height="$((bar[3] - bar[1]))" fill="$ACCENT"/>
  <polygon points="$Z" fill="#ffffff"/>
</svg>
SVG

for size in "${SIZES[@]}"; do
  mkdir -p "${size}x${size}"
  scale=$(awk -v s="$size" 'BEGIN { printf "%.6f", s / 256 }')
  # No time stamps or comments in the files, so that running the script again gives the same
  # bytes.
  convert -size "${size}x${size}" xc:none \
    -draw "scale $scale,$scale
           fill '$DARK' stroke '$EDGE' stroke-width 4 roundrectangle $SQUARE $RADIUS,$RADIUS
           stroke none fill '$ACCENT' rectangle $BAR
           fill white polygon $Z" \
    -strip -define png:exclude-chunks=date,time "${size}x${size}/zolvik.png"
done
identify -format '%f %wx%h\n' ./*/zolvik.png | sort -n
