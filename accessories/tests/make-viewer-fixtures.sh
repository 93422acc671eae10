#!/usr/bin/env bash
# Makes the viewer's test files with their usual producers:
#   make-viewer-fixtures.sh <folder> <paradox-fixture-writer>
# Good files of each kind, and broken ones (cut short, random bytes).
set -euo pipefail
out="$1"
paradox_writer="$2"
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

/usr/bin/python3 - <<'PY'
import datetime, dbf
table = dbf.Table('people.dbf', 'NAME C(20); BORN D; OK L; PRICE N(8,2); NOTES M', dbf_type='db3', codepage='cp1252')
table.open(dbf.READ_WRITE)
table.append(('Anna', datetime.date(2001, 2, 3), True, 12.5, 'memo of Anna\nsecond line'))
table.append(('Gone', datetime.date(1999, 1, 1), False, 1.0, 'deleted memo'))
table.append(('B\u00e9la', None, False, 3.25, 'caf\u00e9 memo'))
dbf.delete(table[1])
table.close()
PY
"$paradox_writer" people.db after-deletions.db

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
