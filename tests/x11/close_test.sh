#!/usr/bin/env bash
# Ending the program from outside while it waits for a tick: the window
# manager's close (wmctrl's request and Alt+F4), SIGTERM, SIGINT and SIGHUP
# all end it with status 0. Each is sent once the program is seen idle,
# waiting.
# usage: close_test.sh PATH/TO/pelimor PATH/TO/pelimor-render
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"

start_desktop 1280x800

ends_with_zero() {  # WHAT: the program was asked to end just now
  if wait_for_exit 30000; then
    check "$1 ends it with status 0" test "$exit_status" -eq 0
  else
    fail "$1 did not end it"
    stop_program
  fi
}

# start_waiting: the program started, its window shown, and idle.
start_waiting() {
  start_program
  wait_for_window
  wait_for_idle "$quiet_ms" 180000 || abort "the program was never seen idle"
}

start_waiting
wmctrl -i -c "$window"
ends_with_zero "the window manager's close"

start_waiting
focus
xdotool key alt+F4
ends_with_zero "Alt+F4"

for signal in TERM INT HUP; do
  start_waiting
  kill -s "$signal" "$program_pid"
  ends_with_zero "SIG$signal"
done
quiet_stderr "nothing on stderr from a normal end"
finish_checks
