#!/usr/bin/env bash
# Presenting frames, from outside the program (pelimor-presenter-check): on a
# server with MIT-SHM the frame's memory is shared and a frame shows exactly
# the rectangles presented; on one without, and over TCP, frames go by
# PutImage; at depths 16, 24 and 30 each pixel shows as the visual holds it.
# usage: presenter_test.sh PATH/TO/pelimor PATH/TO/pelimor-render PATH/TO/pelimor-presenter-check
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"
checker=$3

start_display 320x240
check "a frame shows exactly its rectangles, from shared memory" "$checker" shared
stop_display

XVFB_EXTRA_ARGS="-extension MIT-SHM" start_display 320x240
check "frames by PutImage on a server without MIT-SHM" "$checker" none
stop_display

XVFB_TCP=1 start_display 320x240
check "frames by PutImage over TCP" "$checker" none
stop_display

for depth in 16 24 30; do
  XVFB_DEPTH=$depth start_display 320x240
  check "each pixel as a visual of depth $depth holds it" "$checker" converted
  stop_display
done
finish_checks
