#!/usr/bin/env bash
# The saver beside the screen savers a user would pick instead, and beside
# the floor: at 1920 x 1080 and 3840 x 2160, in a host's window filling an
# Xvfb screen, in rounds, each round in a new random order so that a slow
# spell of the machine falls on all of them alike:
#   pelimor  the program as a saver (-window-id)
#   qix      XScreenSaver's qix, and helix, the classic line savers
#   helix    (xscreensaver-data-extra)
#   floor    pelimor-floor: a pass's pixels (15.95 M) presented every two
#            seconds through the program's own presenting path, whole frames
# For each, the CPU shares of one core of the program and of the X server,
# and their sum: the saver's over its passes from the third on, painted
# whole from what the first and second learned (its first and second
# passes beside, and its passes from the fourth on), the others' over the same
# span of time from the same moment (six seconds after start, when the
# saver's third pass begins). Then the medians and the ratios, with the targets: the saver's
# sum at most qix's and at most twice the floor's, at both sizes.
# usage: bench/saver_peers.sh [BUILD_DIR] [ROUNDS] [SECONDS]
set -euo pipefail
build=${1:-build}
rounds=${2:-3}
seconds=${3:-12}
hacks=/usr/libexec/xscreensaver
# shellcheck source=bench/display_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/display_session.sh"
need_built "make build; xscreensaver-data-extra" "$build/pelimor" "$build/pelimor-floor" \
  "$build/pelimor-host-window" "$hacks/qix" "$hacks/helix"

# The third pass begins about six seconds after start.
from=6
results=$work/results
: >"$results"
for size in 1920x1080 3840x2160; do
  start_display "$size"
  start_host_window "$build/pelimor-host-window" "$size"
  for ((round = 1; round <= rounds; round++)); do
    for client in $(printf '%s\n' pelimor qix helix floor | shuf); do
      case $client in
        pelimor) command=("$build/pelimor") ;;
        floor) command=("$build/pelimor-floor") ;;
        *) command=("$hacks/$client") ;;
      esac
      "${command[@]}" -window-id "$host_window_id" >/dev/null 2>"$work/client.err" &
      app=$!
      sample "$work/samples" "$app" "$x_server" $((from + seconds + 2))
      if ! kill -0 "$app" 2>/dev/null; then
        echo "$0: $client ended early at $size: $(cat "$work/client.err")" >&2
        exit 1
      fi
      kill "$app"
      wait "$app" 2>/dev/null || true
      if [[ $client == pelimor ]]; then
        figures=$(pass_shares "$work/samples") || { echo "$0: pelimor at $size" >&2; exit 1; }
        read -r _ p1 x1 p2 x2 p x _ p4 x4 <<<"$figures"
        echo "$size pelimor $p $x $p1 $x1 $p2 $x2 $p4 $x4" >>"$results"
        printf '%s round %d: %-8s program %5.2f%%  X server %5.2f%%  (first pass %.2f%% + %.2f%%, second %.2f%% + %.2f%%, fourth on %.2f%% + %.2f%%)\n' \
               "$size" "$round" "$client" "$p" "$x" "$p1" "$x1" "$p2" "$x2" "$p4" "$x4"
      else
        figures=$(window_shares "$work/samples" "$from") || exit 1
        read -r p x _ <<<"$figures"
        echo "$size $client $p $x" >>"$results"
        printf '%s round %d: %-8s program %5.2f%%  X server %5.2f%%\n' "$size" "$round" "$client" "$p" "$x"
      fi
    done
  done
  exec {host_input}>&-
  stop_all
done

echo
echo "CPU share of one core from the saver's third pass on, medians of $rounds rounds:"
awk '
  function median(list,   n, v, i, j, t) {
    n = split(list, v, " ")
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  {
    key = $1 " " $2
    prog[key] = prog[key] " " $3; x[key] = x[key] " " $4; sum[key] = sum[key] " " ($3 + $4)
    if ($2 == "pelimor") {
      first[$1] = first[$1] " " ($5 + $6); second[$1] = second[$1] " " ($7 + $8)
      fourth[$1] = fourth[$1] " " ($9 + $10)
    }
    sizes[$1] = 1
  }
  END {
    ok = 1
    split("1920x1080 3840x2160", order, " ")
    for (s = 1; s <= 2; s++) {
      size = order[s]
      if (!(size in sizes)) continue
      split("pelimor qix helix floor", clients, " ")
      for (c = 1; c <= 4; c++) {
        key = size " " clients[c]
        printf "  %-9s %-8s program %5.2f%%  X server %5.2f%%  sum %5.2f%%\n", size, clients[c],
               median(prog[key]), median(x[key]), median(sum[key])
      }
      p = median(sum[size " pelimor"]); q = median(sum[size " qix"])
      h = median(sum[size " helix"]); f = median(sum[size " floor"])
      printf "  %-9s pelimor / qix   %5.2fx  (target <= 1)\n", size, p / q
      printf "  %-9s pelimor / floor %5.2fx  (target <= 2)\n", size, p / f
      p4 = median(fourth[size])
      printf "  %-9s pelimor / helix %5.2fx; pelimor first pass %.2f%%, second %.2f%%, from the fourth on %.2f%% (program + X server: %.2fx qix, %.2fx the floor)\n",
             size, p / h, median(first[size]), median(second[size]), p4, p4 / q, p4 / f
      if (p > q || p > 2 * f) ok = 0
    }
    exit ok ? 0 : 1
  }' "$results"
