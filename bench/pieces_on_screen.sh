#!/usr/bin/env bash
# What each optimisation buys the running program: bench/running_program.sh
# on the program with every piece on and with each one switched off
# (PELIMOR_PIECES_OFF, platform/raster/raster_switches.h), in rounds, each
# round in a new random order so that a slow spell of the machine falls on
# all of them alike. Prints every run's CPU shares: the program's in its
# first pass, and the program's and the X server's from the fourth pass on
# (painted whole from what the first and second learned, as the third is).
# Then for each piece the
# medians and ranges, and each median over the whole program's.
# usage: bench/pieces_on_screen.sh [BUILD_DIR] [ROUNDS] [SECONDS]
set -euo pipefail
build=${1:-build}
rounds=${2:-5}
seconds=${3:-8}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# "whole" is every piece on; the rest are the names the program reads.
pieces=(whole held-lines merging lanes fetch-ahead memo replay)
if [[ ! -x "$build/pelimor" ]]; then
  echo "$0: $build/pelimor is missing (make build)" >&2
  exit 2
fi

results=$(mktemp)
trap 'rm -f "$results"' EXIT
for ((round = 1; round <= rounds; round++)); do
  for piece in $(printf '%s\n' "${pieces[@]}" | shuf); do
    off=$piece
    [[ $piece == whole ]] && off=
    # The script's own verdict (its targets) does not matter here: the
    # program without a piece may well miss them.
    line=$(PELIMOR_PIECES_OFF=$off bash "$here/running_program.sh" "$build/pelimor" "$seconds" || true)
    figures=$(sed -n 's/.*first pass program \([0-9.]*\)%.*passes 4 to [0-9]* program \([0-9.]*\)%, X server \([0-9.]*\)% of one core.*/\1 \2 \3/p' <<<"$line")
    if [[ -z "$figures" ]]; then
      echo "$0: no measurement for $piece: $line" >&2
      exit 1
    fi
    echo "round $round: $piece $figures"
    echo "$piece $figures" >>"$results"
  done
done

echo
echo "running program at 1920x1080 in its own window, CPU share of one core, $rounds runs each:"
echo "  first pass program | passes from the fourth on: program, X server; median (range) and over the whole program's"
for piece in "${pieces[@]}"; do
  for column in 2 3 4; do
    awk -v p="$piece" -v c="$column" '$1 == p {print $c}' "$results" | sort -g | awk '
      { v[NR] = $1 }
      END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
            printf "%.2f %.2f %.2f ", m, v[1], v[NR] }'
  done
  echo "$piece"
done | awk '
  NR == 1 { w1 = $1; w2 = $4; w3 = $7 }
  { printf "  %-18s %5.2f%% (%5.2f-%5.2f) %5.2fx | %5.2f%% (%5.2f-%5.2f) %5.2fx, %5.2f%% (%5.2f-%5.2f) %5.2fx\n",
           $10, $1, $2, $3, $1 / w1, $4, $5, $6, $4 / w2, $7, $8, $9, $7 / w3 }'
