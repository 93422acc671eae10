#!/usr/bin/env bash
# Remakes docs/main-window.png, the README's picture of the main window: the
# built program on a short note that this script writes, under Xvfb with
# openbox, a title typed, made bold and larger, and a word found with the find
# panel, the window cut out of the screen and the PNG made small.
#   scripts/make-screenshot.sh [BUILD]     BUILD defaults to build
# Needs the packages of `scripts/setup-deps.sh test` (Xvfb, openbox, xdotool,
# x11-utils for xprop, ImageMagick, optipng).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

if [[ "${1:-}" != --inside ]]; then
  build=$(realpath "${1:-$here/build}")
  [[ -x "$build/app/tessaly" ]] || { echo "no $build/app/tessaly: build it first" >&2; exit 1; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # A copy of the program in a folder of its own keeps its settings file
  # there, fresh, instead of in the build's.
  mkdir -p "$work/bin" "$work/home" "$work/run"
  cp "$build/app/tessaly" "$build/app/tessaly-metafile-renderer" "$work/bin/"
  chmod 700 "$work/run"
  HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_STATE_HOME="$work/home/.local/state" LANG=C.UTF-8 \
    xvfb-run -a -s "-screen 0 800x560x24" "$0" --inside "$work"
  mkdir -p "$here/docs"
  cp "$work/shot.png" "$here/docs/main-window.png"
  if command -v optipng >/dev/null; then
    optipng -quiet -o5 -strip all "$here/docs/main-window.png"
  fi
  echo "wrote docs/main-window.png ($(stat -c %s "$here/docs/main-window.png") bytes)"
  exit 0
fi

work="$2"
cat >"$work/notes.txt" <<'EOF'
Tessaly edits plain text and RTF in one window.
The find panel above the text stays open while you type:
put a word in "Find This:", press Enter for the next one,
Shift+Enter for the one before, or F3 from anywhere.
Ctrl+S saves to the file the note came from.
EOF

openbox >/dev/null 2>&1 &
wm=$!
sleep 1
"$work/bin/tessaly" --open "$work/notes.txt" &
app=$!
cleanup() { kill "$app" "$wm" 2>/dev/null || true; }
trap cleanup EXIT

wid=""
for _ in $(seq 50); do
  wid=$(xdotool search --onlyvisible --name '^Tessaly$' 2>/dev/null | head -1 || true)
  [[ -n "$wid" ]] && break
  sleep 0.2
done
[[ -n "$wid" ]] || { echo "the main window did not appear" >&2; exit 1; }
sleep 1.5
xdotool windowsize --sync "$wid" 720 440
xdotool windowactivate --sync "$wid"
sleep 0.5

# Positions inside the window, as the toolbar is laid out.
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep 0.4; }
bold=(204 78)
size_box=(146 82)
find_box=(124 114)

# A title above the note, bold and in 14 points.
xdotool key ctrl+Home
xdotool type --delay 20 'A note on Tessaly'
xdotool key Return ctrl+Home shift+End
click "${bold[@]}"
click "${size_box[@]}"
xdotool key ctrl+a
xdotool type --delay 20 '14'
xdotool key Return
sleep 0.3

# A word found from the find panel.
click "${find_box[@]}"
xdotool type --delay 20 'panel'
xdotool key Return
xdotool mousemove --window "$wid" 600 300
sleep 1.5

# The window with its frame, cut out of the screen.
info=$(xwininfo -id "$wid")
field() { sed -n "s/^ *$1: *//p" <<<"$info"; }
X=$(field 'Absolute upper-left X') Y=$(field 'Absolute upper-left Y') WIDTH=$(field Width) HEIGHT=$(field Height)
# openbox tells the frame's size on the program's window.
read -r left right top bottom < <(xprop -id "$wid" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ',')
import -window root "$work/screen.png"
convert "$work/screen.png" -crop "$((WIDTH + left + right))x$((HEIGHT + top + bottom))+$((X - left))+$((Y - top))" +repage \
  "$work/shot.png"
