#!/usr/bin/env bash
# Every screen at a handheld's 1280 x 800 and at 3840 x 2160 with the "Monitor" interface scale:
# the main menu, options, match settings, a match while placing (with its first hint) and the
# pause menu, each fitting the display; and at 1280 x 800 the four colour-vision palettes on a
# placement ring over a blocked cell and a selected tower's two range rings.
# E2E_SHOTS_DIR=<folder> keeps the window crops there (docs/screenshots/ holds a set).
source "$(dirname "$0")/harness.sh"

if [ -z "${E2E_SCREEN:-}" ]; then
  status=0
  for size in 1280x800 3840x2160; do
    E2E_SCREEN=$size "$0" "$@" || { rc=$?; [ "$rc" -eq 77 ] && exit 77; status=1; }
  done
  exit $status
fi

e2e_init "$@"
source "$(dirname "$0")/menus.sh"
SIZE=$E2E_SCREEN
W=${SIZE%x*}
H=${SIZE#*x}
# No window manager under Xvfb to maximise the window: it asks for the whole display.
export E2E_APP_ARGS="--size $SIZE"

keep() { # <screenshot> <name>
  crop_window "$1" "$E2E_WORK/$2.png"
  if [ -n "${E2E_SHOTS_DIR:-}" ]; then
    mkdir -p "$E2E_SHOTS_DIR"
    cp "$E2E_WORK/$2.png" "$E2E_SHOTS_DIR/$2.png"
  fi
}

settings() { # <colour vision> <show hints>
  mkdir -p "$XDG_CONFIG_HOME/zorvigil"
  printf 'ui_scale = 0\ncolour_vision = %s\nshow_hints = %s\n' "$1" "$2" >"$XDG_CONFIG_HOME/zorvigil/settings.ini"
}

# The game's window covers the whole display, so a screen fits when the window does.
fits() { test "$E2E_WIN_W" -le "$W" && test "$E2E_WIN_H" -le "$H" && test "$E2E_WIN_W" -ge $((W - 2)); }

cell_click() { # <window x> <window y>
  xdotool mousemove $((E2E_WIN_X + $1)) $((E2E_WIN_Y + $2)) sleep 0.3 mousedown 1 sleep 0.2 mouseup 1 sleep 0.4
}

# A 3840 x 2160 frame takes the software renderer a while: the click is tried again, and a
# menu that never comes is a failure, not a quiet end.
to_settings() {
  local try
  for try in 1 2 3; do
    menu_click main "Start Game"
    e2e_wait_line '^Switched to GameSettingsLayer$' 20 && { sleep 1; return 0; }
  done
  e2e_fail "$SIZE: the match settings never came"
  e2e_finish
}

to_match() {
  to_settings
  menu_click settings "Start Game"
  e2e_wait_line '^Switched to GameLayer' 60 || e2e_finish
  sleep 1.5
}

settings default true
e2e_start_to_main_menu
e2e_check "$SIZE: the window fills the display (${E2E_WIN_W}x${E2E_WIN_H})" fits
sleep 1
keep "$(e2e_screenshot main-menu)" "screen-$SIZE-main-menu"
menu_click main Options
e2e_wait_line '^Switched to OptionsLayer$' 30
sleep 1
keep "$(e2e_screenshot options)" "screen-$SIZE-options"
# The options take no Escape: start again for the next screens.
e2e_close_app
e2e_wait_exit 60
e2e_start_to_main_menu
sleep 2
to_settings
keep "$(e2e_screenshot settings)" "screen-$SIZE-settings"
menu_click settings "Start Game"
e2e_wait_line '^Switched to GameLayer' 60 || e2e_finish
sleep 2
keep "$(e2e_screenshot match-hint)" "screen-$SIZE-match-hint"
# "Buy Canon Tower", the second buy row of the heads-up window.
e2e_click 70 104
xdotool mousemove $((E2E_WIN_X + W / 2 + 120)) $((E2E_WIN_Y + H / 2 - 40))
sleep 1.5
keep "$(e2e_screenshot placing)" "screen-$SIZE-placing"
xdotool click 3
sleep 0.3
key_hold Escape
e2e_check "$SIZE: Escape pauses" e2e_wait_line '^Switched to PauseLayer$' 30
sleep 1
keep "$(e2e_screenshot pause)" "screen-$SIZE-pause"
menu_click pause Quit
e2e_wait_line '^Switched to MainMenuLayer$' 30
e2e_close_app
e2e_wait_exit 60
e2e_check "$SIZE: exit code 0 (got ${E2E_EXIT:-none})" test "${E2E_EXIT:-none}" = 0

if [ "$SIZE" = 1280x800 ]; then
  for vision in default red-green blue-yellow high-contrast; do
    settings "$vision" false
    e2e_start_to_main_menu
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
