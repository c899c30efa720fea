#!/usr/bin/env bash
# A person's first declaration with Somvara.exe: a fresh program folder, a new payer typed in,
# the bundled example chosen through the file dialog, "Formuoti formą", then Esc.
set -euo pipefail
here=$(dirname "$0")
# shellcheck source=tests/app/win32/e2e/person.sh
source "$here/person.sh"
# shellcheck source=tests/app/win32/e2e/inputs.sh
source "$here/inputs.sh"

start_program
lines=$(window_lines "$MAIN_CLASS" Somvara)

# --- the window as it opens: no payer, no workbook, the years from 2020 with the previous one chosen
years=$(seq 2020 $((YEAR + 1)) | paste -sd $'\t')
while IFS='|' read -r name field_number expected; do
  expect_equal "$name, field $field_number" "$(control "$name" <<<"$lines" | field "$field_number")" "$expected"
done <<EOF
btn_gpm312|$ENABLED|0
btn_papildyti|$ENABLED|0
btn_open|$ENABLED|1
btn_new|$ENABLED|1
dt_metai|$TEXT|$YEAR
dt_metai|$ENTRIES|$years
lb_dok_pav|$TEXT|Dokumentas nepasirinktas
cb_asmuo|$SELECTED|-1
EOF

# --- a new payer: "Įvesti" waits for both fields; the code field takes digits only
click "$MAIN_CLASS" Somvara btn_new
window_lines "$PAYER_CLASS" Asmuo 20 >/dev/null || fail "the payer dialog did not open"
expect_equal "btn_ok with both fields empty" "$(window_lines "$PAYER_CLASS" Asmuo | control btn_ok | field $ENABLED)" 0
expect_equal "lb_refused hidden at first" "$(window_lines "$PAYER_CLASS" Asmuo | control lb_refused | field $VISIBLE)" 0
# a ";" is refused, and the dialog says why; the next letter taken hides it again
type_text ";"
wait_until 10 "lb_refused to say why the ; went" control_is "$PAYER_CLASS" Asmuo lb_refused $VISIBLE 1
expect_equal "ed_pav without the ;" "$(window_lines "$PAYER_CLASS" Asmuo | control ed_pav | field $TEXT)" ""
expect_equal "lb_refused text" "$(window_lines "$PAYER_CLASS" Asmuo | control lb_refused | field $TEXT)" \
  "Kabliataškio „;“ pavadinime būti negali: juo sąraše skiriamas kodas."
type_text "$PAYER_NAME"
wait_until 10 "ed_pav to show the typed name" control_is "$PAYER_CLASS" Asmuo ed_pav $TEXT "$PAYER_NAME"
expect_equal "lb_refused hidden again" "$(window_lines "$PAYER_CLASS" Asmuo | control lb_refused | field $VISIBLE)" 0
# Enter in a field with the code still empty leaves the dialog open
press Return
sleep 0.5
window_shown "$PAYER_CLASS" Asmuo || fail "Enter closed the payer dialog with the code empty"
expect_equal "btn_ok with the code empty" "$(window_lines "$PAYER_CLASS" Asmuo | control btn_ok | field $ENABLED)" 0
click "$PAYER_CLASS" Asmuo ed_im_kodas
type_text "12a3"
wait_until 10 "ed_im_kodas to keep the digits only" control_is "$PAYER_CLASS" Asmuo ed_im_kodas $TEXT "123"
type_text "456789"
wait_until 10 "btn_ok to be enabled with both fields filled" control_is "$PAYER_CLASS" Asmuo btn_ok $ENABLED 1
press BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
wait_until 10 "btn_ok to be disabled again with the code erased" control_is "$PAYER_CLASS" Asmuo btn_ok $ENABLED 0
type_text "$PAYER_CODE"
wait_until 10 "btn_ok to be enabled again" control_is "$PAYER_CLASS" Asmuo btn_ok $ENABLED 1
# Enter in the code field presses "Įvesti"
press Return
wait_until 10 "the payer dialog to close" window_gone "$PAYER_CLASS" Asmuo

wait_until 10 "cb_asmuo to show the new payer" control_is "$MAIN_CLASS" Somvara cb_asmuo $TEXT "$PAYER_NAME"
expected_file=$(printf '%s;%s\r\n' "$PAYER_NAME" "$PAYER_CODE" | od -c)
expect_equal "asmenys.txt" "$(od -c <"$program_folder/asmenys.txt")" "$expected_file"

# --- the bundled example through the file dialog, then "Formuoti formą"
choose_workbook "$program_folder/examples/pavyzdys.xlsx"
wait_until 10 "btn_gpm312 to be enabled" control_is "$MAIN_CLASS" Somvara btn_gpm312 $ENABLED 1
click "$MAIN_CLASS" Somvara btn_gpm312

# the result window first, with the totals of the rows; Enter closes it
result=$(window_lines "$RESULT_CLASS" "$RESULT_CAPTION" 30) || fail "no result window after \"Formuoti formą\""
grep -qF "Priedas GPM312L: " <<<"$result" || fail "the result window does not give the payment rows"
grep -qF "Įspėjimų nėra." <<<"$result" || fail "the result window does not say there are no warnings"
[ -f "$program_folder/formos/GPM312 santrauka.html" ] || fail "no summary page beside the declaration"
press Return
wait_until 10 "the result window to close" window_gone "$RESULT_CLASS" "$RESULT_CAPTION"

# no program opens .ffdata in the test's prefix: the box says so and names the file
box=$(box_lines "$ERROR_BOX" 30) || fail "no error box after the result window"
grep -qF "Neįmanoma atidaryti failo GPM312.ffdata" <<<"$box" || fail "the error box does not say it could not open the file"
reference_declaration "$program_folder/examples/pavyzdys.xlsx" "$WORK_DIR/reference.ffdata"
cmp "$program_folder/formos/GPM312.ffdata" "$WORK_DIR/reference.ffdata" ||
  fail "formos/GPM312.ffdata differs from somvara-cli's declaration for the same inputs"
press Return
wait_until 10 "the error box to close" box_gone "$ERROR_BOX"
wait_until 10 "lb_action to name the written declaration" lb_action_names_declaration

# --- Esc closes the program
press Escape
wait_until 15 "the program to end after Esc" program_ended
expect_no_crash
echo "PASS"
