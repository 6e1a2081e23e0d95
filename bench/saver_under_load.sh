#!/usr/bin/env bash
# The saver under load: pinned to one CPU (taskset) as a saver in a host's
# window of 1920 x 1080 under Xvfb, alone and with two busy loops pinned to
# the same CPU, alternately in one run (each round's order alternating too),
# so that a slow spell of the machine falls on both alike. For each run,
# the program's CPU share of one core over its passes from the third on;
# then the medians and their ratio, with the target: at most 1.3 times as
# much with the busy loops as alone.
# usage: bench/saver_under_load.sh [BUILD_DIR] [ROUNDS] [SECONDS]
set -euo pipefail
build=${1:-build}
rounds=${2:-3}
seconds=${3:-12}
# shellcheck source=bench/display_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/display_session.sh"
need_built "make build" "$build/pelimor" "$build/pelimor-host-window"

# The last CPU: the X server and everything else may run anywhere.
cpu=$(($(nproc) - 1))
start_display 1920x1080
start_host_window "$build/pelimor-host-window" 1920x1080
alone=()
loaded=()
for ((round = 1; round <= rounds; round++)); do
  order=(alone loaded)
  ((round % 2 == 0)) && order=(loaded alone)
  for load in "${order[@]}"; do
    loops=()
    if [[ $load == loaded ]]; then
      for _ in 1 2; do
        taskset -c "$cpu" bash -c 'while :; do :; done' &
        loops+=($!)
      done
    fi
    taskset -c "$cpu" "$build/pelimor" -window-id "$host_window_id" &
    app=$!
    sample "$work/samples" "$app" "$x_server" $((seconds + 8))
    kill "$app" "${loops[@]}" 2>/dev/null || true
    wait "$app" "${loops[@]}" 2>/dev/null || true
    figures=$(pass_shares "$work/samples") || { echo "$0: round $round, $load" >&2; exit 1; }
    read -r _ _ _ _ _ share _ span steady _ <<<"$figures"
    echo "round $round: $load program ${share}% over ${span} s of passes from the third on, ${steady}% from the fourth on"
    if [[ $load == alone ]]; then alone+=("$share"); else loaded+=("$share"); fi
  done
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
a=$(median "${alone[@]}")
l=$(median "${loaded[@]}")
awk -v a="$a" -v l="$l" -v cpu="$cpu" -v n="$rounds" 'BEGIN {
  printf "saver pinned to CPU %d, passes from the third on, medians of %d: alone %.2f%%, with two busy loops %.2f%%: %.2fx (target <= 1.3x)\n",
         cpu, n, a, l, l / a
  exit (l <= 1.3 * a) ? 0 : 1
}'
