#!/usr/bin/env bash
# The Windows setup under Wine, silent (/S) as a script or an administrator would run it: what
# it installs, that an update keeps the user's files, and that it refuses folders it must not take.
# Needs, beside what setup.sh needs: UPDATE_SETUP (the same setup, counting EARLIER_TEMPLATE as a
# shipped template too), VERSION (the project version), WINDOW_INSPECT (window-inspect.exe) and
# an X display.
# the cases are tables of commands, run later with their own variables
# shellcheck disable=SC2016,SC2034,SC1003
set -euo pipefail
here=$(dirname "$0")
# shellcheck source=tests/packaging/windows/setup.sh
source "$here/setup.sh"
: "${UPDATE_SETUP:?}" "${EARLIER_TEMPLATE:?}" "${VERSION:?}" "${WINDOW_INSPECT:?}"

tmp_root=$WORK_DIR/folders
default_folder=$(unix_path "$("$WINE" cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')")/Programs/Orvenda/Somvara
cleanup() {
  delete_product_key
  remove_shortcuts
  rm -rf "$default_folder"
}
trap cleanup EXIT
sum() { sha256sum <"$1" | cut -d ' ' -f 1; }

# --- a fresh installation -----------------------------------------------------------------
cleanup
if run_setup "$SETUP" ""; then
  check_installation "the default folder" "$default_folder"
else
  fail "installing into the default folder failed: $(cat "$WORK_DIR/setup.err")"
fi
cleanup
# a trailing backslash, blanks and Lithuanian letters: the key names the folder as it is
folder="$tmp_root/Programos ąčęėįšųūž/Somvara"
if run_setup "$SETUP" "$(windows_path "$folder")\\"; then
  check_installation "a folder with blanks and Lithuanian letters" "$folder"
else
  fail "installing into $folder failed: $(cat "$WORK_DIR/setup.err")"
fi

# --- an update keeps the user's files -----------------------------------------------------
# every file but the programs, the example and the template
user_files() {
  (cd "$1" && find . -type f ! -path ./sablonas/GPM312.xlsx ! -path ./Somvara.exe ! -path ./somvara-cli.exe \
    ! -path ./uninstall.exe ! -path ./pavyzdys.xlsx -exec sha256sum {} + | sort)
}
changed_template=$WORK_DIR/changed.xlsx
printf 'filled in by the user\n' >"$changed_template"
update_case() {  # name, what the user did to the template, the template expected after it, [setup]
  local name=$1 folder=$tmp_root/update/$1 update_setup=${4:-$UPDATE_SETUP}
  rm -rf "$folder"
  run_setup "$SETUP" "$(windows_path "$folder")" || { fail "$name: first install failed"; return; }
  mkdir -p "$folder/formos"
  printf 'UAB Pavyzdys;123456789\r\n' >"$folder/asmenys.txt"
  printf '[Nustatymai]\r\nasmuo=0\r\n' >"$folder/_nustatymai.ini"
  printf '<FFData/>\n' >"$folder/formos/x.ffdata"
  printf 'saved workbook\n' >"$folder/sablonas/imone.xlsx"
  # a program the update must renew
  printf 'not the program\n' >"$folder/Somvara.exe"
  eval "$2"
  user_files "$folder" >"$WORK_DIR/before"
  [ "$(wc -l <"$WORK_DIR/before")" -eq 4 ] || fail "$name: the user's files were not all made"
  run_setup "$update_setup" "$(windows_path "$folder")" ||
    { fail "$name: the update failed: $(cat "$WORK_DIR/setup.err")"; return; }
  user_files "$folder" >"$WORK_DIR/after"
  cmp -s "$WORK_DIR/before" "$WORK_DIR/after" ||
    fail "$name: the user's files changed: $(diff "$WORK_DIR/before" "$WORK_DIR/after")"
  [ "$(sum "$folder/sablonas/GPM312.xlsx")" = "$(sum "$3")" ] || fail "$name: the template is not $3"
  cmp -s "$folder/Somvara.exe" "$PROGRAM_DIR/Somvara.exe" || fail "$name: Somvara.exe was not renewed"
}
built_template=$PROGRAM_DIR/sablonas/GPM312.xlsx
update_case "template as an earlier setup wrote it" 'cp "$EARLIER_TEMPLATE" "$folder/sablonas/GPM312.xlsx"' \
  "$built_template"
update_case "template changed" 'cp "$changed_template" "$folder/sablonas/GPM312.xlsx"' "$changed_template"
update_case "template deleted" 'rm "$folder/sablonas/GPM312.xlsx"' "$built_template"
update_case "template as this setup writes it" ':' "$built_template"
# what the earlier setup wrote would be the user's for any other setup
update_case "earlier template, setup not knowing it" 'cp "$EARLIER_TEMPLATE" "$folder/sablonas/GPM312.xlsx"' \
  "$EARLIER_TEMPLATE" "$SETUP"

# --- a running program stops an update before anything is written -----------------------
running_case() {
  local folder=$tmp_root/running
  rm -rf "$folder"
  run_setup "$SETUP" "$(windows_path "$folder")" || { fail "running program: install failed"; return; }
  printf 'UAB Pavyzdys;123456789\r\n' >"$folder/asmenys.txt"
  (cd "$folder" && exec "$WINE" ./Somvara.exe) </dev/null >/dev/null 2>&1 &
  local program=$!
  if "$WINE" "$WINDOW_INSPECT" --wait 30 --class SomvaraMainWindow Somvara >/dev/null 2>&1; then
    local before rc=0
    before=$(cd "$folder" && find . -printf '%p %s %T@\n' | sort)
    run_setup "$UPDATE_SETUP" "$(windows_path "$folder")" || rc=$?
    [ "$rc" -eq 2 ] || fail "running program: the update ended with $rc, not 2"
    grep -qF "Somvara dabar veikia" "$WORK_DIR/setup.err" ||
      fail "running program: no clear message: $(cat "$WORK_DIR/setup.err")"
    [ "$(cd "$folder" && find . -printf '%p %s %T@\n' | sort)" = "$before" ] || fail "running program: files changed"
  else
    fail "running program: Somvara.exe showed no window"
  fi
  kill "$program" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
}
running_case

# --- folders that hold other files, or where a person keeps files, are refused ------------
# the folder's entries, sizes and times (Temp: where the setup unpacks its helpers, away again)
# (a folder watched one level deep is shared with Wine, which keeps writing below it: names only)
snapshot() {
  if [ "$2" -eq 1 ]; then
    (cd "$1" && find . -maxdepth 1 -printf '%p %y\n' | sort)
  else
    (cd "$1" && find . -printf '%p %y %s %T@\n' | sort)
  fi
}
# a table's field, with the variables and commands in it run
expand() { case $1 in *'$'*) eval "printf '%s' \"$1\"" ;; *) printf '%s' "$1" ;; esac; }
profile=$(unix_path "$("$WINE" cmd /c echo %USERPROFILE% 2>/dev/null | tr -d '\r')")
drive_c=$(unix_path 'C:\')
refuse_case() {  # name, install folder (Windows path), folder to watch, depth watched, message, setup
  local name=$1 windows=$2 watched=$3 depth=$4 message=$5
  rm -rf "$tmp_root/refused"
  mkdir -p "$tmp_root/refused"
  eval "$6"
  delete_product_key
  remove_shortcuts
  local before rc=0
  before=$(snapshot "$watched" "$depth")
  run_setup "$SETUP" "$windows" || rc=$?
  [ "$rc" -eq 2 ] || fail "$name: the setup ended with $rc, not 2"
  grep -qF "$message" "$WORK_DIR/setup.err" || fail "$name: no clear message: $(cat "$WORK_DIR/setup.err")"
  [ "$(snapshot "$watched" "$depth")" = "$before" ] || fail "$name: the folder changed"
  ! key_exists "$PRODUCT_KEY" || fail "$name: the product key was written"
  local lnk
  while IFS= read -r lnk; do [ ! -e "$lnk" ] || fail "$name: $lnk was made"; done < <(shortcut_files)
}
refused=$tmp_root/refused
while IFS='|' read -r name folder watched depth message setup_commands; do
  refuse_case "$name" "$(expand "$folder")" "$(expand "$watched")" "$depth" "$message" "$setup_commands"
done <<'EOF'
a folder with a document|$(windows_path "$refused/dok")|$refused|100|yra ne Somvara failų (laiskas.odt)|mkdir "$refused/dok"; echo laiškas >"$refused/dok/laiskas.odt"
an installation with a stray file|$(windows_path "$refused/S")|$refused|100|yra ne Somvara failų (pastabos.txt)|mkdir -p "$refused/S/sablonas"; touch "$refused/S/Somvara.exe" "$refused/S/pastabos.txt"
many strangers, five named|$(windows_path "$refused/S")|$refused|100|yra ne Somvara failų (a, b, c, d, e ir kt.)|mkdir "$refused/S"; touch "$refused/S/"{a,b,c,d,e,f}
a file|$(windows_path "$refused/laiskas.odt")|$refused|100|yra failas, o ne aplankas|echo laiškas >"$refused/laiskas.odt"
the profile folder|%USERPROFILE%|$profile|1|jūsų asmeninių failų aplankas|:
the desktop|%USERPROFILE%\Desktop|$desktop_folder|1|jūsų asmeninių failų aplankas|:
a drive root|C:\|$drive_c|1|Disko šaknis „C:\“|:
EOF

# --- the folder page as a person sees it: its subtitle in our words, not NSIS's typo ---------
# the setup's caption, which changes from page to page
setup_caption() {
  "$WINE" "$WINDOW_INSPECT" --list 2>/dev/null |
    awk -F'\t' '$1 == 1 && $2 == "#32770" && index($3, "Somvara") { print $3; exit }'
}
# the lines of the setup's window, whatever its caption now
setup_lines() {
  local caption
  caption=$(setup_caption)
  [ -n "$caption" ] && "$WINE" "$WINDOW_INSPECT" "$caption" 2>/dev/null
}
folder_page_case() {
  local subtitle="Pasirinkite aplanką, į kurį bus įdiegta Somvara." lines=""
  "$WINE" "$SETUP" </dev/null >/dev/null 2>&1 &
  local setup=$!
  for _ in $(seq 150); do
    lines=$(setup_lines || true)
    grep -qF "Sveiki atvykę" <<<"$lines" && break
    sleep 0.2
  done
  if ! grep -qF "Sveiki atvykę" <<<"$lines"; then
    fail "folder page: the setup showed no welcome page: $lines"
  else
    # "Toliau" on the welcome page
    xdotool key Return
    for _ in $(seq 50); do
      lines=$(setup_lines || true)
      grep -qF "$subtitle" <<<"$lines" && break
      sleep 0.2
    done
    grep -qF "$subtitle" <<<"$lines" || fail "folder page: not its subtitle of ours: $lines"
    ! grep -qF "į kūri" <<<"$lines" || fail "folder page: NSIS's typo is shown: $lines"
  fi
  # "Nutraukti", and yes to the question it asks; ended outright when it does not go
  xdotool key Escape
  sleep 1
  xdotool key Return
  for _ in $(seq 50); do
    kill -0 "$setup" 2>/dev/null || break
    sleep 0.2
  done
  kill -9 "$setup" 2>/dev/null || true
  wait "$setup" 2>/dev/null || true
}
folder_page_case

[ "$failed" -eq 0 ] || exit 1
echo "PASS"
