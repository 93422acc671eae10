#!/usr/bin/env bash
# Makes the icon fixtures of the converter tests in the given folder: source
# pictures drawn by ImageMagick, packed into icon files by icoutils and by
# ImageMagick itself. Each icon's reference picture is kept beside it as PNG.
#   make-icons.sh <folder> <imagemagick convert> <icotool>
set -euo pipefail
out="$1"
convert="$2"
icotool="$3"
mkdir -p "$out"
cd "$out"

# A 32 x 32 picture in few colours with fully transparent corners and holes:
# it fits a 16-colour palette and a 1-bit mask.
"$convert" -size 32x32 xc:none \
  -fill '#ff0000' -draw 'rectangle 3,3 28,28' \
  -fill '#0000ff' -draw 'rectangle 8,8 23,15' \
  -fill '#00ff00' -draw 'rectangle 8,18 23,23' \
  -fill none -draw 'color 12,12 point' \
  -alpha on -channel A -fx '(i>=14 && i<=17 && j>=20 && j<=21) ? 0 : a' +channel \
  PNG32:few-colours.png

# Black and white only, for 1 bit per pixel, with transparent corners.
"$convert" -size 32x32 xc:none \
  -fill black -draw 'rectangle 2,2 29,29' \
  -fill white -draw 'rectangle 6,6 25,25' \
  -fill black -draw 'rectangle 12,12 19,19' \
  PNG32:black-white.png

# Smooth alpha for a 32-bit icon: a horizontal ramp of opacity over colour.
"$convert" -size 32x32 gradient:'#ff8000-#0040ff' -rotate 90 \
  \( -size 32x32 gradient:white-black \) -alpha off -compose CopyOpacity -composite \
  PNG32:alpha-ramp.png

# Two sizes other than 32 with distinct colours: a converter that picks the
# 48-pixel image shows magenta, one that picks the 16-pixel image shows cyan.
"$convert" -size 16x16 xc:'#00ffff' PNG32:cyan-16.png
"$convert" -size 48x48 xc:'#ff00ff' PNG32:magenta-48.png
"$convert" -size 64x64 xc:'#ffff00' PNG32:yellow-64.png

"$icotool" -c -b 32 -o alpha32.ico alpha-ramp.png
"$icotool" -c -b 8 -o mask8.ico few-colours.png
"$icotool" -c -b 4 -o mask4.ico few-colours.png
"$icotool" -c -b 1 -o mask1.ico black-white.png
# Several sizes with the standard one among them.
"$icotool" -c -b 32 -o sizes-with-32.ico cyan-16.png few-colours.png magenta-48.png
# No 32-pixel image: the nearest larger one (48) is scaled down.
"$icotool" -c -b 32 -o sizes-without-32.ico cyan-16.png yellow-64.png magenta-48.png
# Only a smaller one: it is scaled up.
"$icotool" -c -b 32 -o only-16.ico cyan-16.png
# ImageMagick's own icon writer, upper-case name.
"$convert" few-colours.png cyan-16.png IMAGEMAGICK.ICO
# A PNG entry whose directory says 1 bit a pixel, as writers of black and white
# icons put it: icotool stores the PNG, the directory entry is set as such.
"$convert" black-white.png -type bilevel -depth 1 PNG:black-white-1bit.png
"$icotool" -c -o png-entry.ico -r black-white-1bit.png
/usr/bin/python3 - <<'PY'
import struct
icon = bytearray(open('png-entry.ico', 'rb').read())
struct.pack_into('<BBBBHH', icon, 6, 32, 32, 2, 0, 1, 1)  # 32 x 32, 2 colours, 1 plane, 1 bit
open('png-entry-1bit.ico', 'wb').write(icon)
PY
printf 'not an icon\n' > broken.ico
touch made
