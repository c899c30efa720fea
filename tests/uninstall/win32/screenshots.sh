#!/usr/bin/env bash
# Pictures of the uninstaller's three windows under Wine, each cut to its client area, for a
# person to look at:
#   tests/uninstall/win32/screenshots.sh OUTDIR
# Run inside a Wine prefix and on an X display (tests/app/win32/e2e/screenshots.sh calls it
# there); the programs are taken from build/windows/bin unless told. Nothing is removed: the
# windows are shown by uninstall-show-window over a fake system.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 OUTDIR" >&2; exit 2; }
out=$(realpath -m "$1")
here=$(cd "$(dirname "$0")" && pwd)
bin=$here/../../../build/windows/bin
: "${DISPLAY:?run under an X display}" "${WINEPREFIX:?run in a Wine prefix}"
WINE=${WINE:-wine}
WINDOW_INSPECT=${WINDOW_INSPECT:-$bin/window-inspect.exe}
SHOW_WINDOW=${SHOW_WINDOW:-$bin/uninstall-show-window.exe}
command -v import >/dev/null || { echo "screenshots need ImageMagick's import" >&2; exit 1; }
mkdir -p "$out"

# Shows WINDOW (welcome, progress, end) of class CLASS captioned CAPTION and saves its client
# area as OUTDIR/NAME.png.
picture() {
  local name=$1 window=$2 class=$3 caption=$4 line left top right bottom
  "$WINE" "$SHOW_WINDOW" "$window" </dev/null >/dev/null 2>&1 &
  local shown=$!
  line=$("$WINE" "$WINDOW_INSPECT" --wait 20 --class "$class" "$caption" 2>/dev/null | sed -n 1p) || {
    kill "$shown" 2>/dev/null || true
    echo "no window \"$caption\" to picture" >&2
    exit 1
  }
  IFS=$'\t' read -r _ _ _ _ _ _ _ _ _ left top right bottom <<<"$line"
  # a moment for the window to finish drawing after it shows
  sleep 0.5
  import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$out/$name.png"
  kill "$shown"
  wait "$shown" 2>/dev/null || true
  echo "$out/$name.png"
}

picture uninstall-welcome welcome SomvaraUninstallWelcome '"Somvara" pašalinimas'
picture uninstall-progress progress SomvaraUninstallProgress '"Somvara"  pašalinimas'
picture uninstall-end end SomvaraUninstallEnd '"Somvara" pašalinimas'
