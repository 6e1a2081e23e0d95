# The X11 test harness, sourced by each *_test.sh: a private Xvfb (on a free
# display, found by Xvfb itself) with openbox, the program started and
# watched from outside, and helpers to read its window with the usual X
# tools. Everything started here is stopped on exit, pass or fail.
#
# A test script does:
#   source harness.sh "$@"        # arguments: PATH/TO/pelimor PATH/TO/pelimor-render
#   start_desktop                 # Xvfb + openbox
#   start_program; wait_window    # sets $program_pid, $window
#   check "what" <command...>     # counts a failure, goes on
#   finish                        # exits 1 if anything failed

pelimor=$1
pelimor_render=$2
readonly caption='[Kiv]Pelimor Screensaver'
readonly caption_pattern='^\[Kiv\]Pelimor Screensaver$'

work=$(mktemp -d)
failures=0
passed=0
started_pids=()  # in start order; stopped in reverse
program_pid=
window=
# Background jobs get their own process group and keep SIGINT, as they would
# when started from a terminal.
set -m

harness_cleanup() {
  local i
  for ((i = ${#started_pids[@]} - 1; i >= 0; i--)); do
    kill "${started_pids[i]}" 2>/dev/null
  done
  for ((i = ${#started_pids[@]} - 1; i >= 0; i--)); do
    wait "${started_pids[i]}" 2>/dev/null
  done
  rm -rf "$work"
}
trap harness_cleanup EXIT
trap 'exit 2' INT TERM

log() { echo "$(date +%T.%3N) $*"; }

fail() {
  log "FAIL: $*"
  failures=$((failures + 1))
}

pass() {
  log "ok: $*"
  passed=$((passed + 1))
}

# check DESCRIPTION COMMAND...: the command's success is the check's.
check() {
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

finish() {
  log "$passed passed, $failures failed"
  [ "$failures" -eq 0 ]
  exit $?
}

# Gives up the whole script: nothing after this can be checked.
abort() {
  fail "$*"
  finish
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# wait_until TIMEOUT_MS COMMAND...: polls every 20 ms; status of the last try.
wait_until() {
  local deadline=$(($(now_ms) + $1))
  shift
  until "$@"; do
    [ "$(now_ms)" -ge "$deadline" ] && return 1
    sleep 0.02
  done
}

# sleep_until_ms MS: sleeps until now_ms reaches MS; at once if it has.
sleep_until_ms() {
  local wait=$(($1 - $(now_ms)))
  [ "$wait" -gt 0 ] && sleep "$(echo "scale=3; $wait / 1000" | bc)"
}

need_tools() {
  local tool
  for tool in Xvfb openbox xdotool wmctrl xprop xwininfo xwd convert compare; do
    command -v "$tool" >/dev/null 2>&1 || abort "$tool is not installed (make packages-test)"
  done
  [ -x "$pelimor" ] || abort "no program at '$pelimor'"
  [ -x "$pelimor_render" ] || abort "no renderer at '$pelimor_render'"
}

# start_desktop [WIDTHxHEIGHT]: Xvfb and openbox, both ready when it returns.
start_desktop() {
  need_tools
  local size=${1:-1280x800}
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  started_pids+=("$xvfb_pid")
  wait_until 10000 test -s "$work/display" || abort "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(cat "$work/display")"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
  # With several servers starting at once, the first connections to a new
  # one now and then fail; clients are let in only once one has worked.
  wait_until 10000 eval 'xprop -root >/dev/null 2>&1' || abort "cannot connect to Xvfb on $DISPLAY"
  local attempt wm_pid
  for attempt in 1 2 3; do
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    started_pids+=("$wm_pid")
    wait_until 10000 eval 'wm_running || ! running "$wm_pid"'
    wm_running && break
  done
  wm_running || abort "openbox did not start: $(cat "$work/openbox.log")"
  log "desktop $DISPLAY ($size) with openbox"
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

stop_display() {
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
}

# start_program [ENV=VALUE...]: the program in the background, its stderr in
# $work/stderr; sets $program_pid and $program_start_ms.
start_program() {
  program_start_ms=$(now_ms)
  env "$@" "$pelimor" >"$work/stdout" 2>"$work/stderr" &
  program_pid=$!
  started_pids+=("$program_pid")
  window=
}

# tick_ms K: the earliest time pass K can start. The first tick comes 2 s
# after the window's settings are loaded, which is after the program
# started; pass K starts then every 2 s and takes about a second.
tick_ms() { echo $((program_start_ms + 2000 * $1)); }

# running PID: a process that has ended but is not yet waited for is a
# zombie, which kill -0 still finds; this does not.
running() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) && [ "$state" != Z ]
}
alive() { running "$program_pid"; }

# wait_exit TIMEOUT_MS: waits for the program to end; sets $exit_status and
# $exit_ms (when it was seen gone), or returns 1 if it is still running.
wait_exit() {
  wait_until "$1" eval '! alive' || return 1
  exit_ms=$(now_ms)
  wait "$program_pid"
  exit_status=$?
}

# wait_window: the program's window, mapped; sets $window.
wait_window() {
  local found=
  find_window() {
    found=$(xdotool search --onlyvisible --pid "$program_pid" --name "$caption_pattern" 2>/dev/null | head -1)
    [ -n "$found" ]
  }
  wait_until 20000 find_window || abort "no window appeared; stderr: $(cat "$work/stderr")"
  window=$found
}

# focus: the program's window gets the keyboard.
focus() {
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus --sync "$window"
}

# maximized: the window manager has the window maximized both ways.
maximized() {
  local state
  state=$(xprop -id "$window" _NET_WM_STATE)
  [[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* && $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]]
}

# start_maximized: the program started, its window found, focused and
# maximized (or the test ends); sets $maximized_geometry to its client area.
start_maximized() {
  start_program
  wait_window
  focus
  wait_until 2000 maximized || abort "the window did not start maximized"
  maximized_geometry=$(client_geometry)
}

# enter_ends_it WHAT: Enter pressed in the window ends the program with
# status 0 within 10 s; WHAT names the press in the results.
enter_ends_it() {
  focus
  xdotool key Return
  if wait_exit 10000; then
    check "$1 ends it with status 0 (got $exit_status)" test "$exit_status" -eq 0
  else
    fail "$1 did not end it within 10 s"
  fi
}

# quiet_stderr WHAT: the program has written nothing to stderr; whatever it
# did write is logged.
quiet_stderr() {
  check "$1" test ! -s "$work/stderr"
  if [ -s "$work/stderr" ]; then log "stderr: $(head -c 2000 "$work/stderr")"; fi
}

# shot FILE: the client area as an X window dump (ImageMagick reads it as
# xwd:FILE; keep_shot makes a PNG of it to look at).
shot() { xwd -silent -id "$window" -out "$1"; }
keep_shot() { convert "xwd:$1" "png:$2"; }

# differing_pixels A B: how many pixels differ (ImageMagick's absolute error).
differing_pixels() { compare -metric AE "$(image "$1")" "$(image "$2")" null: 2>&1; }

all_black() { [ "$(convert "$(image "$1")" -format '%[fx:maxima]' info:)" = 0 ]; }

# ImageMagick's name for a file: window dumps need their format named.
image() { case $1 in *.xwd) echo "xwd:$1" ;; *) echo "$1" ;; esac; }

# frame_extents: "LEFT TOP RIGHT BOTTOM" as the window manager reports them
# (the property's own order is left, right, top, bottom).
frame_extents() {
  xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1 \3 \2 \4/p'
}

# client_geometry: "X Y WIDTH HEIGHT" of the client area on the screen.
client_geometry() {
  xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print x, y, w, h}'
}

# frame_geometry: "X Y WIDTH HEIGHT" of the window manager's frame: the
# topmost ancestor below the root.
frame_geometry() {
  local id=$window parent root
  root=$(xwininfo -root | awk '/Window id:/ {print $4}')
  while :; do
    parent=$(xwininfo -children -id "$id" | awk '/Parent window id:/ {print $4}')
    [ -z "$parent" ] || [ "$((parent))" -eq "$((root))" ] && break
    id=$parent
  done
  xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print x, y, w, h}'
}

# outer_size: "WIDTH HEIGHT", the client area plus the reported frame.
outer_size() {
  local l t r b x y w h
  read -r l t r b < <(frame_extents)
  read -r x y w h < <(client_geometry)
  echo "$((w + l + r)) $((h + t + b))"
}

# reference NAME PASSES: starts pelimor-render in the background for the
# window's present outer size and frame, for that many passes, writing
# $work/NAME.png; await_reference NAME waits for it. References are drawn
# while the program waits for a tick, so as not to slow a pass down.
reference() {
  local l t r b w h
  read -r l t r b < <(frame_extents)
  read -r w h < <(outer_size)
  nice -n 10 "$pelimor_render" --size "${w}x${h}" --frame "$l,$t,$r,$b" --passes "$2" \
    --output "$work/$1.png" 2>"$work/$1.err" &
  eval "reference_pid_$1=\$!"
}
await_reference() {
  local pid_name="reference_pid_$1"
  [ -e "$work/$1.png" ] && return
  wait "${!pid_name}" || abort "pelimor-render failed: $(cat "$work/$1.err")"
}

# await_picture REFERENCE DEADLINE_MS: screenshots until one equals the
# reference or the deadline passes; leaves the last one in $work/last.xwd and
# its count of differing pixels in $last_difference.
await_picture() {
  last_difference=unknown
  while [ "$(now_ms)" -lt "$2" ]; do
    shot "$work/last.xwd" || return 1
    last_difference=$(differing_pixels "$work/last.xwd" "$1")
    [ "$last_difference" = 0 ] && return 0
    sleep 0.05
  done
  return 1
}

# Shared by the tests that watch passes go by.

# after_a_pass DEADLINE_MS: returns once the picture has been seen changing
# and then standing still, not black: a pass ran and is over. The last look
# is left in $work/previous.xwd.
after_a_pass() {
  local changed=
  shot "$work/previous.xwd" || return 1
  while [ "$(now_ms)" -lt "$1" ]; do
    sleep 0.15
    shot "$work/current.xwd" || return 1
    if [ "$(differing_pixels "$work/previous.xwd" "$work/current.xwd")" != 0 ]; then
      changed=1
    elif [ -n "$changed" ] && ! all_black "$work/current.xwd"; then
      return 0
    fi
    mv "$work/current.xwd" "$work/previous.xwd"
  done
  return 1
}

# Every pass covers the same pixels, whatever its colours, so one pass of
# pelimor-render tells which pixels any pass draws. figure_mask NAME makes
# $work/NAME.mask.png from reference NAME, white where it drew, and counts
# those pixels in $figure_pixels.
figure_mask() {
  convert "$work/$1.png" -fill white +opaque black "$work/$1.mask.png"
  figure_pixels=$(convert "$work/$1.mask.png" -format '%[fx:round(mean*w*h)]' info:)
}
# pixels_in_first_only A B: how many pixels are white in mask A, black in B.
pixels_in_first_only() {
  convert "$1" \( "$2" -negate \) -compose multiply -composite -format '%[fx:round(mean*w*h)]' info:
}
# shows_figure SHOT MASK: the shot is the mask's size, draws nothing outside
# the figure and leaves at most one in a thousand of its $figure_pixels black
# (a pass whose pen colour wraps round draws a few of them in black). Sets
# $outside and $missing for the messages.
shows_figure() {
  outside=unknown missing=unknown
  convert "$(image "$1")" -fill white +opaque black "$work/shot.mask.png" || return 1
  [ "$(identify -format %wx%h "$work/shot.mask.png")" = "$(identify -format %wx%h "$2")" ] || return 1
  outside=$(pixels_in_first_only "$work/shot.mask.png" "$2")
  missing=$(pixels_in_first_only "$2" "$work/shot.mask.png")
  [ "$outside" = 0 ] && [ "$missing" -le $((figure_pixels / 1000)) ]
}
