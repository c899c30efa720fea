# shellcheck shell=bash
# The files the end-to-end tests give Somvara.exe, and what it must write from them.
# Sourced after person.sh; needs SOMVARA_CLI, somvara-cli.exe built beside Somvara.exe.

: "${SOMVARA_CLI:?}"

PAYER_NAME="UAB Bandymas"
PAYER_CODE=123456789
# the main window offers the previous year first
YEAR=$(($(date +%Y) - 1))

# The declaration somvara-cli writes for WORKBOOK with the test's payer and year, to OUT.
# somvara-cli's bytes are the recorded Linux ones (cli_program_example_bytes), so the window
# is compared with the Linux tool through it. The separator is the Lithuanian user's.
reference_declaration() {
  local workbook=$1 out=$2
  "$WINE" "$SOMVARA_CLI" generate "$workbook" --payer-name "$PAYER_NAME" --payer-code "$PAYER_CODE" \
    --year "$YEAR" --decimal-separator , -o "$out" >"$out.log" 2>&1 || {
    cat "$out.log" >&2
    fail "somvara-cli did not write the reference declaration for $workbook"
  }
}

# The bundled example with the text "980,5 Eur" in place of the number 980.5 in H7 of "GPM312 L":
# a line the workbook check warns about, which is still declared.
workbook_with_text_amount() {
  local out=$1 parts=$WORK_DIR/parts
  cp "$PROGRAM_DIR/examples/pavyzdys.xlsx" "$out"
  rm -rf "$parts"
  mkdir -p "$parts"
  (cd "$parts" && unzip -q "$out" xl/worksheets/sheet1.xml)
  local sheet=$parts/xl/worksheets/sheet1.xml
  grep -q '<c r="H7" s="2"><v>980.5</v></c>' "$sheet" || fail "the example has no 980.5 in H7 any more"
  sed -i 's|<c r="H7" s="2"><v>980.5</v></c>|<c r="H7" s="2" t="inlineStr"><is><t>980,5 Eur</t></is></c>|' "$sheet"
  (cd "$parts" && zip -q "$out" xl/worksheets/sheet1.xml)
}

# The whole payer file: one payer, in the file's ANSI text with Windows line ends.
write_payer_file() {
  printf '%s;%s\r\n' "$PAYER_NAME" "$PAYER_CODE" >"$1"
}
