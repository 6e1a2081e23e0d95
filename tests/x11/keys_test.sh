#!/usr/bin/env bash
# Keys and clicks: Enter ends the program with status 0 whatever modifier is
# held, and so does the keypad's Enter; Escape, Space and mouse clicks do not.
# usage: keys_test.sh PATH/TO/pelimor PATH/TO/pelimor-render
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"

start_desktop 1280x800

start_program
wait_window
focus
xdotool key Escape
xdotool key space
xdotool mousemove --window "$window" 200 150 click 1 click 3 click 2
sleep 0.5
check "Escape, Space and clicks leave it running" alive
check "... with its window shown" eval 'xdotool search --onlyvisible --pid "$program_pid" >/dev/null'
kill "$program_pid"
wait_exit 5000

# Each Enter ends a fresh run. Pressed before the first tick, the exit comes
# at once; if a pass is under way it comes after the pass, so a few seconds
# are allowed.
for keys in Return shift+Return ctrl+Return alt+Return KP_Enter; do
  start_program
  wait_window
  focus
  xdotool key "$keys"
  if wait_exit 5000; then
    check "$keys ends it with status 0 (got $exit_status)" test "$exit_status" -eq 0
    [ "$exit_status" -eq 0 ] || log "stderr: $(cat "$work/stderr")"
  else
    fail "$keys did not end it"
    kill "$program_pid"
    wait_exit 5000
  fi
done
finish
