#!/usr/bin/env bash
# The program as a screen saver, drawing in a host's window on a display
# with no window manager: the window turns black and, after the first pass,
# holds pixel for pixel what pelimor-render draws for its size with no
# frame; the program makes no window of its own and takes no input on the
# host's; resized, the window turns black and the next pass fits the new
# size; a host window with a 32-bit visual, one named in decimal by
# XSCREENSAVER_WINDOW with -root, the root window itself, and two hosts'
# windows at once (one process a monitor) all draw the same.
# usage: saver_window_test.sh PATH/TO/pelimor PATH/TO/pelimor-render PATH/TO/pelimor-host-window
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/saver_harness.sh" "$@"

readonly screen=1024x768
# Event masks (X.h): every key, button, pointer and focus event, and the two
# that only one client may select on a window.
readonly input_masks=$(((1 << 15) - 1 | 1 << 21))
readonly exclusive_masks=$((1 << 18 | 1 << 20))
readonly exposure_mask=$((1 << 15))

start_display "$screen"
log "display $DISPLAY ($screen), no window manager"
render_passes host 640x480 1 4
render_passes resized 720x420 2 7
render_passes decimal 560x420 1 4
render_passes left 600x400 1 4
render_passes right 400x440 1 4
render_passes root "$screen" 1 4

# pass1_drawn NAME WHAT: the picture after the first pass (or, on a busy
# machine, one of the next three) is pelimor-render's.
pass1_drawn() {
  if await_passes "$1" 1 4 $(($(now_ms) + 30000)); then
    pass "$2: after the first pass, the picture is pelimor-render's"
    note_pass 1 "$2's picture"
  else
    fail "$2: no pass left pelimor-render's picture"
    keep_shot "$work/last.xwd" "${TMPDIR:-/tmp}/pelimor-saver-test-$1.png"
  fi
}

# --- In a host's window.
start_host main 640x480+0+0
window=$host_main look_with=main
start_saver -- --window-id "$host_main"
check "the host's grey window turns black" wait_until 10000 black_at 640x480
pass1_drawn host "-window-id"
check "no window of its own: the host's is the only one" \
  eval '[ "$(xwininfo -root -children | grep -c "^ *0x")" = 1 ]'
masks=$(host_command main masks)
all=$(( $(echo "$masks" | sed -n 's/.*all=\(0x[0-9a-f]*\).*/\1/p') ))
own=$(( $(echo "$masks" | sed -n 's/.*own=\(0x[0-9a-f]*\).*/\1/p') ))
theirs=$((all & ~own))
log "event masks on the host's window: all $(printf 0x%x $all), the host's $(printf 0x%x $own)"
check "takes exposure events on the host's window" test $((theirs & exposure_mask)) -ne 0
check "takes no key, button, pointer or focus events on it" test $((theirs & input_masks)) -eq 0
check "takes nothing only one client may take" test $((theirs & exclusive_masks)) -eq 0

# Resized by the host between two passes: black at the new size, then the
# next pass fits it. The ticks keep a 2 s rhythm that begins a little after
# the program starts, so the next one comes no sooner than the next whole
# 2 s since the start; when the program is idle (no tick waiting) well before
# that, the black must show before it. Otherwise (a busy machine runs the
# passes late, back to back) there may be no quiet moment to see it in, and
# the picture after the next pass tells all the same: whatever was not
# erased would still show outside the figure.
next=$((matched_pass + 1))
quiet_until_tick=0
if wait_for_idle "$quiet_ms" 3000; then
  since_start=$(($(now_ms) - program_start_ms))
  next_tick_ms=$((program_start_ms + 2000 * ((since_start + 1999) / 2000)))
  quiet_until_tick=$((next_tick_ms - $(now_ms) > 500))
fi
host_command main "resize 720x420" >/dev/null
if wait_until $((quiet_until_tick ? next_tick_ms - $(now_ms) : 10000)) black_at 720x420; then
  pass "resized: black at the new size"
elif [ "$quiet_until_tick" = 1 ]; then
  fail "resized: not black at the new size"
else
  log "note: too busy between passes to see the window black"
fi
if await_passes resized "$next" $((next + 2)) $(($(now_ms) + 30000)); then
  pass "resized: the next pass is pelimor-render's at the new size"
  note_pass "$next" "the resized window's picture"
else
  fail "resized: no pass left pelimor-render's picture at 720x420"
  keep_shot "$work/last.xwd" "${TMPDIR:-/tmp}/pelimor-saver-test-resized.png"
fi
quiet_stderr "nothing on stderr in a host's window"
stop_saver
check "SIGTERM ends it with status 0" test "$exit_status" -eq 0
host_command main destroy >/dev/null

# --- A host window with a 32-bit visual: the pixels are converted to it.
start_host argb 640x480+0+0 --argb
window=$host_argb look_with=argb
start_saver -- -window-id "$host_argb"
pass1_drawn host "32-bit visual"
quiet_stderr "nothing on stderr in a 32-bit window"
stop_saver
host_command argb destroy >/dev/null

# --- -root with the window named in decimal, as xsecurelock names it.
start_host decimal 560x420+0+0
window=$host_decimal look_with=decimal
start_saver XSCREENSAVER_WINDOW=$((host_decimal)) -- -root
pass1_drawn decimal "-root with XSCREENSAVER_WINDOW=$((host_decimal))"
quiet_stderr "nothing on stderr with -root"
stop_saver
host_command decimal destroy >/dev/null

# --- Two monitors: one process in each host's window, both at once, each
# drawing as if alone.
start_host left 600x400+0+0
start_host right 400x440+610+0
start_saver -- --window-id "$host_left"
left_pid=$program_pid
start_saver -- --window-id "$host_right"
right_pid=$program_pid
window=$host_left look_with=left
pass1_drawn left "two at once, the first"
window=$host_right look_with=right
pass1_drawn right "two at once, the second"
for program_pid in "$left_pid" "$right_pid"; do stop_saver; done
host_command left destroy >/dev/null
host_command right destroy >/dev/null

# --- -root without XSCREENSAVER_WINDOW: the root window itself, looked at
# by a helper with no window of its own.
start_host looker --no-window
window=$host_looker look_with=looker look_at=$host_looker
start_saver XSCREENSAVER_WINDOW= -- -root
pass1_drawn root "the root window"
check "no window of its own on the root window" \
  eval '[ "$(xwininfo -root -children | grep -c "^ *0x")" = 0 ]'
quiet_stderr "nothing on stderr on the root window"
stop_saver
finish
