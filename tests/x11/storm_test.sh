#!/usr/bin/env bash
# A storm of input while passes run: 1,000 key presses that are not Enter
# (letters, digits, Escape, Space, arrows, F-keys, with Shift, Ctrl and Alt)
# interleaved with 100 size changes and maximize toggles. Afterwards the
# program is still running with its window and caption, its resident memory
# back at the maximized size is what it was once the passes had learned, a pass
# still draws the whole figure, nothing went to stderr, and Enter still ends
# it with status 0.
# usage: storm_test.sh PATH/TO/pelimor PATH/TO/pelimor-render
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"

readonly rounds=10
readonly keys_per_round=100  # in two batches, either side of the resizes
readonly resizes_per_round=10
# Rounds start this far apart, so the storm spans several passes and meets
# them at different points of the 2 s cycle.
readonly round_ms=900
# Growth allowed over the storm. The drawing surface keeps the largest
# capacity it has had and the storm never asks for more than the maximized
# size, so what is left is event queues and allocator slack, well under this;
# a leaked surface or framebuffer per resize is megabytes each.
readonly rss_margin_kb=4096

# The same storm every run, so a failure can be replayed.
RANDOM=20240

# Keys that end nothing: no Enter, and none of openbox's default bindings
# (Alt+F4, Alt+Escape, Alt+Space, Alt+Tab, Ctrl+Alt+arrows, Shift+Alt+arrows,
# Super, Print), which would close, lower, or take the keyboard from the window.
plain_keys=(Escape space Tab BackSpace Delete Insert Home End Prior Next Left Right Up Down
  minus period comma slash semicolon)
for c in {a..z} {0..9}; do plain_keys+=("$c"); done
for n in {1..12}; do plain_keys+=("F$n"); done
modifiers=(shift ctrl alt ctrl+shift)
# storm_key: sets $key. Not called as $(...): a subshell reseeds RANDOM.
storm_key() {
  key=${plain_keys[RANDOM % ${#plain_keys[@]}]}
  # About half the keys come with a modifier.
  if ((RANDOM % 2)); then
    local modifier=${modifiers[RANDOM % ${#modifiers[@]}]}
    case "$modifier+$key" in
      *alt+F4 | *alt+Escape | *alt+space | *alt+Tab) ;;
      *) key=$modifier+$key ;;
    esac
  fi
}
key_batch() {  # COUNT: presses COUNT storm keys in one go
  local batch=() i key
  for ((i = 0; i < $1; i++)); do
    storm_key
    batch+=("$key")
  done
  xdotool key --delay 0 "${batch[@]}"
  keys_sent=$((keys_sent + $1))
}

# Sizes at most the maximized client area's, down to a single pixel.
sizes=(1x1 40x30 300x200 641x479 1000x700 1279x780 97x733 1200x64 800x600 512x512)
resize_once() {  # N: a size change, through the client or the window manager
  local size=${sizes[RANDOM % ${#sizes[@]}]}
  if (($1 % 2)); then
    xdotool windowsize "$window" "${size%x*}" "${size#*x}" 2>/dev/null
  else
    wmctrl -i -r "$window" -e "0,$((RANDOM % 200)),$((RANDOM % 100)),${size%x*},${size#*x}"
  fi
  resizes_sent=$((resizes_sent + 1))
}
toggle_maximized() {
  wmctrl -i -r "$window" -b toggle,maximized_vert,maximized_horz
  resizes_sent=$((resizes_sent + 1))
}

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$program_pid/status"; }

start_desktop 1280x800
start_maximized

# The first passes fill the program's lasting allocations: its memoized
# trigonometry grows while the first runs, and the second learns what the
# passes after it are painted from. A pass cut later than the one before
# (a late frame in the pass that was recorded) leaves the frames about that
# cut to be learned by a pass after it: on a busy machine learning takes
# more passes. The baseline comes once two passes in a row have left the
# memory as it was.
readonly settled_kb=1024
wait_for_pass 180000 || abort "no first pass was seen"
wait_for_pass 180000 || abort "no second pass was seen"
baseline_kb=$(rss_kb)
passes=2
steady=0
while ((steady < 2 && passes < 10)); do
  wait_for_pass 180000 || abort "no pass $((passes + 1)) was seen"
  passes=$((passes + 1))
  now_kb=$(rss_kb)
  if ((now_kb - baseline_kb < settled_kb)); then steady=$((steady + 1)); else steady=0; fi
  baseline_kb=$((now_kb > baseline_kb ? now_kb : baseline_kb))
done
log "after $passes passes: VmRSS $baseline_kb kB, client area $maximized_geometry"
reference_window figure
figure_mask figure

keys_sent=0
resizes_sent=0
focus_lost=0
storm_start_ms=$(now_ms)
# nap_until_ms MS: the storm's own pace; nothing waits on the program here.
nap_until_ms() {
  local now
  clock_ms now
  (($1 > now)) && nap "$((($1 - now) / 1000)).$(printf %03d $((($1 - now) % 1000)))"
}
for ((round = 1; round <= rounds; round++)); do
  nap_until_ms $((storm_start_ms + (round - 1) * round_ms))
  # The keys go to whichever window has the keyboard; a round that finds
  # the program without it is counted, since those keys tested nothing.
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] || focus_lost=$((focus_lost + 1))
  focus
  key_batch $((keys_per_round / 2))
  toggle_maximized
  for ((n = 1; n <= resizes_per_round / 2 - 1; n++)); do resize_once "$n"; done
  key_batch $((keys_per_round / 2))
  for ((n = resizes_per_round / 2; n <= resizes_per_round - 2; n++)); do resize_once "$n"; done
  toggle_maximized
  if ! alive; then
    wait_for_exit 0
    abort "ended during storm round $round, status $exit_status; stderr: $(cat "$work/stderr")"
  fi
done
log "storm: $keys_sent keys, $resizes_sent resizes and toggles in $(($(now_ms) - storm_start_ms)) ms"
check "the storm had $((rounds * keys_per_round)) keys and $((rounds * resizes_per_round)) resizes" \
  test "$keys_sent" -eq $((rounds * keys_per_round)) -a "$resizes_sent" -eq $((rounds * resizes_per_round))
check "the window had the keyboard through the storm ($focus_lost rounds without it)" \
  test "$focus_lost" -eq 0

# An even number of toggles ends maximized, but a toggle can cross a resize
# on its way through the window manager; the storm ends in the baseline's state.
wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
check "still running after the storm" alive
check "maximized again, at the first pass's size" \
  wait_until 20000 eval 'maximized && [ "$(client_geometry)" = "$maximized_geometry" ]'
check "the window is still there with its caption" eval \
  '[ "$(xdotool search --onlyvisible --pid "$program_pid" --name "$caption_pattern" 2>/dev/null | head -1)" = "$window" ] &&
   [ "$(xdotool getwindowname "$window")" = "$caption" ]'

# A pass under way when the storm ended may be followed by the queued events
# and the size change; the second pass seen is wholly at the final size.
if wait_for_pass 180000 && wait_for_pass 180000; then
  after_kb=$(rss_kb)
  log "after the storm: VmRSS $after_kb kB (before it: $baseline_kb kB)"
  check "resident memory is flat: $((after_kb - baseline_kb)) kB more than before the storm" \
    test "$after_kb" -le $((baseline_kb + rss_margin_kb))
  if shows_figure "$work/steady.xwd" "$work/figure.mask.png"; then
    pass "a pass after the storm draws the figure about the maximized window's centre"
  else
    fail "a pass after the storm leaves $missing of the figure's pixels black and draws $outside outside it"
    keep_shot "$work/steady.xwd" "${TMPDIR:-/tmp}/pelimor-storm-test-after.png"
  fi
else
  fail "no pass was seen drawing after the storm"
  keep_shot "$work/steady.xwd" "${TMPDIR:-/tmp}/pelimor-storm-test-after.png"
fi
quiet_stderr "nothing on stderr"
enter_ends_it "Enter after the storm"
finish_checks
