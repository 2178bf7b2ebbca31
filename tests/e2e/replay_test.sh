#!/usr/bin/env bash
# Replays: a shared replay opened with --replay (a bad one: one line and exit code 1), watched
# at x10 after a jump to its last wave to the recorded end, then the Replays list with a damaged
# file listed with its reason, and Watch from the list. Screenshots of the viewer and the list
# (E2E_SCREENSHOTS=DIR copies them there).
source "$(dirname "$0")/harness.sh"
e2e_init "$@"
source "$E2E_DIR/menus.sh"

journals=$E2E_SRC/tests/data/journals
replays=$XDG_DATA_HOME/zorvigil/replays
mkdir -p "$replays"
cp "$journals/won-2-waves.journal" "$replays/replay-20261201-201500.journal"
cp "$journals/lost-20-waves-8-portals.journal" "$replays/replay-20261202-211000.kept.journal"
# Cut short before its end line.
head -n 8 "$journals/won-2-waves.journal" >"$replays/replay-20261130-193000.journal"

# A missing and a damaged file: one line each, exit code 1, no window.
for bad in "$E2E_WORK/missing.journal" "$replays/replay-20261130-193000.journal"; do
  E2E_APP_ARGS="--mute --replay $bad"
  e2e_run_to_exit 60
  e2e_check "--replay $(basename "$bad") exits with code 1 (got ${E2E_EXIT:-none})" test "${E2E_EXIT:-none}" = 1
  e2e_check "--replay $(basename "$bad") says why in one line" \
    test "$(grep -c "cannot watch the replay $bad: " "$E2E_LOG")" -eq 1
done

E2E_APP_ARGS="--mute --replay $replays/replay-20261201-201500.journal"
e2e_start_app
e2e_wait_window 120 || e2e_finish
e2e_check "the viewer opens" e2e_wait_line '^Switched to ReplayViewerLayer$' 60
xdotool mousemove $((E2E_WIN_X + 2)) $((E2E_WIN_Y + 2))
sleep 2
shot=$(e2e_screenshot viewer-start)
e2e_check "the viewer's panel is drawn over the match" \
  awk -v d="$(region_distance "$shot" $((E2E_WIN_W / 2 - 200)) $((E2E_WIN_H - 80)) 400 60 "${E2E_CLEAR_RGB[@]}")" \
  'BEGIN { exit !(d > 0.05) }'

# The panel (600 wide) is centred at the bottom: 8 pixels of padding, then buttons 40 wide 48 apart.
e2e_click $((E2E_WIN_W / 2 - 300 + 28 + 2 * 48)) $((E2E_WIN_H - 26))
e2e_check "jumped to the start of wave 3" e2e_wait_line '^Replay: at the start of wave 3 \(step [0-9]+\)$' 30
xdotool mousemove $((E2E_WIN_X + 2)) $((E2E_WIN_Y + 2))
sleep 3
# The camera is free: over to the portal and the towers, on the right.
xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null || true
xdotool keydown Right
sleep 1.5
xdotool keyup Right
sleep 1
shot=$(e2e_screenshot viewer)
[ -n "${E2E_SCREENSHOTS:-}" ] && crop_window "$shot" "$E2E_SCREENSHOTS/replay-viewer.png"
for i in 1 2 3; do key_hold f; sleep 0.3; done # x1 -> x2 -> x3 -> x10
e2e_check "played to the recorded end" e2e_wait_line '^Replay: ended at step 9279, as recorded$' 180
sleep 1
ended=$(e2e_screenshot viewer-ended)
[ -n "${E2E_SCREENSHOTS:-}" ] && crop_window "$ended" "$E2E_SCREENSHOTS/replay-viewer-ended.png"

key_hold Escape
e2e_check "Escape goes to the replay list" e2e_wait_line '^Switched to ReplayListLayer$' 30
xdotool mousemove $((E2E_WIN_X + 2)) $((E2E_WIN_Y + 2))
sleep 2
list=$(e2e_screenshot list)
[ -n "${E2E_SCREENSHOTS:-}" ] && crop_window "$list" "$E2E_SCREENSHOTS/replay-list.png"
# The damaged file's reason is drawn in red over the figure columns of the third row.
menu_origin 808 440
red=$(convert "$list" -crop "300x20+$((E2E_WIN_X + MENU_X + 130))+$((E2E_WIN_Y + MENU_Y + 120))" +repage \
  -fx '(r > 0.8 && g < 0.7 && b < 0.6) ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:)
e2e_check "the damaged replay shows its reason ($red reddish pixels)" test "$red" -gt 30

# Watch on the first row (the newest: the kept 20-wave match).
e2e_click $((MENU_X + 524)) $((MENU_Y + 82))
for _ in $(seq 1 150); do
  [ "$(e2e_count_lines '^Switched to ReplayViewerLayer$')" -ge 2 ] && break
  sleep 0.2
done
e2e_check "Watch opens the viewer again" test "$(e2e_count_lines '^Switched to ReplayViewerLayer$')" -eq 2

e2e_close_app
e2e_wait_exit 60
e2e_check "exit code 0 after closing (got ${E2E_EXIT:-none})" test "${E2E_EXIT:-none}" = 0
e2e_finish
