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
  if ! wait_exit 5000; then
    fail "$1: still running"
    kill -KILL "$program_pid"
    wait_exit 5000
    return
  fi
  check "$1: status 1" test "$exit_status" -eq 1
  check "$1: one line on stderr" test "$(wc -l <"$work/stderr")" -eq 1
  check "$1: the message says '$2'" grep -qF -- "$2" "$work/stderr"
  [ "$failures" -eq 0 ] || log "stderr: $(cat "$work/stderr")"
}

need_tools
start_program -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER
expect_failure "no display" "pelimor: cannot open the display"

# A display number nobody serves.
free_display=900
while [ -e "/tmp/.X11-unix/X$free_display" ] || [ -e "/tmp/.X$free_display-lock" ]; do
  free_display=$((free_display + 1))
done
start_program -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=":$free_display"
expect_failure "display :$free_display that does not exist" "DISPLAY=:$free_display"

start_desktop 800x600
start_program
wait_window
sleep 0.3
stop_display
lost_ms=$(now_ms)
expect_failure "display lost between passes" "lost the connection to the display"
check "display lost between passes: ended within 3 s" test "$exit_ms" -le $((lost_ms + 3000))

start_desktop 800x600
start_program
wait_window
until [ "$(now_ms)" -ge $((program_start_ms + 2400)) ]; do sleep 0.05; done
stop_display
lost_ms=$(now_ms)
expect_failure "display lost during a pass" "lost the connection to the display"
check "display lost during a pass: ended within 3 s" test "$exit_ms" -le $((lost_ms + 3000))
finish
