#!/usr/bin/env bash
# Fails when the uninstaller carries code of the main program: every somvara:: name in its
# symbol table must belong to the uninstaller itself or to the small window libraries it
# shares (the messages and UTF-16 text, the Windows toolkit).
#   own_symbols.sh NM PROGRAM
set -euo pipefail
nm=$1
program=$2
allowed='uninstall|ui|win32'

names=$("$nm" -C "$program" | grep -o 'somvara::[A-Za-z_0-9]*' | sort | uniq -c) || true
# a stripped or renamed program would pass unseen: its own names must be there
if ! grep -qE ' somvara::uninstall$' <<<"$names"; then
  echo "FAIL: no somvara::uninstall symbols in $program; was it stripped?" >&2
  exit 1
fi
foreign=$(grep -vE " somvara::($allowed)$" <<<"$names") || true
if [ -n "$foreign" ]; then
  echo "FAIL: $program carries symbols of other parts of the program:" >&2
  echo "$foreign" >&2
  "$nm" -C "$program" | grep -E "somvara::" | grep -vE "somvara::($allowed)::" | head -20 >&2
  exit 1
fi
echo "$program: only the uninstaller's own and the shared window libraries' symbols"
