#!/usr/bin/env bash
# "Quit Game" ends the program like closing its window: exit code 0, the window gone, and the
# services shut down once each, in order: screen, window, user interface, graphics engine, audio.
source "$(dirname "$0")/harness.sh"
e2e_init "$@"
source "$(dirname "$0")/menus.sh"

expected_order="shutdown: ApplicationScreen
shutdown: VulkanWindow
shutdown: VulkanUserInterface
shutdown: GraphicsEngine
shutdown: PortAudioEngine"

# The calls are seen through a debugger that prints a line at each shut-down function and lets
# the program run on; without one only the exit code is checked.
if command -v gdb >/dev/null; then
  debugger=(gdb -q -batch -nx -ex 'set pagination off' -ex 'set breakpoint pending on'
    -ex 'set print thread-events off' -ex 'set print inferior-events off')
  while read -r line; do
    debugger+=(-ex "dprintf 'Zorva::${line#shutdown: }::Shutdown()',\"$line\\n\"")
  done <<<"$expected_order"
  debugger+=(-ex run -ex 'quit $_exitcode' --args)
  start_app_under "${debugger[@]}"
else
  e2e_log "gdb is not available: the shut-down order is not checked"
  expected_order=""
  e2e_start_app
fi
e2e_wait_window 120 || e2e_finish
e2e_wait_line '^Switched to MainMenuLayer$' 120 || e2e_finish
sleep 1
# Under the debugger on a busy machine a click can fall between two frames: try again.
for try in 1 2 3; do
  menu_click main "Quit Game"
  e2e_wait_exit 30 && break
done
e2e_check "exit code 0 after Quit Game (got ${E2E_EXIT:-none})" test "${E2E_EXIT:-none}" = 0
e2e_check "the window is gone" bash -c "! xdotool search --name '^Zorvigil\$' >/dev/null 2>&1"
if [ -n "$expected_order" ]; then
  order=$(grep '^shutdown: ' "$E2E_LOG")
  e2e_check "shut-down order: $(echo $order)" test "$order" = "$expected_order"
fi
e2e_finish
