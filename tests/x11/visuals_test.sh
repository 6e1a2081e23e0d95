#!/usr/bin/env bash
# Every TrueColor visual: on Xvfb screens of depth 16, 24 and 30, in a host's
# window and in the program's own, the picture after the first pass is
# pelimor-render's as the visual holds it (each channel's top bits); on an
# 8-bit screen, which has no TrueColor visual of 15 bits or more, the program
# says so in one line and ends with status 1 at once, in its own window and
# as a saver.
# usage: visuals_test.sh PATH/TO/pelimor PATH/TO/pelimor-render PATH/TO/pelimor-host-window
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/saver_harness.sh" "$@"

render_passes host 480x360 1 4

# first_pass_shown WHAT NAME: the looked-at window shows pelimor-render's
# picture NAME after the first pass (or one of the next three, on a busy
# machine).
first_pass_shown() {
  if await_passes "$2" 1 4 $(($(now_ms) + 60000)); then
    pass "$1: after the first pass, the picture is pelimor-render's"
  else
    fail "$1: no pass left pelimor-render's picture ($(differing "$2" 1) pixels differ from the first)"
    keep_shot "$work/last.xwd" "${TMPDIR:-/tmp}/pelimor-visuals-test-$2.png"
  fi
}

for depth in 16 24 30; do
  XVFB_DEPTH=$depth start_display 800x600
  log "display $DISPLAY (800x600x$depth)"
  start_host main$depth 480x360+0+0
  look_with=main$depth look_at=
  host_window="host_main$depth"
  start_saver -- -window-id "${!host_window}"
  first_pass_shown "depth $depth, a host's window" host
  stop_saver
  quiet_stderr "depth $depth, a host's window: nothing on stderr"

  start_wm
  start_host looker$depth --no-window
  start_maximized
  read -r left top right bottom < <(frame_extents)
  read -r width height < <(outer_size)
  render_passes own$depth "${width}x$height" 1 4 "$left,$top,$right,$bottom"
  look_with=looker$depth look_at=$window
  first_pass_shown "depth $depth, its own window" own$depth
  stop_saver
  quiet_stderr "depth $depth, its own window: nothing on stderr"
  stop_display
done

# refuses WHAT ARGUMENTS...: one line naming the missing visual, status 1,
# within a second.
refuses() {
  local what=$1 started
  shift
  clock_ms started
  start_saver -- "$@"
  ended_with "$what" 1 "TrueColor" || return
  check "$what: ended within a second ($((exit_ms - started)) ms)" test $((exit_ms - started)) -le 1000
}
XVFB_DEPTH=8 start_display 800x600
log "display $DISPLAY (800x600x8)"
refuses "an 8-bit screen, its own window"
refuses "an 8-bit screen, the root window" -root
stop_display
finish_checks
