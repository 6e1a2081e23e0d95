#!/usr/bin/env bash
# Without a display: no display named, or one that does not exist, ends the
# program at once with status 1 and one line on stderr naming the problem;
# the display going away while it runs, between passes or during one, ends
# it within a few seconds with status 1 and a message.
# usage: display_test.sh PATH/TO/pelimor PATH/TO/pelimor-render
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"

# expect_failure WHAT MENTION: the program has been started and must end by
# itself with status 1 and one stderr line containing MENTION.
expect_failure() {
  ended_with "$1" 1 "$2"
  [ "$checks_failed" -eq 0 ] || log "stderr: $(cat "$work/stderr")"
}

need_tools
start_program -u DISPLAY -u WAYLAND_DISPLAY -u PELIMOR_DISPLAY
expect_failure "no display" "pelimor: cannot open the display"

# A display number nobody serves.
free_display=900
while [ -e "/tmp/.X11-unix/X$free_display" ] || [ -e "/tmp/.X$free_display-lock" ]; do
  free_display=$((free_display + 1))
done
start_program -u WAYLAND_DISPLAY -u PELIMOR_DISPLAY DISPLAY=":$free_display"
expect_failure "display :$free_display that does not exist" "DISPLAY=:$free_display"

# Between passes: the program is idle, waiting.
start_desktop 800x600
start_program
wait_for_window
wait_for_idle "$quiet_ms" 180000 || abort "the program was never seen idle"
stop_display
clock_ms lost_ms
expect_failure "display lost between passes" "lost the connection to the display"
check "display lost between passes: ended within 3 s" test "$exit_ms" -le $((lost_ms + 3000))

# During a pass: the picture between passes (the black window before the
# first, or the picture after a later one) changes. Paced, the pass cannot be
# over before 983 ms after the last look at the picture between passes
# began; a display stopped later than that may have gone between passes, and
# the run is made again.
start_desktop 800x600
during_a_pass=
for attempt in 1 2 3 4 5; do
  start_program
  wait_for_window
  clock_ms between_ms
  shot "$work/between.xwd" || abort "cannot look at the window"
  if ! all_black "$work/between.xwd"; then
    wait_for_steady_picture 180000 || abort "no pause between passes was seen"
    cp "$work/steady.xwd" "$work/between.xwd"
    between_ms=$steady_ms
  fi
  wait_for_picture_change "$work/between.xwd" 180000 || abort "no pass was seen starting"
  clock_ms lost_ms
  if ((lost_ms < ${unchanged_ms:-$between_ms} + 983)); then
    during_a_pass=1
    break
  fi
  log "note: the pass was seen starting too late to be sure it was still under way; starting again"
  stop_program
done
[ -n "$during_a_pass" ] || abort "no pass was seen starting soon enough, in five starts"
stop_display
expect_failure "display lost during a pass" "lost the connection to the display"
check "display lost during a pass: ended within 3 s" test "$exit_ms" -le $((lost_ms + 3000))
finish_checks
