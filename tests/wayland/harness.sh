# The Wayland test harness, sourced by each *_test.sh on top of the X11
# harness (tests/x11/harness.sh), whose helpers it reuses: results, waits,
# the program's processor time, exits and pelimor-render's pictures. Here the
# desktop is a headless sway started for the test alone (as an unprivileged
# user when the test runs as root, since sway refuses root, in a runtime
# directory of its own), pictures are taken with grim, keys typed with wtype
# and the layout read and changed with swaymsg.
#
# A test script does:
#   source harness.sh "$@"   # PATH/TO/pelimor PATH/TO/pelimor-render PATH/TO/pelimor-wayland-helper
#   start_sway [WxH]         # headless sway with one output, HEADLESS-1
#   start_pelimor [ARG...]   # sets $program_pid
#   wait_for_view            # the program's window mapped; sets $shot_geometry
#   check ... / finish_checks   # as in the X11 harness (tests/lib/checks.sh)
#
# Pictures are grim's, as raw RGB (PPM) in files the X11 helpers name .xwd;
# `shot` takes $shot_geometry ("X,Y WxH" on the layout) or $shot_output
# (an output's name).
source "$(dirname "${BASH_SOURCE[0]}")/../x11/harness.sh" "$1" "$2"
wayland_helper=$3
readonly app_id=pelimor

need_wayland_tools() {
  local tool
  for tool in sway swaymsg grim wtype jq convert compare; do
    command -v "$tool" >/dev/null 2>&1 || abort "$tool is not installed (make packages-test)"
  done
  [ -x "$pelimor" ] || abort "no program at '$pelimor'"
  [ -x "$pelimor_render" ] || abort "no renderer at '$pelimor_render'"
  [ -x "$wayland_helper" ] || abort "no helper at '$wayland_helper'"
}

# The unprivileged user sway runs as when the test is root: nobody, which
# Debian always has, or a user made for the tests where it is missing.
sway_user() {
  if id -u nobody >/dev/null 2>&1; then
    echo nobody
    return
  fi
  id -u pelimor-test >/dev/null 2>&1 || useradd --system --no-create-home pelimor-test || return 1
  echo pelimor-test
}

# start_sway [WIDTHxHEIGHT [CONFIG_LINE...]]: a headless sway with one
# output, HEADLESS-1, at that size (default 1280x800), and those lines in
# its configuration, ready when it returns; the environment then names it
# (WAYLAND_DISPLAY, XDG_RUNTIME_DIR, SWAYSOCK) and no X display.
start_sway() {
  need_wayland_tools
  local size=${1:-1280x800} user runner=()
  (($#)) && shift
  sway_dir=$(mktemp -d "${TMPDIR:-/tmp}/pelimor-sway.XXXXXX")
  chmod 700 "$sway_dir"
  cat >"$sway_dir/config" <<CONFIG
xwayland disable
output HEADLESS-1 resolution $size position 0 0
CONFIG
  printf '%s\n' "$@" >>"$sway_dir/config"
  if [ "$(id -u)" -eq 0 ]; then
    user=$(sway_user) || abort "no unprivileged user to run sway as"
    chown -R "$user" "$sway_dir"
    runner=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups)
  fi
  "${runner[@]}" env -i PATH="$PATH" HOME="$sway_dir" XDG_RUNTIME_DIR="$sway_dir" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$sway_dir/config" >"$work/sway.log" 2>&1 &
  sway_pid=$!
  started_pids+=("$sway_pid")
  export XDG_RUNTIME_DIR=$sway_dir
  unset DISPLAY WAYLAND_SOCKET PELIMOR_DISPLAY
  find_sway() {
    local socket
    WAYLAND_DISPLAY= SWAYSOCK=
    for socket in "$sway_dir"/wayland-* "$sway_dir"/sway-ipc.*.sock; do
      [ -S "$socket" ] || continue
      case $socket in
        */wayland-*) WAYLAND_DISPLAY=${socket##*/} ;;
        *) SWAYSOCK=$socket ;;
      esac
    done
    [ -n "$WAYLAND_DISPLAY" ] && [ -n "$SWAYSOCK" ] || return 1
    export WAYLAND_DISPLAY SWAYSOCK
    swaymsg -t get_outputs >/dev/null 2>&1
  }
  wait_until 30000 find_sway || abort "sway did not start: $(tail -5 "$work/sway.log")"
  # A keyboard for the whole run: clients find the seat with one from the
  # start, so that the first key typed does not come before they have bound
  # it. It would type F24 after a month; the run ends long before.
  wtype -s 2147483000 -k F24 >/dev/null 2>&1 &
  started_pids+=("$!")
  wait_until 30000 eval '[ "$(swaymsg -t get_seats -r | jq "[.[].devices[] | select(.type == \"keyboard\")] | length")" -ge 1 ]' ||
    abort "no keyboard appeared on the seat"
  log "sway on $WAYLAND_DISPLAY ($size), as ${user:-$(id -un)}"
}

# start_weston: a headless weston (desktop shell), a compositor with no layer
# shell and no xdg-decoration, as GNOME's has neither; ready when it returns,
# the environment then naming it as start_sway's does.
start_weston() {
  local user runner=()
  command -v weston >/dev/null 2>&1 || abort "weston is not installed (make packages-test)"
  [ -x "$pelimor" ] || abort "no program at '$pelimor'"
  weston_dir=$(mktemp -d "${TMPDIR:-/tmp}/pelimor-weston.XXXXXX")
  chmod 700 "$weston_dir"
  if [ "$(id -u)" -eq 0 ]; then
    user=$(sway_user) || abort "no unprivileged user to run weston as"
    chown -R "$user" "$weston_dir"
    runner=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups)
  fi
  "${runner[@]}" env -i PATH="$PATH" HOME="$weston_dir" XDG_RUNTIME_DIR="$weston_dir" \
    weston --backend=headless-backend.so --socket=wayland-weston --idle-time=0 \
    >"$work/weston.log" 2>&1 &
  weston_pid=$!
  started_pids+=("$weston_pid")
  export XDG_RUNTIME_DIR=$weston_dir WAYLAND_DISPLAY=wayland-weston
  unset DISPLAY WAYLAND_SOCKET PELIMOR_DISPLAY SWAYSOCK
  wait_until 30000 test -S "$weston_dir/wayland-weston" ||
    abort "weston did not start: $(tail -5 "$work/weston.log")"
  log "weston on $WAYLAND_DISPLAY, as ${user:-$(id -un)}"
}

# stop_sway: the compositor killed, as when it crashes.
stop_sway() {
  kill -KILL "$sway_pid" 2>/dev/null
  wait "$sway_pid" 2>/dev/null
}

# start_pelimor [ARG...]: the program in the background with those
# arguments, its stderr in $work/stderr; sets $program_pid and
# $program_start_ms.
start_pelimor() {
  clock_ms program_start_ms
  "$pelimor" "$@" >"$work/stdout" 2>"$work/stderr" &
  program_pid=$!
  started_pids+=("$program_pid")
}

# view_json: the program's window in sway's tree, or nothing.
view_json() {
  swaymsg -t get_tree -r | jq -c --arg id "$app_id" --argjson pid "$program_pid" \
    'first(.. | objects | select(.app_id? == $id and .pid? == $pid))'
}

# view_geometry: "X Y WIDTH HEIGHT" of the window's client area on the layout.
view_geometry() {
  view_json | jq -r '"\(.rect.x + .window_rect.x) \(.rect.y + .window_rect.y) \(.window_rect.width) \(.window_rect.height)"'
}

# wait_for_view [TIMEOUT_MS]: the program's window shown; sets
# $shot_geometry to its client area and $view_width, $view_height.
wait_for_view() {
  mapped() { [ -n "$(view_json)" ] && [ "$(view_json | jq -r '.visible')" = true ]; }
  wait_until "${1:-60000}" mapped || abort "no window appeared; stderr: $(cat "$work/stderr")"
  take_view_geometry
}
take_view_geometry() {
  local x y
  read -r x y view_width view_height < <(view_geometry)
  shot_geometry="$x,$y ${view_width}x$view_height"
  shot_output=
}

# output_size NAME: "WIDTH HEIGHT" of an output.
output_size() {
  swaymsg -t get_outputs -r | jq -r --arg name "$1" '.[] | select(.name == $name) | "\(.rect.width) \(.rect.height)"'
}

# The X11 helpers' pictures, taken with grim instead.
shot() {
  if [ -n "${shot_output:-}" ]; then
    grim -t ppm -o "$shot_output" "$1" 2>/dev/null
  else
    grim -t ppm -g "$shot_geometry" "$1" 2>/dev/null
  fi
}
image() { case $1 in *.xwd) echo "ppm:$1" ;; *) echo "$1" ;; esac; }
# ppm_pixels FILE: where the pixels start in a PPM from grim or ImageMagick
# (three header lines); sets $ppm_width, $ppm_height and $ppm_at.
ppm_pixels() {
  local magic size depth
  { read -r magic && read -r size && read -r depth; } <"$1" || return 1
  [ "$magic" = P6 ] && [ "$depth" = 255 ] || return 1
  ppm_width=${size% *} ppm_height=${size#* }
  ppm_at=$((${#magic} + ${#size} + ${#depth} + 3))
}
all_black() {
  ppm_pixels "$1" || return 1
  cmp -s -n $((ppm_width * ppm_height * 3)) -i "$ppm_at:0" "$1" /dev/zero
}
# same_as_picture SHOT PNG: the shot has exactly the picture's pixels.
same_as_picture() {
  local raw=${2%.png}.ppm at
  [ -e "$raw" ] || convert "$2" -depth 8 "ppm:$raw" || return 1
  ppm_pixels "$raw" || return 1
  at=$ppm_at
  local width=$ppm_width height=$ppm_height
  ppm_pixels "$1" || return 1
  [ "$ppm_width $ppm_height" = "$width $height" ] &&
    cmp -s -n $((width * height * 3)) -i "$ppm_at:$at" "$1" "$raw"
}

# reference_size NAME WIDTH HEIGHT: pelimor-render's pictures NAME are of a
# client area of that size with no frame: the compositor does not tell
# windows the size of its decorations, so the program centres on its own.
reference_size() {
  printf -v "reference_args_$1" '%s' "--size ${2}x$3 --frame 0,0,0,0"
}

# add_output WIDTHxHEIGHT X: a new headless output of that size at X on the
# layout, right of the others; sets $added_output to its name.
add_output() {
  local before after
  before=$(swaymsg -t get_outputs -r | jq -r '.[].name' | sort)
  swaymsg create_output >/dev/null || abort "sway made no output"
  new_output() {
    after=$(swaymsg -t get_outputs -r | jq -r '.[].name' | sort)
    added_output=$(comm -13 <(echo "$before") <(echo "$after") | head -1)
    [ -n "$added_output" ]
  }
  wait_until 30000 new_output || abort "the new output did not appear"
  swaymsg output "$added_output" resolution "$1" position "$2" 0 >/dev/null
  wanted_size=${1/x/ }
  wait_until 30000 eval '[ "$(output_size "$added_output")" = "$wanted_size" ]' ||
    abort "the output $added_output did not take the size $1"
}

# start_cover WIDTH HEIGHT X Y: the helper's white window, floating at that
# place on the layout; sets $cover_pid.
start_cover() {
  "$wayland_helper" cover "$1" "$2" >"$work/cover.out" 2>&1 &
  cover_pid=$!
  started_pids+=("$cover_pid")
  wait_until 30000 grep -q ready "$work/cover.out" || abort "the cover window did not appear"
  swaymsg "[app_id=pelimor-cover] floating enable" >/dev/null
  cover_rect() {
    swaymsg -t get_tree -r | jq -r 'first(.. | objects | select(.app_id? == "pelimor-cover")) |
      "\(.rect.x + .window_rect.x) \(.rect.y + .window_rect.y) \(.window_rect.width) \(.window_rect.height)"'
  }
  wanted_rect="$3 $4 $1 $2"
  # Asked again at every look: the window floats, then takes its size, then
  # its place, each once the one before has been carried out.
  place_cover="[app_id=pelimor-cover] resize set width $1 px height $2 px, move absolute position $3 $4"
  wait_until 30000 eval 'swaymsg "$place_cover" >/dev/null; [ "$(cover_rect)" = "$wanted_rect" ]' ||
    abort "the cover is at $(cover_rect), not $wanted_rect"
}
