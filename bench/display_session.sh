# An Xvfb display for the benchmarks of the running program, and a host's
# window filling it as a screen saver host's full-screen window does
# (sourced, not run). Sourcing it makes `work`, a directory the script's
# own, brings in the sampling (proc_samples.sh), and, at the script's
# exit, ends everything started here and removes `work`.

pids=()
work=$(mktemp -d)
trap 'stop_all; rm -rf "$work"' EXIT
# shellcheck source=bench/proc_samples.sh
source "$(dirname "${BASH_SOURCE[0]}")/proc_samples.sh"

# need_built HINT FILE...: every file is there and runs, or the script ends
# with status 2, naming the first one missing and what makes it (HINT).
need_built() {
  local hint=$1 needed
  shift
  for needed in "$@"; do
    if [[ ! -x $needed ]]; then
      echo "$0: $needed is missing ($hint)" >&2
      exit 2
    fi
  done
}

# stop_all: ends every process started here, the last started first, so
# that a program does not see its display go; each ends at once on SIGTERM.
stop_all() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "${pids[i]}" 2>/dev/null || break; sleep 0.1; done
  done
  wait 2>/dev/null || true
  pids=()
}

# start_display WIDTHxHEIGHT: an Xvfb screen of that size; DISPLAY names it
# and x_server is its process.
start_display() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
  pids+=($!)
  x_server=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display")"
}

# start_host_window HOST_WINDOW_PROGRAM WIDTHxHEIGHT: the host's window at
# the screen's corner; host_window_id is its X id. It lives until stop_all.
start_host_window() {
  rm -f "$work/host.in" "$work/host.out"
  mkfifo "$work/host.in"
  "$1" "$2+0+0" <"$work/host.in" >"$work/host.out" &
  pids+=($!)
  # The helper lives while its input is open.
  exec {host_input}>"$work/host.in"
  for _ in $(seq 100); do [ -s "$work/host.out" ] && break; sleep 0.1; done
  host_window_id=$(head -1 "$work/host.out")
}
