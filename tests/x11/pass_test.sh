#!/usr/bin/env bash
# Nothing interrupts a pass: Enter or SIGTERM during a pass ends the program
# only once the pass is complete (about a second after it starts, paced),
# then with status 0.
# usage: pass_test.sh PATH/TO/pelimor PATH/TO/pelimor-render
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"

start_desktop 1280x800

# wait_pass_start: returns once the first pass shows on screen; sets
# $black_ms, when the last all-black look began. The pass's first frame is
# shown a frame's time after it starts, so the pass started no earlier than
# 20 ms before $black_ms, and, paced, it cannot end before a second later.
wait_pass_start() {
  local deadline=$(($(now_ms) + 10000)) started
  black_ms=
  while [ "$(now_ms)" -lt "$deadline" ]; do
    started=$(now_ms)
    shot "$work/look.xwd" || return 1
    if all_black "$work/look.xwd"; then black_ms=$started; else [ -n "$black_ms" ]; return; fi
  done
  return 1
}

for interruption in Return SIGTERM; do
  start_program
  wait_window
  focus
  wait_pass_start || abort "no pass was seen starting"
  case $interruption in
    Return) xdotool key Return ;;
    SIGTERM) kill -TERM "$program_pid" ;;
  esac
  sleep_ms=$((black_ms + 900 - $(now_ms)))
  [ "$sleep_ms" -gt 0 ] && sleep "$(echo "scale=3; $sleep_ms / 1000" | bc)"
  check "$interruption during a pass: still running until the pass is done" alive
  if wait_exit 5000; then
    check "$interruption during a pass: ends after the pass" test "$exit_ms" -ge $((black_ms + 980))
    check "$interruption during a pass: status 0" test "$exit_status" -eq 0
  else
    fail "$interruption during a pass did not end it"
  fi
done
finish
