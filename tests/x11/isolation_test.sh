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
  start_host "$transport" 480x360+0+0
  look_with=$transport look_at=
  host_window="host_$transport"
  pelimor=$unshared
  start_saver -- -window-id "${!host_window}"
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
start_host looker --no-window
root=$(xwininfo -root | awk '/Window id:/ {print $4}')
for window in "$host_main" "$root"; do
  xprop -id "$window" -f PELIMOR_PLANTED 8s -set PELIMOR_PLANTED planted
  xprop -id "$window" -f XdndAware 32c -set XdndAware 5
done

# traced NAME ARGUMENTS...: the program under strace until its first pass has
# been seen, then ended with SIGTERM; the calls in $work/NAME.strace.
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
  quiet_stderr "$name: nothing on stderr"
}

# kept_clean WHAT WINDOW WINDOWS: no process, no connection but the display's,
# WINDOWS windows below the root, and the planted properties on WINDOW.
display_socket=/tmp/.X11-unix/X${DISPLAY#:}
kept_clean() {
  local what=$1 window=$2 windows=$3 property trace=$work/$1.strace
  check "$what: no execve but its own" test "$(grep -c 'execve(' "$trace")" -eq 1
  check "$what: no connect but the display's" \
    eval 'grep -q "connect(" "$trace" && ! grep "connect(" "$trace" | grep -vqF "$display_socket"'
  check "$what: no window of its own ($windows below the root)" \
    eval '[ "$(xwininfo -root -children | grep -c "^ *0x")" = "$windows" ]'
  for property in PELIMOR_PLANTED XdndAware; do
    check "$what: $property still there" eval 'xprop -id "$window" "$property" | grep -q " = "'
  done
}

look_with=main look_at=
traced host -window-id "$host_main"
kept_clean host "$host_main" 1

# The root window, with no host's window over it.
host_command main destroy >/dev/null
look_with=looker look_at=$root
traced root -root
kept_clean root "$root" 0
finish_checks
