#!/usr/bin/env bash
# What the running program costs a desktop: pelimor at 1920 x 1080 under
# Xvfb with openbox, and, given the host window helper, as a screen saver in
# a host's window of 1920 x 1080 and of 3840 x 2160 filling an Xvfb screen
# with no window manager (as a saver host's full-screen window does). For
# each, pass by pass: the CPU time (from /proc/PID/stat, user + system) of
# the program and of the X server over the first pass, from its start to the
# next one's, and over whole passes from the third on, for SECONDS or a little
# more; and the program's peak resident memory (VmHWM). A pass is seen by
# the program's activity: in a pass it sleeps at every frame (voluntary
# context switches in /proc/PID/status) or, where frames run late (the
# second pass, which learns), runs without sleeping; between passes it
# neither wakes nor runs. The third pass on repeats the second, and is painted from what
# the program learned in it. Targets: the program at most 15% of a core in
# the first pass and 3% from the third on, the X server 1.5% from the third
# on; peak memory at most 64 MB at 1920 x 1080 and 112 MB at 3840 x 2160.
# usage: bench/running_program.sh [PATH/TO/pelimor] [SECONDS] [PATH/TO/pelimor-host-window]
set -euo pipefail
program=${1:-build/pelimor}
seconds=${2:-20}
host_window=${3:-}
first_pass_target_percent=15
later_passes_target_percent=3
x_server_target_percent=1.5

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
  x_server=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display")"
}

# read_ticks VAR PID, read_switches VAR PID: the process's user + system
# ticks, or its voluntary context switches, into VAR, read without starting
# a process, not even a subshell (see measure).
read_ticks() {
  local -n into=$1
  local line fields
  read -r line <"/proc/$2/stat"
  # Fields from the third on follow the command name's closing parenthesis.
  read -r -a fields <<<"${line##*) }"
  into=$((fields[11] + fields[12]))
}
read_switches() {
  local -n into=$1
  local key value
  while read -r key value; do
    if [ "$key" = voluntary_ctxt_switches: ]; then
      into=$value
      return
    fi
  done <"/proc/$2/status"
}

# measure LABEL RSS_TARGET_MB COMMAND...: runs the program, samples it and
# the X server ten times a second until SECONDS after its third pass began
# and a pass has begun since, and reports.
failed=0
measure() {
  local label=$1 rss_target=$2 app peak_kb
  shift 2
  "$@" &
  app=$!
  pids+=($app)
  local samples=$work/samples
  : >"$samples"
  # The sampling itself must not load the machine: a process started ten
  # times a second (awk, date, sleep) put 3-37% on the program's figures
  # and 12-27% on the X server's in paired runs, as it shares the two cores
  # and their caches. So it reads /proc with the shell's own builtins and
  # waits on a pipe that never has anything to read.
  local ticker
  exec {ticker}<> <(:)
  local launched_us=${EPOCHREALTIME/./} until_us
  until_us=$((launched_us + (seconds + 8) * 1000000))
  # The third pass begins about six seconds after start (a tick every two
  # seconds); sampling goes on until SECONDS after that, and two more.
  local now app_ticks switches x_ticks
  while now=$EPOCHREALTIME; ((${now/./} < until_us)); do
    # time, the program's ticks, its voluntary switches, the X server's ticks
    read_ticks app_ticks "$app"
    read_switches switches "$app"
    read_ticks x_ticks "$x_server"
    echo "$now $app_ticks $switches $x_ticks" >>"$samples"
    read -r -t 0.1 -u "$ticker" || true
  done
  exec {ticker}<&-
  peak_kb=$(awk '/VmHWM/ {print $2}' "/proc/$app/status")
  kill -0 "$app"
  awk -v hz="$(getconf CLK_TCK)" -v kb="$peak_kb" -v label="$label" \
      -v first_target="$first_pass_target_percent" -v later_target="$later_passes_target_percent" \
      -v x_target="$x_server_target_percent" -v rss_target="$rss_target" '
    { t[NR] = $1; cpu[NR] = $2; sw[NR] = $3; x[NR] = $4 }
    END {
      # Pass starts: in a pass the program wakes about 60 times a second or
      # runs throughout; between passes it hardly wakes and does not run. A
      # sample is busy with two wakes or more, or a tick of processor time.
      # A start is a busy sample after half a second of quiet, with two of
      # the next three busy too; the burst of the start-up, in the first
      # second and a half, is none. A pass is counted from the sample before
      # its first busy one, so that none of the next pass is counted in it.
      quiet = 10; n = 0
      for (i = 2; i <= NR; i++) busy[i] = sw[i] - sw[i - 1] >= 2 || cpu[i] > cpu[i - 1]
      for (i = 2; i <= NR; i++) {
        if (busy[i]) {
          if (quiet >= 5 && t[i] - t[1] >= 1.5 && i + 3 <= NR && busy[i + 1] + busy[i + 2] + busy[i + 3] >= 2) start[++n] = i - 1
          quiet = 0
        } else quiet++
      }
      if (n < 4) { printf "%s: only %d passes seen\n", label, n; exit 1 }
      first = 100 * (cpu[start[2]] - cpu[start[1]]) / hz / (t[start[2]] - t[start[1]])
      first_x = 100 * (x[start[2]] - x[start[1]]) / hz / (t[start[2]] - t[start[1]])
      later = 100 * (cpu[start[n]] - cpu[start[3]]) / hz / (t[start[n]] - t[start[3]])
      later_x = 100 * (x[start[n]] - x[start[3]]) / hz / (t[start[n]] - t[start[3]])
      mb = kb / 1024
      printf "%s: first pass program %.1f%% (target <= %d%%), X server %.1f%%; " \
             "passes 3 to %d over %.1f s program %.1f%% (target <= %d%%), X server %.1f%% " \
             "(target <= %.1f%%) of one core; peak RSS %.1f MB (target <= %d MB)\n",
             label, first, first_target, first_x, n - 1, t[start[n]] - t[start[3]], later,
             later_target, later_x, x_target, mb, rss_target
      exit (first <= first_target && later <= later_target && later_x <= x_target && \
            mb <= rss_target) ? 0 : 1
    }' "$samples" || failed=1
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
  mkfifo "$work/host.in"
  "$host_window" "$size+0+0" <"$work/host.in" >"$work/host.out" &
  pids+=($!)
  exec {host_input}>"$work/host.in"
  for _ in $(seq 100); do [ -s "$work/host.out" ] && break; sleep 0.1; done
  rss_target=64
  [ "$size" = 3840x2160 ] && rss_target=112
  measure "as a saver in a ${size} host window" "$rss_target" "$program" -window-id "$(head -1 "$work/host.out")"
  exec {host_input}>&-
  stop_all
  rm -f "$work/host.in"
done
exit "$failed"
