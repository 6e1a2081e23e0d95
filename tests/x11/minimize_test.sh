#!/usr/bin/env bash
# Minimized: the program keeps running through several ticks without a word
# on stderr and without showing itself again; restored, its window shows the
# picture the passes drew meanwhile, at the same size, and the next pass
# draws in it; Enter then ends it with status 0.
# usage: minimize_test.sh PATH/TO/pelimor PATH/TO/pelimor-render
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"

map_state() { xwininfo -id "$window" | awk '/Map State:/ {print $3}'; }
# program_idle: no CPU time used over a quarter of a second. Waiting for a
# tick takes none; a pass, paced or not, takes some in every frame.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$program_pid/stat"; }
program_idle() {
  local before
  before=$(cpu_ticks)
  sleep 0.25
  [ "$(cpu_ticks)" = "$before" ]
}
minimized() {
  [ "$(map_state)" = IsUnMapped ] && xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN
}

start_desktop 1280x800
start_maximized

# Minimized before the first tick, so every pass so far is drawn unseen.
xdotool windowminimize --sync "$window"
wait_until 3000 minimized || abort "the window could not be minimized"
[ "$(now_ms)" -lt "$(tick_ms 1)" ] || log "note: minimized only after the first tick"
reference figure 1

# Three ticks; the third pass is over about a second after its tick.
sleep_until_ms $(($(tick_ms 3) + 900))
if alive; then
  pass "still running after three ticks minimized"
else
  wait_exit 0
  abort "ended while minimized, status $exit_status; stderr: $(cat "$work/stderr")"
fi
quiet_stderr "nothing on stderr while minimized"
check "still minimized: the passes do not show the window" minimized
await_reference figure
figure_mask figure

# Restored in the quiet second before tick 4: the window shows the passes
# drawn while it was minimized at once, not after another pass. A late pass
# 3 would answer the restore only once it is over, so the restore waits for
# the program to be idle; a window mapped too close to tick 4 tells nothing.
wait_until 3000 program_idle || log "note: the program was still busy at $(($(now_ms) - program_start_ms)) ms"
wmctrl -i -a "$window"
check "restored" wait_until 3000 eval '[ "$(map_state)" = IsViewable ]'
viewable_ms=$(now_ms)
check "maximized at its old size when restored" \
  wait_until 2000 eval 'maximized && [ "$(client_geometry)" = "$maximized_geometry" ]'
shown_at_once=unknown
if [ "$viewable_ms" -lt $(($(tick_ms 4) - 500)) ]; then
  # An idle program answers the map within milliseconds; a look sooner than
  # this may come before the answer.
  sleep_until_ms $((viewable_ms + 200))
  while [ "$(now_ms)" -lt "$(tick_ms 4)" ]; do
    shot "$work/restored.xwd" || break
    if shows_figure "$work/restored.xwd" "$work/figure.mask.png"; then shown_at_once=yes; break; fi
    shown_at_once=no
    sleep 0.05
  done
fi
case $shown_at_once in
  yes) pass "when restored, it shows at once what the passes drew while minimized" ;;
  no) fail "when restored, the picture is not the passes' ($missing of the figure's pixels black, $outside outside it)"
      keep_shot "$work/restored.xwd" "${TMPDIR:-/tmp}/pelimor-minimize-test-restored.png" ;;
  *) log "note: restored too late to look before the next pass" ;;
esac

# The next pass draws in the restored window, about its centre.
if ! after_a_pass $(($(now_ms) + 10000)); then
  fail "no pass was seen drawing in the restored window"
  keep_shot "$work/previous.xwd" "${TMPDIR:-/tmp}/pelimor-minimize-test-after.png"
elif shows_figure "$work/previous.xwd" "$work/figure.mask.png"; then
  pass "a pass draws the figure in the restored window"
else
  fail "a pass in the restored window leaves $missing of the figure's pixels black and draws $outside outside it"
  keep_shot "$work/previous.xwd" "${TMPDIR:-/tmp}/pelimor-minimize-test-after.png"
fi
quiet_stderr "nothing on stderr"
enter_ends_it "Enter"
finish
