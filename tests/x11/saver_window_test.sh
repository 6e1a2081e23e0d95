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
render_passes host 640x480 1 8
render_passes resized 720x420 1 8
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
# From the third pass on, each frame is painted from what the first and
# second passes learned, and its pixels are written as it is shown: what such
# a pass leaves on screen is pelimor-render's picture too.
if await_passes host 3 8 $(($(now_ms) + 60000)); then
  pass "-window-id: after pass $matched_pass, painted from what the passes before learned, the picture is pelimor-render's"
else
  fail "-window-id: no pass from the third on left pelimor-render's picture"
  keep_shot "$work/last.xwd" "${TMPDIR:-/tmp}/pelimor-saver-test-replayed.png"
fi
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
# next pass fits it. A busy machine can squeeze the pause between passes to
# nothing, so the program is held (SIGSTOP) in it while the host resizes its
# window, then let run a few milliseconds at a time and looked at while held
# again: it handles the resize before the next tick, so it shows black before
# that pass can show anything. A look that finds a pass drawing tells
# nothing, and the try is made again after that pass.
#
# hold_in_pause NAME FIRST LAST: the program held between two passes, its
# picture pelimor-render's after one of FIRST to LAST passes (in
# $matched_pass); it used no processor time between that look and the hold.
hold_in_pause() {
  local before after deadline now
  clock_ms now
  deadline=$((now + 60000))
  while ((now < deadline)); do
    await_passes "$1" "$2" "$3" "$deadline" || return 1
    program_cpu before || return 1
    nap 0.05
    hold_program
    program_cpu after && [ "$after" = "$before" ] && return 0
    release_program
    clock_ms now
  done
  return 1
}
# resize_held FROM TO SIZE: with the window at the size of references FROM,
# resizes it to SIZE, that of references TO: 0 once it is seen black at the
# new size, 2 if that could not be told (a pass drew first; the X server
# shows the host's grey until the program draws).
resize_held() {
  local step
  hold_in_pause "$1" 1 8 || { release_program; return 2; }
  next=$((matched_pass + 1))
  host_command main "resize $3" >/dev/null
  for step in $(seq 400); do
    step_program
    black_at "$3" && { release_program; return 0; }
    drawn_on && break
  done
  release_program
  return 2
}
resized=
for try in 1 2 3 4 5; do
  if ((try % 2)); then from=host to=resized size=720x420; else from=resized to=host size=640x480; fi
  resize_held "$from" "$to" "$size" && { resized=$to; break; }
  log "note: a pass drew before the resized window was seen black; resizing again"
done
if [ -z "$resized" ]; then
  fail "resized: never seen black at the new size, in five tries"
else
  pass "resized: black at the new size ($size)"
  if await_passes "$resized" "$next" $((next + 2)) $(($(now_ms) + 30000)); then
    pass "resized: the next pass is pelimor-render's at the new size"
    note_pass "$next" "the resized window's picture"
  else
    fail "resized: no pass left pelimor-render's picture at $size"
    keep_shot "$work/last.xwd" "${TMPDIR:-/tmp}/pelimor-saver-test-resized.png"
  fi
fi
# Covered and uncovered between two passes (held, as above): the window
# shows its picture again before the next pass.
# uncover_held COVER: 0 shown again, 2 could not tell.
uncover_held() {
  local name=${resized:-host} step
  hold_in_pause "$name" 1 8 || { release_program; return 2; }
  start_host "$1" 200x150+40+40
  host_command "$1" destroy >/dev/null
  for step in $(seq 400); do
    step_program
    [ "$(differing "$name" "$matched_pass")" = 0 ] && { release_program; return 0; }
  done
  release_program
  return 2
}
uncovered=
for try in 1 2 3; do
  uncover_held "cover$try" && { uncovered=1; break; }
  log "note: a pass drew before the uncovered window was seen; covering again"
done
check "uncovered: the picture is shown again" test -n "$uncovered"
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
finish_checks
