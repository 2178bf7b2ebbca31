#!/usr/bin/env bash
# Every screen at a handheld's 1280 x 800 with the "Monitor" interface scale and at 150 %, and at
# 3840 x 2160 at 200 %: the main menu, the records, options and their controls, match settings, a match while
# placing (with its first hint), a tower's upgrade menu, the pause menu and its statistics, and a
# replay with its statistics. Each window lies on the display with nothing in it cut off, as the
# game itself reports every window it shows and anything it draws cut off (ZORVA_UI_LAYOUT_LOG).
# At 1280 x 800 the four colour-vision palettes on a placement ring over a blocked cell and a
# selected tower's two range rings. E2E_SHOTS_DIR=<folder> keeps the window crops there
# (docs/screenshots/ holds a set).
source "$(dirname "$0")/harness.sh"

if [ -z "${E2E_SCREEN:-}" ]; then
  status=0
  for run in 1280x800:0 3840x2160:200 1280x800:150; do
    E2E_SCREEN=${run%:*} UI_SCALE=${run#*:} "$0" "$@" || { rc=$?; [ "$rc" -eq 77 ] && exit 77; status=1; }
  done
  exit $status
fi

e2e_init "$@"
source "$(dirname "$0")/menus.sh"
SIZE=$E2E_SCREEN
W=${SIZE%x*}
H=${SIZE#*x}
# The setting; "Monitor" (0) is 100 % here, as Xvfb reports no content scale.
SETTING=${UI_SCALE:-0}
[ "$SETTING" = 0 ] && UI_SCALE=100
export UI_SCALE
RUN="$SIZE at $UI_SCALE %"
NAME=$SIZE
[ "$SETTING" != 0 ] && NAME=$SIZE-$UI_SCALE
# No window manager under Xvfb to maximise the window: it asks for the whole display.
export E2E_APP_ARGS="--size $SIZE"

# Each start of the game reports its windows into a log of its own.
STARTS=0
start_game() {
  STARTS=$((STARTS + 1))
  export ZORVA_UI_LAYOUT_LOG=$E2E_WORK/layout-$STARTS.log
  e2e_start_to_main_menu
}

# Waits until the game reports drawing a window (a 4K frame on a busy machine can take seconds).
window_shown() { # <name> [timeout]
  local deadline=$((SECONDS + ${2:-30}))
  while [ $SECONDS -lt $deadline ]; do
    grep -qx "window $1" "$ZORVA_UI_LAYOUT_LOG" 2>/dev/null && return 0
    sleep 0.3
  done
  return 1
}

# Clicks until the window comes, three tries at most.
click_for_window() { # <window> <click command...>
  local window=$1 try
  shift
  for try in 1 2 3; do
    "$@"
    window_shown "$window" 10 && return 0
  done
  e2e_fail "$RUN: no $window after three clicks"
  return 1
}

keep() { # <screenshot> <name>
  crop_window "$1" "$E2E_WORK/$2.png"
  if [ -n "${E2E_SHOTS_DIR:-}" ]; then
    mkdir -p "$E2E_SHOTS_DIR"
    cp "$E2E_WORK/$2.png" "$E2E_SHOTS_DIR/$2.png"
  fi
}

settings() { # <colour vision> <show hints>
  mkdir -p "$XDG_CONFIG_HOME/zorvigil"
  printf 'ui_scale = %s\ncolour_vision = %s\nshow_hints = %s\n' "$SETTING" "$1" "$2" >"$XDG_CONFIG_HOME/zorvigil/settings.ini"
}

# The game's window covers the whole display, so a screen fits when the window does.
fits() { test "$E2E_WIN_W" -le "$W" && test "$E2E_WIN_H" -le "$H" && test "$E2E_WIN_W" -ge $((W - 2)); }

# A 3840 x 2160 frame takes the software renderer a good part of a second: there a click is held
# over several frames, or it may fall between two.
HOLD=0.2
[ "$W" -ge 3000 ] && HOLD=0.8
e2e_click() {
  e2e_window_geometry
  xdotool mousemove $((E2E_WIN_X + $1)) $((E2E_WIN_Y + $2)) sleep 0.15 mousedown 1 sleep "$HOLD" mouseup 1 sleep 0.25
}

cell_click() { # <window x> <window y>
  xdotool mousemove $((E2E_WIN_X + $1)) $((E2E_WIN_Y + $2)) sleep 0.3 mousedown 1 sleep "$HOLD" mouseup 1 sleep 0.4
}

# A 3840 x 2160 frame takes the software renderer a while: the click is tried again, and a
# menu that never comes is a failure, not a quiet end.
to_settings() {
  local try
  for try in 1 2 3; do
    menu_click main "Start Game"
    e2e_wait_line '^Switched to GameSettingsLayer$' 20 && { sleep 1; return 0; }
  done
  e2e_fail "$RUN: the match settings never came"
  e2e_finish
}

to_match() {
  to_settings
  menu_click settings "Start Game"
  e2e_wait_line '^Switched to GameLayer' 60 || e2e_finish
  sleep 1.5
}

# A key held for a few frames, for the menus' keyboard navigation.
press() { # <key> [times]
  local i
  for i in $(seq 1 "${2:-1}"); do
    xdotool keydown "$1" sleep 0.05 keyup "$1" sleep 0.3
  done
}

settings default true
start_game
e2e_check "$RUN: the window fills the display (${E2E_WIN_W}x${E2E_WIN_H})" fits
sleep 1
keep "$(e2e_screenshot main-menu)" "screen-$NAME-main-menu"
click_for_window RecordsMenu menu_click main Records
sleep 1
keep "$(e2e_screenshot records)" "screen-$NAME-records"
menus=$(e2e_count_lines '^Switched to MainMenuLayer$')
for try in 1 2 3; do
  key_hold Escape
  sleep 2
  [ "$(e2e_count_lines '^Switched to MainMenuLayer$')" -gt "$menus" ] && break
done
menu_click main Options
e2e_wait_line '^Switched to OptionsLayer$' 30
sleep 1
keep "$(e2e_screenshot options)" "screen-$NAME-options"
# Controls, the last button but one: by the keys, wherever the scale puts it.
xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null || true
press Down 14
press Up
press Return
sleep 1
keep "$(e2e_screenshot controls)" "screen-$NAME-controls"
# The options take no Escape: start again for the next screens.
e2e_close_app
e2e_wait_exit 60
start_game
sleep 2
to_settings
keep "$(e2e_screenshot settings)" "screen-$NAME-settings"
menu_click settings "Start Game"
e2e_wait_line '^Switched to GameLayer' 60 || e2e_finish
sleep 2
keep "$(e2e_screenshot match-hint)" "screen-$NAME-match-hint"
# "Buy Canon Tower", the second buy row of the heads-up window.
e2e_click "$(ui_scaled 70)" "$(ui_scaled 104)"
xdotool mousemove $((E2E_WIN_X + W / 2 + 120)) $((E2E_WIN_Y + H / 2 - 40))
sleep 1.5
keep "$(e2e_screenshot placing)" "screen-$NAME-placing"
# Placed right of the core, then selected: its upgrade menu.
tower_x=$((W / 2 + 150 * H / 800))
tower_y=$((H / 2 + 40 * H / 800))
cell_click $tower_x $tower_y
click_for_window "Tower Upgrade Menu" cell_click $tower_x $tower_y
xdotool mousemove $((E2E_WIN_X + W / 2)) $((E2E_WIN_Y + H * 3 / 4))
sleep 1.5
keep "$(e2e_screenshot upgrade)" "screen-$NAME-upgrade-menu"
key_hold Escape
e2e_check "$RUN: Escape pauses" e2e_wait_line '^Switched to PauseLayer$' 30
sleep 1
keep "$(e2e_screenshot pause)" "screen-$NAME-pause"
click_for_window MatchCharts menu_click pause Statistics
sleep 1.5
keep "$(e2e_screenshot pause-statistics)" "screen-$NAME-pause-statistics"
e2e_close_app
e2e_wait_exit 60
e2e_check "$RUN: exit code 0 (got ${E2E_EXIT:-none})" test "${E2E_EXIT:-none}" = 0

# A replay and its statistics. The panel's buttons sit on one row at the bottom, left of the
# minimap where it fits: Pause, four speeds, then "Statistics".
E2E_APP_ARGS="--size $SIZE --mute --replay $E2E_SRC/tests/data/journals/won-2-waves.journal"
STARTS=$((STARTS + 1))
export ZORVA_UI_LAYOUT_LOG=$E2E_WORK/layout-$STARTS.log
e2e_start_app
e2e_wait_window 120 || e2e_finish
e2e_wait_line '^Switched to ReplayViewerLayer$' 60 || e2e_finish
window_shown Replay 60
sleep 2
read -r stats_x stats_y <<<"$(awk -v W="$W" -v H="$H" -v s="$UI_SCALE" 'BEGIN {
  k = int(13 * s / 100 + 0.5) / 13; w = 607 * k; beside = W - H / 3.5 - 6; cx = W / 2
  if (cx + w / 2 > beside) cx = beside - w / 2
  printf "%d %d\n", cx - w / 2 + 358 * k, H - 8 - 57.5 * k }')"
click_for_window MatchCharts e2e_click "$stats_x" "$stats_y"
xdotool mousemove $((E2E_WIN_X + W / 2)) $((E2E_WIN_Y + 2))
sleep 2
keep "$(e2e_screenshot replay-statistics)" "screen-$NAME-replay-statistics"
e2e_close_app
e2e_wait_exit 60
export E2E_APP_ARGS="--size $SIZE"

# Every window came, on the display and whole.
layouts=$(cat "$E2E_WORK"/layout-*.log)
for window in MainMenu RecordsMenu OptionsMenu ControlsMenu GameSettingMenu "InGame Menu" "Game speed" Minimap \
  "Tower Upgrade Menu" PauseMenu MatchCharts Replay; do
  e2e_check "$RUN: $window was shown" grep -qx "window $window" <<<"$layouts"
done
e2e_check "$RUN: the interface scale in force" \
  grep -qx "scale $(awk -v s="$UI_SCALE" 'BEGIN { print int(13 * s / 100 + 0.5) / 13 }')" <<<"$layouts"
faults=$(grep -E '^(outside|clipped): ' <<<"$layouts" | sort -u)
e2e_check "$RUN: no window past the display and nothing cut off" test -z "$faults"
[ -n "$faults" ] && head -n 20 <<<"$faults" >&2

if [ "$SIZE" = 1280x800 ] && [ "$SETTING" = 0 ]; then
  for vision in default red-green blue-yellow high-contrast; do
    settings "$vision" false
    start_game
    to_match
    cx=$((E2E_WIN_W / 2))
    cy=$((E2E_WIN_H / 2))
    # A canon just right of the core, then a second one held over the core itself: blocked.
    e2e_click 70 104
    cell_click $((cx + 150)) $((cy + 40))
    e2e_click 70 104
    xdotool mousemove $((E2E_WIN_X + cx)) $((E2E_WIN_Y + cy + 20))
    sleep 1
    blocked=$(e2e_screenshot "blocked-$vision")
    xdotool click 3
    sleep 0.3
    cell_click $((cx + 150)) $((cy + 40))
    xdotool mousemove $((E2E_WIN_X + E2E_WIN_W - 40)) $((E2E_WIN_Y + 40))
    sleep 1
    selected=$(e2e_screenshot "selected-$vision")
    crop="560x420+$((E2E_WIN_X + cx - 280))+$((E2E_WIN_Y + cy - 200))"
    convert "$blocked" -crop "$crop" +repage "$E2E_WORK/a.png"
    convert "$selected" -crop "$crop" +repage "$E2E_WORK/b.png"
    convert "$E2E_WORK/a.png" "$E2E_WORK/b.png" +append "$E2E_WORK/palette-$vision.png"
    [ -n "${E2E_SHOTS_DIR:-}" ] && cp "$E2E_WORK/palette-$vision.png" "$E2E_SHOTS_DIR/"
    e2e_check "$vision: the rings differ between the two shots" \
      test "$(compare -metric AE "$E2E_WORK/a.png" "$E2E_WORK/b.png" null: 2>&1 | cut -d' ' -f1)" -gt 2000
    e2e_close_app
    e2e_wait_exit 60
  done
fi
e2e_finish
