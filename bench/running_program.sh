#!/usr/bin/env bash
# What the running program costs a desktop: pelimor at 1920 x 1080 under
# Xvfb with openbox, and, given the host window helper, as a screen saver in
# a host's window of 1920 x 1080 and of 3840 x 2160 filling an Xvfb screen
# with no window manager (as a saver host's full-screen window does). For
# each, its CPU time averaged over 20 s of ticks (from /proc/PID/stat, user +
# system) and its peak resident memory (VmHWM). The X server's own work is
# not counted: it is not the program's. Targets, at 1920 x 1080: 10% of a
# core and 64 MB.
# usage: bench/running_program.sh [PATH/TO/pelimor] [SECONDS] [PATH/TO/pelimor-host-window]
set -euo pipefail
program=${1:-build/pelimor}
seconds=${2:-20}
host_window=${3:-}
cpu_target_percent=10
rss_target_mb=64

work=$(mktemp -d)
pids=()
stop_all() {
  # The program first, so that it does not see its display go; it ends at
  # once on SIGTERM.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "${pids[i]}" 2>/dev/null || break; sleep 0.1; done
  done
  wait 2>/dev/null || true
  pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT

start_display() {  # WIDTHxHEIGHT
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display")"
}

# measure LABEL TARGETS(yes|no) COMMAND...: runs the program, lets it start
# and settle (the first tick comes two seconds after start), and reports.
failed=0
measure() {
  local label=$1 targets=$2 app start_ticks start_time end_ticks end_time peak_kb
  shift 2
  "$@" &
  app=$!
  pids+=($app)
  local ticks_per_second
  ticks_per_second=$(getconf CLK_TCK)
  cpu_ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
  sleep 2
  start_ticks=$(cpu_ticks)
  start_time=$(date +%s.%N)
  sleep "$seconds"
  end_ticks=$(cpu_ticks)
  end_time=$(date +%s.%N)
  peak_kb=$(awk '/VmHWM/ {print $2}' "/proc/$app/status")
  kill -0 "$app"
  awk -v t0="$start_ticks" -v t1="$end_ticks" -v s0="$start_time" -v s1="$end_time" \
      -v hz="$ticks_per_second" -v kb="$peak_kb" -v cpu_target="$cpu_target_percent" \
      -v rss_target="$rss_target_mb" -v label="$label" -v targets="$targets" 'BEGIN {
    cpu = 100 * (t1 - t0) / hz / (s1 - s0);
    mb = kb / 1024;
    if (targets == "yes") {
      printf "%s: CPU %.1f%% of one core over %.1f s (target <= %d%%), peak RSS %.1f MB (target <= %d MB)\n",
             label, cpu, s1 - s0, cpu_target, mb, rss_target;
      exit (cpu <= cpu_target && mb <= rss_target) ? 0 : 1;
    }
    printf "%s: CPU %.1f%% of one core over %.1f s, peak RSS %.1f MB\n", label, cpu, s1 - s0, mb;
  }' || failed=1
}

# The window program, maximized by openbox.
start_display 1920x1080
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
measure "running program at 1920x1080" yes "$program"
stop_all

# The saver in a host's window that fills the screen.
[ -n "$host_window" ] || exit "$failed"
for size in 1920x1080 3840x2160; do
  start_display "$size"
  mkfifo "$work/host.in"
  "$host_window" "$size+0+0" <"$work/host.in" >"$work/host.out" &
  pids+=($!)
  exec {host_input}>"$work/host.in"
  for _ in $(seq 100); do [ -s "$work/host.out" ] && break; sleep 0.1; done
  targets=no
  [ "$size" = 1920x1080 ] && targets=yes
  measure "as a saver in a ${size} host window" "$targets" "$program" -window-id "$(head -1 "$work/host.out")"
  exec {host_input}>&-
  stop_all
  rm -f "$work/host.in"
done
exit "$failed"
