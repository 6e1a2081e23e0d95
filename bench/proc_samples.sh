# Sampling a running program and its X server from /proc, for the benchmarks
# of the running program (sourced, not run). The sampling must not load the
# machine: a process started ten times a second (awk, date, sleep) put 3-37%
# on the program's figures and 12-27% on the X server's in paired runs, as
# it shares the cores and their caches. So the samples are read with the
# shell's own builtins, and the wait between them is on a pipe that never
# has anything to read.

# read_ticks VAR PID, read_switches VAR PID: the process's user + system
# ticks, or its voluntary context switches, into VAR, read without starting
# a process, not even a subshell.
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

# sample FILE PID X_SERVER_PID SECONDS: ten times a second for SECONDS, a
# line "time ticks switches x_server_ticks" into FILE (emptied first); it
# stops early if the process ends.
sample() {
  local file=$1 app=$2 x_server=$3 seconds=$4 ticker now app_ticks switches=0 x_ticks
  : >"$file"
  exec {ticker}<> <(:)
  local until_us=$((${EPOCHREALTIME/./} + seconds * 1000000))
  while now=$EPOCHREALTIME; ((${now/./} < until_us)) && [ -r "/proc/$app/stat" ]; do
    read_ticks app_ticks "$app"
    read_switches switches "$app"
    read_ticks x_ticks "$x_server"
    echo "$now $app_ticks $switches $x_ticks" >>"$file"
    read -r -t 0.1 -u "$ticker" || true
  done
  exec {ticker}<&-
}

# pass_shares FILE: the program's and the X server's shares of one core (in
# percent) in a saver's passes, from samples: "passes first first_x second
# second_x later later_x later_seconds steady steady_x", the first and
# second pass each from its start to the next one's, the passes from the
# third on up to the start of the last one seen, and those from the fourth
# on (painted whole from what the first and second learned, as the third
# is). Fails with a
# message when fewer than five passes were seen.
#
# A pass is seen by the program's activity: in a pass it sleeps at every
# frame (voluntary context switches) or, where frames run late, runs
# without sleeping; between passes it neither wakes nor runs. A sample is
# busy with two wakes or more, or a tick of processor time. A start is a
# busy sample after half a second of quiet, with two of the next three busy
# too; the burst of the start-up, in the first second and a half, is none.
# The first pass begins when the timer first fires, two seconds after
# start: where the start-up runs on until then (a loaded machine), its
# first busy sample from 1.9 s on begins the first pass. A pass is counted
# from the sample before its first busy one, so that none of the next pass
# is counted in it.
pass_shares() {
  awk -v hz="$(getconf CLK_TCK)" '
    { t[NR] = $1; cpu[NR] = $2; sw[NR] = $3; x[NR] = $4 }
    function share(ticks, a, b) { return 100 * (ticks[b] - ticks[a]) / hz / (t[b] - t[a]) }
    END {
      quiet = 10; n = 0
      for (i = 2; i <= NR; i++) busy[i] = sw[i] - sw[i - 1] >= 2 || cpu[i] > cpu[i - 1]
      for (i = 2; i <= NR; i++) {
        if (busy[i]) {
          if ((quiet >= 5 || (n == 0 && t[i] - t[1] >= 1.9)) && t[i] - t[1] >= 1.5 && i + 3 <= NR &&
              busy[i + 1] + busy[i + 2] + busy[i + 3] >= 2) start[++n] = i - 1
          quiet = 0
        } else quiet++
      }
      if (n < 5) { printf "only %d passes seen\n", n > "/dev/stderr"; exit 1 }
      printf "%d %.2f %.2f %.2f %.2f %.2f %.2f %.1f %.2f %.2f\n", n,
             share(cpu, start[1], start[2]), share(x, start[1], start[2]),
             share(cpu, start[2], start[3]), share(x, start[2], start[3]),
             share(cpu, start[3], start[n]), share(x, start[3], start[n]), t[start[n]] - t[start[3]],
             share(cpu, start[4], start[n]), share(x, start[4], start[n])
    }' "$1"
}

# window_shares FILE FROM: the program's and the X server's shares of one
# core (in percent) from FROM seconds after the first sample to the last:
# "program x_server seconds".
window_shares() {
  awk -v hz="$(getconf CLK_TCK)" -v from="$2" '
    NR == 1 { t0 = $1 }
    $1 - t0 >= from && !a { a = 1; ta = $1; ca = $2; xa = $4 }
    { tb = $1; cb = $2; xb = $4 }
    END {
      if (!a || tb <= ta) { print "no samples in the window" > "/dev/stderr"; exit 1 }
      printf "%.2f %.2f %.1f\n", 100 * (cb - ca) / hz / (tb - ta), 100 * (xb - xa) / hz / (tb - ta), tb - ta
    }' "$1"
}
