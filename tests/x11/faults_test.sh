#!/usr/bin/env bash
# Faults end the program cleanly and at once: an ID that names a window it
# cannot draw in (an input-only window, a pixmap) gives one line and status
# 1; its own window destroyed by another client gives one line and status 1;
# a host's window destroyed in the middle of a pass, or right after a storm
# of resizes, ends it with status 0 and nothing on stderr. Each within a
# second; the time taken is logged.
# usage: faults_test.sh PATH/TO/pelimor PATH/TO/pelimor-render PATH/TO/pelimor-host-window
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/saver_harness.sh" "$@"

# ends WHAT STATUS MENTION START_MS: the program ended with STATUS within a
# second of START_MS, with one line on stderr that says MENTION, or nothing
# there when MENTION is "-".
ends() {
  ended_with "$1" "$2" "$3" || return
  check "$1: ended within a second ($((exit_ms - $4)) ms)" test $((exit_ms - $4)) -le 1000
}

start_display 800x600
log "display $DISPLAY (800x600), no window manager"

start_host input 320x240+0+0 --input-only
start_saver -- -window-id "$host_input"
ends "an input-only window" 1 "input-only" "$program_start_ms"

start_host pixmap --pixmap
start_saver -- -window-id "$host_pixmap"
ends "a pixmap" 1 "names no window" "$program_start_ms"

# A host's window destroyed while a pass draws in it.
start_host main 640x480+0+0
look_with=main look_at=
start_saver -- -window-id "$host_main"
wait_until 10000 black_at 640x480 || abort "the host's window did not turn black"
wait_for_busy 30000 || abort "no pass began"
host_command main destroy >/dev/null
ends "the host's window destroyed during a pass" 0 - "$(now_ms)"

# ... and right after a storm of 500 resizes.
start_host storm 640x480+0+0
look_with=storm look_at=
start_saver -- -window-id "$host_storm"
wait_until 10000 black_at 640x480 || abort "the host's window did not turn black"
for ((i = 0; i < 500; i++)); do
  host_command storm "resize $((300 + i % 200))x$((200 + i % 150))" >/dev/null
done
host_command storm destroy >/dev/null
ends "the host's window destroyed after 500 resizes" 0 - "$(now_ms)"
stop_display

# Its own window destroyed by another client.
start_desktop 800x600
start_host killer --no-window
start_maximized
host_command killer "destroy $window" >/dev/null
ends "its own window destroyed by another client" 1 "destroyed" "$(now_ms)"
finish_checks
