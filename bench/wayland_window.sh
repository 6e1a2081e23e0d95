#!/usr/bin/env bash
# What the window program costs on Wayland beside X11, in one run: pelimor
# at 1920 x 1080 on a headless sway (pixman renderer) and under Xvfb with
# openbox, in alternating rounds on the same machine. Each round starts the
# display, the program, waits until its third pass has begun (seven seconds:
# the first two passes draw and learn; later ones repeat the second, as the
# program runs for hours), then counts the processor time of the program
# and of the display server (sway, which is also the window manager; Xvfb)
# over SECONDS, from /proc/PID/schedstat, and the program's peak resident
# memory (VmHWM). Targets: program plus compositor at most 1.5 times program
# plus X server (medians of the rounds); peak memory at most the X11
# program's plus two frames of the window's size (the wl_shm buffers the
# compositor reads, beside the drawing surface).
# usage: bench/wayland_window.sh [PATH/TO/BUILD] [SECONDS] [ROUNDS]
build=${1:-build}
seconds=${2:-20}
rounds=${3:-3}
cost_ratio_target=1.5

# The tests' harnesses start and stop the displays: Xvfb and openbox (X11),
# a headless sway as an unprivileged user (Wayland).
source "$(dirname "${BASH_SOURCE[0]}")/../tests/wayland/harness.sh" \
  "$build/pelimor" "$build/pelimor-render" "$build/pelimor-wayland-helper"
set +m  # the harness's job control: nothing here needs its own group

# stop_round: everything the round started, in reverse.
stop_round() {
  local i
  for ((i = ${#started_pids[@]} - 1; i >= 0; i--)); do
    kill "${started_pids[i]}" 2>/dev/null
    wait "${started_pids[i]}" 2>/dev/null
  done
  started_pids=()
}

# cpu_ns VAR PID: the process's processor time in nanoseconds.
cpu_ns() { read -r "$1" _ <"/proc/$2/schedstat"; }

# measure NAME SERVER_PID: the program's and the server's share of one core
# over SECONDS from seven seconds after the program started, and the
# program's peak memory, appended to $work/NAME.
measure() {
  local program_before program_after server_before server_after start_ms end_ms peak_kb
  nap 7
  cpu_ns program_before "$program_pid"
  cpu_ns server_before "$2"
  clock_ms start_ms
  nap "$seconds"
  cpu_ns program_after "$program_pid"
  cpu_ns server_after "$2"
  clock_ms end_ms
  peak_kb=$(awk '/VmHWM/ {print $2}' "/proc/$program_pid/status")
  alive || abort "the program ended during the $1 round: $(cat "$work/stderr")"
  awk -v p=$((program_after - program_before)) -v s=$((server_after - server_before)) \
    -v ms=$((end_ms - start_ms)) -v kb="$peak_kb" -v size="$window_size" \
    'BEGIN { printf "%.2f %.2f %.1f %s\n", p / ms / 1e4, s / ms / 1e4, kb / 1024, size }' >>"$work/$1"
}

x11_round() {
  start_desktop 1920x1080
  start_program
  wait_for_window
  read -r _ _ width height < <(client_geometry)
  window_size=${width}x$height
  measure x11 "$xvfb_pid"
  stop_round
}

wayland_round() {
  start_sway 1920x1080
  start_pelimor
  wait_for_view
  window_size=${view_width}x$view_height
  measure wayland "$sway_pid"
  stop_round
}

log "$(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p' | head -1); $rounds rounds of $seconds s"
for ((round = 1; round <= rounds; round++)); do
  x11_round
  wayland_round
  log "round $round: X11 $(tail -1 "$work/x11"), Wayland $(tail -1 "$work/wayland") (program %, server %, peak MB, window)"
done

# median FILE COLUMN
median() { sort -n -k"$2,$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'; }
read -r x11_program x11_server x11_peak < <(echo "$(median "$work/x11" 1) $(median "$work/x11" 2) $(median "$work/x11" 3)")
read -r wl_program wl_server wl_peak < <(echo "$(median "$work/wayland" 1) $(median "$work/wayland" 2) $(median "$work/wayland" 3)")
read -r wl_width wl_height < <(tail -1 "$work/wayland" | awk '{ split($4, s, "x"); print s[1], s[2] }')
awk -v xp="$x11_program" -v xs="$x11_server" -v xm="$x11_peak" -v wp="$wl_program" -v ws="$wl_server" \
  -v wm="$wl_peak" -v frame_mb="$(awk -v w="$wl_width" -v h="$wl_height" 'BEGIN { print w * h * 4 / 1048576 }')" \
  -v target="$cost_ratio_target" '
  BEGIN {
    ratio = (wp + ws) / (xp + xs)
    printf "window program at 1920x1080, medians: X11 program %.2f%% + Xvfb %.2f%% = %.2f%%; " \
           "Wayland program %.2f%% + sway %.2f%% = %.2f%% of one core: %.2f times (target <= %.1f)\n",
           xp, xs, xp + xs, wp, ws, wp + ws, ratio, target
    printf "peak memory: X11 %.1f MB, Wayland %.1f MB (target <= %.1f MB: X11 plus two %.1f MB frames)\n",
           xm, wm, xm + 2 * frame_mb, frame_mb
    exit (ratio <= target && wm <= xm + 2 * frame_mb) ? 0 : 1
  }'
status=$?
[ "$status" -eq 0 ] && pass "Wayland window within its targets" || fail "Wayland window outside its targets"
finish_checks
