#!/usr/bin/env bash
# The program on a compositor with no layer shell and no xdg-decoration (a
# headless weston, as GNOME offers neither): --background and --overlay
# end at once with one line saying the compositor lacks the layer shell,
# status 1; the window program runs there all the same, its window with no
# decorations, until SIGTERM ends it with status 0.
# usage: weston_test.sh PATH/TO/pelimor PATH/TO/pelimor-render PATH/TO/pelimor-wayland-helper
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"

start_weston

for option in --background --overlay; do
  start_pelimor "$option"
  if wait_for_exit 30000; then
    check "$option: status 1 (got $exit_status)" test "$exit_status" -eq 1
    check "$option: one line" one_line "$work/stderr"
    check "$option: says the layer shell is missing" grep -qxF \
      "pelimor: the Wayland compositor offers no layer shell (zwlr_layer_shell_v1), which $option needs" \
      "$work/stderr"
  else
    fail "$option: still running on a compositor with no layer shell"
    stop_program
  fi
done

# The window: passes run (told by the processor time they take, as nothing
# here shows the window's picture), with nothing said, until SIGTERM.
start_pelimor
if wait_for_unseen_pass 180000; then
  pass "the window's passes run"
  check "still running after a pass" alive
  kill -TERM "$program_pid"
  if wait_for_exit 30000; then
    check "SIGTERM ends it with status 0 (got $exit_status)" test "$exit_status" -eq 0
    quiet_stderr "nothing on stderr"
  else
    fail "SIGTERM did not end it"
    stop_program
  fi
else
  fail "no pass ran: $(tr '\n' ' ' <"$work/stderr")"
  stop_program
fi

finish_checks
