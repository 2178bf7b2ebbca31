#!/usr/bin/env bash
# The game starts into its main menu: "Switched to MainMenuLayer" is printed exactly once and
# before any asset file is opened, and the menu is drawn over the turning map with its four
# labelled buttons. "Quit Game" then ends the program with exit code 0.
source "$(dirname "$0")/harness.sh"
e2e_init "$@"
source "$(dirname "$0")/menus.sh"

# The order against the asset loads is read from a system-call trace when strace can run here.
trace=$E2E_WORK/trace.txt
if command -v strace >/dev/null && strace -o /dev/null true 2>/dev/null; then
  start_app_under strace -f -qq -e trace=openat,write -e signal=none -o "$trace"
else
  e2e_log "strace is not available: the order against the asset loads is not checked"
  trace=""
  e2e_start_app
fi
e2e_wait_window 120 || e2e_finish
e2e_check "main menu entered" e2e_wait_line '^Switched to MainMenuLayer$' 120
xdotool mousemove $((E2E_WIN_X + 2)) $((E2E_WIN_Y + 2))
sleep 2
shot=$(e2e_screenshot main-menu)
crop_window "$shot" "$E2E_WORK/main-menu-window.png"

menu_origin 310 423
# The window itself is a little larger than its nominal size: 316 x 432.
distance=$(region_distance "$shot" "$MENU_X" "$MENU_Y" 316 432 "${E2E_CLEAR_RGB[@]}")
e2e_check "menu area differs from the clear colour (distance $distance)" \
  awk -v d="$distance" 'BEGIN { exit !(d > 0.05) }'
# Beside the menu the map and the stars: mostly the clear colour, with things drawn on it.
beside=$(region_distance "$shot" 0 $((MENU_Y + 40)) $((MENU_X - 8)) 240 "${E2E_CLEAR_RGB[@]}")
e2e_check "scene beside the menu is the map over the clear colour (distance $beside)" \
  awk -v d="$beside" 'BEGIN { exit !(d > 0.002 && d < 0.2) }'
# Each 300 x 80 button shows a label: light text on the button colour.
for offset in 47 131 215 299 383; do
  light=$(convert "$shot" -crop "300x80+$((E2E_WIN_X + MENU_X + 8))+$((E2E_WIN_Y + MENU_Y + offset - 40))" +repage \
    -colorspace gray -threshold 80% -format '%[fx:round(mean*w*h)]' info:)
  e2e_check "button at +$offset has a label ($light light pixels)" test "$light" -gt 20
done

menu_click main "Quit Game"
e2e_wait_exit 60
e2e_check "exit code 0 after Quit Game (got ${E2E_EXIT:-none})" test "${E2E_EXIT:-none}" = 0
e2e_check "main menu entered once" test "$(e2e_count_lines '^Switched to MainMenuLayer$')" -eq 1

if [ -n "$trace" ]; then
  line=$(grep -n 'write(1, "Switched to MainMenuLayer\\n"' "$trace" | head -n1 | cut -d: -f1)
  asset=$(grep -n 'openat(.*data/\(Models\|Audio\)/' "$trace" | head -n1 | cut -d: -f1)
  e2e_check "trace shows the main-menu line" test -n "$line"
  e2e_check "trace shows the assets being opened" test -n "$asset"
  e2e_check "main-menu line before the first asset is opened (trace lines ${line:-?}, ${asset:-?})" \
    test "${line:-0}" -lt "${asset:-0}"
fi
e2e_finish
