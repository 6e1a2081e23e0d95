#!/usr/bin/env bash
# What the running program costs a desktop: pelimor at 1920 x 1080 under
# Xvfb with openbox, its CPU time averaged over 20 s of ticks (from
# /proc/PID/stat, user + system) and its peak resident memory (VmHWM).
# The X server's own work is not counted: it is not the program's.
# usage: bench/running_program.sh [PATH/TO/pelimor] [SECONDS]
set -euo pipefail
program=${1:-build/pelimor}
seconds=${2:-20}
cpu_target_percent=10
rss_target_mb=64

work=$(mktemp -d)
pids=()
cleanup() {
  # The program first, and let it finish the pass under way, so that it does
  # not see its display go.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "${pids[i]}" 2>/dev/null || break; sleep 0.1; done
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

"$program" &
app=$!
pids+=($app)
ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
# Let it start and settle: the first tick comes two seconds after start.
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
    -v rss_target="$rss_target_mb" 'BEGIN {
  cpu = 100 * (t1 - t0) / hz / (s1 - s0);
  mb = kb / 1024;
  printf "running program at 1920x1080: CPU %.1f%% of one core over %.1f s (target <= %d%%), peak RSS %.1f MB (target <= %d MB)\n",
         cpu, s1 - s0, cpu_target, mb, rss_target;
  exit (cpu <= cpu_target && mb <= rss_target) ? 0 : 1;
}'
