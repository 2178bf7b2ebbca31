# End-to-end harness for Zorvigil, sourced by the tests/e2e/*_test.sh scripts (CTest label e2e;
# each script gets <Zorvigil executable> <source dir> and exits 0 pass, 1 fail, 77 skipped).
#
#   source "$(dirname "$0")/harness.sh"
#   e2e_init "$@"                       # Xvfb on a free display (E2E_SCREEN=WxH, 1280x1024 unless set),
#                                       # software Vulkan, validation, ALSA null
#   e2e_start_app                       # the real build, run from its own folder (or: e2e_start_app <exe>)
#   e2e_wait_window                     # sets E2E_WINDOW and E2E_WIN_X/Y/W/H (screen pixels)
#   e2e_start_to_main_menu              # the three above until the main menu is up (or e2e_finish)
#   e2e_wait_line 'Switched to MainMenuLayer' 30    # extended regex on the program's output
#   e2e_count_lines 'Resized window'    # how many output lines match
#   e2e_click 512 384                   # left click at a point of the window (window pixels)
#   e2e_key Escape                      # key press sent to the window (xdotool key names)
#   shot=$(e2e_screenshot menu)         # whole screen as PNG under $E2E_WORK
#   e2e_region_is_clear "$shot" 0 0 40 40          # window-relative region shows only the clear colour
#   e2e_region_matches "$shot" x y w h r g b tol   # every pixel within tol of (r, g, b)
#   e2e_close_app; e2e_wait_exit 30     # WM_DELETE_WINDOW, as the close button; exit code in E2E_EXIT
#   e2e_run_to_exit <timeout> <exe>     # start-up checks: runs to the end, exit code in E2E_EXIT
#   e2e_check "what" <command...>       # records a failure unless the command succeeds
#   e2e_finish                          # fails on any "Vulkan validation" line, crash or recorded failure
#
# The program's standard output and error go to $E2E_LOG (line-buffered). Work files stay in
# $E2E_WORK when a test fails (or when E2E_KEEP=1); the path is printed.

set -uo pipefail

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_FAILURES=0
E2E_APP_PID=""
E2E_XVFB_PID=""
E2E_EXIT=""
E2E_CLEAR_RGB=(13 13 26) # the window's clear colour (0.05, 0.05, 0.1)

e2e_log() { echo "[e2e] $*" >&2; }

e2e_fail() {
  e2e_log "FAIL: $*"
  E2E_FAILURES=$((E2E_FAILURES + 1))
}

e2e_check() {
  local what=$1
  shift
  if "$@"; then
    e2e_log "ok: $what"
  else
    e2e_fail "$what"
  fi
}

e2e_cleanup() {
  if [ -n "$E2E_APP_PID" ] && kill -0 "$E2E_APP_PID" 2>/dev/null; then
    kill -9 "$E2E_APP_PID" 2>/dev/null
    wait "$E2E_APP_PID" 2>/dev/null
  fi
  if [ -n "$E2E_XVFB_PID" ]; then
    kill "$E2E_XVFB_PID" 2>/dev/null
    wait "$E2E_XVFB_PID" 2>/dev/null
  fi
  if [ "$E2E_FAILURES" -eq 0 ] && [ -z "${E2E_KEEP:-}" ] && [ -n "${E2E_WORK:-}" ]; then
    rm -rf "$E2E_WORK"
  fi
}

# e2e_init <Zorvigil executable> <source dir>
e2e_init() {
  E2E_EXE=$(readlink -f "$1")
  E2E_SRC=$(readlink -f "$2")
  E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/zorvigil-e2e.XXXXXX")
  E2E_LOG=$E2E_WORK/app.log
  trap e2e_cleanup EXIT
  for tool in Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null || { e2e_log "SKIP: $tool is not installed"; exit 77; }
  done
  [ -x "$E2E_EXE" ] || { e2e_log "no executable at $E2E_EXE"; exit 1; }

  # Xvfb picks a free display itself and writes its number to the descriptor.
  local displayfile=$E2E_WORK/display
  Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1280x1024}x24" -nolisten tcp 3>"$displayfile" 2>"$E2E_WORK/xvfb.log" &
  E2E_XVFB_PID=$!
  local i
  for i in $(seq 1 100); do
    [ -s "$displayfile" ] && break
    sleep 0.1
  done
  [ -s "$displayfile" ] || { e2e_log "Xvfb did not start"; cat "$E2E_WORK/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$displayfile")"

  local icd
  for icd in /usr/share/vulkan/icd.d/lvp_icd.*.json; do
    if [ -f "$icd" ]; then
      export VK_ICD_FILENAMES=$icd VK_DRIVER_FILES=$icd
      break
    fi
  done
  export ZORVA_VALIDATION=1
  export ALSA_CONFIG_PATH=$E2E_DIR/alsa-null.conf
  # The player's settings and records go into the work folder, never the tester's own.
  export XDG_CONFIG_HOME=$E2E_WORK/config XDG_DATA_HOME=$E2E_WORK/data-home
  e2e_log "display $DISPLAY, work folder $E2E_WORK"
}

# e2e_start_app [executable]: runs it from its own folder with $E2E_APP_ARGS, output appended to $E2E_LOG.
e2e_start_app() {
  local exe=${1:-$E2E_EXE}
  # Earlier runs' output is kept for e2e_finish's checks.
  [ -s "$E2E_LOG" ] && cat "$E2E_LOG" >>"$E2E_WORK/earlier-runs.log"
  : >"$E2E_LOG"
  # shellcheck disable=SC2086 # E2E_APP_ARGS: the test's own options, split on spaces
  (cd "$(dirname "$exe")" && exec stdbuf -oL -eL "$exe" ${E2E_APP_ARGS:-}) >>"$E2E_LOG" 2>&1 &
  E2E_APP_PID=$!
  E2E_EXIT=""
}

# e2e_start_to_main_menu: starts the game and waits for its main menu to be up; ends the test
# when no window or no menu comes.
e2e_start_to_main_menu() {
  e2e_start_app
  e2e_wait_window 120 || e2e_finish
  e2e_wait_line '^Switched to MainMenuLayer$' 120 || e2e_finish
  sleep 1
}

e2e_app_running() { [ -n "$E2E_APP_PID" ] && kill -0 "$E2E_APP_PID" 2>/dev/null; }

e2e_count_lines() { grep -cE -- "$1" "$E2E_LOG" 2>/dev/null || true; }

# e2e_wait_line <regex> [timeout seconds]: true once a line of the output matches.
e2e_wait_line() {
  local pattern=$1 timeout=${2:-30}
  local deadline=$((SECONDS + timeout))
  while [ $SECONDS -lt $deadline ]; do
    grep -qE -- "$pattern" "$E2E_LOG" 2>/dev/null && return 0
    e2e_app_running || { grep -qE -- "$pattern" "$E2E_LOG" 2>/dev/null; return; }
    sleep 0.2
  done
  e2e_log "timed out after ${timeout}s waiting for: $pattern"
  return 1
}

# e2e_wait_window [timeout]: the program's window, its id and geometry.
e2e_wait_window() {
  local timeout=${1:-30}
  local deadline=$((SECONDS + timeout))
  E2E_WINDOW=""
  while [ $SECONDS -lt $deadline ] && e2e_app_running; do
    E2E_WINDOW=$(xdotool search --onlyvisible --name '^Zorvigil$' 2>/dev/null | head -n1)
    [ -n "$E2E_WINDOW" ] && break
    sleep 0.2
  done
  [ -n "$E2E_WINDOW" ] || { e2e_log "no Zorvigil window appeared"; return 1; }
  e2e_window_geometry
}

e2e_window_geometry() {
  eval "$(xdotool getwindowgeometry --shell "$E2E_WINDOW" | sed 's/^/E2E_WIN_/')"
  E2E_WIN_W=$E2E_WIN_WIDTH
  E2E_WIN_H=$E2E_WIN_HEIGHT
}

e2e_click() {
  e2e_window_geometry
  xdotool mousemove $((E2E_WIN_X + $1)) $((E2E_WIN_Y + $2)) sleep 0.15 click 1
}

e2e_key() { xdotool key --window "$E2E_WINDOW" "$@"; }

# e2e_screenshot <name>: prints the PNG's path.
e2e_screenshot() {
  local path=$E2E_WORK/$1.png
  import -window root "$path"
  echo "$path"
}

# e2e_region_matches <png> <x> <y> <w> <h> <r> <g> <b> [tolerance]: the window-relative region
# has no pixel further than the tolerance from the colour in any channel.
e2e_region_matches() {
  local png=$1 x=$2 y=$3 w=$4 h=$5 r=$6 g=$7 b=$8 tolerance=${9:-2}
  local stats
  stats=$(convert "$png" -crop "${w}x${h}+$((E2E_WIN_X + x))+$((E2E_WIN_Y + y))" +repage \
    -format '%[fx:round(255*minima.r)] %[fx:round(255*maxima.r)] %[fx:round(255*minima.g)] %[fx:round(255*maxima.g)] %[fx:round(255*minima.b)] %[fx:round(255*maxima.b)]' info:)
  read -r rmin rmax gmin gmax bmin bmax <<<"$stats"
  local ok=0
  [ $((rmin)) -ge $((r - tolerance)) ] && [ $((rmax)) -le $((r + tolerance)) ] &&
    [ $((gmin)) -ge $((g - tolerance)) ] && [ $((gmax)) -le $((g + tolerance)) ] &&
    [ $((bmin)) -ge $((b - tolerance)) ] && [ $((bmax)) -le $((b + tolerance)) ] || ok=1
  [ $ok -eq 0 ] || e2e_log "region ${w}x${h}+$x+$y of $(basename "$png"): r $rmin-$rmax g $gmin-$gmax b $bmin-$bmax, wanted ($r, $g, $b)"
  return $ok
}

e2e_region_is_clear() {
  e2e_region_matches "$1" "$2" "$3" "$4" "$5" "${E2E_CLEAR_RGB[@]}" 2
}

# Closes the window as its close button would.
e2e_close_app() { python3 "$E2E_DIR/xclose.py" "$E2E_WINDOW"; }

# e2e_wait_exit [timeout]: waits for the program to end; E2E_EXIT is its exit code ("" on timeout).
e2e_wait_exit() {
  local timeout=${1:-30}
  local deadline=$((SECONDS + timeout))
  while [ $SECONDS -lt $deadline ] && e2e_app_running; do
    sleep 0.2
  done
  if e2e_app_running; then
    e2e_log "the program did not end within ${timeout}s"
    E2E_EXIT=""
    return 1
  fi
  wait "$E2E_APP_PID"
  E2E_EXIT=$?
  E2E_APP_PID=""
  return 0
}

# e2e_run_to_exit <timeout> [executable]: starts the program and waits for it to end by itself.
e2e_run_to_exit() {
  local timeout=$1
  shift
  e2e_start_app "$@"
  e2e_wait_exit "$timeout" || { kill -9 "$E2E_APP_PID" 2>/dev/null; wait "$E2E_APP_PID" 2>/dev/null; E2E_APP_PID=""; }
}

# Fails on validation messages and crashes seen in the output, then reports.
e2e_finish() {
  local logs=("$E2E_LOG")
  [ -f "$E2E_WORK/earlier-runs.log" ] && logs+=("$E2E_WORK/earlier-runs.log")
  local validation
  validation=$(cat "${logs[@]}" 2>/dev/null | grep -c "Vulkan validation" || true)
  if [ "${validation:-0}" -gt 0 ]; then
    e2e_fail "$validation Vulkan validation message(s):"
    cat "${logs[@]}" | grep "Vulkan validation" | head -n 10 >&2
  fi
  local crash="AddressSanitizer|runtime error:|Assertion failed|Segmentation fault|terminate called"
  if cat "${logs[@]}" 2>/dev/null | grep -qE "$crash"; then
    e2e_fail "the program crashed or asserted:"
    cat "${logs[@]}" | grep -E "$crash" | head -n 10 >&2
  fi
  if [ -n "$E2E_EXIT" ] && [ "$E2E_EXIT" -ge 128 ]; then
    e2e_fail "the program died with signal $((E2E_EXIT - 128))"
  fi
  if [ "$E2E_FAILURES" -ne 0 ]; then
    e2e_log "output of the last run ($E2E_LOG):"
    tail -n 40 "$E2E_LOG" >&2
    e2e_log "$E2E_FAILURES failure(s); work files kept in $E2E_WORK"
    exit 1
  fi
  e2e_log "PASS"
  exit 0
}
