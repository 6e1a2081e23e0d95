#!/usr/bin/env bash
# The framebuffer shared with the X server: on a server with MIT-SHM a frame
# shows exactly the rectangles presented; on one without, none is made, and
# the program presents through SDL (window_test.sh, run on such a server as
# x11.window_without_shm, checks its pictures there).
# usage: shm_framebuffer_test.sh PATH/TO/pelimor PATH/TO/pelimor-render PATH/TO/pelimor-shm-framebuffer-check
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"
checker=$3

start_display 320x240
check "a frame shows exactly its rectangles, from shared memory" "$checker" shared
stop_display

XVFB_EXTRA_ARGS="-extension MIT-SHM" start_display 320x240
check "no shared framebuffer on a server without MIT-SHM" "$checker" none
finish
