#!/usr/bin/env bash
# Runs scripts/install in a temporary home: an update keeps what the user may
# have changed, and a folder that holds other files is refused.
#   install_test.sh REPO_FOLDER PROGRAM_FOLDER
set -euo pipefail
repo=$1
programs=$2
template=$programs/sablonas/GPM312.xlsx
list=$repo/scripts/shipped-templates.sha256

fail() { echo "FAIL: $*" >&2; failed=1; }
failed=0
sum() { sha256sum <"$1" | cut -d ' ' -f 1; }

[ -f "$template" ] || { echo "FAIL: $template is not built" >&2; exit 1; }
grep -qE "^$(sum "$template")( |\$)" "$list" ||
  { echo "FAIL: the built template is not listed; add it: sha256sum $template >>$list" >&2; exit 1; }

work=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/install-test-XXXXXX")")
trap 'chmod -R u+rwX "$work"; rm -rf "$work"' EXIT
export HOME=$work/home
unset XDG_CONFIG_HOME XDG_DATA_HOME SOMVARA_INSTALL_DIR
store=$HOME/.config/Orvenda/registry.ini

# a program folder as the build makes it, with the given template
stage() {
  local folder=$work/$1 program
  mkdir -p "$folder/sablonas"
  for program in Somvara somvara-cli uninstall; do
    printf '#!/bin/sh\nexit 0\n' >"$folder/$program"
    chmod 755 "$folder/$program"
  done
  cp "$2" "$folder/sablonas/GPM312.xlsx"
}
printf 'a template no installer shipped\n' >"$work/new.xlsx"
stage built "$template"
stage next "$work/new.xlsx"

install_from() { "$repo/scripts/install" --from "$work/$1" "$2" >"$work/out" 2>&1; }

# --- an update keeps the user's files ---------------------------------------
# every file but the programs, the installation's record and the template
user_files() {
  (cd "$1" && find . -type f ! -path ./sablonas/GPM312.xlsx ! -path ./Somvara ! -path ./somvara-cli \
    ! -path ./uninstall ! -path ./.shipped-templates.sha256 -exec sha256sum {} + | sort)
}
update_case() {  # name, what the user did to the template, template expected after the update
  local name=$1 dest=$HOME/apps/$1
  rm -rf "$HOME"
  mkdir -p "$HOME"
  install_from built "$dest" || { fail "$name: first install failed: $(cat "$work/out")"; return; }
  mkdir -p "$dest/formos"
  printf 'UAB Pavyzdys;123456789\n' >"$dest/asmenys.txt"
  printf '[General]\nasmuo=0\n' >"$dest/_nustatymai.ini"
  printf '<FFData/>\n' >"$dest/formos/GPM312.ffdata"
  printf 'saved workbook\n' >"$dest/sablonas/imone.xlsx"
  eval "$2"
  user_files "$dest" >"$work/before"
  [ "$(wc -l <"$work/before")" -eq 4 ] || fail "$name: the user's files were not all made"
  install_from next "$dest" || { fail "$name: the update failed: $(cat "$work/out")"; return; }
  user_files "$dest" >"$work/after"
  cmp -s "$work/before" "$work/after" || fail "$name: the user's files changed: $(diff "$work/before" "$work/after")"
  [ "$(sum "$dest/sablonas/GPM312.xlsx")" = "$(sum "$3")" ] || fail "$name: the template is not $3"
}
changed="$work/changed.xlsx"
printf 'filled in by the user\n' >"$changed"
update_case unchanged ':' "$work/new.xlsx"
update_case changed 'cp "$changed" "$dest/sablonas/GPM312.xlsx"' "$changed"
update_case deleted 'rm "$dest/sablonas/GPM312.xlsx"' "$work/new.xlsx"
# the uninstaller deletes the record of the installation; the listed sum still tells
update_case "record lost" 'rm -f "$dest/.shipped-templates.sha256"' "$work/new.xlsx"
update_case "made a link" 'mv "$dest/sablonas/GPM312.xlsx" "$work/elsewhere.xlsx"; ln -s "$work/elsewhere.xlsx" "$dest/sablonas/GPM312.xlsx"' "$template"
grep -q 'kept .*GPM312.xlsx' "$work/out" || fail "a kept template is not reported"

# a template this installer wrote is known to the next update, listed or not
rm -rf "$HOME"; mkdir -p "$HOME"
install_from next "$HOME/apps/S" && install_from built "$HOME/apps/S" || fail "reinstalling failed: $(cat "$work/out")"
[ "$(sum "$HOME/apps/S/sablonas/GPM312.xlsx")" = "$(sum "$template")" ] || fail "an unlisted template it wrote was kept"

# --- folders that hold other files are refused -------------------------------
refuse_case() {  # name, install folder, setup
  local name=$1 dest=$2
  rm -rf "$HOME"
  mkdir -p "$HOME/Documents"
  printf 'export X=1\n' >"$HOME/.bashrc"
  printf 'letter\n' >"$HOME/Documents/laiskas.odt"
  eval "$3"
  local before
  before=$(cd "$work" && find home -printf '%p %s\n' | sort)
  if install_from built "$dest"; then fail "$name: installed"; return; fi
  grep -q '^install: .*\(home folder\|not Somvara.s\|not a folder\)' "$work/out" ||
    fail "$name: no clear message: $(cat "$work/out")"
  [ "$(cd "$work" && find home -printf '%p %s\n' | sort)" = "$before" ] || fail "$name: something was written"
}
refuse_case "the home folder" "$HOME" ':'
refuse_case "the home folder with a slash" "$HOME/" ':'
refuse_case "a folder with documents" "$HOME/Documents" ':'
refuse_case "a link to that folder" "$HOME/dok" 'ln -s Documents "$HOME/dok"'
refuse_case "a link to the home folder" "$HOME/namai" 'ln -s . "$HOME/namai"'
refuse_case "a path through a link" "$HOME/namai/Documents" 'ln -s "$HOME" "$HOME/namai"'
refuse_case "an installation with a stray file" "$HOME/apps/S" \
  'mkdir -p "$HOME/apps/S/sablonas"; touch "$HOME/apps/S/Somvara" "$HOME/apps/S/notes.txt"'
refuse_case "a file" "$HOME/.bashrc" ':'

# --- folders that may take an installation -----------------------------------
accept_case() {  # name, install folder, setup, folder the installation lands in
  local name=$1
  rm -rf "$HOME"
  mkdir -p "$HOME"
  eval "$3"
  install_from built "$2" || { fail "$name: refused: $(cat "$work/out")"; return; }
  [ -x "$4/uninstall" ] || fail "$name: not installed in $4"
  grep -qxF "InstallLocation=$4" "$store" || fail "$name: the key does not name $4: $(cat "$store")"
}
accept_case "a new folder" "$HOME/apps/S" ':' "$HOME/apps/S"
accept_case "an empty folder" "$HOME/apps/S" 'mkdir -p "$HOME/apps/S"' "$HOME/apps/S"
accept_case "what an uninstall left" "$HOME/apps/S" \
  'mkdir -p "$HOME/apps/S/sablonas" "$HOME/apps/S/formos"; echo x >"$HOME/apps/S/sablonas/imone.xlsx"' "$HOME/apps/S"
accept_case "a link to an empty folder" "$HOME/S" 'mkdir -p "$HOME/apps/S"; ln -s apps/S "$HOME/S"' "$HOME/apps/S"

[ "$failed" -eq 0 ] || exit 1
echo "installer checks passed"
