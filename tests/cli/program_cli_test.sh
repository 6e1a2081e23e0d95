#!/usr/bin/env bash
# pelimor from the outside, where no display is needed: the usage and its
# status, also when standard output cannot take it; the one-line complaint
# headed by the program's name with no raw control character in it; and an
# end signal that comes before the program has set anything up, which ends
# it with status 0 like one that comes later. Device nodes are made in the
# test's own folder and need root; their case says so when it is skipped.
# usage: program_cli_test.sh PATH/TO/pelimor
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"

# Runs the program with no display; its status in $status.
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY "$program" "$@" >"$work/out" 2>"$work/err"
  status=$?
}

run --help
check "help: status 0" test "$status" -eq 0
check "help: usage shown" grep -q -- "-window-id ID" "$work/out"
env -u DISPLAY "$program" --help >&- 2>"$work/err"
check "help to a closed stdout: status 1" test $? -eq 1
check "help to a closed stdout: named" grep -qxF "pelimor: cannot write standard output: Bad file descriptor" "$work/err"
if mknod "$work/full" c 1 7 2>/dev/null && ! : >"$work/full" 2>/dev/null; then
  rm -f "$work/full"
fi
if [ -c "$work/full" ]; then
  "$program" --help >"$work/full" 2>"$work/err"
  check "help to a full device: status 1" test $? -eq 1
  check "help to a full device: named" grep -qxF "pelimor: cannot write standard output: No space left on device" "$work/err"
else
  skip "help to a full device: this test may not make device nodes (needs root)"
fi

# Bad arguments: status 2, one line, escaped.
bad() {  # name expected-line args...
  local name=$1 line=$2
  shift 2
  run "$@"
  check "$name: status 2" test "$status" -eq 2
  check "$name: the line" grep -qxF -- "$line" "$work/err"
  check "$name: one line" one_line "$work/err"
  check "$name: no raw control character" no_raw_controls "$work/err"
}
bad "unknown option" "pelimor: unknown option '--colour' (see --help)" --colour
bad "escape sequence" "pelimor: unknown option '--\\x1b]2;owned\\x07' (see --help)" $'--\e]2;owned\a'
bad "newline" "pelimor: unexpected argument 'x\\npelimor: fake' (see --help)" $'x\npelimor: fake'
bad "window id" "pelimor: -window-id takes a window ID, hexadecimal after 0x or decimal, not '0x\\x9b'" \
  -window-id $'0x\x9b'
XSCREENSAVER_WINDOW=$'\e[31m7' run -root
check "variable: status 2" test "$status" -eq 2
check "variable: escaped" grep -qF "XSCREENSAVER_WINDOW holds no window ID: '\\x1b[31m7'" "$work/err"

# Without a display the program ends with status 1 ...
run -root
check "no display: status 1" test "$status" -eq 1
check "no display: one line" one_line "$work/err"
# ... and so do the layer-shell options with no Wayland compositor to reach:
# one line of the program's own (the Wayland library says nothing of its own).
no_compositor() {  # name expected-line env-assignments... -- args...
  local name=$1 line=$2 settings=()
  shift 2
  while [ "$1" != -- ]; do settings+=("$1"); shift; done
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u XDG_RUNTIME_DIR "${settings[@]}" \
    "$program" "$@" >"$work/out" 2>"$work/err"
  status=$?
  check "$name: status 1 (got $status)" test "$status" -eq 1
  check "$name: the line" grep -qxF -- "$line" "$work/err"
  check "$name: one line" one_line "$work/err"
}
no_compositor "--background, no runtime directory" \
  "pelimor: cannot connect to a Wayland compositor: XDG_RUNTIME_DIR is not set" -- --background
no_compositor "--overlay, no socket" \
  "pelimor: cannot connect to a Wayland compositor: No such file or directory (WAYLAND_DISPLAY=none-here)" \
  XDG_RUNTIME_DIR="$work" WAYLAND_DISPLAY=none-here -- --overlay
no_compositor "--background, WAYLAND_DISPLAY unset" \
  "pelimor: cannot connect to a Wayland compositor: No such file or directory (WAYLAND_DISPLAY is not set)" \
  XDG_RUNTIME_DIR="$work" -- --background
# ... but an end signal that came before anything was set up ends it with 0.
# The signal is sent while blocked, and exec keeps it pending and blocked:
# it comes the moment the program lets it through, which it must do from the
# start of main, with its handler in place.
for signal in TERM INT HUP; do
  env -u DISPLAY -u WAYLAND_DISPLAY perl -MPOSIX -e \
    'sigprocmask(SIG_BLOCK, POSIX::SigSet->new(&{"POSIX::SIG$ARGV[0]"})) or die;
     kill $ARGV[0], $$; shift; exec @ARGV or die' "$signal" "$program" -root >"$work/out" 2>"$work/err"
  status=$?
  check "SIG$signal before the start: status 0 (got $status)" test "$status" -eq 0
  check "SIG$signal before the start: nothing said" test ! -s "$work/err"
done

finish_checks
