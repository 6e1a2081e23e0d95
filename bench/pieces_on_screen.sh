#!/usr/bin/env bash
# What each optimisation buys the running program: bench/running_program.sh
# on the program and on each build of it with one piece left out
# (pelimor-without-*, the target pelimor-pieces), in rounds, each round in a
# new random order so that a slow spell of the machine falls on all of them
# alike. Prints every run's CPU share in its first pass (from the third pass
# on the program paints from what it learned, and the pieces do no work),
# then for each program the median and range and the median over the whole
# program's.
# usage: bench/pieces_on_screen.sh [BUILD_DIR] [ROUNDS] [SECONDS]
set -euo pipefail
build=${1:-build}
rounds=${2:-5}
seconds=${3:-4}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

programs=(pelimor pelimor-without-held-lines pelimor-without-merging pelimor-without-lanes
          pelimor-without-fetch-ahead pelimor-without-memo)
for program in "${programs[@]}"; do
  if [[ ! -x "$build/$program" ]]; then
    echo "$0: $build/$program is missing (cmake --build $build --target pelimor pelimor-pieces)" >&2
    exit 2
  fi
done

results=$(mktemp)
trap 'rm -f "$results"' EXIT
for ((round = 1; round <= rounds; round++)); do
  for program in $(printf '%s\n' "${programs[@]}" | shuf); do
    # The script's own verdict (its targets) does not matter here: a reduced
    # build may well miss them.
    line=$(bash "$here/running_program.sh" "$build/$program" "$seconds" || true)
    cpu=$(sed -n 's/.*first pass program \([0-9.]*\)%.*/\1/p' <<<"$line")
    if [[ -z "$cpu" ]]; then
      echo "$0: no measurement for $program: $line" >&2
      exit 1
    fi
    echo "round $round: $program ${cpu}%"
    echo "$program $cpu" >>"$results"
  done
done

echo
echo "running program at 1920x1080, CPU share of one core in its first pass, $rounds runs each:"
for program in "${programs[@]}"; do
  awk -v p="$program" '$1 == p {print $2}' "$results" | sort -g | awk -v p="$program" '
    { v[NR] = $1 }
    END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
          printf "%s %.2f %.2f %.2f\n", p, m, v[1], v[NR] }'
done | awk '
  NR == 1 { whole = $2 }
  { printf "  %-28s median %5.2f%%  (%5.2f%% to %5.2f%%)  %5.2fx the whole program\n",
           $1, $2, $3, $4, $2 / whole }'
