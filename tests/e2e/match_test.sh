#!/usr/bin/env bash
# From the main menu into a match: "Start Game", a portal chosen besides the default (P1 and
# P5), "Start Game" again; the first wave comes and its ships show on screen. Then Escape
# pauses, "Quit" abandons the match without results, and "Quit Game" ends the program.
source "$(dirname "$0")/harness.sh"
e2e_init "$@"
source "$(dirname "$0")/menus.sh"

# Pixels of the ships' red and yellow hulls in the scene: r > 0.35 and b < r / 4. Of the rest
# of the scene only the core's stripe has such a colour, and it is there from the start; the
# rocks' rust is much bluer. The heads-up window (top left) and the minimap (bottom right), whose
# ship markers are red too, are blacked out first. Channel operations, because -fx takes
# seconds per screenshot.
ship_pixels() {
  convert "$1" -crop "${E2E_WIN_W}x${E2E_WIN_H}+${E2E_WIN_X}+${E2E_WIN_Y}" +repage \
    -fill black -draw "rectangle 0,0 260,160" \
    -draw "rectangle $((E2E_WIN_W - 260)),$((E2E_WIN_H - 260)) $E2E_WIN_W,$E2E_WIN_H" \
    \( -clone 0 -color-matrix "1 0 -4  0 0 0  0 0 0" -channel R -separate +channel -threshold 0 \) \
    \( -clone 0 -channel R -separate +channel -threshold 35% \) -delete 0 \
    -compose multiply -composite -format '%[fx:round(mean*w*h)]' info:
}

e2e_start_to_main_menu
menu_to_settings
e2e_screenshot settings >/dev/null
menu_click settings P1
sleep 0.3
e2e_screenshot settings-p1 >/dev/null
menu_click settings "Start Game"
e2e_wait_line '^Switched to GameLayer, with a win condition of 3 waves$' 30 || e2e_finish
sleep 0.5
before=$(ship_pixels "$(e2e_screenshot match-start)")

# The first wave starts at once; its ships take some seconds to fly from the portals, which lie
# outside the view, to the core in its middle.
after=0
for _ in $(seq 1 15); do
  sleep 3
  shot=$(e2e_screenshot match)
  after=$(ship_pixels "$shot")
  [ "$after" -gt $((before + 60)) ] && break
done
crop_window "$shot" "$E2E_WORK/match-window.png"
e2e_check "ships on screen ($before ship-coloured pixels at the start, $after later)" \
  test "$after" -gt $((before + 60))

key_hold Escape
e2e_check "Escape pauses" e2e_wait_line '^Switched to PauseLayer$' 30
sleep 0.5
e2e_screenshot pause >/dev/null
menu_click pause Quit
sleep 1
e2e_check "one Escape paused once" test "$(e2e_count_lines '^Switched to PauseLayer$')" -eq 1
e2e_check "Quit leads to the main menu" test "$(e2e_count_lines '^Switched to MainMenuLayer$')" -eq 2
e2e_check "an abandoned match shows no results" test "$(e2e_count_lines '^Switched to (GameOver|Win)Layer$')" -eq 0
menu_click main "Quit Game"
e2e_wait_exit 60
e2e_check "exit code 0 after Quit Game (got ${E2E_EXIT:-none})" test "${E2E_EXIT:-none}" = 0
e2e_finish
