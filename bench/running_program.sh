#!/usr/bin/env bash
# What the running program costs a desktop: pelimor at 1920 x 1080 under
# Xvfb with openbox, and, given the host window helper, as a screen saver in
# a host's window of 1920 x 1080 and of 3840 x 2160 filling an Xvfb screen
# with no window manager (as a saver host's full-screen window does). For
# each, pass by pass: the CPU time (from /proc/PID/stat, user + system) of
# the program and of the X server over the first and the second pass, each
# from its start to the next one's, and over whole passes from the third on
# and from the fourth on, for SECONDS or a little more; and the program's
# peak resident memory (VmHWM). A pass is seen by
# the program's activity: in a pass it sleeps at every frame (voluntary
# context switches in /proc/PID/status) or, where frames run late, runs
# without sleeping; between passes it neither wakes nor runs. The first and
# second passes learn what the passes from the third on are painted from.
# The shares depend on the
# machine, and their targets are ratios to other programs measured beside
# them (bench/saver_peers.sh, bench/saver_under_load.sh); the targets here
# are the peak memory's, at most 64 MB at 1920 x 1080 and 112 MB at
# 3840 x 2160, and four passes seen.
# usage: bench/running_program.sh [PATH/TO/pelimor] [SECONDS] [PATH/TO/pelimor-host-window]
set -euo pipefail
program=${1:-build/pelimor}
seconds=${2:-20}
host_window=${3:-}

# shellcheck source=bench/display_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/display_session.sh"

# measure LABEL RSS_TARGET_MB COMMAND...: runs the program, samples it and
# the X server ten times a second until SECONDS after its third pass began
# and a pass has begun since, and reports.
failed=0
measure() {
  local label=$1 rss_target=$2 app peak_kb figures
  shift 2
  "$@" &
  app=$!
  pids+=($app)
  # The third pass begins about six seconds after start (a tick every two
  # seconds); sampling goes on until SECONDS after that, and two more.
  sample "$work/samples" "$app" "$x_server" $((seconds + 8))
  peak_kb=$(awk '/VmHWM/ {print $2}' "/proc/$app/status")
  kill -0 "$app"
  if ! figures=$(pass_shares "$work/samples" 2>&1); then
    echo "$label: $figures"
    failed=1
    return
  fi
  awk -v kb="$peak_kb" -v label="$label" -v rss_target="$rss_target" '
    {
      n = $1; first = $2; first_x = $3; second = $4; second_x = $5; later = $6; later_x = $7
      span = $8; steady = $9; steady_x = $10; mb = kb / 1024
      printf "%s: first pass program %.1f%%, X server %.1f%%; second program %.1f%%, X server %.1f%%; " \
             "passes 3 to %d over %.1f s program %.1f%%, X server %.1f%%; " \
             "passes 4 to %d program %.1f%%, X server %.1f%% of one core; " \
             "peak RSS %.1f MB (target <= %d MB)\n",
             label, first, first_x, second, second_x, n - 1, span, later, later_x, n - 1, steady,
             steady_x, mb, rss_target
      exit mb <= rss_target ? 0 : 1
    }' <<<"$figures" || failed=1
}

# The window program, maximized by openbox.
start_display 1920x1080
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
measure "running program at 1920x1080" 64 "$program"
stop_all

# The saver in a host's window that fills the screen.
[ -n "$host_window" ] || exit "$failed"
for size in 1920x1080 3840x2160; do
  start_display "$size"
  start_host_window "$host_window" "$size"
  rss_target=64
  [ "$size" = 3840x2160 ] && rss_target=112
  measure "as a saver in a ${size} host window" "$rss_target" "$program" -window-id "$host_window_id"
  exec {host_input}>&-
  stop_all
done
exit "$failed"
