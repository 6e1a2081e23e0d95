#!/usr/bin/env bash
# The window on a desktop: its caption, class, icon and maximized state; black
# until the first tick; the first pass shown as it is drawn and, once done,
# pixel for pixel what pelimor-render draws for the same outer size and frame;
# restored to 696 x 480 at (211, 152), frame included, where it starts black
# and the next pass fits the new size; shown again when uncovered; and its
# close button ending it with status 0.
# usage: window_test.sh PATH/TO/pelimor PATH/TO/pelimor-render
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"

start_desktop 1280x800
start_program
wait_window

check "caption" eval '[ "$(xdotool getwindowname "$window")" = "$caption" ]'
check "class is the program file's name" \
  eval 'xprop -id "$window" WM_CLASS | grep -qF "= \"pelimor\", \"pelimor\""'
has_icon() {
  local values
  values=$(xprop -id "$window" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= *//' | tr ',' '\n')
  [ "$(echo "$values" | head -2 | tr -d ' \n')" = "3232" ] || return 1
  # 32 x 32 pixels after the size, and more than one colour among them.
  [ "$(echo "$values" | wc -l)" -eq $((2 + 32 * 32)) ] || return 1
  [ "$(echo "$values" | tail -n +3 | sort -u | wc -l)" -gt 1 ]
}
check "32 x 32 icon" has_icon
check "maximized" wait_until 2000 maximized
check "outer size is the screen's when maximized" eval '[ "$(outer_size)" = "1280 800" ]'
reference pass1 1

sleep 0.3
shot "$work/before.xwd"
if [ "$(now_ms)" -lt "$(tick_ms 1)" ]; then
  check "black before the first tick" all_black "$work/before.xwd"
else
  fail "too slow to see the window before the first tick"
fi
await_reference pass1

# Half way through the first pass, part of it is on screen.
sleep_until_ms $(($(tick_ms 1) + 500))
shot "$work/during.xwd"
if [ "$(now_ms)" -lt $(($(tick_ms 1) + 950)) ]; then
  partly_drawn() { ! all_black "$1" && [ "$(differing_pixels "$1" "$2")" != 0 ]; }
  check "the pass is seen while it is drawn" partly_drawn "$work/during.xwd" "$work/pass1.png"
else
  fail "too slow to look at the window during the first pass"
fi

# Pass 1 ends no sooner than a second after its tick, and pass 2 cannot
# start before the second tick.
if await_picture "$work/pass1.png" "$(tick_ms 2)"; then
  pass "after the first pass, the picture is pelimor-render's"
  check "the pass took about a second" test "$(now_ms)" -ge $(($(tick_ms 1) + 990))
else
  fail "after the first pass, $last_difference pixels differ from pelimor-render's picture"
  keep_shot "$work/last.xwd" "${TMPDIR:-/tmp}/pelimor-window-test-pass1.png"
fi

# Restored: the stored outer size and position, frame included. The
# references for the passes to come are drawn meanwhile.
wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz
check "restored to 696 x 480 at (211, 152), frame included" \
  wait_until 3000 eval '[ "$(frame_geometry)" = "211 152 696 480" ]'
for k in 2 3 4; do reference "small$k" "$k"; done
black_shot() { shot "$work/restored.xwd" && all_black "$work/restored.xwd"; }
if wait_until $(($(tick_ms 2) - $(now_ms))) black_shot; then
  pass "black after the size changed"
else
  fail "not black between the size change and the next pass"
fi
check "client area plus the reported frame is 696 x 480" eval '[ "$(outer_size)" = "696 480" ]'
check "no longer maximized" eval '! maximized'

# The next pass draws about the new centre; every pass covers the same
# pixels, so the picture after pass k is pelimor-render's after k passes.
# Pass 2 is the one to see; pass 3 stands in if the machine is too busy to
# catch the picture between passes 2 and 3.
await_reference small2
await_reference small3
if await_picture "$work/small2.png" "$(tick_ms 3)" || await_picture "$work/small3.png" "$(tick_ms 4)"; then
  pass "the next pass fits the restored size, as pelimor-render draws it"
else
  fail "after a pass at the restored size, $last_difference pixels differ from pelimor-render's picture"
  keep_shot "$work/last.xwd" "${TMPDIR:-/tmp}/pelimor-window-test-restored.png"
fi

# Uncovered, the window shows its picture again. Tried in the quiet second
# after a pass; a try that runs into the next pass is made again after it.
uncover_once() {  # PASSES: 0 shown again, 1 not, 2 could not tell
  local k=$1 cover
  xlogo -geometry 400x300+50+60 >/dev/null 2>&1 &
  cover=$!
  wait_until 3000 eval 'xdotool search --onlyvisible --classname xlogo >/dev/null 2>&1'
  sleep 0.1
  shot "$work/covered.xwd"
  kill "$cover"
  wait "$cover" 2>/dev/null
  sleep 0.2
  shot "$work/uncovered.xwd"
  [ "$(now_ms)" -ge "$(tick_ms $((k + 1)))" ] && return 2
  # While covered, the dump shows the cover; if not, nothing was tested.
  [ "$(differing_pixels "$work/covered.xwd" "$work/small$k.png")" = 0 ] && return 2
  [ "$(differing_pixels "$work/uncovered.xwd" "$work/small$k.png")" = 0 ]
}
uncovered=2
for k in 2 3 4; do
  await_reference "small$k"
  await_picture "$work/small$k.png" "$(tick_ms $((k + 1)))" || continue
  uncover_once "$k"
  uncovered=$?
  [ "$uncovered" -ne 2 ] && break
done
case $uncovered in
  0) pass "shown again when uncovered" ;;
  1) fail "not shown again when uncovered"
     keep_shot "$work/uncovered.xwd" "${TMPDIR:-/tmp}/pelimor-window-test-uncovered.png" ;;
  *) fail "could not cover and uncover the window between two passes" ;;
esac

wmctrl -i -c "$window"
if wait_exit 4000; then
  check "the close button ends it with status 0" test "$exit_status" -eq 0
else
  fail "still running after the close button"
fi
finish
