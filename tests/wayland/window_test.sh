#!/usr/bin/env bash
# The program's own window on a headless sway: app id, title, maximized to
# the workspace with the compositor's decorations, the picture after passes
# 1 and 2 exactly pelimor-render's at the window's size, and again after it
# was hidden on another workspace while passes ran, a resize that
# re-centres the figure, keys (Enter and keypad Enter end it, Escape does
# not), SIGTERM, and the compositor killed under it (one line, status 1).
# usage: window_test.sh PATH/TO/pelimor PATH/TO/pelimor-render PATH/TO/pelimor-wayland-helper
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"

start_sway 1280x800

start_pelimor
wait_for_view
check "app id is pelimor" eval '[ "$(view_json | jq -r .app_id)" = pelimor ]'
check "title" eval '[ "$(view_json | jq -r .name)" = "$caption" ]'
check "the compositor draws its decorations" eval '[ "$(view_json | jq -r .border)" = normal ]'
# Tiled alone on the workspace, as maximized: the output less sway's title
# bar and borders, which the compositor then draws.
outer_with_title() { view_json | jq -r '"\(.rect.width) \(.rect.height + .deco_rect.height)"'; }
check "fills the workspace" eval '[ "$(outer_with_title)" = "1280 800" ]'
reference_size max "$view_width" "$view_height"
log "window ${view_width}x$view_height"
for passes in 1 2 3; do reference max "$passes"; done

# Black before the first pass; then each picture between passes is
# pelimor-render's after as many passes as can have run.
shot "$work/first.xwd"
if [ "$(ticks_so_far "$(now_ms)")" = 0 ]; then
  check "black before the first tick" all_black "$work/first.xwd"
fi
if wait_for_reference max 1 180000; then
  pass "after a pass the picture is pelimor-render's (after $matched_passes passes)"
  first_matched=$matched_passes
  if wait_for_reference max $((first_matched + 1)) 180000; then
    pass "after the next pass too (after $matched_passes passes)"
  else
    fail "after the next pass, $last_difference pixels differ from pelimor-render's picture"
  fi
else
  fail "after the first pass, $last_difference pixels differ from pelimor-render's picture"
  keep_shot "$work/steady.xwd" "${TMPDIR:-/tmp}/pelimor-wayland-window-pass.png"
  first_matched=1
fi
passes_before=$matched_passes

# Hidden on another workspace the window gets no frame callbacks: its passes
# go on by the clock, and shown again it shows what they drew. The workspace
# is the same size, so the window is too.
swaymsg "[app_id=$app_id] move to workspace 2" >/dev/null
wait_until 30000 eval '[ "$(view_json | jq -r .visible)" = false ]' ||
  fail "the window was not hidden"
if wait_for_unseen_pass 180000; then
  pass "hidden, its passes go on"
  swaymsg "workspace 2" >/dev/null
  wait_until 30000 eval '[ "$(view_json | jq -r .visible)" = true ]' ||
    fail "the window was not shown again"
  take_view_geometry
  if wait_for_reference max $((passes_before + 1)) 180000; then
    pass "shown again, the picture is pelimor-render's (after $matched_passes passes)"
  else
    fail "shown again, $last_difference pixels differ from pelimor-render's picture"
    keep_shot "$work/steady.xwd" "${TMPDIR:-/tmp}/pelimor-wayland-window-shown-again.png"
  fi
  passes_before=$matched_passes
else
  fail "hidden, no pass ran"
fi

# A second window beside it halves its width, while the program is held
# between two passes: let run a few milliseconds at a time, its first
# picture at the new size is black (sway shows the old one cut to the new
# size until then), and the next passes draw about the new centre. The
# program takes the new size before a tick, and a pass shows its first
# frame a frame's time after it starts, so a look after each step sees the
# black window before a pass can show anything.
hold_between_passes 180000 || abort "the program was never seen between two passes"
"$wayland_helper" cover 100 100 >"$work/cover.out" 2>&1 &
cover_pid=$!
started_pids+=("$cover_pid")
wait_until 30000 grep -q ready "$work/cover.out" || abort "the cover window did not appear"
resized() { take_view_geometry; [ "$view_width" -lt 1000 ]; }
wait_until 30000 resized || abort "the window was not resized"
log "resized to ${view_width}x$view_height"
# black_once_resized: 0 the first new picture is black, 1 it is not, 2 none came.
black_once_resized() {
  local deadline now
  shot "$work/resized.xwd" || return 2
  clock_ms now
  deadline=$((now + 60000))
  while ((now < deadline)); do
    cp "$work/resized.xwd" "$work/resized-before.xwd"
    step_program
    shot "$work/resized.xwd" || return 2
    if ! same_picture "$work/resized.xwd" "$work/resized-before.xwd"; then
      all_black "$work/resized.xwd" && return 0
      return 1
    fi
    clock_ms now
  done
  return 2
}
black_once_resized
case $? in
  0) pass "black at the new size before the next pass" ;;
  1) fail "the first picture at the new size is not black"
     keep_shot "$work/resized.xwd" "${TMPDIR:-/tmp}/pelimor-wayland-window-resized-first.png" ;;
  *) fail "no new picture came after the resize" ;;
esac
release_program
reference_size half "$view_width" "$view_height"
for passes in 1 2 3; do reference half $((passes_before + passes)); done
if wait_for_reference half $((passes_before + 1)) 180000; then
  pass "after a resize the figure is centred on the new size (after $matched_passes passes)"
else
  fail "after a resize, $last_difference pixels differ from pelimor-render's picture"
  keep_shot "$work/steady.xwd" "${TMPDIR:-/tmp}/pelimor-wayland-window-resized.png"
fi

# Keys go to the focused window: the program's, once the cover has gone.
kill "$cover_pid"
wait_until 30000 eval 'take_view_geometry; [ "$view_width" -gt 1000 ]' ||
  fail "the window did not take the workspace back"
swaymsg "[app_id=pelimor] focus" >/dev/null
wtype -k Escape -k space
wait_for_idle "$quiet_ms" 180000
check "Escape and Space leave it running" alive
wtype -M ctrl -k Return -m ctrl
if wait_for_exit 30000; then
  check "Ctrl+Enter ends it with status 0 (got $exit_status)" test "$exit_status" -eq 0
  quiet_stderr "nothing on stderr"
else
  fail "Ctrl+Enter did not end it"
  stop_program
fi

start_pelimor
wait_for_view
wtype -M shift -k KP_Enter -m shift
if wait_for_exit 30000; then
  check "Shift+keypad Enter ends it with status 0 (got $exit_status)" test "$exit_status" -eq 0
else
  fail "keypad Enter did not end it"
  stop_program
fi

start_pelimor
wait_for_view
kill -TERM "$program_pid"
if wait_for_exit 30000; then
  check "SIGTERM ends it with status 0 (got $exit_status)" test "$exit_status" -eq 0
else
  fail "SIGTERM did not end it"
  stop_program
fi

# The compositor gone: one line, status 1.
start_pelimor
wait_for_view
wait_for_busy 180000
stop_sway
if wait_for_exit 30000; then
  check "the compositor killed ends it with status 1 (got $exit_status)" test "$exit_status" -eq 1
  check "... saying so in one line" one_line "$work/stderr"
  log "stderr: $(cat "$work/stderr")"
else
  fail "still running after the compositor was killed"
  stop_program
fi
finish_checks
