#!/usr/bin/env bash
# The picture a player sees, at 1024 x 768 and at 800 x 600: the main menu shows the game's name
# over a map, whole; a menu is drawn right after it is switched to; a match has stars (not a
# flat background), the build grid and a range ring while placing; the pause menu shows the
# match behind it, dimmed. The screenshots stay in the work folder with E2E_KEEP=1.
source "$(dirname "$0")/harness.sh"
e2e_init "$@"
source "$(dirname "$0")/menus.sh"

# Pixels of a window-relative region further than a few levels from the clear colour.
unclear_pixels() { # <png> <x> <y> <w> <h>
  convert "$1" -crop "${4}x${5}+$((E2E_WIN_X + $2))+$((E2E_WIN_Y + $3))" +repage \
    \( +clone -fill "rgb(${E2E_CLEAR_RGB[0]},${E2E_CLEAR_RGB[1]},${E2E_CLEAR_RGB[2]})" -colorize 100 \) \
    -compose difference -composite -colorspace gray -threshold 3% -format '%[fx:round(mean*w*h)]' info:
}

# Mean brightness (0 ... 1) of a window-relative region.
mean_level() { # <png> <x> <y> <w> <h>
  convert "$1" -crop "${4}x${5}+$((E2E_WIN_X + $2))+$((E2E_WIN_Y + $3))" +repage \
    -colorspace gray -format '%[fx:mean]' info:
}

# Light pixels (text, bright letters) of a window-relative region.
light_pixels() { # <png> <x> <y> <w> <h>
  convert "$1" -crop "${4}x${5}+$((E2E_WIN_X + $2))+$((E2E_WIN_Y + $3))" +repage \
    -colorspace gray -threshold 60% -format '%[fx:round(mean*w*h)]' info:
}

e2e_start_app
e2e_wait_window 120 || { e2e_fail "no window"; e2e_finish; }
e2e_wait_line '^Switched to MainMenuLayer$' 120 || { e2e_fail "no main menu"; e2e_finish; }

for size in 1024x768 800x600; do
  w=${size%x*}
  h=${size#*x}
  e2e_window_geometry
  if [ "$E2E_WIN_W" -ne "$w" ] || [ "$E2E_WIN_H" -ne "$h" ]; then
    xdotool windowsize "$E2E_WINDOW" "$w" "$h"
    e2e_wait_line "^Resized window. New size: $w x $h\$" 20 || e2e_fail "no resize to $size"
  fi
  sleep 1.5
  e2e_window_geometry
  xdotool mousemove $((E2E_WIN_X + 2)) $((E2E_WIN_Y + 2))
  sleep 0.3

  # Main menu: the name above, the map all around, the whole menu on screen.
  shot=$(e2e_screenshot "main-menu-$size")
  menu_origin 310 315
  e2e_check "$size: the game's name above the menu" \
    test "$(light_pixels "$shot" 0 0 "$w" "$MENU_Y")" -gt 1500
  left=$(unclear_pixels "$shot" 0 $((MENU_Y + 40)) $((MENU_X - 8)) 260)
  e2e_check "$size: the map and stars beside the menu ($left pixels)" test "$left" -gt 300
  e2e_check "$size: the menu ends inside the window" test $((MENU_Y + 324)) -le "$h"
  for offset in 57 161 265; do
    e2e_check "$size: menu button at +$offset shows its label" \
      test "$(light_pixels "$shot" $((MENU_X + 8)) $((MENU_Y + offset - 50)) 300 100)" -gt 20
  done
  sleep 1
  later=$(e2e_screenshot "main-menu-later-$size")
  moved=$(compare -metric AE -fuzz 3% "$shot" "$later" null: 2>&1 | cut -d' ' -f1)
  e2e_check "$size: the map behind the menu moves ($moved pixels changed)" test "${moved%.*}" -gt 200

  # The settings menu is on screen as soon as it is switched to, and whole.
  menu_click main "Start Game"
  shot=$(e2e_screenshot "settings-$size")
  menu_origin 210 300
  e2e_check "$size: the settings menu is drawn right after the switch" \
    test "$(light_pixels "$shot" "$MENU_X" "$MENU_Y" 210 300)" -gt 300
  e2e_check "$size: and the map behind it" \
    test "$(unclear_pixels "$shot" 0 0 $((MENU_X - 8)) "$h")" -gt 300
  e2e_check "$size: \"Go Back\" at the settings' foot is inside the window" \
    test "$(light_pixels "$shot" "$MENU_X" $((MENU_Y + 300)) 210 60)" -gt 20
  menu_click settings P1
  # A click that did not take (a slow frame under load) is repeated, as a player would.
  started=""
  for _ in 1 2 3; do
    menu_click settings "Start Game"
    e2e_wait_line '^Switched to GameLayer' 10 && started=1 && break
  done
  [ -n "$started" ] || { e2e_fail "$size: \"Start Game\" did not start a match"; e2e_finish; }
  sleep 1.5

  # A match: the ground between the heads-up windows is not flat.
  shot=$(e2e_screenshot "match-$size")
  band_w=$((w - 520))
  band_h=$((h - 420))
  stars=$(unclear_pixels "$shot" 260 160 "$band_w" "$band_h")
  e2e_check "$size: stars and marks in the match's background ($stars pixels)" test "$stars" -gt 150
  # Left of where the pause menu will stand, below the heads-up display.
  strip_w=$(((w - 310) / 2 - 8))
  match_level=$(mean_level "$shot" 0 170 "$strip_w" $((h - 180)))

  # Placing: the build grid and the range ring appear around the cursor.
  e2e_click 70 80
  xdotool mousemove $((E2E_WIN_X + w / 2 + 120)) $((E2E_WIN_Y + h / 2 - 40))
  sleep 0.8
  shot=$(e2e_screenshot "placing-$size")
  grid=$(unclear_pixels "$shot" 260 160 "$band_w" "$band_h")
  e2e_check "$size: the grid and the range ring while placing ($grid pixels, $stars before)" \
    test "$grid" -gt $((stars + 3000))
  e2e_click 10 $((h - 10))
  sleep 0.2
  xdotool click 3
  sleep 0.5

  # Pause: the match is still there behind the menu, darker.
  key_hold Escape
  e2e_wait_line '^Switched to PauseLayer$' 30 || e2e_fail "$size: Escape did not pause"
  sleep 0.8
  shot=$(e2e_screenshot "pause-$size")
  menu_origin 310 215
  # Stars, glows and models left and right of the menu (the window is 316 wide).
  behind=$(($(unclear_pixels "$shot" 0 0 $((MENU_X - 8)) "$h") + \
    $(unclear_pixels "$shot" $((MENU_X + 324)) 0 $((w - MENU_X - 324)) "$h")))
  e2e_check "$size: the match shows beside the pause menu ($behind pixels)" test "$behind" -gt 100
  pause_level=$(mean_level "$shot" 0 170 "$strip_w" $((h - 180)))
  e2e_check "$size: the match is dimmed behind the pause menu ($pause_level < $match_level)" \
    awk -v p="$pause_level" -v m="$match_level" 'BEGIN { exit !(p < m) }'
  e2e_check "$size: \"Quit\" is inside the window" test $((MENU_Y + 224)) -le "$h"
  menu_click pause Quit
  e2e_wait_line '^Switched to MainMenuLayer$' 30
  sleep 0.5
done

e2e_check "one pause per Escape press" test "$(e2e_count_lines '^Switched to PauseLayer$')" -eq 2
e2e_close_app
e2e_wait_exit 30
e2e_check "closing the window exits with 0" test "${E2E_EXIT:-none}" = 0
e2e_finish
