#!/usr/bin/env bash
# Installed like a Linux game: `cmake --install` into a temporary prefix, the installed game
# started from another working directory with HOME and XDG_* in a temporary folder. It reaches the
# main menu with a quiet console, an option changed in the options menu is saved and found again
# at the next start, F11 goes fullscreen and is saved, and nothing is written anywhere but the player's settings file. --help and
# --version print and exit 0, a bad option exits 2, and --mute reaches the main menu on a machine
# without a sound device.
source "$(dirname "$0")/harness.sh"
e2e_init "$@"
source "$(dirname "$0")/menus.sh"

build=$(cd "$(dirname "$E2E_EXE")/../.." && pwd)
[ -f "$build/cmake_install.cmake" ] || { e2e_log "SKIP: no install rules in $build"; exit 77; }
prefix=$E2E_WORK/prefix
cmake --install "$build" --prefix "$prefix" >"$E2E_WORK/install.log" 2>&1 ||
  { cat "$E2E_WORK/install.log" >&2; e2e_fail "cmake --install"; e2e_finish; }
game=$prefix/bin/Zorvigil
for f in bin/Zorvigil share/zorvigil/shaders/Scene.vert.spv share/zorvigil/shaders/Scene.frag.spv \
  share/zorvigil/data/Models/gate_complex.obj share/zorvigil/data/Audio/GameOver.ogg \
  share/applications/org.zorvigil.Zorvigil.desktop share/metainfo/org.zorvigil.Zorvigil.metainfo.xml \
  share/icons/hicolor/256x256/apps/zorvigil.png share/doc/zorvigil/THIRD-PARTY.md; do
  e2e_check "installed $f" test -f "$prefix/$f"
done

home=$E2E_WORK/home
elsewhere=$E2E_WORK/elsewhere
mkdir -p "$home" "$elsewhere"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/share XDG_CACHE_HOME=$home/cache
settings=$XDG_CONFIG_HOME/zorvigil/settings.ini

# Every file outside the driver's own caches, with its size and time, so changes show.
snapshot() { (cd "$1" && find . -path ./cache -prune -o -type f -printf '%p %s %T@\n' | sort); }
prefix_before=$(snapshot "$prefix")

# start_installed [options...]: the installed game, from another working directory.
start_installed() {
  [ -s "$E2E_LOG" ] && cat "$E2E_LOG" >>"$E2E_WORK/earlier-runs.log"
  : >"$E2E_LOG"
  (cd "$elsewhere" && exec stdbuf -oL -eL "$game" "$@") >>"$E2E_LOG" 2>&1 &
  E2E_APP_PID=$!
  E2E_EXIT=""
}

# The options menu (310 x 340, centred): the check boxes of "Fullscreen (F11)" and "Vertical sync".
options_box() { # <row 0|1>: sets BOX_X BOX_Y, the box's centre in window pixels
  menu_origin 310 340
  BOX_X=$((MENU_X + 17))
  BOX_Y=$((MENU_Y + 47 + 23 * $1))
}
# A ticked box shows the check-mark colour (66, 150, 250).
box_ticked() { # <screenshot> <row>
  options_box "$2"
  local ticked
  ticked=$(convert "$1" -crop "13x13+$((E2E_WIN_X + BOX_X - 6))+$((E2E_WIN_Y + BOX_Y - 6))" +repage \
    -fx 'abs(r-0.26)<0.1 && abs(g-0.59)<0.1 && abs(b-0.98)<0.1' -format '%[fx:round(mean*w*h)]' info:)
  [ "$ticked" -gt 3 ]
}
box_clear() { ! box_ticked "$@"; }
open_options() {
  menu_click main "Options"
  e2e_wait_line '^Switched to OptionsLayer$' 30
  sleep 1
}

# --- First start: change an option --------------------------------------------------------
start_installed
e2e_wait_window 120 || e2e_finish
e2e_check "first start reaches the main menu" e2e_wait_line '^Switched to MainMenuLayer$' 120
sleep 1
open_options || e2e_fail "options menu not entered"
shot=$(e2e_screenshot options-first)
e2e_check "vertical sync is on by default" box_ticked "$shot" 1
e2e_check "fullscreen is off by default" box_clear "$shot" 0
e2e_check "no settings file before a change" test ! -e "$settings"
options_box 1
e2e_click "$BOX_X" "$BOX_Y"
sleep 1
e2e_check "the change is saved at once" grep -qx 'vsync = false' "$settings"
e2e_close_app
e2e_wait_exit 60
e2e_check "first run exits 0 (got ${E2E_EXIT:-none})" test "${E2E_EXIT:-none}" = 0
e2e_check "quiet console: only the game's own lines" \
  bash -c "! grep -vE '^(Switched to (MainMenu|Options)Layer|Resized window\. New size: [0-9]+ x [0-9]+)$' '$E2E_LOG'"

# --- Second start: the option is kept ------------------------------------------------------
start_installed
e2e_wait_window 120 || e2e_finish
e2e_check "second start reaches the main menu" e2e_wait_line '^Switched to MainMenuLayer$' 120
sleep 1
open_options || e2e_fail "options menu not entered again"
shot=$(e2e_screenshot options-second)
e2e_check "vertical sync stays off after a restart" box_clear "$shot" 1
# F11 goes fullscreen at once (the screen's whole 1280 x 1024) and keeps the choice.
key_hold F11
sleep 2
e2e_window_geometry
e2e_check "F11 fills the screen (${E2E_WIN_W} x ${E2E_WIN_H})" test "${E2E_WIN_W}x${E2E_WIN_H}" = 1280x1024
e2e_check "F11 is saved" grep -qx 'fullscreen = true' "$settings"
e2e_close_app
e2e_wait_exit 60
e2e_check "second run exits 0 (got ${E2E_EXIT:-none})" test "${E2E_EXIT:-none}" = 0

# --- Nothing written but the settings file -------------------------------------------------
e2e_check "the install tree is unchanged" test "$(snapshot "$prefix")" = "$prefix_before"
e2e_check "nothing in the working directory" test -z "$(ls -A "$elsewhere")"
written=$(cd "$home" && find . -path ./cache -prune -o -type f -print | sort)
e2e_check "the home folder holds only the settings file (found: $(echo $written))" \
  test "$written" = "./config/zorvigil/settings.ini"

# --- Command line ---------------------------------------------------------------------------
out=$("$game" --version 2>&1); code=$?
e2e_check "--version exits 0 (got $code)" test "$code" = 0
e2e_check "--version prints the version ($out)" bash -c "[[ '$out' =~ ^Zorvigil\ [0-9]+\.[0-9]+\.[0-9]+$ ]]"
out=$("$game" --help 2>/dev/null); code=$?
e2e_check "--help exits 0 (got $code)" test "$code" = 0
e2e_check "--help prints the usage" grep -q -- '--data DIR' <<<"$out"
"$game" --size 99x99 >"$E2E_WORK/bad.out" 2>"$E2E_WORK/bad.err"; code=$?
e2e_check "a bad value exits 2 (got $code)" test "$code" = 2
e2e_check "a bad value: one line, then the usage" \
  bash -c "head -n1 '$E2E_WORK/bad.err' | grep -q '^Zorvigil: bad value for --size' && sed -n 2p '$E2E_WORK/bad.err' | grep -q '^Usage: ' && test ! -s '$E2E_WORK/bad.out'"

# --- No sound device ------------------------------------------------------------------------
# ALSA's own configuration with no card defines no default device.
if grep -q 'no soundcards' /proc/asound/cards 2>/dev/null || [ ! -e /proc/asound/cards ]; then
  export ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf
  e2e_run_to_exit 120 "$game"
  e2e_check "without --mute and a device: exit 1 (got ${E2E_EXIT:-none})" test "${E2E_EXIT:-none}" = 1
  e2e_check "without --mute and a device: the one PortAudio line, no library noise" \
    test "$(cat "$E2E_LOG")" = "PortAudio error: No default device found"
  start_installed --mute
  e2e_wait_window 120 || e2e_finish
  e2e_check "--mute reaches the main menu without a sound device" e2e_wait_line '^Switched to MainMenuLayer$' 120
  e2e_close_app
  e2e_wait_exit 60
  e2e_check "--mute run exits 0 (got ${E2E_EXIT:-none})" test "${E2E_EXIT:-none}" = 0
  e2e_check "--mute prints no audio lines" bash -c "! grep -qiE 'portaudio|alsa|jack' '$E2E_LOG'"
else
  e2e_log "this machine has a sound card: the no-device checks are skipped"
fi
e2e_finish
