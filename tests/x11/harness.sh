# The X11 test harness, sourced by each *_test.sh: a private Xvfb (on a free
# display, found by Xvfb itself) with openbox, the program started and
# watched from outside, and helpers to read its window with the usual X
# tools. Everything started here is stopped on exit, pass or fail.
#
# A test script does:
#   source harness.sh "$@"        # arguments: PATH/TO/pelimor PATH/TO/pelimor-render
#   start_desktop                 # Xvfb + openbox
#   start_program                 # sets $program_pid
#   wait_for_window               # sets $window
#   check "what" <command...>     # counts a failure, goes on (tests/lib/checks.sh)
#   finish_checks                 # exits 1 if anything failed
#
# The tests wait for what they can see: the window mapped, the program busy
# or idle, the picture changing or standing still, the process gone. A busy
# machine makes all of these come later, never sooner, so every wait has a
# generous upper bound and none is a time counted from the program's start
# (which only bounds how many ticks can have come). The program draws a pass
# at each tick of a 2 s timer, paced over a second; it is idle between
# passes, and only it draws in its window, so a picture taken while it used
# no processor time is the picture between two passes. Where a check needs
# that pause and a busy machine would squeeze it, the program is held in it
# (see hold_program).

pelimor=$1
pelimor_render=$2
readonly caption='[Kiv]Pelimor Screensaver'
readonly caption_pattern='^\[Kiv\]Pelimor Screensaver$'
# How long the program must use no processor time for it to be between
# passes: a pass draws a frame every 16.7 ms, and a machine kept busy by
# other work still lets it run well within this.
readonly quiet_ms=300

source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"

work=$(mktemp -d)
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
    kill -CONT "${started_pids[i]}" 2>/dev/null  # a held program takes SIGTERM once let go
  done
  for ((i = ${#started_pids[@]} - 1; i >= 0; i--)); do
    wait "${started_pids[i]}" 2>/dev/null
  done
  rm -rf "$work"
}
trap harness_cleanup EXIT
trap 'exit 2' INT TERM

log() { echo "$(date +%T.%3N) $*"; }

# Results are stamped with the time, as the rest of the log.
check_report() { log "$*"; }

# The loops below look many times a second; the clock, the pause and the
# look at a process are shell builtins, so that a loaded machine, where
# starting a process is slow, does not space the looks out.

# clock_ms VAR: sets VAR to the wall clock in milliseconds.
clock_ms() {
  local micros=${EPOCHREALTIME/[.,]/}
  printf -v "$1" %d $((micros / 1000))
}
now_ms() {
  local now
  clock_ms now
  echo "$now"
}

# nap SECONDS: a pause (a read that nothing ever answers).
mkfifo "$work/nap"
exec {nap_fd}<>"$work/nap"
nap() { read -r -t "$1" -u "$nap_fd" || :; }

# wait_until TIMEOUT_MS COMMAND...: tries every 20 ms; status of the last try.
wait_until() {
  local deadline now
  clock_ms now
  deadline=$((now + $1))
  shift
  until "$@"; do
    clock_ms now
    ((now >= deadline)) && return 1
    nap 0.02
  done
}

need_tools() {
  local tool
  for tool in Xvfb openbox xdotool wmctrl xprop xwininfo xwd xlogo convert compare; do
    command -v "$tool" >/dev/null 2>&1 || abort "$tool is not installed (make packages-test)"
  done
  [ -x "$pelimor" ] || abort "no program at '$pelimor'"
  [ -x "$pelimor_render" ] || abort "no renderer at '$pelimor_render'"
}

# start_display [WIDTHxHEIGHT]: Xvfb alone, ready when it returns. It keeps
# its state when its last client goes (-noreset), as a desktop's server does.
start_display() {
  need_tools
  local size=${1:-1280x800}
  # Xvfb writes its display number here once it listens; a file left from an
  # earlier desktop would be read before the new server truncates it.
  rm -f "$work/display"
  # XVFB_EXTRA_ARGS, when set, changes the server (say, an extension left
  # out); XVFB_DEPTH its depth (24 unless set); XVFB_TCP=1 has it listen on
  # TCP too, and clients reach it through localhost.
  local listen=-nolisten
  [ "${XVFB_TCP:-}" = 1 ] && listen=-listen
  # shellcheck disable=SC2086
  Xvfb -displayfd 3 -screen 0 "${size}x${XVFB_DEPTH:-24}" $listen tcp -noreset ${XVFB_EXTRA_ARGS:-} 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  started_pids+=("$xvfb_pid")
  wait_until 30000 test -s "$work/display" || abort "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(cat "$work/display")"
  [ "${XVFB_TCP:-}" = 1 ] && DISPLAY="localhost$DISPLAY"
  unset WAYLAND_DISPLAY PELIMOR_DISPLAY
  # With several servers starting at once, the first connections to a new
  # one now and then fail; clients are let in only once one has worked.
  wait_until 30000 eval 'xprop -root >/dev/null 2>&1' || abort "cannot connect to Xvfb on $DISPLAY"
  display_size=$size
}

# start_wm: openbox on the display, ready when it returns.
start_wm() {
  local attempt wm_pid
  for attempt in 1 2 3; do
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    started_pids+=("$wm_pid")
    wait_until 30000 eval 'wm_running || ! running "$wm_pid"'
    wm_running && break
  done
  wm_running || abort "openbox did not start: $(cat "$work/openbox.log")"
}

# start_desktop [WIDTHxHEIGHT]: Xvfb and openbox, both ready when it returns.
start_desktop() {
  start_display "$@"
  start_wm
  log "desktop $DISPLAY ($display_size) with openbox"
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

stop_display() {
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
}

# start_program [ENV=VALUE...]: the program in the background, its stderr in
# $work/stderr; sets $program_pid and $program_start_ms.
start_program() {
  clock_ms program_start_ms
  env "$@" "$pelimor" >"$work/stdout" 2>"$work/stderr" &
  program_pid=$!
  started_pids+=("$program_pid")
  window=
}

# stop_program: ends a run whose results are not wanted.
stop_program() {
  kill -KILL "$program_pid" 2>/dev/null
  wait "$program_pid" 2>/dev/null
}

# ticks_so_far MS: how many ticks can have fallen due by MS, so how many
# passes can have run at most: the timer starts once the program has loaded
# its window's settings, after it was started.
ticks_so_far() { echo $((($1 - program_start_ms) / 2000)); }

# running PID: a process that has ended but is not yet waited for is a
# zombie, which kill -0 still finds; this does not.
running() {
  local stat
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}
alive() { running "$program_pid"; }

# program_cpu VAR: sets VAR to the processor time the program has used, in
# nanoseconds, as the scheduler counts it (exact, where /proc/PID/stat counts
# in ticks). The program runs on one thread. Fails once it has ended.
program_cpu() {
  alive || return 1
  { read -r "$1" _ <"/proc/$program_pid/schedstat"; } 2>/dev/null
}

# wait_for_idle QUIET_MS TIMEOUT_MS: returns once the program has used no
# processor time for QUIET_MS: it has handled what was sent to it and waits
# for a tick or an event. With QUIET_MS at least $quiet_ms, it is not in a
# pass. Sets $idle_since_ms to when the quiet began and $idle_cpu to the
# program's processor time through it.
wait_for_idle() {
  local quiet=$1 deadline now before after
  clock_ms now
  deadline=$((now + $2))
  program_cpu before || return 1
  clock_ms idle_since_ms
  while :; do
    nap 0.01
    program_cpu after || return 1
    clock_ms now
    if [ "$after" != "$before" ]; then
      before=$after
      idle_since_ms=$now
    elif ((now - idle_since_ms >= quiet)); then
      idle_cpu=$after
      return 0
    fi
    ((now >= deadline)) && return 1
  done
}

# wait_for_busy TIMEOUT_MS: returns once the program uses processor time;
# sets $busy_ms to the last moment it was seen idle before that.
wait_for_busy() {
  local deadline now before after
  clock_ms now
  deadline=$((now + $1))
  clock_ms busy_ms
  program_cpu before || return 1
  while :; do
    nap 0.01
    clock_ms now
    program_cpu after || return 1
    [ "$after" != "$before" ] && return 0
    busy_ms=$now
    ((now >= deadline)) && return 1
  done
}

# wait_for_unseen_pass TIMEOUT_MS: returns once the program has been busy
# for at least half a second and then idle for $quiet_ms: a pass, told by the
# processor time it takes alone, as when the window is not shown. Handling
# an event takes milliseconds; passes that follow one another without a
# pause count as one.
wait_for_unseen_pass() {
  local deadline now
  clock_ms now
  deadline=$((now + $1))
  while :; do
    wait_for_busy $((deadline - now)) || return 1
    clock_ms now
    wait_for_idle "$quiet_ms" $((deadline - now)) || return 1
    ((idle_since_ms - busy_ms >= 500)) && return 0
    clock_ms now
  done
}

# Holding the program. Some checks need the pause between two passes, which
# a busy machine can squeeze to nothing: the next pass starts before a look
# at the window can be taken. So the program is held (SIGSTOP) in that pause,
# the window is changed from outside, and the program is then let run a few
# milliseconds at a time, the window looked at while it is held again. It
# handles pending events before a tick, and a pass shows its first frame a
# frame's time (16.7 ms) after it starts, so a look after each step sees its
# answer to the change before the next pass can show anything, or sees that
# pass and tells nothing.
hold_program() { kill -STOP "$program_pid"; }
release_program() { kill -CONT "$program_pid"; }
step_program() {
  kill -CONT "$program_pid"
  nap 0.005
  kill -STOP "$program_pid"
}
# hold_between_passes TIMEOUT_MS: returns with the program held between two
# passes, its picture in $work/steady.xwd.
hold_between_passes() {
  local deadline now cpu
  clock_ms now
  deadline=$((now + $1))
  while ((now < deadline)); do
    wait_for_steady_picture $((deadline - now)) || return 1
    hold_program
    program_cpu cpu && [ "$cpu" = "$steady_cpu" ] && return 0
    release_program
    clock_ms now
  done
  return 1
}
# hold_after_unseen_pass TIMEOUT_MS: the same, told by processor time alone,
# for a window that is not shown.
hold_after_unseen_pass() {
  local deadline now cpu
  clock_ms now
  deadline=$((now + $1))
  while ((now < deadline)); do
    wait_for_unseen_pass $((deadline - now)) || return 1
    hold_program
    program_cpu cpu && [ "$cpu" = "$idle_cpu" ] && return 0
    release_program
    clock_ms now
  done
  return 1
}

# wait_for_exit TIMEOUT_MS: waits for the program to end; sets $exit_status
# and $exit_ms (when it was seen gone), or returns 1 if it is still running.
wait_for_exit() {
  local deadline
  clock_ms exit_ms
  deadline=$((exit_ms + $1))
  while alive; do
    clock_ms exit_ms
    ((exit_ms >= deadline)) && return 1
    nap 0.01
  done
  clock_ms exit_ms
  wait "$program_pid"
  exit_status=$?
}

# wait_for_window [TIMEOUT_MS]: the program's window, mapped; sets $window.
wait_for_window() {
  local found=
  find_window() {
    found=$(xdotool search --onlyvisible --pid "$program_pid" --name "$caption_pattern" 2>/dev/null | head -1)
    [ -n "$found" ]
  }
  wait_until "${1:-60000}" find_window || abort "no window appeared; stderr: $(cat "$work/stderr")"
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
  wait_for_window
  focus
  wait_until 20000 maximized || abort "the window did not start maximized"
  maximized_geometry=$(client_geometry)
}

# enter_ends_it WHAT: Enter pressed in the window ends the program with
# status 0; WHAT names the press in the results. A pass under way is
# finished first, however long a busy machine makes it.
enter_ends_it() {
  focus
  xdotool key Return
  if wait_for_exit 30000; then
    check "$1 ends it with status 0 (got $exit_status)" test "$exit_status" -eq 0
  else
    fail "$1 did not end it within 30 s"
  fi
}

# ended_with WHAT STATUS MENTION: the program, started before, ends by
# itself with STATUS and one line on stderr that says MENTION, or nothing
# there when MENTION is "-". Sets $exit_ms and $exit_status; returns 1 when
# it is still running after 30 s (it is then stopped).
ended_with() {
  local what=$1 status=$2 mention=$3
  if ! wait_for_exit 30000; then
    fail "$what: still running"
    stop_program
    return 1
  fi
  check "$what: status $status (got $exit_status)" test "$exit_status" -eq "$status"
  if [ "$mention" = - ]; then
    quiet_stderr "$what: nothing on stderr"
  else
    check "$what: one line on stderr" one_line "$work/stderr"
    check "$what: it says '$mention'" grep -qF -- "$mention" "$work/stderr"
  fi
}

# quiet_stderr WHAT: the program has written nothing to stderr; whatever it
# did write is logged.
quiet_stderr() {
  check "$1" test ! -s "$work/stderr"
  if [ -s "$work/stderr" ]; then log "stderr: $(head -c 2000 "$work/stderr")"; fi
}

# shot FILE: the client area as an X window dump (ImageMagick reads it as
# xwd:FILE; keep_shot makes a PNG of it to look at). Two dumps of the same
# picture are the same bytes, so cmp tells whether it changed.
shot() { xwd -silent -id "$window" -out "$1" 2>/dev/null; }
keep_shot() { convert "$(image "$1")" "png:$2"; }
same_picture() { cmp -s "$1" "$2"; }

# differing_pixels A B: how many pixels differ (ImageMagick's absolute error).
differing_pixels() { compare -metric AE "$(image "$1")" "$(image "$2")" null: 2>&1; }

# all_black FILE: no pixel but black. A window dump laid out as Xvfb's are
# (see read_dump_header) is read directly: its pixels are all zero bytes when
# black, which cmp tells in a few milliseconds where ImageMagick takes a few
# hundred on a busy machine.
all_black() {
  if [[ $1 == *.xwd ]] && read_dump_header "$1" && [ -n "$dump_bgr0" ]; then
    cmp -s -n $((dump_bytes_per_line * dump_height)) -i "$dump_pixels_at:0" "$1" /dev/zero
  else
    [ "$(convert "$(image "$1")" -format '%[fx:maxima]' info:)" = 0 ]
  fi
}

# read_dump_header FILE: sets $dump_width, $dump_height, $dump_bytes_per_line
# and $dump_pixels_at (where the pixels start) from a window dump's header:
# 25 big-endian 32-bit fields, the window's name, then the colour map. Sets
# $dump_bgr0 when each pixel is four bytes, blue, green, red and zero, rows
# unpadded, as Xvfb's 24-bit screens give them.
read_dump_header() {
  local fields
  fields=($(od -An -tu4 --endian=big -N80 "$1")) && [ "${#fields[@]}" -eq 20 ] || return 1
  dump_width=${fields[4]} dump_height=${fields[5]} dump_bytes_per_line=${fields[12]}
  dump_pixels_at=$((fields[0] + fields[19] * 12))
  dump_bgr0=
  [ "${fields[7]} ${fields[11]} ${fields[14]} ${fields[15]} ${fields[16]}" = "0 32 16711680 65280 255" ] &&
    [ "$dump_bytes_per_line" -eq $((4 * dump_width)) ] && dump_bgr0=1
}

# same_as_picture DUMP PNG: the window dump has exactly the picture's
# pixels. The picture is turned once into the dump's own bytes, so the test
# is a cmp; ImageMagick compares them when the dump is laid out otherwise.
same_as_picture() {
  local raw=${2%.png}.bgr0
  read_dump_header "$1" || return 1
  if [ -z "$dump_bgr0" ]; then
    [ "$(differing_pixels "$1" "$2")" = 0 ]
    return
  fi
  [ -e "$raw" ] || convert "$2" -alpha set -channel A -evaluate set 0 +channel -depth 8 "bgra:$raw" || return 1
  [ "$(stat -c %s "$raw")" -eq $((dump_bytes_per_line * dump_height)) ] &&
    cmp -s -n $((dump_bytes_per_line * dump_height)) -i "$dump_pixels_at:0" "$1" "$raw"
}

# ImageMagick's name for a file: window dumps need their format named.
image() { case $1 in *.xwd) echo "xwd:$1" ;; *) echo "$1" ;; esac; }

# wait_for_picture_change BASE TIMEOUT_MS: looks at the window until it
# differs from the dump BASE; leaves the new look in $work/changed.xwd and
# sets $unchanged_ms to when the last look still showing BASE began.
wait_for_picture_change() {
  local deadline now
  clock_ms now
  deadline=$((now + $2))
  unchanged_ms=
  while ((now < deadline)); do
    shot "$work/changed.xwd" || return 1
    same_picture "$work/changed.xwd" "$1" || return 0
    unchanged_ms=$now
    nap 0.01
    clock_ms now
  done
  return 1
}

# wait_for_steady_picture TIMEOUT_MS: a look at the window taken while the
# program used no processor time for $quiet_ms around it: the picture between
# two passes. Leaves it in $work/steady.xwd and sets $steady_ms to a moment
# when the window already showed it, and $steady_cpu to the program's
# processor time then.
wait_for_steady_picture() {
  local deadline now start before after
  clock_ms now
  deadline=$((now + $1))
  while ((now < deadline)); do
    # A quiet moment first, cheaply, before the costly look.
    wait_for_idle 50 $((deadline - now)) || return 1
    program_cpu before || return 1
    clock_ms start
    shot "$work/steady.xwd" || return 1
    while program_cpu after && [ "$after" = "$before" ]; do
      clock_ms now
      if ((now - start >= quiet_ms)); then
        steady_ms=$start
        steady_cpu=$after
        return 0
      fi
      nap 0.01
    done
    clock_ms now
  done
  return 1
}

# wait_for_pass TIMEOUT_MS: returns once the picture has been seen changing
# and then standing still between passes, not black: a pass ran and is over.
# Leaves the picture in $work/steady.xwd.
wait_for_pass() {
  local deadline now
  clock_ms now
  deadline=$((now + $1))
  shot "$work/pass-base.xwd" || return 1
  while :; do
    clock_ms now
    wait_for_picture_change "$work/pass-base.xwd" $((deadline - now)) || return 1
    clock_ms now
    wait_for_steady_picture $((deadline - now)) || return 1
    all_black "$work/steady.xwd" || return 0
    cp "$work/steady.xwd" "$work/pass-base.xwd"
  done
}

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

# pelimor-render's pictures, kept in $work/NAME-PASSES.png.
#   reference_window NAME   takes the window's outer size and frame as they
#                           are now for the pictures named NAME
#   reference NAME PASSES   starts drawing the picture after PASSES passes,
#                           in the background
#   await_reference NAME PASSES   waits for it, starting it if need be
reference_window() {
  local l t r b w h
  read -r l t r b < <(frame_extents)
  read -r w h < <(outer_size)
  printf -v "reference_args_$1" '%s' "--size ${w}x${h} --frame $l,$t,$r,$b"
}
reference() {
  local args_name="reference_args_$1" out="$work/$1-$2.png"
  [ -n "${!args_name}" ] || abort "no window size taken for the pictures '$1'"
  [ "$2" -ge 1 ] || return 0
  [ -e "$out" ] || [ -n "${reference_pids[$1-$2]}" ] && return
  # shellcheck disable=SC2086  # the arguments are words
  "$pelimor_render" ${!args_name} --passes "$2" --output "$out" 2>"$work/$1-$2.err" &
  reference_pids[$1-$2]=$!
  started_pids+=("$!")
}
declare -A reference_pids
await_reference() {
  reference "$1" "$2"
  [ -n "${reference_pids[$1-$2]}" ] || return 0
  wait "${reference_pids[$1-$2]}" || abort "pelimor-render failed: $(cat "$work/$1-$2.err")"
  reference_pids[$1-$2]=
}

# matches_reference SHOT NAME FIRST LAST: the shot is, pixel for pixel,
# pelimor-render's picture NAME after some number of passes from FIRST to
# LAST; sets $matched_passes. The most passes come first: between two passes
# every tick due has been taken, unless a pass ran so long that the next
# fell due twice, so the count is that of the ticks or a little less.
matches_reference() {
  local passes
  matched_passes=
  for ((passes = $4; passes >= $3; passes--)); do
    ((passes > $3)) && reference "$2" $((passes - 1))
    await_reference "$2" "$passes"
    if same_as_picture "$1" "$work/$2-$passes.png"; then
      matched_passes=$passes
      return 0
    fi
  done
  return 1
}

# fewest_differing_pixels SHOT NAME FIRST LAST: sets $last_difference to the
# fewest pixels by which the shot differs from pelimor-render's picture NAME
# after FIRST to LAST passes, for a failure's message.
fewest_differing_pixels() {
  local passes difference
  last_difference=unknown
  for ((passes = $3; passes <= $4; passes++)); do
    await_reference "$2" "$passes"
    difference=$(differing_pixels "$1" "$work/$2-$passes.png")
    if [ "$last_difference" = unknown ] || [ "$difference" -lt "$last_difference" ] 2>/dev/null; then
      last_difference=$difference
    fi
  done
}

# wait_for_reference NAME FIRST TIMEOUT_MS: waits for the picture between
# two passes and compares it with pelimor-render's picture NAME after as many
# passes as can have run by then, from FIRST on. A picture between passes
# that is none of them may have been a pass held up long enough to look
# finished, so the next is tried, until the timeout. Sets $matched_passes
# and $steady_ms, or $last_difference; the last look is in $work/steady.xwd.
wait_for_reference() {
  local deadline now most=$2
  clock_ms now
  deadline=$((now + $3))
  last_difference=unknown
  while :; do
    clock_ms now
    if ! wait_for_steady_picture $((deadline - now)); then
      [ -e "$work/steady.xwd" ] && fewest_differing_pixels "$work/steady.xwd" "$1" "$2" "$most"
      return 1
    fi
    # Black is no pass's picture, and the pause after a size change is black.
    all_black "$work/steady.xwd" && continue
    most=$(ticks_so_far "$steady_ms")
    ((most < $2)) && most=$2
    matches_reference "$work/steady.xwd" "$1" "$2" "$most" && return 0
  done
}

# Every pass covers the same pixels, whatever its colours, so one pass of
# pelimor-render tells which pixels any pass draws. figure_mask NAME makes
# $work/NAME.mask.png from the picture NAME after one pass, white where it
# drew, and counts those pixels in $figure_pixels.
figure_mask() {
  await_reference "$1" 1
  convert "$work/$1-1.png" -fill white +opaque black "$work/$1.mask.png"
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
# inside_figure SHOT MASK: the shot is the mask's size and draws something,
# all of it inside the figure: part of a pass, at the mask's size.
inside_figure() {
  convert "$(image "$1")" -fill white +opaque black "$work/shot.mask.png" || return 1
  [ "$(identify -format %wx%h "$work/shot.mask.png")" = "$(identify -format %wx%h "$2")" ] || return 1
  [ "$(convert "$work/shot.mask.png" -format '%[fx:maxima]' info:)" != 0 ] &&
    [ "$(pixels_in_first_only "$work/shot.mask.png" "$2")" = 0 ]
}
