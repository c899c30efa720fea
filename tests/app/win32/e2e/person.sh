# shellcheck shell=bash
# What a person does with Somvara.exe under Wine: look at its windows, click, type, wait.
# Sourced by the end-to-end tests and the screenshots. Needs, from the environment:
#   WINE            the Wine loader (the tests' emulator)
#   PROGRAM_DIR     the built program folder: Somvara.exe, sablonas/, examples/
#   WINDOW_INSPECT  window-inspect.exe
#   WORK_DIR        a folder of this run's own (cleared first)
# and a Wine prefix and an X display, which scripts/test-windows sets up.

: "${WINE:?}" "${PROGRAM_DIR:?}" "${WINDOW_INSPECT:?}" "${WORK_DIR:?}"
rm -rf "$WORK_DIR"
mkdir -p "$WORK_DIR"
# the program's copy, with the files it writes beside itself; a long name with spaces, so the
# status line has to shorten the declaration's path wherever the build folder is
program_folder="$WORK_DIR/Somvara program folder, named long enough for the status line to shorten"

# shellcheck disable=SC2034  # the names below are for the scripts that source this one
MAIN_CLASS=SomvaraMainWindow
PAYER_CLASS=SomvaraPayerDialog
RESULT_CLASS=SomvaraResultWindow
RESULT_CAPTION="Deklaracija įrašyta"
FILE_DIALOG_CLASS='#32770'
# message boxes are captioned by kind; a plain one is the system's, one with details or a
# second button Somvara's own, so they are found by caption alone
ERROR_BOX=Klaida
WARNING_BOX=Įspėjimas

# window-inspect's lines: NAME CLASS ENABLED VISIBLE LEFT TOP RIGHT BOTTOM TEXT [SELECTED ENTRY...]
inspect() { "$WINE" "$WINDOW_INSPECT" "$@" 2>/dev/null; }

# The lines of the window CLASS captioned CAPTION, waiting up to SECONDS for it; false when it never shows.
window_lines() {
  local class=$1 caption=$2 seconds=${3:-0}
  inspect --wait "$seconds" --class "$class" "$caption"
}

# The line of one control, by object name, in the lines on stdin. It reads them all: a
# writer cut off by an early end would fail the pipeline.
control() { awk -F'\t' -v name="$1" '$1 == name && !found { print; found = 1 }'; }
# One field of a control's line, tab-separated from ENTRIES on.
field() { cut -f "$1"; }
# shellcheck disable=SC2034
ENABLED=3 VISIBLE=4 TEXT=9 SELECTED=10 ENTRIES=11-

# Polls COMMAND until it succeeds, for up to SECONDS; fails the test with WHAT otherwise.
wait_until() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "waited ${seconds}s for: $what"
    sleep 0.2
  done
}

# True when the control NAME of the window CLASS/CAPTION has FIELD equal to VALUE.
control_is() {
  local class=$1 caption=$2 name=$3 field_number=$4 value=$5
  [ "$(window_lines "$class" "$caption" | control "$name" | field "$field_number")" = "$value" ]
}

# The lines of the message box CAPTION, waiting up to SECONDS for it.
box_lines() { inspect --wait "${2:-0}" "$1"; }
# True when the message box CAPTION shows TEXT.
box_says() { grep -qF "$2" <<<"$(box_lines "$1")"; }
box_gone() { ! box_lines "$1" >/dev/null; }

window_shown() { window_lines "$1" "$2" >/dev/null; }
window_gone() { ! window_shown "$1" "$2"; }

# Clicks the middle of the control NAME of the window CLASS/CAPTION, as a person would with the mouse.
click() {
  local class=$1 caption=$2 name=$3 line
  line=$(window_lines "$class" "$caption" 10 | control "$name")
  [ -n "$line" ] || fail "no control $name to click in the window \"$caption\""
  local left top right bottom
  IFS=$'\t' read -r _ _ _ _ left top right bottom _ <<<"$line"
  xdotool mousemove $(((left + right) / 2)) $(((top + bottom) / 2)) click 1
}

press() { xdotool key --delay 50 "$@"; }
type_text() { xdotool type --delay 30 "$1"; }

# Checks that ACTUAL equals EXPECTED, naming WHAT otherwise.
expect_equal() {
  local what=$1 actual=$2 expected=$3
  [ "$actual" = "$expected" ] || fail "$what: expected \"$expected\", got \"$actual\""
}

# Saves the whole screen as WORK_DIR/NAME.png (when ImageMagick is there).
screenshot() {
  command -v import >/dev/null || return 0
  import -window root "$WORK_DIR/$1.png" 2>/dev/null && echo "screenshot: $WORK_DIR/$1.png" >&2
}

# Stops the test, showing what is on the screen.
fail() {
  echo "FAIL: $*" >&2
  echo "--- top-level windows (visible, class, caption):" >&2
  inspect --list | grep '^1' >&2 || true
  inspect --list | awk -F'\t' '$1 == 1 && $3 != "" { print $2 "\t" $3 }' | sort -u |
    while IFS=$'\t' read -r class caption; do
      echo "--- $class \"$caption\":" >&2
      window_lines "$class" "$caption" >&2 || true
    done
  # what Wine said about the program: a crash shows here, with the debugger's backtrace once
  # the debugger has ended the program
  if grep -qs "starting debugger" "$WORK_DIR/program.log"; then
    for _ in $(seq 100); do
      program_running || break
      sleep 0.1
    done
  fi
  [ ! -s "$WORK_DIR/program.log" ] || { echo "--- the program's output:" >&2; cat "$WORK_DIR/program.log" >&2; }
  screenshot failure
  exit 1
}

# Starts a copy of the program in program_folder, which the caller may have given files already.
start_program() {
  mkdir -p "$program_folder"
  cp "$PROGRAM_DIR/Somvara.exe" "$program_folder/"
  cp -r "$PROGRAM_DIR/sablonas" "$PROGRAM_DIR/examples" "$program_folder/"
  (cd "$program_folder" && exec "$WINE" ./Somvara.exe) </dev/null >"$WORK_DIR/program.log" 2>&1 &
  program_pid=$!
  trap stop_program EXIT
  window_lines "$MAIN_CLASS" Somvara 30 >/dev/null || fail "the main window did not show"
}

program_running() { kill -0 "$program_pid" 2>/dev/null; }
program_ended() { ! program_running; }
# Wine ends a crashed program itself (scripts/test-windows turns the crash dialog off), so an
# ended program is checked for a crash too.
expect_no_crash() { ! grep -qs "Unhandled" "$WORK_DIR/program.log" || fail "the program crashed"; }

# A program left open by a failed test would stay in the shared Wine prefix; one that
# crashed into the debugger ends only when killed outright.
stop_program() {
  [ -n "${program_pid:-}" ] || return 0
  kill "$program_pid" 2>/dev/null || return 0
  for _ in $(seq 30); do
    program_running || break
    sleep 0.1
  done
  kill -9 "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
}

# True when the status line says where the declaration was written (its middle may be elided).
lb_action_names_declaration() {
  local status
  status=$(window_lines "$MAIN_CLASS" Somvara | control lb_action | field "$TEXT")
  [[ $status == "Deklaracija įrašyta: "*"GPM312.ffdata (L eilučių: "*", U eilučių: "*")" ]]
}

# The Windows path of a file, for typing into the file dialog.
windows_path() { "$WINE" winepath -w "$1" 2>/dev/null; }

# Chooses WORKBOOK through "Pasirinkti dokumentą" and its file dialog.
choose_workbook() {
  local workbook=$1
  click "$MAIN_CLASS" Somvara btn_open
  window_lines "$FILE_DIALOG_CLASS" "Pasirinkite užpildytą GPM312 šabloną" 20 >/dev/null ||
    fail "the file dialog did not open"
  type_text "$(windows_path "$workbook")"
  press Return
  wait_until 20 "the file dialog to close" window_gone "$FILE_DIALOG_CLASS" "Pasirinkite užpildytą GPM312 šabloną"
  wait_until 20 "lb_dok_pav to name $(basename "$workbook")" \
    control_is "$MAIN_CLASS" Somvara lb_dok_pav $TEXT "$(basename "$workbook")"
}
