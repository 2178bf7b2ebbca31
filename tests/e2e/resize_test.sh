#!/usr/bin/env bash
# Resizing the window: one "Resized window" line per new size, and the next frames fill the
# new size (corners show the scene over the clear colour, not stale or black pixels). Then the close button
# ends the program with exit code 0 and a clean shut-down.
source "$(dirname "$0")/harness.sh"
e2e_init "$@"

e2e_start_app
e2e_wait_window 60 || e2e_finish
# Let start-up finish (models and sounds load before the first frame).
e2e_wait_line 'Switched to|Resized window' 60 || sleep 5
sleep 2
resizes_before=$(e2e_count_lines '^Resized window')

ui_drawn() { ! e2e_region_is_clear "$@" 2>/dev/null; }

# The menu's turning map and its stars may cover a corner at any moment, so a corner is checked
# for being drawn at all: a frame that did not reach it leaves the root window's black there.
drawn_over() { # <png> <x> <y> <w> <h>
  local black
  black=$(convert "$1" -crop "${4}x${5}+$((E2E_WIN_X + $2))+$((E2E_WIN_Y + $3))" +repage \
    -colorspace gray -threshold 2% -negate -format '%[fx:mean]' info:)
  awk -v s="$black" 'BEGIN { exit !(s < 0.1) }' || { e2e_log "$black of the region is black"; return 1; }
}

resize_to() {
  local w=$1 h=$2
  local seen_before
  seen_before=$(e2e_count_lines "^Resized window. New size: $w x $h\$")
  xdotool windowsize "$E2E_WINDOW" "$w" "$h"
  e2e_check "resize to ${w}x${h} is logged" e2e_wait_line "^Resized window. New size: $w x $h\$" 20
  sleep 1.5
  e2e_check "exactly one line for ${w}x${h}" \
    test "$(e2e_count_lines "^Resized window. New size: $w x $h\$")" -eq $((seen_before + 1))
  e2e_window_geometry
  e2e_check "window is ${w}x${h}" test "$E2E_WIN_W" -eq "$w" -a "$E2E_WIN_H" -eq "$h"
  local shot
  shot=$(e2e_screenshot "resized-${w}x${h}")
  e2e_check "top-left corner is drawn at the new size" drawn_over "$shot" 0 0 24 24
  e2e_check "bottom-right corner is drawn at the new size" drawn_over "$shot" $((w - 24)) $((h - 24)) 24 24
  e2e_check "bottom-left corner is drawn at the new size" drawn_over "$shot" 0 $((h - 24)) 24 24
  # The user interface's renderer was rebuilt: the main menu is still drawn in the middle.
  e2e_check "the menu is still drawn" ui_drawn "$shot" $((w / 2 - 20)) $((h / 2 - 20)) 40 40
}

resize_to 800 600
resize_to 1100 900
e2e_check "no other resize lines" \
  test "$(e2e_count_lines '^Resized window')" -eq $((resizes_before + 2))

# Minimised (unmapped) and restored at the same size: frames go on, no resize.
xdotool windowminimize "$E2E_WINDOW" 2>/dev/null || xdotool windowunmap "$E2E_WINDOW"
sleep 1
xdotool windowmap "$E2E_WINDOW"
sleep 1.5
e2e_check "restoring at the same size logs no resize" \
  test "$(e2e_count_lines '^Resized window')" -eq $((resizes_before + 2))
e2e_check "still running after minimise and restore" e2e_app_running

e2e_close_app
e2e_wait_exit 30
e2e_check "closing the window exits with 0" test "${E2E_EXIT:-none}" = 0
e2e_finish
