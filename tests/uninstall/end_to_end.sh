#!/usr/bin/env bash
# Installs into a temporary home with scripts/install, starts the installed
# uninstaller from its folder under Xvfb, presses Enter on the welcome and on
# the final window as a person would, and checks that the installation is gone.
#   end_to_end.sh REPO_FOLDER PROGRAM_FOLDER
set -euo pipefail
repo=$1
programs=$2

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps installs it)"
done

# a fresh home, and in $stage the programs to install
new_home() {
  local with_template=$1 program
  work=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/uninstall-e2e-XXXXXX")")
  export HOME=$work/home
  unset XDG_CONFIG_HOME XDG_DATA_HOME
  mkdir -p "$HOME"

  # the uninstaller as built; the main programs and the template as built when
  # they are there, stand-ins otherwise
  stage=$work/stage
  mkdir -p "$stage"
  cp "$programs/uninstall" "$stage/"
  for program in Somvara somvara-cli; do
    if [ -f "$programs/$program" ]; then cp "$programs/$program" "$stage/"; else
      printf '#!/bin/sh\nexit 0\n' >"$stage/$program"; chmod 755 "$stage/$program"; fi
  done
  if [ "$with_template" = yes ]; then
    if [ -d "$programs/sablonas" ]; then cp -R "$programs/sablonas" "$stage/"; else
      mkdir -p "$stage/sablonas"; echo stand-in >"$stage/sablonas/GPM312.xlsx"; fi
  fi
}

# runs the uninstaller of the installation in $1 as a person would
uninstall_from() {
  local status=0
  DISPLAY=$display timeout 60 bash "$driver" "$1" "$work/uninstall.log" || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$work/uninstall.log" >&2 || true
    fail "driving the uninstaller failed ($status)"
  fi
  # the command interpreter removes the uninstaller once it has ended
  for _ in $(seq 100); do
    [ -e "$1/uninstall" ] || break
    sleep 0.1
  done
  [ ! -e "$1/uninstall" ] || fail "the uninstaller is still there"
}

scenario() {
  local with_template=$1
  new_home "$with_template"
  mkdir -p "$HOME/.config/Orvenda"
  printf '[SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kita]\nInstallLocation=/opt/kita\n' \
    >"$HOME/.config/Orvenda/registry.ini"
  dest="$HOME/Programos/Somvara; \$(touch INJECTED)"
  "$repo/scripts/install" --from "$stage" "$dest" >/dev/null 2>&1

  store=$HOME/.config/Orvenda/registry.ini
  menu=$HOME/.local/share/applications/Orvenda
  grep -qF 'InstallLocation='"$dest" "$store" || fail "the installer wrote no product key"
  [ -f "$HOME/Desktop/Somvara.desktop" ] || fail "the installer made no desktop shortcut"
  [ -f "$menu/Somvara/Uninstall.desktop" ] || fail "the installer made no menu entry for the uninstaller"
  [ -x "$dest/uninstall" ] || fail "the installer did not install the uninstaller"

  if [ "$with_template" = yes ]; then
    # the user's payer list and settings, which a reinstall finds again
    printf 'UAB Pavyzdys;123456789\r\n' >"$dest/asmenys.txt"
    printf '[NUSTATYMAI]\r\nasmuo=0\r\n' >"$dest/_nustatymai.ini"
  fi
  uninstall_from "$dest"
  ! grep -qiF '[SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Somvara]' "$store" || fail "the product key is still there"
  grep -qF '[SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Kita]' "$store" || fail "another program's key went too"
  [ ! -e "$HOME/Desktop/Somvara.desktop" ] || fail "the desktop shortcut is still there"
  [ ! -e "$menu" ] || fail "the menu folder is still there"
  if [ "$with_template" = yes ]; then
    # the template folder, the payer list and the settings stay, and with them the install folder
    left=$(find "$dest" -mindepth 1 -maxdepth 1 ! -name sablonas ! -name asmenys.txt ! -name _nustatymai.ini)
    [ -z "$left" ] || fail "more than the user's files are left: $left"
    [ "$(cat "$dest/asmenys.txt")" = $'UAB Pavyzdys;123456789\r' ] || fail "the payer list was not kept"
    [ -f "$dest/_nustatymai.ini" ] || fail "the settings were not kept"
    [ -n "$(ls -A "$dest/sablonas")" ] || fail "the template folder was emptied"
  else
    for _ in $(seq 50); do [ -e "$dest" ] || break; sleep 0.1; done
    [ ! -e "$dest" ] || fail "the install folder is still there: $(ls -A "$dest")"
  fi
  [ ! -e "$HOME/INJECTED" ] && [ ! -e "$dest/INJECTED" ] || fail "a path was run as a command"
  rm -rf "$work"
  echo "uninstalled (template folder: $with_template)"
}

# the uninstaller of one copy removes that copy and leaves another one alone
two_copies() {
  new_home yes
  local a=$HOME/A b=$HOME/B key='[SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Somvara]'
  local store=$HOME/.config/Orvenda/registry.ini
  "$repo/scripts/install" --from "$stage" "$a" >/dev/null 2>&1 || fail "installing A failed"
  "$repo/scripts/install" --from "$stage" "$b" >/dev/null 2>&1 || fail "installing B failed"
  (cd "$b" && find . | sort) >"$work/b-before"

  uninstall_from "$a"
  [ ! -e "$a/Somvara" ] || fail "A's program is still there"
  (cd "$b" && find . | sort) >"$work/b-after"
  cmp -s "$work/b-before" "$work/b-after" || fail "B changed: $(diff "$work/b-before" "$work/b-after")"
  grep -qxF "$key" "$store" && grep -qxF "InstallLocation=$b" "$store" || fail "B's key went with A"

  uninstall_from "$b"
  [ ! -e "$b/Somvara" ] || fail "B's program is still there"
  ! grep -qxF "$key" "$store" || fail "B's key is still there"
  rm -rf "$work"
  echo "uninstalled one of two copies"
}

# a server of its own; -displayfd picks a free display, so parallel tests do not collide
displayfile=$(mktemp "${TMPDIR:-/tmp}/uninstall-e2e-display-XXXXXX")
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
[ -s "$displayfile" ] || { kill "$xvfb"; fail "Xvfb did not start"; }
display=:$(head -n 1 "$displayfile")

work=""
driver=$(mktemp "${TMPDIR:-/tmp}/uninstall-e2e-drive-XXXXXX")
trap 'kill "$xvfb" 2>/dev/null; rm -f "$driver" "$displayfile"; [ -z "$work" ] || rm -rf "$work"' EXIT
cat >"$driver" <<'DRIVE'
set -euo pipefail
dest=$1
log=$2
cd "$dest"
./uninstall >"$log" 2>&1 &
pid=$!
# the welcome and the final window share their caption; the progress window has two blanks
caption='^"Somvara" pa'
welcome=$(timeout 20 xdotool search --sync --onlyvisible --name "$caption" | sed -n 1p)
[ -n "$welcome" ] || { echo "no welcome window" >&2; exit 1; }
xdotool key --window "$welcome" Return 2>/dev/null
final=""
for _ in $(seq 200); do
  final=$(xdotool search --onlyvisible --name "$caption" 2>/dev/null | grep -vx "$welcome" | head -n 1 || true)
  [ -n "$final" ] && break
  sleep 0.1
done
[ -n "$final" ] || { echo "no final window" >&2; kill "$pid"; exit 1; }
# the program ends on the key press, so sending the release may find no window
xdotool key --window "$final" Return 2>/dev/null || true
for _ in $(seq 200); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then echo "the uninstaller did not end" >&2; kill "$pid"; exit 1; fi
wait "$pid"
DRIVE
scenario yes
scenario no
two_copies
