#!/usr/bin/env bash
# Enter during a pass ends the program only once the pass is complete (about
# a second after it starts, paced), then with status 0. SIGTERM, SIGINT and
# SIGHUP do not wait for it: they end the program with status 0 at the
# pass's next frame.
#
# A pass is seen starting when the picture between passes changes. Paced, it
# shows its first frame a frame's time after it starts and its last no sooner
# than a second after it starts; so if the last look between passes began at
# B, the pass
# cannot be over before B + 983 ms. After Enter the program must still be
# running 900 ms after B, and must end no sooner than B + 980 ms; after a
# signal sent before B + 733 it must be gone before B + 983. It is watched
# without a pause long enough to miss that, but a machine busy enough can
# hold the watcher back past the end of the pass; such a run tells nothing
# either way and is made again.
#
# For the signals the window is looked at through the host window helper
# (pelimor-host-window --no-window), whose looks take milliseconds, so that
# the signal goes out early in the pass even on a busy machine.
# usage: pass_test.sh PATH/TO/pelimor PATH/TO/pelimor-render PATH/TO/pelimor-host-window
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/saver_harness.sh" "$@"

start_desktop 1280x800
start_host looker --no-window

# see_a_pass_start: 0 once a pass is seen starting, with $black_ms set to
# when the last black look began; 2 if the run cannot tell.
see_a_pass_start() {
  start_program
  wait_for_window
  focus
  # The pass to interrupt starts from a picture between passes: the black
  # window before the first, or, when the program was too slow to show it,
  # the picture after a later pass.
  clock_ms between_ms
  shot "$work/between.xwd" || return 2
  if ! all_black "$work/between.xwd"; then
    wait_for_steady_picture 180000 || abort "no pause between passes was seen"
    cp "$work/steady.xwd" "$work/between.xwd"
    between_ms=$steady_ms
  fi
  wait_for_picture_change "$work/between.xwd" 180000 || abort "no pass was seen starting"
  black_ms=${unchanged_ms:-$between_ms}
}

# signal_a_pass SIGNAL: 0 if the run tells (its checks are made), 2 if not.
# The first pass starts from the black window: the first look that is not
# black sees it, and $black_ms is when the last black look began.
signal_a_pass() {
  local now deadline answer lit=0
  start_program
  wait_for_window
  black_ms=
  clock_ms now
  deadline=$((now + 180000))
  while ((now < deadline)); do
    answer=$(host_command looker "lit $window")
    lit=${answer#* }
    lit=${lit%% *}
    [ "$lit" = 0 ] || break
    black_ms=$now
    clock_ms now
  done
  if [ -z "$black_ms" ] || [ "$lit" = 0 ]; then
    log "note: the first pass had started before the first look, or none was seen"
    return 2
  fi
  kill -s "${1#SIG}" "$program_pid"
  signalled_in_a_pass "$1"
}

# interrupt_a_pass HOW: 0 if the run tells (its checks are made), 2 if not.
interrupt_a_pass() {
  local how=$1 now
  [[ $how == SIG* ]] && { signal_a_pass "$how"; return; }
  see_a_pass_start || return 2
  xdotool key Return
  # Seen running at or after B + 900, or seen gone before: a look that finds
  # it running began no later than it was.
  local seen_late=
  while :; do
    clock_ms now
    alive || break
    if ((now >= black_ms + 900)); then
      seen_late=1
      break
    fi
    nap 0.005
  done
  if [ -z "$seen_late" ]; then
    clock_ms now
    if ((now >= black_ms + 983)); then
      log "note: the program was last seen running before 900 ms into the pass and gone at $((now - black_ms)) ms, too late to tell"
      return 2
    fi
    fail "$how during a pass: ended $((now - black_ms)) ms into the pass, before it could be done"
    return 0
  fi
  pass "$how during a pass: still running until the pass is done"
  if wait_for_exit 30000; then
    check "$how during a pass: ends after the pass" test "$exit_ms" -ge $((black_ms + 980))
    check "$how during a pass: status 0" test "$exit_status" -eq 0
  else
    fail "$how during a pass did not end it"
  fi
}

# signalled_in_a_pass SIGNAL: the signal was sent just now, during a pass.
signalled_in_a_pass() {
  local signal_ms
  clock_ms signal_ms
  if ! wait_for_exit 30000; then
    fail "$1 during a pass did not end it"
    return 0
  fi
  log "$1 sent $((signal_ms - black_ms)) ms into the pass, seen gone $((exit_ms - signal_ms)) ms after"
  # A quarter of a second is left for the program to end after the signal.
  if ((signal_ms >= black_ms + 733)); then
    log "note: $1 was sent too late in the pass to tell whether it waited for the pass"
    return 2
  fi
  check "$1 during a pass: ends before the pass could be done" test "$exit_ms" -lt $((black_ms + 983))
  check "$1 during a pass: status 0 (got $exit_status)" test "$exit_status" -eq 0
}

for interruption in Return SIGTERM SIGINT SIGHUP; do
  told=
  for attempt in 1 2 3 4 5; do
    if interrupt_a_pass "$interruption"; then
      told=1
      break
    fi
    stop_program
  done
  [ -n "$told" ] || fail "$interruption during a pass: no run could tell, in five starts"
done
finish_checks
