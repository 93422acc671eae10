#!/usr/bin/env bash
# Installs the Debian packages Tessaly needs, and nothing that is already there.
#   scripts/setup-deps.sh run     what building and running the editor needs
#   scripts/setup-deps.sh test    the above, plus what the test suite needs
#   scripts/setup-deps.sh bench   the above, plus what the benchmarks compare against
set -euo pipefail

level="${1:-run}"

run_pkgs=(
  cmake ninja-build g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libx11-dev libxtst-dev
  # the document layout reaches into Qt's text engine
  qt6-base-private-dev
  fonts-dejavu-core locales
  # sound, clips and discs
  qt6-multimedia-dev libcdio-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-libav timgm6mb-soundfont
  # tables and metafiles of the file viewer
  pxlib-dev libwmf-dev fonts-urw-base35
  # the desktop's mail program for Send File
  xdg-utils
)
test_pkgs=(
  xvfb xauth xdotool openbox x11-utils valgrind poppler-utils desktop-file-utils
  clang libclang-rt-14-dev clang-format
  # the fuzz build's own copies of the readers' libraries, from Debian's sources
  dpkg-dev intltool autoconf automake libtool
  # peers that make and check the fixtures
  libreoffice-writer-nogui libreoffice-draw-nogui libreoffice-calc-nogui libreoffice-base-drivers
  imagemagick icoutils sox ffmpeg python3-dbf
  pulseaudio pulseaudio-utils
  # a desktop's own palette (a dark one) for trying the toolbar's pictures
  qt6ct
  # the README's picture of the main window (scripts/make-screenshot.sh)
  optipng
)
bench_pkgs=(
  xxd unrtf sed procps
  # the key, open and start-up benchmarks: X's damage reports, the editors measured beside ours
  libxdamage-dev featherpad kwrite
  # the file viewer's table benchmark
  dbview
)

pkgs=("${run_pkgs[@]}")
case "$level" in
  run) ;;
  test) pkgs+=("${test_pkgs[@]}") ;;
  bench) pkgs+=("${test_pkgs[@]}" "${bench_pkgs[@]}") ;;
  *) echo "usage: $0 run|test|bench" >&2; exit 2 ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

if [[ $(id -u) -eq 0 ]]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "Missing packages (${missing[*]}) and no way to become root to install them." >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
