#!/usr/bin/env bash
# A running match survives being killed: a 5-wave match is started, an Archer bought and placed
# with the mouse, the match runs, and the game is killed (SIGKILL) at a random moment. Started
# again, the main menu offers "Continue" with the match's figures; choosing it brings the match
# back paused at the step of the game's last save, which came at most 10 s of match time before
# the kill (at ×1 match time never runs ahead of the clock). The match then plays on. A saved
# match damaged on disk is set aside with one line and the menu goes on without "Continue".
source "$(dirname "$0")/harness.sh"
e2e_init "$@"
source "$(dirname "$0")/menus.sh"

SAVED=$XDG_DATA_HOME/zorvigil/current.match

# The centre of a map cell on screen: the camera looks 60 degrees down from 900 up, 450 back,
# with a vertical field of view of 45 degrees.
cell_pixel() { # <cell x> <cell y> -> "x y" (window pixels)
  awk -v x="$1" -v z="$2" -v W="$E2E_WIN_W" -v H="$E2E_WIN_H" 'BEGIN {
    pi = atan2(0, -1); s = sin(pi / 3); c = cos(pi / 3); t = sin(pi / 8) / cos(pi / 8)
    dx = x * 100; dy = -900; dz = z * 100 - 450
    up = dy * c - dz * s; depth = -dy * s - dz * c
    printf "%d %d\n", (dx / (depth * t * W / H) + 1) / 2 * W + 0.5, (1 - up / (depth * t)) / 2 * H + 0.5 }'
}

click_at() { # <x> <y> (window pixels), pressed and released in different frames
  xdotool mousemove $((E2E_WIN_X + $1)) $((E2E_WIN_Y + $2)) sleep 0.15 mousedown 1 sleep 0.15 mouseup 1 sleep 0.25
  xdotool mousemove $((E2E_WIN_X + E2E_WIN_W - 40)) $((E2E_WIN_Y + 40))
}

last_save_step() { grep -oE '^Saved the match at step [0-9]+' "$E2E_LOG" | tail -n1 | grep -oE '[0-9]+$'; }

e2e_start_to_main_menu
e2e_check "no Continue before any match" test "$(e2e_count_lines '^Continue offers a match: ')" -eq 0
menu_to_settings
menu_click settings "Start Game"
e2e_wait_line '^Switched to GameLayer, with a win condition of 3 waves$' 30 || e2e_finish
e2e_wait_line '^Saved the match at step 0 ' 30
sleep 2

# "Buy Archer Tower", then a free cell beside the core: the command is saved as it is applied.
click_at 70 80
p=$(cell_pixel 3 1)
click_at ${p% *} ${p#* }
e2e_check "the placed tower is saved" e2e_wait_line '^Saved the match at step [1-9][0-9]* ' 30

# The match runs for a random while; the wall time at which each save appears is noted.
run_for=$((12 + RANDOM % 24))
e2e_log "killing the game after ${run_for}s of play"
seen_step="" seen_at=$SECONDS
end=$((SECONDS + run_for))
while [ $SECONDS -lt $end ]; do
  step=$(last_save_step)
  if [ "$step" != "$seen_step" ]; then
    seen_step=$step
    seen_at=$SECONDS
  fi
  sleep 0.25
done
kill -9 "$E2E_APP_PID"
wait "$E2E_APP_PID" 2>/dev/null
killed_at=$SECONDS
saved_step=$(last_save_step)
e2e_log "last save at step $saved_step, $((killed_at - seen_at)) s before the kill"
e2e_check "a save came at most 10 s before the kill" test $((killed_at - seen_at)) -le 11
e2e_check "the saved match is on disk" test -s "$SAVED"
e2e_check "no temporary file is left" test ! -e "$SAVED.tmp"

e2e_start_to_main_menu
e2e_check "the main menu offers Continue" e2e_wait_line '^Continue offers a match: 3 waves, 1 portal, Wave [0-9]+, [0-9]+:[0-9]{2} played$' 10
xdotool mousemove $((E2E_WIN_X + 2)) $((E2E_WIN_Y + 2))
sleep 0.3
shot=$(e2e_screenshot main-menu-continue)
crop_window "$shot" "$E2E_WORK/main-menu-continue-window.png"
menu_click main Continue
e2e_check "Continue restores the match" e2e_wait_line '^Continued the match at step [0-9]+ ' 60
restored=$(grep -oE '^Continued the match at step [0-9]+' "$E2E_LOG" | grep -oE '[0-9]+$')
e2e_check "restored at the step of the last save ($restored, saved $saved_step)" test "${restored:-x}" = "$saved_step"
e2e_check "restored paused" e2e_wait_line '^Switched to PauseLayer$' 30
sleep 0.5
shot=$(e2e_screenshot continued-paused)
crop_window "$shot" "$E2E_WORK/continued-paused-window.png"

# It plays on: the next keyframe's save comes after the restored step.
menu_click pause Continue
sleep 0.5
next=""
for _ in $(seq 1 60); do
  next=$(last_save_step)
  [ -n "$next" ] && [ "$next" -gt "$restored" ] && break
  sleep 0.5
done
e2e_check "the continued match plays on (saved at step ${next:-none} after $restored)" test "${next:-0}" -gt "$restored"
e2e_check "no new match was started" test "$(e2e_count_lines '^Switched to GameLayer, with a win condition')" -eq 0

# Escape, "Quit": the match stays kept; "Quit Game" closes.
key_hold Escape
e2e_wait_line '^Switched to PauseLayer$' 30
sleep 0.5
menu_click pause Quit
e2e_check "the main menu offers it again" e2e_wait_line '^Continue offers a match: ' 30
sleep 0.5
menu_click main "Quit Game"
e2e_wait_exit 60
e2e_check "exit code 0 after Quit Game (got ${E2E_EXIT:-none})" test "${E2E_EXIT:-none}" = 0

# A damaged saved match: set aside, never deleted, and no Continue.
head -c 300 "$SAVED" >"$SAVED.cut" && mv "$SAVED.cut" "$SAVED"
e2e_start_to_main_menu
e2e_check "a damaged saved match is reported in one line" \
  test "$(e2e_count_lines '^Saved match: .*current.match cannot be continued \(.*\); kept as .*current.match.bad-')" -eq 1
e2e_check "it is set aside, not deleted" test -s "$(ls "$SAVED".bad-* 2>/dev/null | head -n1)"
e2e_check "no Continue for it" test "$(e2e_count_lines '^Continue offers a match: ')" -eq 0
menu_click main "Quit Game"
e2e_wait_exit 60
e2e_finish
