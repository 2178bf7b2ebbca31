# Game-side helpers for the end-to-end scripts, sourced after harness.sh and e2e_init: where the
# menus' buttons are, keys held across frames, runs under a tracer or a debugger, and screenshots
# cut to the game window.

# Every menu window is centred for its nominal size (positions on whole pixels), and the offsets
# of the buttons inside follow from the user interface's default style and font. They need the
# window's size: call after e2e_wait_window. At an interface scale of UI_SCALE percent (100 unless
# set) every size grows with the font, which is a whole number of pixels.
ui_scaled() { # <pixels at 100 %> -> pixels at UI_SCALE
  awk -v p="$1" -v s="${UI_SCALE:-100}" 'BEGIN { printf "%d\n", p * int(13 * s / 100 + 0.5) / 13 }'
}
menu_origin() { # <nominal width> <nominal height>
  MENU_X=$(((E2E_WIN_W - $(ui_scaled "$1")) / 2))
  MENU_Y=$(((E2E_WIN_H - $(ui_scaled "$2")) / 2))
}

# While a match is kept, "Continue" and two lines on it stand over the main menu's buttons, all
# lower; the game says so as the menu comes up, and the menu loses it on entering another
# layer or when the kept match cannot be continued.
main_menu_continues() {
  grep -E '^(Switched to [A-Za-z]+Layer|Continue offers a match: |Saved match: .* cannot be continued)' "$E2E_LOG" |
    tail -n1 | grep -q '^Continue offers a match: '
}

menu_click() { # <menu> <button>
  # Rows 84 pixels apart; with "Continue", 68 apart below its two lines.
  local spot main_h=423 main_y0=47 main_row=84 replaces=""
  if [ "$1" = main ] && main_menu_continues; then
    replaces=1
    main_h=445
    main_y0=142
    main_row=68
  fi
  case "$1/$2" in
  "main/Continue") menu_origin 310 $main_h; spot="158 40" ;;
  "main/Start Game") menu_origin 310 $main_h; spot="158 $main_y0" ;;
  # "Replays" and "Records" share the second row.
  "main/Replays") menu_origin 310 $main_h; spot="81 $((main_y0 + main_row))" ;;
  "main/Records") menu_origin 310 $main_h; spot="235 $((main_y0 + main_row))" ;;
  "main/Options") menu_origin 310 $main_h; spot="158 $((main_y0 + 2 * main_row))" ;;
  "main/Credits") menu_origin 310 $main_h; spot="158 $((main_y0 + 3 * main_row))" ;;
  "main/Quit Game") menu_origin 310 $main_h; spot="158 $((main_y0 + 4 * main_row))" ;;
  # Under a separator below "Quit Game": a button one line high.
  "main/Daily challenge") menu_origin 310 $main_h; spot="158 $((main_y0 + 4 * main_row + main_row / 2 + 25))" ;;
  # "Start Game" over a kept match asks first: four lines, a separator, then this button.
  "main/Start a new match") menu_origin 310 445; spot="158 109" ;;
  # The portal grid reads P1 P2 P3 / P4 C P5 / P6 P7 P8.
  "settings/P1") menu_origin 210 300; spot="20 181" ;;
  "settings/P3") menu_origin 210 300; spot="86 181" ;;
  "settings/P5") menu_origin 210 300; spot="86 214" ;;
  "settings/Start Game") menu_origin 210 300; spot="108 318" ;; # under the seed field
  "pause/Continue") menu_origin 310 279; spot="158 57" ;;
  "pause/Quit") menu_origin 310 279; spot="158 161" ;;
  "pause/Statistics") menu_origin 310 279; spot="158 253" ;;
  *) e2e_fail "no button $2 in the $1 menu"; return 1 ;;
  esac
  local button=$2
  set -- $spot
  e2e_click $((MENU_X + $(ui_scaled "$1"))) $((MENU_Y + $(ui_scaled "$2")))
  # Off every button again, so no hover colour shows in later screenshots.
  sleep 0.2
  xdotool mousemove $((E2E_WIN_X + 2)) $((E2E_WIN_Y + 2))
  # A new match replaces the kept one: the tests that start one say yes.
  if [ "$button" = "Start Game" ] && [ -n "$replaces" ]; then
    sleep 0.5
    menu_click main "Start a new match"
  fi
}

# From the main menu to the game settings, shown and settled; ends the test if they never come.
menu_to_settings() {
  menu_click main "Start Game"
  e2e_wait_line '^Switched to GameSettingsLayer$' 30 || e2e_finish
  sleep 0.5
}

# The user-interface library reads the key state once per frame, so a key is held for a few
# frames; shorter than its repeat delay (0.275 s), after which a held Escape counts again.
key_hold() {
  xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null || true
  xdotool keydown "$1"
  sleep 0.15
  xdotool keyup "$1"
}

# Starts the game as e2e_start_app does, under a command prefix (a tracer or a debugger).
start_app_under() {
  [ -s "$E2E_LOG" ] && cat "$E2E_LOG" >>"$E2E_WORK/earlier-runs.log"
  : >"$E2E_LOG"
  (cd "$(dirname "$E2E_EXE")" && exec stdbuf -oL -eL "$@" "$E2E_EXE") >>"$E2E_LOG" 2>&1 &
  E2E_APP_PID=$!
  E2E_EXIT=""
}

# Copies the game window out of a whole-screen shot.
crop_window() { # <screenshot> <output png>
  convert "$1" -crop "${E2E_WIN_W}x${E2E_WIN_H}+${E2E_WIN_X}+${E2E_WIN_Y}" +repage "$2"
}

# Mean colour distance (0 same ... 1 far) of a window-relative region from one colour.
region_distance() { # <screenshot> <x> <y> <w> <h> <r> <g> <b>
  convert "$1" -crop "${4}x${5}+$((E2E_WIN_X + $2))+$((E2E_WIN_Y + $3))" +repage \
    \( +clone -fill "rgb($6,$7,$8)" -colorize 100 \) -compose difference -composite \
    -colorspace gray -format '%[fx:mean]' info:
}

# The screen into $SHOT, and what it shows.
shoot() { import -window root "$SHOT"; }
pixel_rgb() { # <x> <y> (window pixels) of the last shot -> "r g b"
  convert "$SHOT" -crop "1x1+$((E2E_WIN_X + $1))+$((E2E_WIN_Y + $2))" +repage \
    -format '%[fx:round(255*r)] %[fx:round(255*g)] %[fx:round(255*b)]' info:
}
# A live button is the library's blue, a greyed one grey: the left margin of its frame.
button_live() { # <y of the button's middle>
  local r g b
  read -r r g b <<<"$(pixel_rgb 11 "$1")"
  [ $((b - r)) -gt 40 ]
}
