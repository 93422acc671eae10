#!/usr/bin/env bash
# Runs one test program in a clean environment: a private runtime folder,
# a fixed time zone, and either the offscreen platform or a real X server,
# with openbox managing its windows when --openbox asks for one.
set -euo pipefail
xvfb=0
wm=0
case "${1:-}" in
  --xvfb) xvfb=1; shift ;;
  --openbox) xvfb=1; wm=1; shift ;;
  --in-openbox)
    # Inside the X server: the window manager first, then the program.
    shift
    ready=$(mktemp -u)
    openbox --sm-disable --startup "touch $ready" >/dev/null 2>&1 &
    wm_pid=$!
    trap 'kill "$wm_pid" 2>/dev/null || true; rm -f "$ready"' EXIT
    for _ in $(seq 100); do
      [[ -e "$ready" ]] && break
      sleep 0.1
    done
    [[ -e "$ready" ]] || { echo "openbox did not start" >&2; exit 1; }
    "$@"
    exit $?
    ;;
esac
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
export TZ="${TZ:-UTC}"
export HOME="$runtime/home"
mkdir -p "$HOME"
if ((wm)); then
  export QT_QPA_PLATFORM=xcb
  xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --in-openbox "$@"
elif ((xvfb)); then
  export QT_QPA_PLATFORM=xcb
  xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
else
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM_OVERRIDE:-offscreen}"
  "$@"
fi
