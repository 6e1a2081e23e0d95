#!/usr/bin/env bash
# Minimized: the program keeps running through several ticks without a word
# on stderr and without showing itself again; restored, its window is black,
# at the same size, as a window restored from the task bar is repainted, and
# the next pass draws the figure in it again; Enter then ends it with
# status 0.
# usage: minimize_test.sh PATH/TO/pelimor PATH/TO/pelimor-render
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"

map_state() { xwininfo -id "$window" | awk '/Map State:/ {print $3}'; }
minimized() {
  [ "$(map_state)" = IsUnMapped ] && xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN
}
minimize() {
  xdotool windowminimize --sync "$window"
  wait_until 20000 minimized || abort "the window could not be minimized"
}

start_desktop 1280x800
start_maximized

# Minimized before the first tick if it can be, so every pass so far is
# drawn unseen.
shot "$work/before.xwd" && all_black "$work/before.xwd" || log "note: a pass had drawn before the window was minimized"
minimize
reference_window figure
reference figure 1

# Three passes go by, told by the processor time each takes.
for pass in 1 2 3; do
  if ! wait_for_unseen_pass 180000; then
    alive || { wait_for_exit 0; abort "ended while minimized, status $exit_status; stderr: $(cat "$work/stderr")"; }
    abort "no pass was seen running while minimized"
  fi
done
check "still running after three passes minimized" alive
quiet_stderr "nothing on stderr while minimized"
check "still minimized: the passes do not show the window" minimized
figure_mask figure

# Restored in the pause after a pass, the window is black once the program
# has handled the restore, not showing what the passes drew while it was
# minimized. Restored too late, the next pass draws first and the look shows
# part of the figure, which tells nothing; the window is then minimized and
# restored again.
#
# restore_after_a_pass: 0 black at once, 1 not, 2 could not tell.
restore_after_a_pass() {
  wait_for_unseen_pass 180000 || return 2
  wmctrl -i -a "$window"
  wait_until 20000 eval '[ "$(map_state)" = IsViewable ]' || return 2
  # The window manager may still be bringing it back to its size; a look
  # before then shows its frame in the window's place.
  wait_until 20000 eval '[ "$(client_geometry)" = "$maximized_geometry" ]' || return 2
  wait_for_idle 100 180000 || return 2
  shot "$work/restored.xwd" || return 2
  all_black "$work/restored.xwd" && return 0
  shows_figure "$work/restored.xwd" "$work/figure.mask.png" && return 1
  inside_figure "$work/restored.xwd" "$work/figure.mask.png" && return 2
  return 1
}
black_at_once=2
for attempt in 1 2 3 4 5; do
  [ "$attempt" = 1 ] || minimize
  restore_after_a_pass
  black_at_once=$?
  if [ "$attempt" = 1 ]; then
    check "restored" eval '[ "$(map_state)" = IsViewable ]'
    check "maximized at its old size when restored" \
      eval 'maximized && [ "$(client_geometry)" = "$maximized_geometry" ]'
  fi
  [ "$black_at_once" -ne 2 ] && break
  log "note: a pass drew before the restored window was seen; minimizing again"
done
case $black_at_once in
  0) pass "when restored, it is black until the next pass" ;;
  1) fail "when restored, the window is not black"
     keep_shot "$work/restored.xwd" "${TMPDIR:-/tmp}/pelimor-minimize-test-restored.png" ;;
  *) fail "could not see the restored window before the next pass, in five tries" ;;
esac

# The next pass draws in the restored window, about its centre.
if ! wait_for_pass 180000; then
  fail "no pass was seen drawing in the restored window"
  keep_shot "$work/steady.xwd" "${TMPDIR:-/tmp}/pelimor-minimize-test-after.png"
elif shows_figure "$work/steady.xwd" "$work/figure.mask.png"; then
  pass "a pass draws the figure in the restored window"
else
  fail "a pass in the restored window leaves $missing of the figure's pixels black and draws $outside outside it"
  keep_shot "$work/steady.xwd" "${TMPDIR:-/tmp}/pelimor-minimize-test-after.png"
fi
quiet_stderr "nothing on stderr"
enter_ends_it "Enter"
finish_checks
