#!/usr/bin/env bash
# The window on a desktop: its caption, class, icon and maximized state; black
# until the first tick; the first pass shown as it is drawn and, once done,
# pixel for pixel what pelimor-render draws for the same outer size and frame;
# restored to 696 x 480 at (211, 152), frame included, where it is black
# until the next pass and that pass fits the new size; shown again when
# uncovered; and its close button ending it with status 0.
#
# The pictures between two passes are caught by watching the program: it
# uses no processor time between passes. On a busy machine a pass can take
# longer than the pause after it, and the next one then runs at once; a
# picture between passes is waited for, and compared with pelimor-render's
# after as many passes as can have run by then. A check that needs the pause
# after a pass and finds it squeezed out is tried again, on a fresh start
# where that keeps the number of passes small.
# usage: window_test.sh PATH/TO/pelimor PATH/TO/pelimor-render
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"

start_desktop 1280x800

has_icon() {
  local values
  values=$(xprop -id "$window" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= *//' | tr ',' '\n')
  [ "$(echo "$values" | head -2 | tr -d ' \n')" = "3232" ] || return 1
  # 32 x 32 pixels after the size, and more than one colour among them.
  [ "$(echo "$values" | wc -l)" -eq $((2 + 32 * 32)) ] || return 1
  [ "$(echo "$values" | tail -n +3 | sort -u | wc -l)" -gt 1 ]
}

# start_watched: the program started and its window found, maximized; the
# pictures to compare with are those for that size and frame.
start_watched() {
  start_program
  wait_for_window
  clock_ms look_ms
  shot "$work/black.xwd" || abort "cannot look at the window"
  wait_until 20000 maximized && window_maximized=1
  maximized_geometry=$(client_geometry)
  if [ -z "${reference_args_maximized:-}" ]; then
    reference_window maximized
    for passes in 1 2 3; do reference maximized "$passes"; done
  fi
}

# The first look must come before the first pass has drawn anything, or
# nothing is learnt from it. A look that is not black is a failure if no tick
# can have fallen due yet, or if it shows anything but the figure; one that
# shows part of the figure came after a pass started, and the program is
# started again.
first_look=
for attempt in 1 2 3 4 5; do
  start_watched
  if all_black "$work/black.xwd"; then
    first_look=black
    break
  fi
  if [ "$(ticks_so_far "$look_ms")" = 0 ]; then
    first_look=not-black
    break
  fi
  figure_mask maximized
  if ! inside_figure "$work/black.xwd" "$work/maximized.mask.png"; then
    first_look=not-black
    break
  fi
  log "note: the window was first seen after the first pass had started; starting again"
  stop_program
done
case $first_look in
  black) pass "black before the first tick" ;;
  not-black) fail "not black before the first tick"
    keep_shot "$work/black.xwd" "${TMPDIR:-/tmp}/pelimor-window-test-before.png" ;;
  *) abort "the window was never seen before the first pass had started, in five starts" ;;
esac

# The first pass starts: the first look that is no longer the black one.
# Paced, it shows its first frame a frame's time after it starts and its last
# a second after it starts, so it cannot be over before a second after the
# last black look began.
wait_for_picture_change "$work/black.xwd" 60000 || abort "no pass was seen starting"
black_ms=${unchanged_ms:-$look_ms}
mv "$work/changed.xwd" "$work/during.xwd"

if wait_for_reference maximized 1 180000; then
  pass "after the first pass, the picture is pelimor-render's (after $matched_passes passes)"
  check "the pass took about a second" test "$steady_ms" -ge $((black_ms + 980))
  passes_before=$matched_passes
else
  fail "after the first pass, $last_difference pixels differ from pelimor-render's picture"
  keep_shot "$work/steady.xwd" "${TMPDIR:-/tmp}/pelimor-window-test-pass1.png"
  passes_before=1
fi
partly_drawn() { ! all_black "$1" && [ "$(differing_pixels "$1" "$2")" != 0 ]; }
check "the pass is seen while it is drawn" partly_drawn "$work/during.xwd" "$work/maximized-1.png"

# What the window manager and the task bar see.
check "caption" eval '[ "$(xdotool getwindowname "$window")" = "$caption" ]'
check "class is the program file's name" \
  eval 'xprop -id "$window" WM_CLASS | grep -qF "= \"pelimor\", \"pelimor\""'
check "32 x 32 icon" has_icon
check "maximized" test -n "$window_maximized"
check "outer size is the screen's when maximized" eval '[ "$(outer_size)" = "1280 800" ]'

# Restored between two passes, with the program held there: the window
# manager changes the size, and the program, let run a few milliseconds at a
# time, erases the window before the next pass draws. A look that finds that
# pass already drawing about the new centre has seen nothing, and the program
# is started again.
#
# restore_once: 0 a look found the window black at its new size, 1 never,
# 2 could not tell.
restore_once() {
  local deadline now
  hold_between_passes 180000 || return 2
  wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz
  if [ -z "${reference_args_restored:-}" ]; then
    check "restored to 696 x 480 at (211, 152), frame included" \
      wait_until 20000 eval '[ "$(frame_geometry)" = "211 152 696 480" ]'
    reference_window restored
    figure_mask restored
  elif ! wait_until 20000 eval '[ "$(frame_geometry)" = "211 152 696 480" ]'; then
    release_program
    abort "not restored to 696 x 480 at (211, 152) on a later start"
  fi
  read -r _ _ restored_width restored_height < <(client_geometry)
  shot "$work/restored.xwd"
  # Before the program answers, the window shows what was on the screen
  # there; were that black, a black look would tell nothing.
  if all_black "$work/restored.xwd"; then
    release_program
    return 2
  fi
  clock_ms now
  deadline=$((now + 60000))
  while ((now < deadline)); do
    cp "$work/restored.xwd" "$work/restored-before.xwd"
    step_program
    shot "$work/restored.xwd" || break
    if all_black "$work/restored.xwd" && [ "$dump_width $dump_height" = "$restored_width $restored_height" ]; then
      release_program
      return 0
    fi
    if ! same_picture "$work/restored.xwd" "$work/restored-before.xwd" &&
      inside_figure "$work/restored.xwd" "$work/restored.mask.png"; then
      release_program
      return 2
    fi
    clock_ms now
  done
  release_program
  return 1
}
black_after_resize=
for attempt in 1 2 3 4 5; do
  if [ "$attempt" -gt 1 ]; then
    stop_program
    start_watched
    wait_for_reference maximized 1 180000 || abort "a fresh start's first passes differ from pelimor-render's"
    passes_before=$matched_passes
  fi
  restore_once
  result=$?
  if [ -n "${reference_args_restored:-}" ]; then
    for passes in 1 2 3; do reference restored $((passes_before + passes)); done
  fi
  case $result in
    0) black_after_resize=yes
       break ;;
    1) black_after_resize=no
       break ;;
  esac
  log "note: a pass drew at the new size before a look found the window black; starting again"
done
case $black_after_resize in
  yes) pass "black after the size changed" ;;
  no) fail "not black between the size change and the next pass"
      keep_shot "$work/restored.xwd" "${TMPDIR:-/tmp}/pelimor-window-test-resized.png" ;;
  *) fail "no look found the window between the size change and the next pass, in five starts" ;;
esac
check "client area plus the reported frame is 696 x 480" eval '[ "$(outer_size)" = "696 480" ]'
check "no longer maximized" eval '! maximized'

# The next pass draws about the new centre; every pass covers the same
# pixels, so the picture after pass k is pelimor-render's after k passes.
# The size changed after at least the passes seen at the maximized size.
if wait_for_reference restored $((passes_before + 1)) 180000; then
  pass "the next pass fits the restored size, as pelimor-render draws it (after $matched_passes passes)"
else
  fail "after a pass at the restored size, $last_difference pixels differ from pelimor-render's picture"
  keep_shot "$work/steady.xwd" "${TMPDIR:-/tmp}/pelimor-window-test-restored.png"
fi

# Uncovered, the window shows its picture again. The cover is a window the
# manager leaves alone, so it comes and goes at once; it does so while the
# program is held between two passes, and the window keeps the cover's
# pixels until the program, let run a step at a time, draws its picture
# again. A pass that draws first tells nothing, unless the cover's white
# (a colour no pass draws) is still there.
xlogo -geometry 400x300+50+60 -bg white -xrm '*overrideRedirect: true' >/dev/null 2>&1 &
started_pids+=("$!")
# Such a window has no name or class to be found by; its place tells it.
find_cover() {
  cover=$(xwininfo -root -children | awk '/ 400x300\+50\+60 / {print $1; exit}')
  [ -n "$cover" ]
}
wait_until 20000 find_cover || abort "the cover did not appear"
xdotool windowunmap --sync "$cover"
has_white() { [ "$(convert "$(image "$1")" -fill black +opaque white -format '%[fx:maxima]' info:)" != 0 ]; }
uncover_once() {  # 0 shown again, 1 not, 2 could not tell
  local deadline now
  hold_between_passes 180000 || return 2
  cp "$work/steady.xwd" "$work/before-cover.xwd"
  xdotool windowmap --sync "$cover"
  shot "$work/covered.xwd"
  xdotool windowunmap --sync "$cover"
  shot "$work/uncovered.xwd"
  # While covered, the dump shows the cover, and once it is gone the window
  # still does until the program draws; if not, nothing is tested.
  if same_picture "$work/covered.xwd" "$work/before-cover.xwd" ||
    same_picture "$work/uncovered.xwd" "$work/before-cover.xwd"; then
    release_program
    return 2
  fi
  cp "$work/uncovered.xwd" "$work/unanswered.xwd"
  clock_ms now
  deadline=$((now + 60000))
  while ((now < deadline)); do
    step_program
    shot "$work/uncovered.xwd" || break
    if same_picture "$work/uncovered.xwd" "$work/before-cover.xwd"; then
      release_program
      return 0
    fi
    if ! same_picture "$work/uncovered.xwd" "$work/unanswered.xwd"; then
      release_program
      has_white "$work/uncovered.xwd" && return 1
      return 2
    fi
    clock_ms now
  done
  release_program
  return 1
}
uncovered=2
for attempt in 1 2 3 4 5; do
  uncover_once
  uncovered=$?
  [ "$uncovered" -ne 2 ] && break
done
case $uncovered in
  0) pass "shown again when uncovered" ;;
  1) fail "not shown again when uncovered"
     keep_shot "$work/uncovered.xwd" "${TMPDIR:-/tmp}/pelimor-window-test-uncovered.png" ;;
  *) fail "could not cover and uncover the window between two passes, in five tries" ;;
esac

wmctrl -i -c "$window"
if wait_for_exit 30000; then
  check "the close button ends it with status 0" test "$exit_status" -eq 0
else
  fail "still running after the close button"
fi
finish_checks
