#!/usr/bin/env bash
# Somvara.exe started again on the same folder while it runs: the second start brings the running
# window forward and ends at once, and the running window stays the only one.
set -euo pipefail
here=$(dirname "$0")
# shellcheck source=tests/app/win32/e2e/person.sh
source "$here/person.sh"

start_program
main_windows() { inspect --list | awk -F'\t' -v class="$MAIN_CLASS" '$1 == 1 && $2 == class' | wc -l; }
expect_equal "main windows before the second start" "$(main_windows)" 1

started=$SECONDS
status=0
(cd "$program_folder" && timeout 60 "$WINE" ./Somvara.exe) </dev/null >"$WORK_DIR/second.log" 2>&1 || status=$?
# 0: the running window answered that it came forward
expect_equal "the second start's exit code" "$status" 0
[ $((SECONDS - started)) -lt 30 ] || fail "the second start took $((SECONDS - started))s to end"
program_running || fail "the running program ended"
expect_equal "main windows after the second start" "$(main_windows)" 1
expect_no_crash
echo "PASS"
