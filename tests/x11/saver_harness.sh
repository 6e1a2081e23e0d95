# Helpers for the tests of the program as a screen saver, sourced after
# harness.sh: stand-in host windows (pelimor-host-window) driven through a
# pair of pipes, the program started with arguments, and looks at a window
# through a host helper, which compares it with pelimor-render's pictures in
# milliseconds (a window dump and its conversion take a few hundred, which a
# busy machine makes seconds, long enough to miss the quiet moment between
# two passes).
#
#   source harness.sh "$@"; source saver_harness.sh "$@"
#     arguments: PATH/TO/pelimor PATH/TO/pelimor-render PATH/TO/pelimor-host-window
#   start_host NAME WxH[+X+Y] [--argb]   # sets host_NAME to the window's ID
#   start_host NAME --no-window          # a helper that only looks
#   host_command NAME COMMAND            # prints the helper's answer
#   look_with=NAME look_at=WINDOW        # who looks at what ("" its own window)
#   start_saver [ENV=VALUE...] -- ARGUMENTS...

host_window_program=$3
[ -x "$host_window_program" ] || abort "no host window helper at '$host_window_program'"
look_with=
look_at=

# start_host NAME GEOMETRY [--argb]: a host's window, on screen when this
# returns; its ID (hexadecimal) in host_NAME.
start_host() {
  local name=$1 to from id
  shift
  mkfifo "$work/host_$name.in" "$work/host_$name.out"
  "$host_window_program" "$@" <"$work/host_$name.in" >"$work/host_$name.out" 2>"$work/host_$name.err" &
  started_pids+=($!)
  exec {to}>"$work/host_$name.in" {from}<"$work/host_$name.out"
  eval "host_to_$name=\$to host_from_$name=\$from"
  read -r -t 20 -u "$from" id || abort "the host window helper did not start: $(cat "$work/host_$name.err")"
  eval "host_$name=\$id"
}

# host_command NAME COMMAND: the helper's one-line answer on stdout.
host_command() {
  local to="host_to_$1" from="host_from_$1" answer
  echo "$2" >&"${!to}"
  read -r -t 20 -u "${!from}" answer || return 1
  echo "$answer"
}

# start_saver [ENV=VALUE...] -- ARGUMENTS...: the program with those
# arguments in the background, as start_program starts it.
start_saver() {
  local environment=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    environment+=("$1")
    shift
  done
  shift
  clock_ms program_start_ms
  env "${environment[@]}" "$pelimor" "$@" >"$work/stdout" 2>"$work/stderr" &
  program_pid=$!
  started_pids+=("$program_pid")
}

# stop_saver: ends the program with SIGTERM and waits for it.
stop_saver() {
  kill -TERM "$program_pid" 2>/dev/null
  wait_for_exit 10000 || { kill -KILL "$program_pid"; wait_for_exit 5000; }
}

# render_passes NAME WxH FIRST LAST [L,T,R,B]: pelimor-render's pictures
# after FIRST to LAST passes at that outer size (with that frame, none by
# default), as $work/NAME.K.png and as raw RGB in $work/NAME.K.rgb. Every pass covers the same pixels, so the picture after
# pass K of a run is the one after K passes, whatever size the passes before
# had.
render_passes() {
  local name=$1 size=$2 k
  for ((k = $3; k <= $4; k++)); do
    nice -n 10 "$pelimor_render" --size "$size" --frame "${5:-0,0,0,0}" --passes "$k" --output "$work/$name.$k.png" \
      2>"$work/$name.$k.err" || abort "pelimor-render failed: $(cat "$work/$name.$k.err")"
    convert "$work/$name.$k.png" -depth 8 "rgb:$work/$name.$k.rgb"
  done
}

# differing NAME K: how many pixels of the looked-at window differ from
# pelimor-render's after K passes ("size WxH" when the sizes differ).
differing() { host_command "$look_with" "differ $work/$1.$2.rgb $look_at"; }

# await_passes NAME FIRST LAST DEADLINE_MS: looks until the picture is
# pelimor-render's after FIRST to LAST passes (from render_passes NAME), or
# the deadline passes, one look at a time against all of them. Sets
# $matched_pass to the count matched; otherwise leaves a dump of the last
# look in $work/last.xwd.
await_passes() {
  local name=$1 first=$2 last=$3 deadline=$4 k files=() now answer
  for ((k = first; k <= last; k++)); do files+=("$work/$name.$k.rgb"); done
  matched_pass=
  clock_ms now
  while ((now < deadline)); do
    answer=$(host_command "$look_with" "match ${look_at:--} ${files[*]}")
    if [ -n "$answer" ] && [ "$answer" != 0 ]; then
      matched_pass=$((first + answer - 1))
      return 0
    fi
    nap 0.01
    clock_ms now
  done
  xwd -silent -id "${look_at:-$window}" -out "$work/last.xwd"
  return 1
}

# black_at SIZE: the looked-at window is all black and SIZE (WxH) large.
black_at() { [ "$(host_command "$look_with" "lit $look_at")" = "$1 0 0" ]; }
# drawn_on: the looked-at window shows something other than black and the
# host's grey background.
drawn_on() {
  local answer
  answer=$(host_command "$look_with" "lit $look_at")
  [ "${answer##* }" != 0 ]
}

# note_pass K WHAT: says which pass a match was, when it was not the one
# meant (a busy machine runs the passes late and back to back).
note_pass() {
  [ "$matched_pass" = "$1" ] || log "note: $2 was seen after pass $matched_pass, not $1"
}
