#!/usr/bin/env bash
# A workbook with a text amount: Somvara.exe warns with the check's count, and still writes
# the declaration that somvara-cli writes for it.
set -euo pipefail
here=$(dirname "$0")
# shellcheck source=tests/app/win32/e2e/person.sh
source "$here/person.sh"
# shellcheck source=tests/app/win32/e2e/inputs.sh
source "$here/inputs.sh"

# a payer entered earlier: the program starts with it chosen
mkdir -p "$program_folder"
write_payer_file "$program_folder/asmenys.txt"
# an ASCII name: xdotool types only the letters of the keyboard map
workbook="$WORK_DIR/text-amount.xlsx"
workbook_with_text_amount "$workbook"

start_program
wait_until 10 "cb_asmuo to show the payer of asmenys.txt" control_is "$MAIN_CLASS" Somvara cb_asmuo $TEXT "$PAYER_NAME"
choose_workbook "$workbook"
wait_until 10 "btn_gpm312 to be enabled" control_is "$MAIN_CLASS" Somvara btn_gpm312 $ENABLED 1
click "$MAIN_CLASS" Somvara btn_gpm312

box=$(window_lines "$RESULT_CLASS" "$RESULT_CAPTION" 30) || fail "no result window after \"Formuoti formą\""
# two warnings for H7: the text is not a number, and the line is left with no positive amount
grep -qF "Tikrinant darbaknygę rasta įspėjimų: 2." <<<"$box" || fail "the result window does not give the check's count"
grep -qF "GPM312 L!H7" <<<"$box" || fail "the result window does not list the warnings"
reference_declaration "$workbook" "$WORK_DIR/reference.ffdata"
grep -qF "980,5 Eur" "$WORK_DIR/reference.ffdata.log" || fail "somvara-cli does not warn about the text amount"
cmp "$program_folder/formos/GPM312.ffdata" "$WORK_DIR/reference.ffdata" ||
  fail "formos/GPM312.ffdata differs from somvara-cli's declaration for the same inputs"

# after the result window, the program tries to open the declaration: the "not opened" box follows
press Return
wait_until 15 "the \"not opened\" box after the result window" \
  box_says "$ERROR_BOX" "Neįmanoma atidaryti failo GPM312.ffdata"
press Return
wait_until 10 "the error box to close" box_gone "$ERROR_BOX"
# the window goes on: it shows where the declaration went
wait_until 10 "lb_action to name the written declaration" lb_action_names_declaration
expect_no_crash
echo "PASS"
