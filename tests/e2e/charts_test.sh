#!/usr/bin/env bash
# The match told in charts, at 1280 x 800: a 2-wave match with two Archers by the core, played
# at x10. Paused in the first wave, "Statistics" opens the charts and the tower table beside the
# pause menu, which moves to the right edge; a click on a tower's row rings that tower on the
# frozen map. After the victory the results screen shows the charts beside the figures, a
# chart's figures show on hover, and "Go back to main menu" still works.
source "$(dirname "$0")/harness.sh"
e2e_init "$@"
source "$(dirname "$0")/menus.sh"

E2E_APP_ARGS="--size 1280x800"

click_at() { # <x> <y> (window pixels), pressed and released in different frames
  xdotool mousemove $((E2E_WIN_X + $1)) $((E2E_WIN_Y + $2)) sleep 0.15 mousedown 1 sleep 0.15 mouseup 1 sleep 0.25
}
mouse_away() { xdotool mousemove $((E2E_WIN_X + E2E_WIN_W - 40)) $((E2E_WIN_Y + 40)); }

# Where a map cell's middle is drawn with the camera where the match starts (x 0, height 900,
# z 450, 60 degrees down, a vertical field of view of 45 degrees).
cell_pixel() { # <cell x> <cell y> -> "x y"
  awk -v x="$1" -v z="$2" -v W="$E2E_WIN_W" -v H="$E2E_WIN_H" 'BEGIN {
    pi = atan2(0, -1); s = sin(pi / 3); c = cos(pi / 3); t = sin(pi / 8) / cos(pi / 8)
    dx = x * 100; dy = -900; dz = z * 100 - 450
    up = dy * c - dz * s; depth = -dy * s - dz * c
    printf "%d %d\n", (dx / (depth * t * W / H) + 1) / 2 * W + 0.5, (1 - up / (depth * t)) / 2 * H + 0.5 }'
}

# Pixels that are light (the charts' text, lines and bars) in a window-relative region.
light_pixels() { # <png> <x> <y> <w> <h>
  convert "$1" -crop "${4}x${5}+$((E2E_WIN_X + $2))+$((E2E_WIN_Y + $3))" +repage \
    -colorspace gray -threshold 60% -format '%[fx:round(mean*w*h)]' info:
}

# Light grey pixels in a square around a point: the ring round a highlighted tower.
white_pixels() { # <png> <x> <y> <half size>
  convert "$1" -crop "$((2 * $4))x$((2 * $4))+$((E2E_WIN_X + $2 - $4))+$((E2E_WIN_Y + $3 - $4))" +repage \
    -fx 'r > 0.45 && abs(r - g) < 0.08 && abs(g - b) < 0.08' -format '%[fx:round(mean*w*h)]' info:
}

# The tower table's header row: the library's header grey, looked for down a column of the panel.
table_header_y() { # <png> -> y (window pixels), empty when none
  convert "$1" -crop "1x${E2E_WIN_H}+$((E2E_WIN_X + 40))+${E2E_WIN_Y}" +repage txt:- |
    awk -F'[,:() ]+' '/^[0-9]/ { if ($3 >= 44 && $3 <= 52 && $4 >= 44 && $4 <= 52 && $5 >= 47 && $5 <= 55) { print $2; exit } }'
}

e2e_start_to_main_menu
e2e_check "the window is 1280 x 800 (got ${E2E_WIN_W} x ${E2E_WIN_H})" test "$E2E_WIN_W" -eq 1280 -a "$E2E_WIN_H" -eq 800
menu_to_settings
menu_origin 210 300
click_at $((MENU_X + 60)) $((MENU_Y + 34)) # "3   Waves    (Super Easy)"
menu_click settings "Start Game"
e2e_wait_line '^Switched to GameLayer, with a win condition of 3 waves$' 30 || e2e_finish
sleep 1
xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null || true

buy() { # <button y> <cell x> <cell y>: the buy button, then the cell
  local p
  click_at 70 "$1"
  p=$(cell_pixel "$2" "$3")
  click_at ${p% *} ${p#* }
  mouse_away
}

# Two Archers beside the core with Shift held, then x10 (F three times); as the kills pay,
# two Canons and two more Archers.
xdotool keydown shift
click_at 70 80 # "Buy Archer Tower"
for cell in "2 1" "4 1"; do
  p=$(cell_pixel $cell)
  click_at ${p% *} ${p#* }
done
xdotool keyup shift
mouse_away
for _ in 1 2 3; do key_hold f; sleep 0.2; done
sleep 3
buy 103 2 -1
buy 103 4 -1
sleep 1
buy 80 -2 1
buy 80 -2 -1
sleep 1

key_hold Escape
e2e_wait_line '^Switched to PauseLayer$' 30 || e2e_finish
sleep 0.5
menu_origin 310 279
click_at $((MENU_X + 158)) $((MENU_Y + 253)) # "Statistics", below the line under "Quit"
mouse_away
sleep 0.5
shot=$(e2e_screenshot pause-statistics)
e2e_check "the pause menu shows the charts on the left" test "$(light_pixels "$shot" 8 8 460 300)" -gt 1500
p=$(cell_pixel 2 1)
ring_before=$(white_pixels "$shot" ${p% *} ${p#* } 100)
header=$(table_header_y "$shot")
e2e_check "the tower table is shown (header at y=${header:-none})" test -n "$header"
if [ -n "$header" ]; then
  click_at 60 $((header + 26)) # the first row, the first Archer
  mouse_away
  sleep 0.5
  shot=$(e2e_screenshot pause-highlight)
  ring=$(white_pixels "$shot" ${p% *} ${p#* } 100)
  e2e_check "the selected tower is ringed on the map ($ring_before -> $ring light grey pixels)" test "$ring" -gt $((ring_before + 150))
  crop_window "$shot" "$E2E_WORK/charts-pause.png"
fi
# The menu at the right edge: "Continue" resumes.
click_at $((E2E_WIN_W - 316 + 158)) $((MENU_Y + 57))

e2e_check "the resumed match ends" e2e_wait_line '^Switched to (WinLayer|GameOverLayer)$' 240 || e2e_finish
sleep 1
mouse_away
sleep 0.5
shot=$(e2e_screenshot results)
e2e_check "the results screen shows the charts" test "$(light_pixels "$shot" 8 8 460 300)" -gt 1500
# The lives chart's last wave, hovered: its figures in a tooltip.
xdotool mousemove $((E2E_WIN_X + 440)) $((E2E_WIN_Y + 80))
sleep 0.6
shot=$(e2e_screenshot results-hover)
crop_window "$shot" "$E2E_WORK/charts-results.png"

# The figures stay where they were at this size, beside the charts: "Go back to main menu".
menu_origin 310 190
[ $MENU_X -lt 484 ] && MENU_X=484
click_at $((MENU_X + 158)) $((MENU_Y + 137))
e2e_check "back to the main menu" e2e_wait_line '^Switched to MainMenuLayer$' 30
sleep 1
menu_click main "Quit Game"
e2e_wait_exit 60
e2e_check "exit code 0 after Quit Game (got ${E2E_EXIT:-none})" test "${E2E_EXIT:-none}" = 0
e2e_finish
