#!/usr/bin/env bash
# pelimor --background on a headless sway with two outputs of different
# sizes: each shows pelimor-render's picture for its own size, below a
# window that covers part of one; an output that comes later gets the
# picture too, one that goes leaves the others drawing; SIGTERM ends it
# with status 0.
# usage: background_test.sh PATH/TO/pelimor PATH/TO/pelimor-render PATH/TO/pelimor-wayland-helper
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"

start_sway 1280x800 "default_border none" "default_floating_border none"
add_output 800x600 1280
second=$added_output
reference_size first 1280 800
reference_size second 800 600

start_pelimor --background
shot_output=HEADLESS-1

# held_on_both FIRST: the program held between two passes, both outputs'
# pictures pelimor-render's after the same number of passes, from FIRST on;
# sets $matched_passes. The program is left held.
held_on_both() {
  local most
  while :; do
    hold_between_passes 180000 || return 1
    all_black "$work/steady.xwd" || break
    release_program  # before the first pass
  done
  cp "$work/steady.xwd" "$work/first.xwd"
  shot_output=$second shot "$work/second.xwd"
  most=$(ticks_so_far "$(now_ms)")
  ((most < $1)) && most=$1
  matches_reference "$work/first.xwd" first "$1" "$most" || return 1
  matches_reference "$work/second.xwd" second "$matched_passes" "$matched_passes"
}
for passes in 1 2; do reference first "$passes"; reference second "$passes"; done
if held_on_both 1; then
  pass "each output shows pelimor-render's picture for its size (after $matched_passes passes)"
else
  fail "the outputs' pictures are not pelimor-render's"
  keep_shot "$work/first.xwd" "${TMPDIR:-/tmp}/pelimor-wayland-background-1.png"
  keep_shot "$work/second.xwd" "${TMPDIR:-/tmp}/pelimor-wayland-background-2.png"
fi
release_program
passes_before=${matched_passes:-1}
check "no layout change for a background: no window of its own" eval '[ -z "$(view_json)" ]'

# A window over part of the first output: the background stays below it.
start_cover 400 300 100 120
covered_like() {  # SHOT PASSES: the picture after PASSES, white where the cover is
  await_reference first "$2"
  convert "$work/first-$2.png" -fill white -draw "rectangle 100,120 499,419" "$work/covered-$2.png"
  same_as_picture "$1" "$work/covered-$2.png"
}
below_the_cover() {
  local passes most
  hold_between_passes 180000 || return 1
  most=$(ticks_so_far "$(now_ms)")
  for ((passes = most; passes >= passes_before; passes--)); do
    if covered_like "$work/steady.xwd" "$passes"; then
      release_program
      return 0
    fi
  done
  release_program
  return 1
}
if below_the_cover; then
  pass "below a window: the window's pixels over it, the figure's around it"
else
  fail "the background under a window is not as expected"
  keep_shot "$work/steady.xwd" "${TMPDIR:-/tmp}/pelimor-wayland-background-covered.png"
fi
kill "$cover_pid"
if wait_for_reference first "$passes_before" 180000; then
  pass "uncovered, the picture is whole again (after $matched_passes passes)"
else
  fail "uncovered, $last_difference pixels differ from pelimor-render's picture"
fi

# An output that comes: a surface of its own, with its own picture; of odd
# sizes, whose centre is rounded down.
add_output 641x481 2080
third=$added_output
reference_size third 641 481
shot_output=$third
if wait_for_reference third 1 180000; then
  pass "an output that comes gets the picture for its size"
else
  fail "on an output that came, $last_difference pixels differ from pelimor-render's picture"
  keep_shot "$work/steady.xwd" "${TMPDIR:-/tmp}/pelimor-wayland-background-3.png"
fi

# An output that goes: the others go on.
swaymsg output "$third" disable >/dev/null
shot_output=HEADLESS-1
check "an output that goes leaves it running" alive
if wait_for_pass 180000 && alive; then
  pass "... and drawing on the others"
else
  fail "no pass on the first output after an output went"
fi
quiet_stderr "nothing on stderr"

kill -TERM "$program_pid"
if wait_for_exit 30000; then
  check "SIGTERM ends it with status 0 (got $exit_status)" test "$exit_status" -eq 0
else
  fail "SIGTERM did not end it"
fi
finish_checks
