#!/usr/bin/env bash
# pelimor --overlay on a headless sway, over a window: pelimor-render's
# picture for the output's size above it, ended with status 0 by a key, by
# the pointer moving and by a click; SIGTERM ends it too. With no
# compositor to reach, --overlay and --background say so in one line, with
# status 1.
# usage: overlay_test.sh PATH/TO/pelimor PATH/TO/pelimor-render PATH/TO/pelimor-wayland-helper
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"

# The cursor, drawn into the output's picture, hides once the pointer rests.
start_sway 1024x768 "seat * hide_cursor 100"
reference_size output 1024 768
"$wayland_helper" cover 100 100 >"$work/cover.out" 2>&1 &
started_pids+=("$!")
wait_until 30000 grep -q ready "$work/cover.out" || abort "the window to cover did not appear"

start_overlay() {
  start_pelimor --overlay
  shot_output=HEADLESS-1
}

start_overlay
for passes in 1 2; do reference output "$passes"; done
if wait_for_reference output 1 180000; then
  pass "over a window, the output shows pelimor-render's picture (after $matched_passes passes)"
else
  fail "over a window, $last_difference pixels differ from pelimor-render's picture"
  keep_shot "$work/steady.xwd" "${TMPDIR:-/tmp}/pelimor-wayland-overlay.png"
fi
wtype -k a
if wait_for_exit 30000; then
  check "a key ends it with status 0 (got $exit_status)" test "$exit_status" -eq 0
  quiet_stderr "nothing on stderr"
else
  fail "a key did not end it"
  stop_program
fi

# A pointer of the helper's, fed through a pipe that stays open. Only now:
# sway draws its cursor into the output's picture once there is a pointer.
mkfifo "$work/pointer"
"$wayland_helper" pointer <"$work/pointer" >"$work/pointer.out" 2>&1 &
started_pids+=("$!")
exec {pointer_fd}>"$work/pointer"
wait_until 30000 grep -q ready "$work/pointer.out" || abort "the helper's pointer did not appear"
pointer() {  # COMMAND: sent, and carried out once "done" comes back
  local done_before
  done_before=$(grep -c done "$work/pointer.out")
  echo "$*" >&"$pointer_fd"
  wait_until 30000 eval '[ "$(grep -c done "$work/pointer.out")" -gt "$done_before" ]'
}

# over_the_window: the output shows no white: the window below is white, a
# colour no pass draws, so the overlay is there, above it.
over_the_window() {
  shot "$work/look.xwd" &&
    [ "$(convert "ppm:$work/look.xwd" -fill black +opaque white -format '%[fx:maxima]' info:)" = 0 ]
}

# ended_by WHAT COMMAND: a fresh overlay, shown over the window, then the
# pointer command ends it with status 0.
ended_by() {
  start_overlay
  wait_until 60000 over_the_window || abort "a fresh overlay did not cover the window"
  pointer "$2"
  if wait_for_exit 30000; then
    check "$1 ends it with status 0 (got $exit_status)" test "$exit_status" -eq 0
  else
    fail "$1 did not end it"
    stop_program
  fi
}
ended_by "the pointer moving" "move 3 2"
ended_by "a click" "click"

start_overlay
wait_until 60000 over_the_window || abort "a fresh overlay did not cover the window"
kill -TERM "$program_pid"
if wait_for_exit 30000; then
  check "SIGTERM ends it with status 0 (got $exit_status)" test "$exit_status" -eq 0
else
  fail "SIGTERM did not end it"
fi

# No compositor where WAYLAND_DISPLAY points.
for option in --overlay --background; do
  WAYLAND_DISPLAY=pelimor-no-such-compositor start_pelimor "$option"
  if wait_for_exit 30000; then
    check "$option with no compositor: status 1 (got $exit_status)" test "$exit_status" -eq 1
    check "... and one line saying so" eval 'one_line "$work/stderr" && grep -q "Wayland compositor" "$work/stderr"'
    log "stderr: $(cat "$work/stderr")"
  else
    fail "$option with no compositor is still running"
    stop_program
  fi
done
finish_checks
