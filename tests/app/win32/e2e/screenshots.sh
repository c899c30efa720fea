#!/usr/bin/env bash
# Pictures of Somvara.exe's windows under Wine, each cut to its window, for a person to look at:
#   tests/app/win32/e2e/screenshots.sh OUTDIR
# Run inside the Wine prefix and X display of scripts/test-windows (SOMVARA_SCREENSHOTS=OUTDIR
# scripts/test-windows does so); the programs are taken from build/windows/bin unless told.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 OUTDIR" >&2; exit 2; }
out=$(realpath -m "$1")
here=$(cd "$(dirname "$0")" && pwd)
bin=$here/../../../../build/windows/bin
: "${DISPLAY:?run under an X display}" "${WINEPREFIX:?run in a Wine prefix}"
export WINE=${WINE:-wine} PROGRAM_DIR=${PROGRAM_DIR:-$bin} WINDOW_INSPECT=${WINDOW_INSPECT:-$bin/window-inspect.exe}
export SOMVARA_CLI=${SOMVARA_CLI:-$bin/somvara-cli.exe} WORK_DIR=${WORK_DIR:-$out/work}
# as the Lithuanian user sees it
export LANG=lt_LT.UTF-8 LC_ALL=lt_LT.UTF-8
command -v import >/dev/null || { echo "screenshots need ImageMagick's import" >&2; exit 1; }
# shellcheck source=tests/app/win32/e2e/person.sh
source "$here/person.sh"
# shellcheck source=tests/app/win32/e2e/inputs.sh
source "$here/inputs.sh"
mkdir -p "$out"

# Saves the client area of the window CLASS/CAPTION (any class when empty) as OUTDIR/NAME.png,
# where window-inspect says it is on the screen.
picture() {
  local name=$1 class=$2 caption=$3 left top right bottom
  IFS=$'\t' read -r _ _ _ _ _ _ _ _ _ left top right bottom < <(
    inspect --wait 20 ${class:+--class "$class"} "$caption" | sed -n 1p) || fail "no window \"$caption\" to picture"
  # a moment for the window to finish drawing after it shows
  sleep 0.5
  import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$out/$name.png"
  echo "$out/$name.png"
}

mkdir -p "$program_folder"
write_payer_file "$program_folder/asmenys.txt"
workbook="$WORK_DIR/text-amount.xlsx"
workbook_with_text_amount "$workbook"
start_program
picture main-window "$MAIN_CLASS" Somvara

click "$MAIN_CLASS" Somvara btn_new
window_lines "$PAYER_CLASS" Asmuo 20 >/dev/null || fail "the payer dialog did not open"
type_text "UAB Naujas"
picture payer-dialog "$PAYER_CLASS" Asmuo
click "$PAYER_CLASS" Asmuo btn_cancel
wait_until 10 "the payer dialog to close" window_gone "$PAYER_CLASS" Asmuo

click "$MAIN_CLASS" Somvara btn_open
picture file-dialog "$FILE_DIALOG_CLASS" "Pasirinkite užpildytą GPM312 šabloną"
type_text "$(windows_path "$workbook")"
press Return
wait_until 20 "the workbook to be chosen" control_is "$MAIN_CLASS" Somvara lb_dok_pav $TEXT "$(basename "$workbook")"

click "$MAIN_CLASS" Somvara btn_gpm312
picture result-window "$RESULT_CLASS" "$RESULT_CAPTION"
press Return
wait_until 15 "the \"not opened\" box" \
  box_says "$ERROR_BOX" "Neįmanoma atidaryti failo GPM312.ffdata"
picture error-box "" "$ERROR_BOX"
press Return
wait_until 10 "the error box to close" box_gone "$ERROR_BOX"
picture main-window-written "$MAIN_CLASS" Somvara
press Escape
wait_until 15 "the program to end" program_ended
expect_no_crash

# the uninstaller's three windows beside them
bash "$here/../../../uninstall/win32/screenshots.sh" "$out"
