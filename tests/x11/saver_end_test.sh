#!/usr/bin/env bash
# How the program as a screen saver ends, and how it refuses to start: each
# of SIGTERM, SIGINT and SIGHUP in the middle of a pass ends it with status 0
# long before the pass could have ended, the rest of the pass dropped, and
# between passes too; the host destroying its window ends it quietly with
# status 0, between passes or during one; bad options and a bad window ID
# give their statuses and one line each; and with no arguments, -window or
# --window it is still the window program, maximized.
# usage: saver_end_test.sh PATH/TO/pelimor PATH/TO/pelimor-render PATH/TO/pelimor-host-window
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/saver_harness.sh" "$@"

start_display 800x600
log "display $DISPLAY (800x600), no window manager"

# --- Refusals: ARGUMENTS, the status and what the one line on stderr says
# ("-" for a run that writes nothing there). Each must end by itself.
refusal() {  # STATUS MENTION ENV... -- ARGUMENTS...
  local status=$1 mention=$2 what=pelimor argument seen=
  shift 2
  for argument in "$@"; do
    [ -n "$seen" ] && what+=" $argument"
    [ "$argument" = -- ] && seen=1
  done
  start_saver "$@"
  ended_with "$what" "$status" "$mention"
}
refusal 0 - -- --help
check "--help: usage on stdout" grep -q '^usage: pelimor' "$work/stdout"
refusal 2 "unknown option '--speed'" -- -root --speed 3
refusal 2 "-window-id needs a window ID" -- -window-id
refusal 2 "not '0xZZ'" -- --window-id 0xZZ
refusal 2 "XSCREENSAVER_WINDOW holds no window ID: 'screen'" XSCREENSAVER_WINDOW=screen -- -root
refusal 1 "-window-id 0x7ffff00 names no window" -- -window-id 0x7ffff00
refusal 1 "XSCREENSAVER_WINDOW 0x75bcd15 names no window" XSCREENSAVER_WINDOW=123456789 -- --root
refusal 1 "cannot open the display" -u DISPLAY -- -window-id 0x200002

start_host main 640x480+0+0
window=$host_main look_with=main
render_passes host 640x480 1 1

# wait_pass_start: once the host's window has turned black, returns when a
# pass shows on screen; sets $black_ms, when the last all-black look began.
# The pass's first frame is shown a frame's time after it starts, so the
# pass started no earlier than 20 ms before $black_ms, and, paced, it cannot
# end before a second later.
wait_pass_start() {
  local deadline=$(($(now_ms) + 20000)) started
  wait_until 10000 black_at 640x480 || return 1
  black_ms=
  while [ "$(now_ms)" -lt "$deadline" ]; do
    started=$(now_ms)
    if black_at 640x480; then black_ms=$started; else [ -n "$black_ms" ]; return; fi
  done
  return 1
}

# --- The end signals during the first pass. The pass cannot end before
# $black_ms + 980; a signal sent later than that, on a machine too busy to
# look in time, shows nothing about the pass and is only noted.
for signal in TERM INT HUP; do
  host_command main clear >/dev/null
  start_saver -- --window-id "$host_main"
  wait_pass_start || abort "no pass was seen starting"
  kill -s "$signal" "$program_pid"
  signal_ms=$(now_ms)
  if ! wait_for_exit 5000; then
    fail "SIG$signal during a pass did not end it"
    stop_saver
    continue
  fi
  log "SIG$signal sent $((signal_ms - black_ms)) ms into the pass; seen gone $((exit_ms - signal_ms)) ms after"
  check "SIG$signal during a pass: status 0 (got $exit_status)" test "$exit_status" -eq 0
  quiet_stderr "SIG$signal during a pass: nothing on stderr"
  if [ "$signal_ms" -ge $((black_ms + 980)) ]; then
    log "note: SIG$signal was sent too late to tell whether it waited for the pass"
    continue
  fi
  if [ "$signal_ms" -lt $((black_ms + 500)) ]; then
    check "SIG$signal during a pass: ended before the pass could have" \
      test "$exit_ms" -lt $((black_ms + 980))
  fi
  check "SIG$signal during a pass: the rest of the pass is not drawn" \
    test "$(differing host 1)" != 0
done

# --- SIGTERM while it waits for the first tick.
host_command main clear >/dev/null
start_saver -- --window-id "$host_main"
wait_until 10000 black_at 640x480
if [ "$(ticks_so_far "$(now_ms)")" = 0 ]; then
  kill -TERM "$program_pid"
  if wait_for_exit 5000; then
    check "SIGTERM before the first pass: status 0 (got $exit_status)" test "$exit_status" -eq 0
  else
    fail "SIGTERM before the first pass did not end it"
  fi
else
  log "note: too slow to signal the program before its first tick"
  stop_saver
fi

# --- The host destroys its window, between passes and during one.
host_command main clear >/dev/null
start_saver -- --window-id "$host_main"
wait_until 10000 black_at 640x480
host_command main destroy >/dev/null
if wait_for_exit 10000; then
  check "host window destroyed: status 0 (got $exit_status)" test "$exit_status" -eq 0
  quiet_stderr "host window destroyed: nothing on stderr"
else
  fail "host window destroyed: still running"
  stop_saver
fi
start_host during 640x480+0+0
window=$host_during look_with=during
start_saver -- --window-id "$host_during"
wait_pass_start || abort "no pass was seen starting"
host_command during destroy >/dev/null
if wait_for_exit 10000; then
  check "host window destroyed during a pass: status 0 (got $exit_status)" test "$exit_status" -eq 0
  quiet_stderr "host window destroyed during a pass: nothing on stderr"
else
  fail "host window destroyed during a pass: still running"
  stop_saver
fi

# --- Without the hosts' options: the window program, on a desktop.
start_wm
for arguments in "" -window --window; do
  start_saver -- $arguments
  wait_for_window
  check "'pelimor $arguments' opens the window, maximized" wait_until 3000 maximized
  enter_ends_it "Enter in 'pelimor $arguments'"
done
finish_checks
