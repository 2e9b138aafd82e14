#!/usr/bin/env bash
# Makes the pictures that the windows show, with ImageMagick and the DejaVu fonts:
#   banner.jpg  273 x 100  top of the main window; labels and edits lie over x 40..265, y 3..75
#               and the speed buttons over x 168..265, y 0..17, so that area stays plain
#   icon.png     32 x 32   shown stretched at the banner's top-left corner
#   small.png    20 x 20   shown at the left of the "lite" and "line" layouts; opens the menu
#   about.png   161 x 145  the picture of the About window
# Usage: assets/make_pictures.sh   (writes into the folder of this script)
set -euo pipefail
cd "$(dirname "$0")"

SANS=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
BOLD=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
DARK='#1b3550'
LIGHT='#2f6d8e'
ACCENT='#f2c230'
# No time stamps or comments in the files, so that running the script again gives the same bytes.
PNG_OPTS=(-strip -define png:exclude-chunks=date,time)

# Banner: a quiet vertical gradient; the name only as a faint mark at the lower right, below and
# right of the edits, and a thin accent line where the banner meets the grid.
convert -size 273x100 gradient:"$DARK-$LIGHT" \
  -fill '#ffffff14' -stroke none -draw 'rectangle 0,0 38,99' \
  -font "$BOLD" -pointsize 30 -fill '#ffffff1c' -gravity southeast -annotate +4-4 'Zolvik' \
  -font "$SANS" -pointsize 9 -fill '#d8e6f0' -gravity southwest -annotate +44+5 'English ⇄ Srpski' \
  -gravity northwest -fill "$ACCENT" -draw 'rectangle 0,98 272,99' \
  -strip -quality 92 -sampling-factor 1x1 banner.jpg

# Icon: a "Z" on a rounded square with an accent bar, readable when stretched to 38 x 37.
convert -size 32x32 xc:none \
  -fill "$DARK" -stroke '#0e1e2e' -strokewidth 1 -draw 'roundrectangle 0.5,0.5 31.5,31.5 6,6' \
  -stroke none -fill "$ACCENT" -draw 'rectangle 5,25 26,27' \
  -font "$BOLD" -pointsize 22 -fill white -gravity center -annotate +0-2 'Z' \
  "${PNG_OPTS[@]}" icon.png

# Small picture: a closed book with a "Z" on its cover, on a transparent background.
convert -size 20x20 xc:none \
  -fill '#e9e4d4' -stroke none -draw 'rectangle 4,2 17,18' \
  -fill "$DARK" -draw 'roundrectangle 2,1 16,17 2,2' \
  -fill "$ACCENT" -draw 'rectangle 2,1 3,17' \
  -font "$BOLD" -pointsize 11 -fill white -gravity center -annotate +1-1 'Z' \
  "${PNG_OPTS[@]}" small.png

# About picture: an open book with a line on each page, the name below it.
convert -size 161x145 gradient:"$LIGHT-$DARK" \
  -stroke '#0e1e2e' -strokewidth 1 -fill '#f7f3e6' \
  -draw 'polygon 80,30 80,92 22,86 22,24' \
  -draw 'polygon 81,30 81,92 139,86 139,24' \
  -stroke '#b9b29a' -strokewidth 2 \
  -draw 'line 30,38 72,42' -draw 'line 30,48 72,52' -draw 'line 30,58 64,61' \
  -draw 'line 89,42 131,38' -draw 'line 89,52 131,48' -draw 'line 89,61 123,58' \
  -stroke none -fill "$ACCENT" -draw 'rectangle 79,28 82,94' \
  -font "$BOLD" -pointsize 13 -fill '#1b3550' -draw "text 32,80 'EN'" -draw "text 107,80 'SR'" \
  -font "$BOLD" -pointsize 22 -fill white -gravity south -annotate +0+22 'Zolvik' \
  -font "$SANS" -pointsize 10 -fill '#d8e6f0' -gravity south -annotate +0+8 'English ⇄ Srpski' \
  "${PNG_OPTS[@]}" about.png

for f in banner.jpg icon.png small.png about.png; do
  identify -format '%f %wx%h\n' "$f"
done
