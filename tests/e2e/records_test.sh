#!/usr/bin/env bash
# Records at 1280 x 800: the daily challenge started from the main menu and lost at x10 with no
# tower placed; back in the main menu the records screen lists that day's best first, with its
# date, and "Watch" opens its replay in the viewer, from which Escape returns to the records.
# E2E_SCREENSHOTS=DIR copies the records screen there.
source "$(dirname "$0")/harness.sh"
e2e_init "$@"
source "$E2E_DIR/menus.sh"

E2E_APP_ARGS="--size 1280x800 --mute"
e2e_start_to_main_menu
sleep 1
menu_click main "Daily challenge"
e2e_wait_line '^Switched to GameLayer, with a win condition of [0-9]+ waves$' 30 || e2e_finish
sleep 1
for _ in 1 2 3; do key_hold f; sleep 0.3; done # x1 -> x2 -> x3 -> x10
e2e_check "the daily challenge is lost" e2e_wait_line '^Switched to GameOverLayer$' 150 || e2e_finish
e2e_check "it is the day's best" e2e_wait_line '^Records: new best for the daily challenge [0-9]{4}-[0-9]{2}-[0-9]{2}: lost at wave [0-9]+$' 10
date=$(grep -oE '^Records: new best for the daily challenge [0-9-]{10}' "$E2E_LOG" | tail -n1 | grep -oE '[0-9-]{10}$')
e2e_check "its replay is kept as the record's" test -s "$XDG_DATA_HOME/zorvigil/replays/records/daily-$date.journal"
e2e_check "the records file holds it" grep -qE "^daily_best $date lost [0-9]+ 0 [0-9]+$" "$XDG_DATA_HOME/zorvigil/records.txt"
sleep 1
key_hold Escape
e2e_wait_line '^Switched to MainMenuLayer$' 30 || e2e_finish
sleep 1
menu_click main Records
e2e_check "Records opens the records screen" e2e_wait_line '^Switched to RecordsLayer$' 30 || e2e_finish
sleep 1.5
shot=$(e2e_screenshot records)
[ -n "${E2E_SCREENSHOTS:-}" ] && crop_window "$shot" "$E2E_SCREENSHOTS/records.png"

# The first row is the day's challenge: "Watch" at the right of the list.
menu_origin 660 420
e2e_click $((MENU_X + 566)) $((MENU_Y + 84))
e2e_check "Watch opens the record's replay" e2e_wait_line '^Switched to ReplayViewerLayer$' 30
e2e_check "the record's replay plays (no line saying it cannot)" \
  test "$(e2e_count_lines "^Replay: .*daily-$date\.journal: ")" -eq 0
sleep 2
key_hold Escape
e2e_check "Escape goes back to the records" e2e_wait_line '^Switched to RecordsLayer$' 30
sleep 1
menus_before=$(e2e_count_lines '^Switched to MainMenuLayer$')
key_hold Escape
main_menu_again() { test "$(e2e_count_lines '^Switched to MainMenuLayer$')" -gt "$menus_before"; }
for _ in $(seq 1 20); do main_menu_again && break; sleep 0.5; done
e2e_check "and from there Escape goes to the main menu" main_menu_again
e2e_close_app
e2e_wait_exit 60
e2e_check "exit code 0 (got ${E2E_EXIT:-none})" test "${E2E_EXIT:-none}" = 0
e2e_finish
