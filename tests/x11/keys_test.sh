#!/usr/bin/env bash
# Keys and clicks: Enter ends the program with status 0 whatever modifier is
# held, and so does the keypad's Enter; Escape, Space and mouse clicks do not.
# usage: keys_test.sh PATH/TO/pelimor PATH/TO/pelimor-render
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"

start_desktop 1280x800

start_program
wait_for_window
focus
xdotool key Escape
xdotool key space
xdotool mousemove --window "$window" 200 150 click 1 click 3 click 2
# The keys and clicks are with the program once xdotool returns; once it has
# been idle a while it has handled them, or a pass under way and then them.
wait_for_idle "$quiet_ms" 180000
check "Escape, Space and clicks leave it running" alive
check "... with its window shown" eval 'xdotool search --onlyvisible --pid "$program_pid" >/dev/null'
stop_program

# Each Enter ends a fresh run. Pressed before the first tick, the exit comes
# at once; if a pass is under way it comes after the pass.
for keys in Return shift+Return ctrl+Return alt+Return KP_Enter; do
  start_program
  wait_for_window
  focus
  xdotool key "$keys"
  if wait_for_exit 30000; then
    check "$keys ends it with status 0 (got $exit_status)" test "$exit_status" -eq 0
    [ "$exit_status" -eq 0 ] || log "stderr: $(cat "$work/stderr")"
  else
    fail "$keys did not end it"
    stop_program
  fi
done
finish_checks
