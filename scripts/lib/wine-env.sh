# shellcheck shell=bash
# Sourced by the scripts that run Windows programs. Wine keeps its state, desktop links and
# menu entries under HOME: here it gets a throwaway home and prefix of its own, its own
# wineserver, and what Wine says goes to a log file, never to the terminal.
#   wine_env_start LOG [--display]
# exports HOME, WINEPREFIX and the rest for the script and every program it starts (the
# build's steps and the tests included), sets the prefix up and, with --display, starts a
# virtual screen for the windows. All of it goes when the script ends.

wine_env_finish() {
  # the server that -p kept alive ends now, and with it every program of the prefix
  if [ -n "${wine_server_started:-}" ]; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
  fi
  [ -z "${wine_xvfb:-}" ] || kill "$wine_xvfb" 2>/dev/null || true
  [ -z "${wine_home:-}" ] || rm -rf "$wine_home"
}

wine_env_start() {
  local log=$1 display=${2:-}
  mkdir -p "$(dirname "$log")"
  : >"$log"
  wine_home=$(mktemp -d /tmp/somvara-wine.XXXXXX)
  trap wine_env_finish EXIT
  export HOME=$wine_home WINEPREFIX=$wine_home/prefix WINEARCH=win64
  # the user's own folders stay out of reach, whatever Wine links into the prefix
  unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
  export WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="

  if [ "$display" = --display ]; then
    # a virtual screen on a display number nobody uses
    Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp </dev/null >"$wine_home/display" 2>>"$log" &
    wine_xvfb=$!
    for _ in $(seq 100); do [ -s "$wine_home/display" ] && break; sleep 0.1; done
    [ -s "$wine_home/display" ] || { echo "Xvfb did not start, see $log" >&2; exit 1; }
    DISPLAY=":$(head -1 "$wine_home/display")"
    export DISPLAY
  else
    unset DISPLAY WAYLAND_DISPLAY
  fi

  # a wineserver started inside ctest's or ninja's pipes would keep them waiting for its
  # end: start it here, detached, and keep it until the script ends
  mkdir -p "$WINEPREFIX"
  wineserver -p </dev/null >>"$log" 2>&1
  wine_server_started=1
  if ! timeout 300 wine wineboot --init </dev/null >>"$log" 2>&1; then
    echo "the Wine prefix could not be set up, see $log" >&2
    exit 1
  fi
  # a program that crashes prints its backtrace and ends, instead of waiting in a crash dialog
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >>"$log" 2>&1
}
