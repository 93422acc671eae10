#!/usr/bin/env bash
# Makes the viewer's test files with their usual producers:
#   make-viewer-fixtures.sh <folder> <paradox-fixture-writer>
# Good files of each kind, and broken ones (cut short, random bytes).
set -euo pipefail
out="$1"
paradox_writer="$2"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
cd "$out"

printf 'first line\nsecond \xc3\xa9 line\n' > utf8.txt
printf 'caf\xe9 \x80 line\r\nend\r\n' > cp1252.txt

convert -size 40x30 xc:red -fill blue -draw 'rectangle 0,0 19,14' bmp3:picture.bmp
convert -size 32x32 xc:green icon.ico

cat > drawing.svg <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="4cm" height="3cm" viewBox="0 0 400 300">
  <rect x="0" y="0" width="400" height="300" fill="white"/>
  <rect x="50" y="50" width="300" height="200" fill="blue"/>
  <text x="60" y="40" font-family="Helvetica" font-size="30">Viewer</text>
</svg>
SVG
# A metafile of more kinds of record: an outlined ellipse, a half-transparent
# polygon, a dashed line, italic text and a bitmap.
convert -size 20x20 gradient:red-yellow gradient.png
cat > shapes.svg <<SVG
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="6cm" height="4cm" viewBox="0 0 600 400">
  <ellipse cx="150" cy="150" rx="100" ry="60" fill="lime" stroke="black" stroke-width="5"/>
  <polygon points="300,50 400,200 250,300" fill="#ff8000" fill-opacity="0.5"/>
  <polyline points="10,390 100,300 200,380 590,10" stroke="purple" fill="none" stroke-width="3" stroke-dasharray="10,5"/>
  <text x="300" y="350" font-family="Times" font-size="40" font-style="italic">Quarterly</text>
  <image x="450" y="250" width="100" height="100" xlink:href="data:image/png;base64,$(base64 -w0 gradient.png)"/>
</svg>
SVG
profile=$(mktemp -d)
soffice -env:UserInstallation=file://"$profile" --headless --convert-to wmf drawing.svg shapes.svg >/dev/null 2>&1
rm -rf "$profile" gradient.png
test -s drawing.wmf
test -s shapes.wmf

sox -n -r 8000 -c 1 sound.wav synth 0.5 sine 440 2>/dev/null
sox -n -r 8000 -c 1 long.wav synth 20 sine 440 2>/dev/null
ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10 -t 0.6 -c:v mjpeg clip.avi

# A MIDI file: one track, one note.
printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60' > tune.mid
printf 'MTrk\x00\x00\x00\x0c\x00\x90\x3c\x40\x60\x80\x3c\x40\x00\xff\x2f\x00' >> tune.mid

# The tables: dBASE, FoxPro and Paradox, with their memo files.
bash "$here/../../platform/fileformats/tests/make-table-fixtures.sh" . "$paradox_writer"

# Extensions in other cases.
cp utf8.txt X.TXT
cp picture.bmp x.Bmp

# Broken files of each kind: cut after 40 bytes, or in half when that is less.
for good in utf8.txt picture.bmp icon.ico drawing.wmf sound.wav clip.avi tune.mid people.dbf people.db; do
  ext="${good##*.}"
  size=$(stat -c %s "$good")
  cut=$(( size / 2 < 40 ? size / 2 : 40 ))
  head -c "$cut" "$good" > "cut.$ext"
  head -c 3000 /dev/urandom > "random.$ext"
done
# A track that goes on after its end event: the MIDI parser would read past it.
printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60' > stray.mid
printf 'MTrk\x00\x00\x00\x0d\x00\x90\x3c\x40\x60\x80\x3c\x40\x00\xff\x2f\x00\x00' >> stray.mid
printf 'x' > x.w
printf 'x' > x.i
printf 'x' > x.m
printf 'x' > x.d
printf 'plain' > noextension

# Pictures: metafiles drawn by LibreOffice Draw with LibreOffice's own renderings
# of them (a page of A4 at 96 dots per inch with the picture in its middle),
# metafiles written here from the format's documentation, bitmaps whose pixels
# are packed by bit masks with ImageMagick's readings of them, and a photograph
# of 40 megapixels.
mkdir -p pictures
cat > pictures/margins.svg <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="8cm" height="6cm" viewBox="0 0 800 600">
  <rect x="300" y="250" width="200" height="100" fill="#ff0000"/>
  <rect x="100" y="100" width="100" height="50" fill="#0000ff"/>
</svg>
SVG
cat > pictures/polygons.svg <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="8cm" height="6cm" viewBox="0 0 800 600">
  <polygon points="100,50 160,230 10,120 190,120 40,230" fill="#0000ff" fill-rule="evenodd"/>
  <polygon points="300,50 360,230 210,120 390,120 240,230" fill="#008000" fill-rule="nonzero"/>
  <path d="M450,50 h300 v200 h-300 z M500,100 v100 h200 v-100 z" fill="#ffa500" fill-rule="evenodd"/>
  <path d="M50,300 C150,250 250,450 350,300 L350,550 L50,550 z" fill="#800080"/>
  <polygon points="450,300 750,300 600,550" fill="#ff0000"/>
</svg>
SVG
/usr/bin/python3 - <<'PY'
import struct

def record(kind, *words):
    return struct.pack('<IH', 3 + len(words), kind) + struct.pack('<%dH' % len(words), *(w & 0xFFFF for w in words))

def metafile(records, objects, frame=None):
    """A standard header, the records and the end record; with a placeable
    header (left, top, right, bottom, units per inch) in front when given."""
    body = b''.join(records) + record(0)
    largest = max(struct.unpack('<I', r[:4])[0] for r in records + [record(0)])
    out = struct.pack('<HHHIHIH', 1, 9, 0x300, (18 + len(body)) // 2, objects, largest, 0) + body
    if frame:
        key = struct.pack('<IHhhhhHI', 0x9AC6CDD7, 0, *frame, 0)
        checksum = 0
        for i in range(10):
            checksum ^= struct.unpack('<H', key[2 * i:2 * i + 2])[0]
        out = key + struct.pack('<H', checksum) + out
    return out

def solid(red, green, blue):  # CreateBrushIndirect
    return record(0x02FC, 0, red | green << 8, blue, 0)

def words(data):
    data += b'\0' * (len(data) % 2)
    return struct.unpack('<%dh' % (len(data) // 2), data)

# No placeable header: the window's extent, 400 x 200 device units, is the picture.
open('pictures/window-only.wmf', 'wb').write(metafile([
    record(0x0103, 8),                       # SetMapMode anisotropic
    record(0x020B, 0, 0), record(0x020C, 200, 400),
    record(0x02FA, 5, 0, 0, 0, 0),           # CreatePenIndirect: no pen
    record(0x012D, 0),
    solid(255, 0, 0), record(0x012D, 1), record(0x041B, 200, 400, 0, 0),
    solid(0, 0, 255), record(0x012D, 2), record(0x041B, 150, 300, 50, 100),
], 3))

# A bitmap whose header declares 20 bytes, the size of no header: the renderer
# library loops four thousand million times over the difference to 40.
header = struct.pack('<IiiHHIIiiII', 20, 4, 4, 1, 24, 0, 0, 0, 0, 0, 0)
open('pictures/bitmap-header-20.wmf', 'wb').write(metafile([
    record(0x0103, 8), record(0x020B, 0, 0), record(0x020C, 200, 400),
    record(0x0B41, 0x0020, 0x00CC, 4, 4, 0, 0, 100, 100, 0, 0, *words(header + b'\x80' * 48)),  # DIBStretchBlt
], 0))

# A frame of 8192 x 8192 pixels: a quarter red, the rest blue.
open('pictures/declares-8192.wmf', 'wb').write(metafile([
    record(0x02FA, 5, 0, 0, 0, 0), record(0x012D, 0),
    solid(0, 0, 255), record(0x012D, 1), record(0x041B, 8192, 8192, 0, 0),
    solid(255, 0, 0), record(0x012D, 2), record(0x041B, 4096, 4096, 0, 0),
], 3, (0, 0, 8192, 8192, 96)))

# A frame of 1200 x 900 pixels, red on the left, blue on the right: larger
# than the page it is shown on.
open('pictures/larger-than-page.wmf', 'wb').write(metafile([
    record(0x02FA, 5, 0, 0, 0, 0), record(0x012D, 0),
    solid(255, 0, 0), record(0x012D, 1), record(0x041B, 900, 600, 0, 0),
    solid(0, 0, 255), record(0x012D, 2), record(0x041B, 900, 1200, 0, 600),
], 3, (0, 0, 1200, 900, 96)))

def font(height, face, charset=0):  # CreateFontIndirect, of a height in pixels
    face = face + b'\0' * (32 - len(face))
    return record(0x02FB, -height, 0, 0, 0, 400, 0, charset << 8, 0, 0, *words(face))

def text(x, y, characters):  # TextOut
    return record(0x0521, len(characters), *words(characters), y, x)

# The state set before a SaveDC holds after it: polygons filled by winding,
# red text on its baseline without a background.
star = (150, 20, 210, 190, 60, 85, 240, 85, 90, 190)
open('pictures/after-savedc.wmf', 'wb').write(metafile([
    record(0x020B, 0, 0), record(0x020C, 200, 300),
    record(0x0102, 1),                       # SetBkMode transparent
    record(0x012E, 24),                      # SetTextAlign baseline
    record(0x0209, 255, 0),                  # SetTextColor red
    record(0x0106, 2),                       # SetPolyFillMode winding
    record(0x001E),                          # SaveDC
    record(0x02FA, 5, 0, 0, 0, 0), record(0x012D, 0),
    solid(0, 128, 0), record(0x012D, 1), record(0x0324, 5, *star),
    solid(0, 0, 255), record(0x012D, 2), record(0x041B, 196, 296, 150, 4),
    font(32, b'Arial'), record(0x012D, 3), text(20, 185, b'Saved'),
], 4, (0, 0, 300, 200, 96)))

# Text in the Symbol font (Greek letters, and signs past 127) and accented
# Latin text.
open('pictures/symbol.wmf', 'wb').write(metafile([
    record(0x020B, 0, 0), record(0x020C, 160, 300), record(0x0102, 1), record(0x012E, 24),
    font(40, b'Symbol', 2), record(0x012D, 0), text(10, 50, b'abgdp\xb0\xa5\xd6'),
    font(40, b'Times New Roman'), record(0x012D, 1), text(10, 120, b'abgdp\xe9\xfc'),
], 2, (0, 0, 300, 160, 96)))

# Bitmaps of 8 x 4 pixels packed by bit masks: orange on the left, blue on the
# right, a green bottom row.
def bitmap(name, header_size, bits, masks, masks_after):
    width, height = 8, 4
    def colour(x, y):
        return (0, 255, 0) if y == height - 1 else ((255, 128, 0) if x < width // 2 else (0, 64, 255))
    def channel(value, mask):
        if not mask:
            return 0
        shift = (mask & -mask).bit_length() - 1
        return (round(value * (mask >> shift) / 255) << shift) & mask
    alpha = masks[3] if len(masks) > 3 else 0
    rows = b''
    for y in range(height - 1, -1, -1):
        line = b''
        for x in range(width):
            value = alpha
            for level, mask in zip(colour(x, y), masks[:3]):
                value |= channel(level, mask)
            line += struct.pack('<I' if bits == 32 else '<H', value)
        rows += line + b'\0' * (-len(line) % 4)
    info = struct.pack('<IiiHHIIiiII', header_size, width, height, 1, bits, 3, len(rows), 2835, 2835, 0, 0)
    fields = b''.join(struct.pack('<I', m) for m in masks)
    if masks_after:
        info += fields
    else:
        info += (fields + b'\0' * 16)[:header_size - 40]
    offset = 14 + len(info)
    with open(name, 'wb') as out:
        out.write(b'BM' + struct.pack('<IHHI', offset + len(rows), 0, 0, offset) + info + rows)

bitmap('pictures/bits-11-11-10.bmp', 40, 32, (0xFFE00000, 0x001FFC00, 0x000003FF), True)
bitmap('pictures/bits-10-10-10.bmp', 40, 32, (0x3FF00000, 0x000FFC00, 0x000003FF), True)
bitmap('pictures/bits-5-6-5.bmp', 40, 16, (0xF800, 0x07E0, 0x001F), True)
bitmap('pictures/v3-header-32.bmp', 56, 32, (0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000), False)
bitmap('pictures/v3-header-16.bmp', 56, 16, (0xF800, 0x07E0, 0x001F, 0), False)
PY
(
  cd pictures
  profile=$(mktemp -d)
  soffice -env:UserInstallation=file://"$profile" --headless --convert-to wmf margins.svg polygons.svg >/dev/null 2>&1
  mkdir -p office
  soffice -env:UserInstallation=file://"$profile" --headless --convert-to png --outdir office \
    margins.wmf polygons.wmf window-only.wmf after-savedc.wmf symbol.wmf >/dev/null 2>&1
  rm -rf "$profile"
  for drawn in margins polygons window-only after-savedc symbol; do test -s "office/$drawn.png"; done
  for bmp in *.bmp; do convert "$bmp" -strip "PNG24:${bmp%.bmp}.magick.png"; done
  convert -size 7304x5478 xc:'#3060c0' -fill '#f0d020' -draw 'rectangle 0,0 3651,2738' -quality 90 photo-40mp.jpg
)
