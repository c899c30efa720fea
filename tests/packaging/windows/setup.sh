# shellcheck shell=bash
# Running the Windows setup under Wine and looking at what it left: files, the product key,
# the shortcuts. Sourced by the setup's tests. Needs, from the environment:
#   WINE              the Wine loader
#   SETUP             the built Somvara-setup-VERSION.exe
#   PROGRAM_DIR       the program folder the setup was made from
#   SHORTCUT_INSPECT  shortcut-inspect.exe
#   WORK_DIR          a folder of this run's own (cleared first)
# and a Wine prefix (scripts/test-windows makes a throwaway one).

: "${WINE:?}" "${SETUP:?}" "${PROGRAM_DIR:?}" "${SHORTCUT_INSPECT:?}" "${WORK_DIR:?}"
rm -rf "$WORK_DIR"
mkdir -p "$WORK_DIR"

PRODUCT_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Somvara'
SHELL_FOLDERS_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'

# read by the test that sources this file
# shellcheck disable=SC2034
failed=0
# shellcheck disable=SC2034
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

windows_path() { "$WINE" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
unix_path() { "$WINE" winepath -u "$1" 2>/dev/null | tr -d '\r'; }

# Runs SETUP silently: "/D=" and the folder go last and unquoted, as on Windows, so the
# command line is handed over whole by the command interpreter. Standard error in $WORK_DIR/setup.err.
run_setup() {  # setup, install folder (Windows path) or "" for the default
  local line
  line="$(windows_path "$1") /S"
  [ -z "$2" ] || line="$line /D=$2"
  "$WINE" cmd /c "$line" </dev/null >/dev/null 2>"$WORK_DIR/setup.err"
}

# The values of a registry key as NAME=VALUE lines, sorted; false when there is no key.
# reg export keeps every character (reg query would pass them through the code page).
key_values() {
  rm -f "$WORK_DIR/key.reg"
  "$WINE" reg export "$1" "$(windows_path "$WORK_DIR/key.reg")" /y >/dev/null 2>&1 || return 1
  iconv -f UTF-16 -t UTF-8 "$WORK_DIR/key.reg" | tr -d '\r' |
    sed -n 's/^"\([^"]*\)"="\(.*\)"$/\1=\2/p; s/^"\([^"]*\)"=dword:0*\([0-9a-f]\)/\1=dword:\2/p' |
    sed 's/\\"/"/g; s/\\\\/\\/g' | sort
}
key_exists() { "$WINE" reg query "$1" >/dev/null 2>&1; }
delete_product_key() { "$WINE" reg delete "$PRODUCT_KEY" /f >/dev/null 2>&1 || true; }

# The current user's shell folder NAME ("Desktop", "Programs") as a Linux path.
shell_folder() {
  local value
  value=$("$WINE" reg query "$SHELL_FOLDERS_KEY" /v "$1" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_SZ *//p")
  [ -n "$value" ] && unix_path "$value"
}

# The three shortcuts the setup makes and the uninstaller removes, as Linux paths.
desktop_folder=$(shell_folder Desktop) || true
programs_folder=$(shell_folder Programs) || true
shortcut_files() {
  [ -n "$desktop_folder" ] && [ -n "$programs_folder" ] || return 1
  printf '%s\n' "$desktop_folder/Somvara.lnk" "$programs_folder/Orvenda/Somvara/Somvara.lnk" \
    "$programs_folder/Orvenda/Somvara/Uninstall.lnk"
}
remove_shortcuts() {
  [ -n "$desktop_folder" ] && [ -n "$programs_folder" ] || return 0
  rm -f "$desktop_folder/Somvara.lnk"
  rm -rf "$programs_folder/Orvenda"
}

# TARGET, WORKING FOLDER, ARGUMENTS, DESCRIPTION of a shortcut, as the shell reads it.
shortcut_fields() { "$WINE" "$SHORTCUT_INSPECT" "$(windows_path "$1")" 2>/dev/null; }

# Checks the installation in FOLDER (Linux path) as a fresh setup leaves it: exactly the
# shipped files, the product key naming it, and the shortcuts starting there.
check_installation() {
  local name=$1 folder=$2 windows program file
  windows=$(windows_path "$folder")
  while IFS='|' read -r file program; do
    cmp -s "$folder/$file" "$PROGRAM_DIR/$program" || fail "$name: $file is not the built $program"
  done <<EOF
Somvara.exe|Somvara.exe
somvara-cli.exe|somvara-cli.exe
uninstall.exe|uninstall.exe
pavyzdys.xlsx|examples/pavyzdys.xlsx
sablonas/GPM312.xlsx|sablonas/GPM312.xlsx
EOF
  [ "$(cd "$folder" && find . -mindepth 1 | LC_ALL=C sort | paste -sd ' ')" = \
    "./Somvara.exe ./pavyzdys.xlsx ./sablonas ./sablonas/GPM312.xlsx ./somvara-cli.exe ./uninstall.exe" ] ||
    fail "$name: the install folder holds other files: $(cd "$folder" && find . -mindepth 1 | sort | paste -sd ' ')"

  local expected
  expected=$(sort <<EOF
DisplayIcon=$windows\\Somvara.exe,0
DisplayName=Somvara
DisplayVersion=$VERSION
InstallLocation=$windows
NoModify=dword:1
NoRepair=dword:1
Publisher=Orvenda
UninstallString="$windows\\uninstall.exe"
EOF
  )
  local actual
  actual=$(key_values "$PRODUCT_KEY") || fail "$name: no product key"
  [ "$actual" = "$expected" ] || fail "$name: the product key holds"$'\n'"$actual"$'\n'"instead of"$'\n'"$expected"

  local shortcuts lnk target description
  shortcuts=$(shortcut_files) || { fail "$name: no Desktop or Programs shell folder"; return; }
  while IFS='|' read -r lnk target description; do
    lnk=$(sed -n "${lnk}p" <<<"$shortcuts")
    [ -f "$lnk" ] || { fail "$name: no shortcut $lnk"; continue; }
    expected=$(printf '%s\n%s\n\n%s' "$windows\\$target" "$windows" "$description")
    actual=$(shortcut_fields "$lnk")
    [ "$actual" = "$expected" ] || fail "$name: $lnk starts"$'\n'"$actual"$'\n'"instead of"$'\n'"$expected"
  done <<EOF
1|Somvara.exe|GPM312 deklaracijos rengimas
2|Somvara.exe|GPM312 deklaracijos rengimas
3|uninstall.exe|Somvara pašalinimas
EOF
}
