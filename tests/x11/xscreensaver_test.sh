#!/usr/bin/env bash
# Inside a real XScreenSaver daemon (Debian's xscreensaver), run by an
# unprivileged user as a person's desktop runs it: with the program named in
# its ~/.xscreensaver with --root, `xscreensaver-command -select 1` starts the
# program once, itself (no shell, no second process), in the saver's
# full-screen window; after its first pass the screen holds pixel for pixel
# what pelimor-render draws at the screen's size; nothing goes wrong in the
# daemon's log; and after -deactivate the program is gone within 2 s
# (XScreenSaver takes about 1.5 s to let its saver go, however fast the
# saver ends).
# usage: xscreensaver_test.sh PATH/TO/pelimor PATH/TO/pelimor-render PATH/TO/pelimor-host-window
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/saver_harness.sh" "$@"

readonly screen=800x600
readonly user=nobody
for tool in xscreensaver xscreensaver-command runuser; do
  command -v "$tool" >/dev/null 2>&1 || abort "$tool is not installed (make packages-test)"
done
# XScreenSaver launches no saver as root; the user must reach the program,
# which the clone may keep where it cannot, so a copy goes in a fresh folder
# of its own that is also its home.
home=$(mktemp -d)
cleanup_home() {
  as_user xscreensaver-command -exit >/dev/null 2>&1
  harness_cleanup
  rm -rf "$home"
}
trap cleanup_home EXIT
cp "$pelimor" "$home/pelimor"
cat >"$home/.xscreensaver" <<SETTINGS
mode:		one
selected:	0
lock:		False
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
programs:	$home/pelimor --root \n
SETTINGS
chown -R "$user" "$home"
chmod 755 "$home"
as_user() { runuser -u "$user" -- env -i HOME="$home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin "$@"; }

start_display "$screen"
log "display $DISPLAY ($screen), no window manager"
render_passes screen "$screen" 1 4
start_host looker --no-window
look_with=looker

as_user xscreensaver --no-splash --log "$home/log" >"$work/xscreensaver.out" 2>&1 &
started_pids+=($!)
wait_until 20000 eval 'as_user xscreensaver-command -time >/dev/null 2>&1' ||
  abort "XScreenSaver did not start: $(cat "$work/xscreensaver.out" "$home/log" 2>/dev/null | tail -5)"
select_ms=$(now_ms)
as_user xscreensaver-command -select 1 >/dev/null 2>&1 || abort "xscreensaver-command -select 1 failed"

# Its log names the saver's process and window: "forked "COMMAND" in pid N
# on window 0x...".
forked() { grep -F "forked \"$home/pelimor --root\"" "$home/log" 2>/dev/null; }
wait_until 20000 eval 'forked >/dev/null' ||
  abort "XScreenSaver started no saver: $(tail -5 "$home/log" 2>/dev/null)"
program_pid=$(forked | head -1 | sed -n 's/.* in pid \([0-9]*\) .*/\1/p')
window=$(forked | head -1 | sed -n 's/.* on window \(0x[0-9a-f]*\).*/\1/p')
look_at=$window
log "started $(($(now_ms) - select_ms)) ms after -select 1: pid $program_pid, window $window"
check "the saver's process is the program itself" \
  test "$(readlink "/proc/$program_pid/exe")" = "$home/pelimor"
check "it runs as $user" test "$(stat -c %U "/proc/$program_pid")" = "$user"
check "the saver's window covers the screen" \
  eval '[ "$(host_command looker "lit $window" | cut -d" " -f1)" = "$screen" ]'

if await_passes screen 1 4 $(($(now_ms) + 30000)); then
  pass "after the first pass, the screen is pelimor-render's at $screen"
  note_pass 1 "the screen's picture"
else
  fail "no pass left pelimor-render's picture at $screen"
  keep_shot "$work/last.xwd" "${TMPDIR:-/tmp}/pelimor-xscreensaver-test.png"
fi
check "it starts no second process" eval '[ -z "$(pgrep -P "$program_pid")" ]'
check "started once: no relaunch" test "$(forked | wc -l)" -eq 1

deactivate_ms=$(now_ms)
as_user xscreensaver-command -deactivate >/dev/null 2>&1
if wait_until 10000 eval '! running "$program_pid"'; then
  gone_ms=$(now_ms)
  log "gone $((gone_ms - deactivate_ms)) ms after -deactivate"
  check "gone within 2 s of -deactivate" test "$gone_ms" -le $((deactivate_ms + 2000))
else
  fail "still running 10 s after -deactivate"
fi
check "started once in all" test "$(forked | wc -l)" -eq 1
check "nothing from the program in the daemon's log" eval '! grep -q "^pelimor" "$home/log"'
check "the daemon saw no abnormal end" eval '! grep -q "exited abnormally" "$home/log"'
if [ "$checks_failed" -ne 0 ]; then log "XScreenSaver's log:"; tail -20 "$home/log"; fi
finish_checks
