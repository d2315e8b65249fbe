# Sourced by the test scripts that need an X display of their own or Wine:
#   start_xvfb WORK [SCREEN]  starts Xvfb on a display it chooses itself (the
#                             number comes back on fd 3), exports DISPLAY and
#                             sets XVFB_PID; its log is WORK/xvfb.log.
#                             SCREEN defaults to 1280x1024x24.
#   stop_xvfb                 stops that Xvfb, if it runs.
#   wine_environment BUILD    exports the Wine settings every suite runs with:
#                             the 32-bit prefix BUILD/wineprefix, no debug
#                             output, a UTF-8 locale (so the ANSI code page is
#                             Windows-1252 whatever the host's locale).
#   wine_prefix               makes that prefix when it is missing (without
#                             Mono and Gecko) and turns off Wine's managed
#                             windows: no window manager runs on our displays,
#                             and a managed window waits for one each time it
#                             is hidden (two seconds per dialog closed).
#   winpath PATH              the Windows path (Z:\...) of a Unix path.
# Each function reports what went wrong on standard error and returns non-zero.

start_xvfb() {
  local work="$1" screen="${2:-1280x1024x24}"
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  XVFB_PID=$!
  local _
  for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    if ! kill -0 "$XVFB_PID" 2>/dev/null; then
      echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2
      XVFB_PID=""
      return 1
    fi
    sleep 0.1
  done
  if [[ ! -s "$work/display" ]]; then
    echo "Xvfb gave no display number" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$work/display")"
}

stop_xvfb() {
  if [[ -n "${XVFB_PID:-}" ]]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  fi
}

wine_environment() {
  export WINEPREFIX="$1/wineprefix" WINEDEBUG=-all WINEARCH=win32
  export LC_ALL=C.UTF-8 LANG=C.UTF-8
}

wine_prefix() {
  if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    echo "-- making the Wine prefix $WINEPREFIX"
    WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
      echo "wineboot made no prefix in $WINEPREFIX" >&2
      return 1
    fi
  fi
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -w
}

winpath() { echo "Z:${1//\//\\}"; }
