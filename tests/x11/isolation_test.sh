#!/usr/bin/env bash
# The program as a plain X client with no side effects:
# - in an IPC namespace of its own (unshare --ipc), over the local socket and
#   over TCP, it draws the exact picture and says nothing: the frame's shared
#   memory goes to the server as a descriptor, never as a segment number
#   that names something else there;
# - with dbus-x11 installed and no session bus, it starts no process (no
#   execve but its own) and connects to nothing but the display;
# - it makes no window of its own in the host's (or the root) window, and a
#   property planted on the host's window and on the root (XdndAware among
#   them) is still there afterwards.
# usage: isolation_test.sh PATH/TO/pelimor PATH/TO/pelimor-render PATH/TO/pelimor-host-window
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/saver_harness.sh" "$@"

for tool in unshare strace dbus-launch; do
  command -v "$tool" >/dev/null 2>&1 || abort "$tool is not installed (make packages-test)"
done
render_passes host 480x360 1 4
render_passes root 800x600 1 4

program=$pelimor
unshared=$work/unshared-pelimor
printf '#!/bin/sh\nexec unshare --ipc "%s" "$@"\n' "$program" >"$unshared"
chmod +x "$unshared"

# --- Its own IPC namespace, over the local socket and over TCP.
for transport in local TCP; do
  if [ "$transport" = TCP ]; then XVFB_TCP=1 start_display 800x600; else start_display 800x600; fi
  log "display $DISPLAY (800x600), no window manager"
  start_host main 480x360+0+0
  look_with=main look_at=
  pelimor=$unshared
  start_saver -- -window-id "$host_main"
  pelimor=$program
  if await_passes host 1 4 $(($(now_ms) + 60000)); then
    pass "own IPC namespace, $transport: after the first pass, the picture is pelimor-render's"
  else
    fail "own IPC namespace, $transport: no pass left pelimor-render's picture"
  fi
  stop_saver
  quiet_stderr "own IPC namespace, $transport: nothing on stderr"
  stop_display
done

# --- No process, no connection but the display's, no window, no property.
start_display 800x600
start_host main 480x360+0+0
look_with=main
xprop -id "$host_main" -f PELIMOR_PLANTED 8s -set PELIMOR_PLANTED planted
xprop -id "$host_main" -f XdndAware 32c -set XdndAware 5
xprop -root -f PELIMOR_PLANTED 8s -set PELIMOR_PLANTED planted
xprop -root -f XdndAware 32c -set XdndAware 5

# traced NAME ARGUMENTS...: the program under strace until its first pass has
# been seen (looking with look_at), then ended with SIGTERM; the calls in
# $work/NAME.strace.
traced() {
  local name=$1 child
  shift
  clock_ms program_start_ms
  env -u DBUS_SESSION_BUS_ADDRESS -u XSCREENSAVER_WINDOW \
    strace -f -qq -e trace=execve,connect -o "$work/$name.strace" "$pelimor" "$@" \
    >"$work/stdout" 2>"$work/stderr" &
  local tracer=$!
  started_pids+=("$tracer")
  wait_until 10000 eval 'child=$(pgrep -P "$tracer")' || abort "the traced program did not start"
  program_pid=$child
  await_passes "$name" 1 4 $(($(now_ms) + 60000)) || fail "$name: no pass left pelimor-render's picture"
  kill -TERM "$program_pid"
  wait "$tracer"
}

display_socket=/tmp/.X11-unix/X${DISPLAY#:}
for mode in window root; do
  if [ "$mode" = window ]; then
    look_at= traced host -window-id "$host_main"
    name=host
  else
    look_at=$(xwininfo -root | awk '/Window id:/ {print $4}') traced root -root
    name=root
  fi
  check "-$mode: no execve but its own" \
    test "$(grep -c 'execve(' "$work/$name.strace")" -eq 1
  check "-$mode: no connect but the display's" \
    eval '! grep "connect(" "$work/$name.strace" | grep -vqF "$display_socket"'
  check "-$mode: no window of its own (the host's is the only one)" \
    eval '[ "$(xwininfo -root -children | grep -c "^ *0x")" = 1 ]'
  for property in PELIMOR_PLANTED XdndAware; do
    check "-$mode: $property still on the host's window" \
      eval 'xprop -id "$host_main" "$property" | grep -q " = "'
    check "-$mode: $property still on the root window" \
      eval 'xprop -root "$property" | grep -q " = "'
  done
done
finish
