#!/usr/bin/env bash
# Ending the program from outside while it waits for a tick: the window
# manager's close (wmctrl's request and Alt+F4), SIGTERM and SIGINT all end it
# with status 0.
# usage: close_test.sh PATH/TO/pelimor PATH/TO/pelimor-render
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"

start_desktop 1280x800

ends_with_zero() {  # WHAT: the program was asked to end just now
  if wait_exit 4000; then
    check "$1 ends it with status 0" test "$exit_status" -eq 0
  else
    fail "$1 did not end it"
    kill -KILL "$program_pid"
    wait_exit 5000
  fi
}

start_program
wait_window
wmctrl -i -c "$window"
ends_with_zero "the window manager's close"

start_program
wait_window
focus
xdotool key alt+F4
ends_with_zero "Alt+F4"

for signal in TERM INT; do
  start_program
  wait_window
  kill -s "$signal" "$program_pid"
  ends_with_zero "SIG$signal"
done
quiet_stderr "nothing on stderr from a normal end"
finish
