#!/usr/bin/env bash
# A whole "3   Waves    (Super Easy)" match played with the keyboard alone: the pointer never
# moves and no mouse button is pressed. The menus by the arrow keys and Enter; in the match the
# hotkeys: 1 and 2 buy, the arrow keys and WASD step the placement cursor, Enter places, Tab
# walks through the towers, T steps the target priority, U upgrades, F fast-forwards, Escape pauses and resumes, F1 shows the
# bindings. The results screen comes, Enter goes back to the main menu, and "Quit Game" by the
# keys ends the game with exit code 0. Screenshots: the main menu's focus, Options -> Controls,
# the F1 overlay, the match and the results.
source "$(dirname "$0")/harness.sh"
e2e_init "$@"
source "$(dirname "$0")/menus.sh"

MATCH_END='^Switched to (WinLayer|GameOverLayer)$'
match_over() { grep -qE -- "$MATCH_END" "$E2E_LOG" 2>/dev/null || ! e2e_app_running; }

# A key held for a few frames: the library reads the keys once per frame, and a press and
# release within one frame is held for one frame by the platform layer; presses are spaced
# so that two never fall into one slow software-rendered frame.
press() { # <key> [times]
  local i
  for i in $(seq 1 "${2:-1}"); do
    xdotool keydown "$1" sleep 0.05 keyup "$1" sleep 0.3
  done
}

# Presses a key until the output has one line more matching the pattern (a slow software
# frame may miss a press); false after a few tries.
press_until() { # <key> <pattern>
  local before i
  before=$(e2e_count_lines "$2")
  for i in 1 2 3 4; do
    press "$1"
    sleep 1
    [ "$(e2e_count_lines "$2")" -gt "$before" ] && return 0
  done
  return 1
}

SHOT=$E2E_WORK/now.ppm
wait_screen() { # <seconds> <command...>
  local deadline=$((SECONDS + $1))
  shift
  while [ $SECONDS -lt $deadline ]; do
    shoot
    "$@" && return 0
    match_over && return 1
    sleep 0.5
  done
  return 1
}

# The cell where the ray through a window pixel from the camera (x 0, height 900, z 450, 60
# degrees down, a vertical field of view of 45 degrees) meets the ground.
ground_cell() { # <x> <y> (window pixels)
  awk -v px="$1" -v py="$2" -v W="$E2E_WIN_W" -v H="$E2E_WIN_H" 'BEGIN {
    pi = atan2(0, -1); t = sin(pi / 8) / cos(pi / 8); s = sin(pi / 3); c = cos(pi / 3)
    x = 2 * px / W - 1; y = 1 - 2 * py / H
    dx = x * t * W / H; dy = y * t * c - s; dz = -y * t * s - c
    k = -900 / dy; gx = k * dx; gz = 450 + k * dz
    rx = gx / 100; rz = gz / 100
    printf "%d %d\n", (rx < 0 ? -int(-rx + 0.5) : int(rx + 0.5)), (rz < 0 ? -int(-rz + 0.5) : int(rz + 0.5)) }'
}

# Where placing by keys starts: the free cell nearest the view's centre, clear of the core's
# block and of the towers built so far (BUILT, "x,y" words), the first found on a tie as the
# game searches. The camera does not move in this test.
BUILT=""
start_cell() {
  ground_cell $((E2E_WIN_W / 2)) $((E2E_WIN_H / 2)) | awk -v built="$BUILT" '{
    n = split(built, b, " "); for (i = 1; i <= n; ++i) taken[b[i]] = 1
    best = -1
    for (r = 0; r <= 38 && (best < 0 || best > r * r); ++r)
      for (dy = -r; dy <= r; ++dy) for (dx = -r; dx <= r; ++dx) {
        if ((dx < 0 ? -dx : dx) != r && (dy < 0 ? -dy : dy) != r) continue
        x = $1 + dx; y = $2 + dy; d = dx * dx + dy * dy
        if ((x >= -1 && x <= 1 && y >= -1 && y <= 1) || ((x "," y) in taken) || (best >= 0 && d >= best)) continue
        best = d; bx = x; by = y }
    print bx, by }'
}

ARCHER_Y=80
CANON_Y=103
# The upgrade button, the row above the target priority at the menu's foot.
upgrade_y() { echo $((E2E_WIN_H - 41)); }

CURSOR_X=0
CURSOR_Y=0
# Buys a kind with its hotkey once its button is live, steps the cursor to the cell (the
# arrows and D/W alike), and places it with Enter.
build() { # <1|2> <cell x> <cell y>
  local y=$ARCHER_Y
  [ "$1" = 2 ] && y=$CANON_Y
  wait_screen 240 button_live $y || { match_over || e2e_fail "the buy button of $1 never became live"; return 1; }
  press "$1"
  read -r CURSOR_X CURSOR_Y <<<"$(start_cell)"
  while [ "$CURSOR_X" -lt "$2" ]; do press d; CURSOR_X=$((CURSOR_X + 1)); done
  while [ "$CURSOR_X" -gt "$2" ]; do press Left; CURSOR_X=$((CURSOR_X - 1)); done
  while [ "$CURSOR_Y" -lt "$3" ]; do press Down; CURSOR_Y=$((CURSOR_Y + 1)); done
  while [ "$CURSOR_Y" -gt "$3" ]; do press w; CURSOR_Y=$((CURSOR_Y - 1)); done
  press Return
  BUILT="$BUILT $2,$3"
  e2e_log "t=${SECONDS}s: bought with $1 on ($2, $3)"
}

# ---------------------------------------------------------------------------------------------
JOURNAL=$E2E_WORK/keyboard.journal
E2E_APP_ARGS="--record $JOURNAL"
e2e_start_to_main_menu
xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null || true
pointer_at() { xdotool getmouselocation | cut -d' ' -f1,2; }
POINTER_BEFORE=$(pointer_at)

# The first arrow shows the focus, the next ones move it; the top is "Start Game".
press Up 5
sleep 0.3
crop_window "$(e2e_screenshot main-menu-shot)" "$E2E_WORK/main-menu-focus.png"

# Options (under "Start Game" and "Replays") -> Controls, to look at, and back with Escape twice.
press Down 2
e2e_check "Options by the keys" press_until Return '^Switched to OptionsLayer$'
press Down 12
press Up
press Return
sleep 0.5
crop_window "$(e2e_screenshot controls-shot)" "$E2E_WORK/controls.png"
press Escape
sleep 0.5
e2e_check "back to the main menu with Escape" press_until Escape '^Switched to MainMenuLayer$'

# Start Game, then in the settings down to the last button ("Go Back") and up to "Start Game".
press Up 5
e2e_check "the match settings by the keys" press_until Return '^Switched to GameSettingsLayer$'
press Down 20
press Up
press_until Return '^Switched to GameLayer, with a win condition of 3 waves$' || e2e_finish
sleep 1

e2e_log "placing by keys starts on ($(start_cell)), the free cell nearest the view's centre"

# F1 shows the bindings over the match, F1 again hides them.
press F1
sleep 0.3
crop_window "$(e2e_screenshot help-shot)" "$E2E_WORK/help.png"
press F1

# The build of the golden 2-wave match, as the coins allow.
build 1 8 1
build 2 12 0
build 1 8 -1
sleep 0.5
crop_window "$(e2e_screenshot match-shot)" "$E2E_WORK/match.png"
build 2 12 1
build 2 12 -1
build 1 10 0

# Escape pauses and resumes.
e2e_check "Escape pauses" press_until Escape '^Switched to PauseLayer$'
press Escape
sleep 0.5

# Fast-forward to x10 (x2, x3, x10): the coins for the upgrades, and then the end, come sooner.
press f 3
# Tab selects the first tower, T steps its target priority twice (Nearest, First, Strongest),
# U upgrades it twice as the coins come.
press Tab
press t 2
for level in 2 3; do
  match_over && break
  wait_screen 240 button_live "$(upgrade_y)" || break
  press u
  e2e_log "t=${SECONDS}s: upgraded the first tower to level $level"
  sleep 1
done
press c # closes the upgrade menu

e2e_wait_line "$MATCH_END" 400 || e2e_fail "the match did not end"
sleep 1
crop_window "$(e2e_screenshot results-shot)" "$E2E_WORK/results.png"
RESULT=$(grep -oE "$MATCH_END" "$E2E_LOG" | head -n1)
e2e_log "the match ended: $RESULT"

# Back to the main menu by the keys, then Quit Game: the button above the last one (the daily
# challenge).
press Down
e2e_check "back to the main menu with Enter" press_until Return '^Switched to MainMenuLayer$'
press Down 7
press Up
press Return
e2e_wait_exit 60
e2e_check "exit code 0 after Quit Game (got ${E2E_EXIT:-none})" test "${E2E_EXIT:-none}" = 0
e2e_check "the pointer never moved" test "$(pointer_at)" = "$POINTER_BEFORE"
e2e_check "the match's journal was written" test -s "$JOURNAL"
e2e_check "T set the tower's target priority" grep -Eq '^[0-9]+ target -?[0-9]+ -?[0-9]+ (first|strongest)$' "$JOURNAL"
replay_same() {
  local line
  line=$("$(dirname "$E2E_EXE")/MatchRun" --replay "$JOURNAL" 2>>"$E2E_LOG") || return 1
  e2e_log "replayed: $line"
}
e2e_check "MatchRun replays the keyboard's journal to the same end" replay_same
e2e_finish
