#!/usr/bin/env bash
# Somvara installed by its setup and removed by its uninstaller as a person does it, under Wine
# on the X display: the setup run silently into the default folder, Somvara.exe started, then
# the installed uninstall.exe started as its shortcut or the list of installed apps starts it,
# and Enter pressed on the welcome window and on the final one. Afterwards the running program is gone,
# and so are the programs, the key and the shortcuts; the hidden command interpreter removes
# uninstall.exe and, once nothing else is in it, the folder. The files around stay.
# Needs, beside what setup.sh needs: WINDOW_INSPECT (window-inspect.exe) and an X display.
# shellcheck disable=SC2016  # the scenarios carry commands, run later with their own variables
set -euo pipefail
here=$(dirname "$0")
# shellcheck source=tests/packaging/windows/setup.sh
source "$here/setup.sh"
: "${WINDOW_INSPECT:?}"

CAPTION='"Somvara" pašalinimas'
inspect() { "$WINE" "$WINDOW_INSPECT" "$@" 2>/dev/null; }
# the object name of the shown top-level window captioned CAPTION (frm_1, frm_end), or nothing
wizard_window() { inspect "$CAPTION" | sed -n 1p | cut -f 1; }
wait_for() {  # seconds, what, command...
  local seconds=$1 what=$2 deadline
  shift 2
  deadline=$((SECONDS + seconds))
  until "$@"; do
    if [ $SECONDS -ge $deadline ]; then
      fail "waited ${seconds}s for $what"
      return 1
    fi
    sleep 0.2
  done
}
window_is() { [ "$(wizard_window)" = "$1" ]; }
screenshot() {
  command -v import >/dev/null || return 0
  import -window root "$WORK_DIR/$1.png" 2>/dev/null && echo "screenshot: $WORK_DIR/$1.png" >&2
}
ended() { ! kill -0 "$1" 2>/dev/null; }

folder=$(unix_path "$("$WINE" cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')")/Programs/Orvenda/Somvara
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  delete_product_key
  remove_shortcuts
  rm -rf "$folder" "$(dirname "$folder")/Kita programa" "$(dirname "$folder")/orvenda.txt" \
    "$(dirname "$(dirname "$folder")")/programos.txt" "$desktop_folder/Somvara.txt" \
    "$programs_folder/Kita programa.lnk"
}
trap cleanup EXIT

# One removal: install, optionally start Somvara.exe, run the wizard, check what is left.
#   scenario NAME START_PROGRAM(yes|no) BEFORE_REMOVAL(commands) EXPECTED_LEFT(the folder's entries)
#            STARTED_FROM(menu: from its folder, as the Start-menu shortcut starts it;
#                         apps: through the key's UninstallString, as the list of installed apps does)
scenario() {
  local name=$1 start_program=$2 before_removal=$3 expected_left=$4 started_from=$5
  cleanup
  pids=()
  # decoys beside and above the installation, on the desktop and in the Start menu
  mkdir -p "$(dirname "$folder")/Kita programa"
  echo kita >"$(dirname "$folder")/Kita programa/kita.exe"
  echo orvenda >"$(dirname "$folder")/orvenda.txt"
  mkdir -p "$(dirname "$(dirname "$folder")")"
  echo programos >"$(dirname "$(dirname "$folder")")/programos.txt"
  echo darbalaukis >"$desktop_folder/Somvara.txt"
  mkdir -p "$programs_folder"
  echo meniu >"$programs_folder/Kita programa.lnk"
  local decoys=("$(dirname "$folder")/Kita programa/kita.exe" "$(dirname "$folder")/orvenda.txt"
    "$(dirname "$(dirname "$folder")")/programos.txt" "$desktop_folder/Somvara.txt" "$programs_folder/Kita programa.lnk")
  local decoy_sums
  decoy_sums=$(sha256sum "${decoys[@]}")

  run_setup "$SETUP" "" || { fail "$name: the setup failed: $(cat "$WORK_DIR/setup.err")"; return; }
  check_installation "$name" "$folder"
  [ "$failed" -eq 0 ] || return

  local program=""
  if [ "$start_program" = yes ]; then
    (cd "$folder" && exec "$WINE" ./Somvara.exe) </dev/null >"$WORK_DIR/program.log" 2>&1 &
    program=$!
    pids+=("$program")
    inspect --wait 30 --class SomvaraMainWindow Somvara >/dev/null || { fail "$name: Somvara.exe showed no window"; return; }
  fi
  eval "$before_removal"

  if [ "$started_from" = menu ]; then
    (cd "$folder" && exec "$WINE" ./uninstall.exe) </dev/null >"$WORK_DIR/uninstall.log" 2>&1 &
  else
    # Wine's list of installed programs runs UninstallString and waits for it
    "$WINE" uninstaller --remove Somvara </dev/null >"$WORK_DIR/uninstall.log" 2>&1 &
  fi
  local uninstaller=$!
  pids+=("$uninstaller")
  wait_for 30 "$name: the welcome window" window_is frm_1 || return
  screenshot "$name - welcome"
  xdotool key Return
  wait_for 60 "$name: the final window" window_is frm_end || { screenshot "$name - failure"; return; }
  screenshot "$name - final"
  xdotool key Return
  wait_for 20 "$name: the uninstaller to end" ended "$uninstaller" || return

  if [ -n "$program" ]; then
    wait_for 10 "$name: the running Somvara.exe to be ended" ended "$program" || true
    inspect --class SomvaraMainWindow Somvara >/dev/null && fail "$name: Somvara's window is still shown"
  fi
  ! key_exists "$PRODUCT_KEY" || fail "$name: the product key is still there"
  local lnk
  while IFS= read -r lnk; do [ ! -e "$lnk" ] || fail "$name: $lnk is still there"; done < <(shortcut_files)
  [ ! -e "$programs_folder/Orvenda" ] || fail "$name: the Start menu folder Orvenda is still there"

  # the command interpreter waits, bounded, for the uninstaller's end, then deletes it and the folder
  left() { (cd "$folder" 2>/dev/null && find . -mindepth 1 | LC_ALL=C sort | paste -sd ' ') || true; }
  settled() { [ ! -e "$folder/uninstall.exe" ] && [ "$(left)" = "$expected_left" ] && { [ -n "$expected_left" ] || [ ! -e "$folder" ]; }; }
  wait_for 40 "$name: the install folder to hold only \"$expected_left\" (it holds \"$(left)\")" settled || true
  if [ -z "$expected_left" ] && [ -e "$folder" ]; then fail "$name: the install folder is still there"; fi

  [ "$(sha256sum "${decoys[@]}" 2>&1)" = "$decoy_sums" ] || fail "$name: a file around the installation changed"
}

# the template stays in sablonas\, which holds the user's work; everything else goes
scenario "with the program running" yes ':' "./sablonas ./sablonas/GPM312.xlsx" menu
# with nothing of the user's left in it, the folder itself goes
scenario "nothing of the user's left" no 'rm -r "$folder/sablonas"' "" apps

[ "$failed" -eq 0 ] || exit 1
echo "PASS"
