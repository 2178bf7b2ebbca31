#!/usr/bin/env bash
# A whole "3   Waves    (Super Easy)" match played with the mouse and the keyboard, as a new
# player would, to victory: towers bought with the buy buttons and placed by clicking the
# ground (Shift held to place two in a row), one sold, the camera slid to the portal with the
# arrow keys, more towers bought there as the kills pay for them, an Archer upgraded twice and
# two more once. The victory line is printed and the victory screen shows the match's figures.
#
# The game records the match's journal (--record), and MatchRun replays it headless to the same
# end: the match on screen is the match the simulation gives for its seed and commands.
#
# What the player reads off the screen is read the same way here: whether a buy or upgrade
# button is live (blue) or greyed, and the towers' marks on the minimap.
source "$(dirname "$0")/harness.sh"
e2e_init "$@"
source "$(dirname "$0")/menus.sh"

MATCH_END='^Switched to (WinLayer|GameOverLayer)$'
CAMERA_X=0 # the camera's x; it stays at height 900 and z 450

match_over() { grep -qE -- "$MATCH_END" "$E2E_LOG" 2>/dev/null || ! e2e_app_running; }

# Where the centre of a map cell is drawn: the camera looks 60 degrees down with a vertical
# field of view of 45 degrees.
cell_pixel() { # <cell x> <cell y> -> "x y" (window pixels)
  awk -v cx="$CAMERA_X" -v x="$1" -v z="$2" -v W="$E2E_WIN_W" -v H="$E2E_WIN_H" 'BEGIN {
    pi = atan2(0, -1); s = sin(pi / 3); c = cos(pi / 3); t = sin(pi / 8) / cos(pi / 8)
    dx = x * 100 - cx; dy = -900; dz = z * 100 - 450
    up = dy * c - dz * s; depth = -dy * s - dz * c
    printf "%d %d\n", (dx / (depth * t * W / H) + 1) / 2 * W + 0.5, (1 - up / (depth * t)) / 2 * H + 0.5 }'
}

# The minimap: a square of a 3.5th of the height in the bottom-right corner, 3779 units across.
minimap_pixel() { # <world x> <world z> -> "x y"
  awk -v x="$1" -v z="$2" -v W="$E2E_WIN_W" -v H="$E2E_WIN_H" 'BEGIN {
    size = H / 3.5; scale = 3779 / size
    printf "%d %d\n", W - size / 2 + x / scale, H - size / 2 + z / scale }'
}

# Left click, pressed and released in different frames, then the pointer goes back to a
# spot of empty sky at the top right, away from every button and tower.
click_at() { # <x> <y> (window pixels)
  xdotool mousemove $((E2E_WIN_X + $1)) $((E2E_WIN_Y + $2)) sleep 0.15 mousedown 1 sleep 0.15 mouseup 1 sleep 0.25
  xdotool mousemove $((E2E_WIN_X + E2E_WIN_W - 40)) $((E2E_WIN_Y + 40))
}

click_cell() { # <cell x> <cell y>
  local p
  p=$(cell_pixel "$1" "$2")
  click_at ${p% *} ${p#* }
}

SHOT=$E2E_WORK/now.ppm # uncompressed: cheap to write every second

# Pixels of one colour in a small square of the last shot.
count_colour() { # <x> <y> <half size> <fx condition>
  convert "$SHOT" -crop "$((2 * $3 + 1))x$((2 * $3 + 1))+$((E2E_WIN_X + $1 - $3))+$((E2E_WIN_Y + $2 - $3))" +repage \
    -fx "$4" -format '%[fx:round(mean*w*h)]' info:
}

# The minimap's Archer mark (pale green, 0.35 1 0.35) and Canon mark (orange).
GREEN='g > 0.8 && r < 0.45 && b < 0.45'
ORANGE='r > 0.85 && g > 0.5 && g < 0.75 && b < 0.25'
# The frame is a one-pixel line, which anti-aliasing may spread over two pixels.
WHITE='r > 0.4 && g > 0.4 && b > 0.4 && abs(r - b) < 0.1'

# The left edge of the minimap's white camera frame, level with the minimap's middle.
frame_edge() { # <camera x> -> "x y"
  awk -v cx="$1" -v W="$E2E_WIN_W" -v H="$E2E_WIN_H" 'BEGIN {
    size = H / 3.5; scale = 3779 / size; w = 5 * size / 58 * W / H
    printf "%d %d\n", W - size / 2 + cx / scale - w + 0.5, H - size / 2 }'
}

tower_mark() { # <cell x> <cell y> <colour condition>: the tower's square on the minimap
  local p
  p=$(minimap_pixel $(($1 * 100)) $(($2 * 100)))
  [ "$(count_colour ${p% *} ${p#* } 2 "$3")" -gt 0 ]
}

# Waits for something seen on screen, taking a screenshot every second.
wait_screen() { # <seconds> <command...>
  local deadline=$((SECONDS + $1))
  shift
  while [ $SECONDS -lt $deadline ]; do
    shoot
    # Every 15 s one is kept, for a person to look at afterwards.
    [ $((SECONDS / 15)) -ne "${KEPT:-0}" ] && KEPT=$((SECONDS / 15)) && convert "$SHOT" "$E2E_WORK/at-${SECONDS}s.png"
    "$@" && return 0
    match_over && return 1
    sleep 1
  done
  return 1
}

# The buy buttons of the in-game menu (top left) and the upgrade menu's two (bottom left).
ARCHER_Y=80
CANON_Y=103
sell_y() { echo $((E2E_WIN_H - 64)); }
upgrade_y() { echo $((E2E_WIN_H - 41)); }

BOUGHT=0
# Waits until the kind's buy button is live, presses it, clicks the cell, and checks the new
# tower's mark on the minimap.
buy() { # <Archer|Canon> <cell x> <cell y>
  local y=$ARCHER_Y colour=$GREEN
  [ "$1" = Canon ] && y=$CANON_Y colour=$ORANGE
  wait_screen 240 button_live $y || { match_over || e2e_fail "the $1 button never became live"; return 1; }
  click_at 70 $y
  click_cell "$2" "$3"
  if wait_screen 5 tower_mark "$2" "$3" "$colour"; then
    BOUGHT=$((BOUGHT + 1))
    e2e_log "t=${SECONDS}s: $1 tower on ($2, $3)"
  else
    match_over || e2e_fail "no $1 tower on ($2, $3) after buying it"
  fi
}

# The upgrade menu's damage bar at x = 160: filled and green at level 2, bare at level 1, only
# filled (yellow) at level 3.
level_is() { # <level>
  local r g b
  read -r r g b <<<"$(pixel_rgb 160 $((E2E_WIN_H - 214 + 69)))"
  case $1 in
  1) [ "$r" -lt 90 ] && [ "$g" -lt 120 ] ;;
  2) [ "$g" -gt 150 ] && [ "$r" -lt 150 ] ;;
  3) [ "$r" -gt 150 ] && [ "$g" -gt 120 ] ;;
  esac
}

menu_open() { # the red "Sell Tower" button is shown
  local r g b
  read -r r g b <<<"$(pixel_rgb 11 "$(sell_y)")"
  [ "$r" -gt 90 ] && [ "$g" -lt 40 ] && [ "$b" -lt 40 ]
}

# Selects the tower on a cell (a click on the selected tower keeps it selected) and raises it
# one level as soon as the coins allow; a click that did not take is repeated, as a player would.
upgrade() { # <cell x> <cell y> <level to reach>
  click_cell "$1" "$2"
  wait_screen 5 menu_open || { match_over || e2e_fail "no upgrade menu for the tower on ($1, $2)"; return 1; }
  local try
  for try in 1 2 3; do
    wait_screen 240 button_live "$(upgrade_y)" || { match_over || e2e_fail "upgrading ($1, $2) never became affordable"; return 1; }
    click_at 140 "$(upgrade_y)"
    if wait_screen 3 level_is "$3"; then
      e2e_log "t=${SECONDS}s: tower on ($1, $2) at level $3"
      return 0
    fi
    match_over && return 1
  done
  e2e_fail "the tower on ($1, $2) did not reach level $3"
}

# ---------------------------------------------------------------------------------------------
JOURNAL=$E2E_WORK/playthrough.journal
E2E_APP_ARGS="--record $JOURNAL"
e2e_start_to_main_menu
menu_to_settings
menu_origin 210 300
click_at $((MENU_X + 60)) $((MENU_Y + 34)) # "3   Waves    (Super Easy)"
menu_click settings "Start Game"
e2e_wait_line '^Switched to GameLayer, with a win condition of 3 waves$' 30 || e2e_finish
sleep 1
xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null || true

# Around the core, with the camera where the match starts: two Archers in a row with Shift
# held (with 50 coins the third, at 40, is out of reach, so placing stops by itself), then two
# Canons, one of which is sold again.
shoot
e2e_check "both buy buttons are live with 50 coins" button_live $ARCHER_Y
xdotool keydown shift
click_at 70 $ARCHER_Y
# The in-game menu while placing, for the README.
sleep 0.3
shoot
convert "$SHOT" -crop "296x246+${E2E_WIN_X}+${E2E_WIN_Y}" +repage "$E2E_WORK/hud.png"
click_cell 2 1
click_cell 4 1
xdotool keyup shift
shoot
tower_mark 2 1 "$GREEN" && tower_mark 4 1 "$GREEN" && BOUGHT=2
e2e_check "two Archers placed with Shift held" test "$BOUGHT" -eq 2
e2e_check "the Archer button is greyed at 20 coins (the next costs 40)" eval '! button_live $ARCHER_Y'
buy Canon 2 -1
buy Canon 4 -1
click_cell 4 -1
e2e_check "a click on the Canon opens its upgrade menu" wait_screen 5 menu_open
convert "$SHOT" "$E2E_WORK/upgrade-menu-level1.png"
click_at 140 "$(sell_y)"
shoot
e2e_check "the sold Canon is gone, the other stays" eval '! tower_mark 4 -1 "$ORANGE" && tower_mark 2 -1 "$ORANGE"'
e2e_check "the upgrade menu closed with the sale" eval '! menu_open'
convert "$SHOT" "$E2E_WORK/around-the-core.png"

# Over to the portal the ships come from: Right until the camera stops at its limit (x 1225).
shoot
p=$(frame_edge 0)
e2e_check "the minimap's camera frame starts around the core" eval '[ "$(count_colour ${p% *} ${p#* } 1 "$WHITE")" -gt 0 ]'
xdotool keydown Right
sleep 4
xdotool keyup Right
CAMERA_X=1225
shoot
convert "$SHOT" "$E2E_WORK/camera-at-the-portal.png"
p=$(frame_edge 1225)
# A slow frame under load moves the camera up to one long step past its limit before it stops:
# look up to 8 pixels right of the edge.
e2e_check "the minimap's camera frame followed the camera" eval '[ "$(count_colour $((${p% *} + 4)) ${p#* } 4 "$WHITE")" -gt 0 ]'

# Under the ships' route, bought as the kills pay for them; then the upgrades, one Archer to
# the top level first.
for order in "Canon 8 0" "Archer 9 1" "Canon 10 0" "Archer 11 1" "Canon 12 0" "Archer 13 1"; do
  match_over && break
  buy $order
done
# The route is guarded: fast-forward to x2 now and to x3 after the upgrades, with the speed
# button in the top right corner (8 pixels of padding, 100 wide, 19 high). The match plays
# exactly as at x1, only sooner.
speed_label() { # <file>: the button's pixels
  convert "$SHOT" -crop "100x19+$((E2E_WIN_X + E2E_WIN_W - 108))+$((E2E_WIN_Y + 8))" +repage "$1"
}
label_changed() { # <before> <after>
  [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" != 0 ]
}
fast_forward() { # <speed reached by one click>
  shoot
  speed_label "$E2E_WORK/speed-before-x$1.png"
  click_at $((E2E_WIN_W - 58)) 17
  shoot
  speed_label "$E2E_WORK/speed-x$1.png"
  match_over && return 0
  e2e_check "the speed button shows x$1" label_changed "$E2E_WORK/speed-before-x$1.png" "$E2E_WORK/speed-x$1.png"
  e2e_log "t=${SECONDS}s: fast-forward x$1"
}
match_over || fast_forward 2
# From here on the debug section (Alt) shows the frame rate in the screenshots. (Not earlier:
# while placing, it makes the in-game menu reach over the cells on the left.)
xdotool keydown alt sleep 0.2 keyup alt
upgrade 11 1 2
convert "$SHOT" "$E2E_WORK/upgrade-menu-level2.png"
# The upgrade menu and the minimap, for the README.
convert "$SHOT" -crop "288x214+${E2E_WIN_X}+$((E2E_WIN_Y + E2E_WIN_H - 214))" +repage "$E2E_WORK/upgrade-menu.png"
side=$((E2E_WIN_H * 2 / 7 + 1))
convert "$SHOT" -crop "${side}x${side}+$((E2E_WIN_X + E2E_WIN_W - side))+$((E2E_WIN_Y + E2E_WIN_H - side))" +repage \
  "$E2E_WORK/minimap.png"
upgrade 11 1 3
upgrade 9 1 2
upgrade 13 1 2
match_over || fast_forward 3

# Until the end, whatever the coins buy goes on free cells beside the route (right of the
# in-game menu, which now reaches further down).
late_cells=("11 -1" "12 1" "13 -1" "10 1" "11 0" "13 0" "10 -1" "12 -1")
next=0
deadline=$((SECONDS + 300))
while ! match_over && [ $SECONDS -lt $deadline ]; do
  [ $((SECONDS % 15)) -lt 2 ] && e2e_screenshot "late-$SECONDS" >/dev/null
  shoot
  kind=""
  button_live $ARCHER_Y && kind=Archer
  [ -z "$kind" ] && button_live $CANON_Y && kind=Canon
  if [ -n "$kind" ] && [ $next -lt ${#late_cells[@]} ]; then
    buy $kind ${late_cells[$next]}
    next=$((next + 1))
  fi
  sleep 2
done

e2e_check "the match ends in victory" e2e_wait_line '^Switched to WinLayer$' 60
e2e_check "no game-over screen" test "$(e2e_count_lines '^Switched to GameOverLayer$')" -eq 0
e2e_check "at least ten towers bought and checked on the minimap (got $BOUGHT)" test "$BOUGHT" -ge 10
sleep 1
xdotool mousemove $((E2E_WIN_X + 2)) $((E2E_WIN_Y + 2))
sleep 0.5
shot=$(e2e_screenshot victory)
crop_window "$shot" "$E2E_WORK/victory-window.png"
# The results window in the middle of the screen, with its lines of text; where the display is
# too narrow for it beside the charts (468 pixels wide at the left edge), just right of them.
menu_origin 310 190
[ $MENU_X -lt 484 ] && MENU_X=484
light=$(convert "$shot" -crop "300x110+$((E2E_WIN_X + MENU_X + 5))+$((E2E_WIN_Y + MENU_Y + 5))" +repage \
  -colorspace gray -threshold 80% -format '%[fx:round(mean*w*h)]' info:)
e2e_check "the victory screen shows its figures ($light light pixels)" test "$light" -gt 400

click_at $((MENU_X + 158)) $((MENU_Y + 137)) # "Go back to main menu"
e2e_check "back to the main menu" e2e_wait_line '^Switched to MainMenuLayer$' 30
sleep 1
e2e_check "the main menu came back once" test "$(e2e_count_lines '^Switched to MainMenuLayer$')" -eq 2
menu_click main "Quit Game"
e2e_wait_exit 60
e2e_check "exit code 0 after Quit Game (got ${E2E_EXIT:-none})" test "${E2E_EXIT:-none}" = 0
e2e_check "the match's journal was written" test -s "$JOURNAL"
# Every wave's recorded state and the end must come out the same (exit 0), and the end is a win.
replay_wins() {
  local line
  line=$("$(dirname "$E2E_EXE")/MatchRun" --replay "$JOURNAL" 2>>"$E2E_LOG") || return 1
  e2e_log "replayed: $line"
  grep -q 'result=won$' <<<"$line"
}
e2e_check "MatchRun replays the journal, wave by wave, to the same victory" replay_wins
e2e_finish
