#!/usr/bin/env bash
# Runs one test program in a clean environment: a private runtime folder,
# a fixed time zone, and either the offscreen platform or a real X server.
set -euo pipefail
xvfb=0
if [[ "${1:-}" == "--xvfb" ]]; then xvfb=1; shift; fi
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
export TZ="${TZ:-UTC}"
export HOME="$runtime/home"
mkdir -p "$HOME"
if ((xvfb)); then
  export QT_QPA_PLATFORM=xcb
  xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
else
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM_OVERRIDE:-offscreen}"
  "$@"
fi
