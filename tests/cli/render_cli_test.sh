#!/usr/bin/env bash
# pelimor-render from the outside: exit statuses, the one-line complaint on
# stderr headed by the program's name with no raw control character in it,
# nothing left at the output path on failure, a picture of the requested
# client size on success, and where it goes: a file replaced whole, a link
# kept, a FIFO, device nodes and standard output written directly, a full
# device reported. Every file, link, FIFO and device node is made in the
# test's own folder; device nodes need root, and their cases say so when
# they are skipped.
# usage: render_cli_test.sh PATH/TO/pelimor-render
set -u
render=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"

# render_case NAME STATUS MENTION ARGS...: pelimor-render with ARGS ends
# with STATUS, saying MENTION on stderr (when not empty); a failure says so
# in one line headed by the program's name, with no raw control character.
render_case() {
  local name=$1 status=$2 mention=$3
  shift 3
  "$render" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [ "$got" -ne "$status" ]; then
    fail "$name: status $got, expected $status"
  elif [ -n "$mention" ] && ! grep -qF -- "$mention" "$work/err"; then
    fail "$name: stderr lacks '$mention': $(cat "$work/err")"
  elif [ "$status" -ne 0 ] && ! one_line "$work/err"; then
    fail "$name: expected one line on stderr, got $(wc -l <"$work/err")"
  elif [ "$status" -ne 0 ] && ! head -c 16 "$work/err" | grep -q '^pelimor-render: '; then
    fail "$name: the message does not start with the program's name"
  elif ! no_raw_controls "$work/err"; then
    fail "$name: a raw control character on stderr"
  else
    pass "$name"
  fi
}

picture_size() { identify -format '%wx%h' "$1" 2>/dev/null; }

nothing_at() { [ ! -e "$1" ] && ! compgen -G "$1.*" >/dev/null; }

out=$work/pic.png
render_case missing-size 2 "--size WxH is required" --output "$out"
render_case garbled-size 2 "--size takes WxH" --size 12by7 --output "$out"
render_case huge-size 2 "--size takes WxH" --size 4294967296x10 --output "$out"
render_case garbled-frame 2 "--frame takes" --size 10x10 --frame 1,2 --output "$out"
render_case no-client 2 "no client area" --size 10x10 --frame 5,0,5,0 --output "$out"
render_case negative-passes 2 "--passes takes" --size 10x10 --passes -3 --output "$out"
render_case unknown-option 2 "unknown option" --size 10x10 --speed 3 --output "$out"
check "bad-arguments-leave-nothing" nothing_at "$out"
render_case escaped-argument 2 "not '1\x1b[2Jx2'" --size $'1\e[2Jx2' --output "$out"
render_case escaped-option 2 "unknown option '--\x9b31m'" $'--\x9b31m'
render_case unwritable 1 "cannot write $work/no/such/dir/pic.png: No such file or directory" \
  --size 10x10 --output "$work/no/such/dir/pic.png"
check "unwritable-leaves-nothing" nothing_at "$work/no/such/dir/pic.png"
render_case directory-as-output 1 "cannot write $work: Is a directory" --size 10x10 --output "$work"
render_case help 0 "" --help
check "help: usage shown" grep -q -- "--frame L,T,R,B" "$work/out"
# Standard output that cannot be written: status 1, as GNU tools give.
"$render" --help >&- 2>"$work/err"
check "help to a closed stdout: status 1" test $? -eq 1
check "help to a closed stdout: named" grep -qF "pelimor-render: cannot write standard output: Bad file descriptor" "$work/err"
# Memory that runs out: said with the picture's size (the client area). The
# address space is limited so that the attempt fails at once on any machine.
# AddressSanitizer's operator new ends the program itself when memory runs
# out (and needs more address space than such a limit leaves), so a build
# with it leaves this case to the others.
if LC_ALL=C grep -q __asan_init "$render"; then
  skip "out of memory: AddressSanitizer's operator new does not throw"
else
  (ulimit -v 1000000 && exec "$render" --size 100000x100020 --frame 0,20,0,0 --output "$out") \
    2>"$work/err"
  check "out of memory: status 1" test $? -eq 1
  check "out of memory: said" grep -qxF "pelimor-render: not enough memory for a 100000 x 100000 picture" "$work/err"
  check "out-of-memory-leaves-nothing" nothing_at "$out"
fi

render_case renders 0 "" --size 64x40 --frame 2,10,2,2 --passes 1 --output "$out"
size=$(picture_size "$out")
check "renders: the picture is the 60x28 client area (is '$size')" test "$size" = 60x28
render_case zero-passes 0 "" --size 8x8 --passes 0 --output "$work/black.png"
colours=$(convert "$work/black.png" -format '%k' info: 2>/dev/null)
check "zero passes: a plain black picture (colours: $colours)" test "$colours" = 1
# Stderr is not a terminal here, so no progress is shown.
render_case quiet-progress 0 "" --size 16x16 --passes 2 --output "$out"
check "quiet progress: stderr empty" test ! -s "$work/err"

# Where the picture goes. A regular file is replaced whole, keeping its
# permissions, and a neighbour with the name a careless writer would use
# for its file in the making is not touched, even a link to another file.
folder=$work/where
mkdir "$folder"
echo "the old picture" >"$folder/pic.png"
chmod 640 "$folder/pic.png"
echo "keep" >"$folder/victim"
ln -s victim "$folder/pic.png.partial"
render_case replaces-a-file 0 "" --size 12x10 --output "$folder/pic.png"
check "replaces a file: the picture" test "$(picture_size "$folder/pic.png")" = 12x10
check "replaces a file: permissions kept" test "$(stat -c %a "$folder/pic.png")" = 640
check "replaces a file: planted link left alone" test -L "$folder/pic.png.partial"
check "replaces a file: its target left alone" test "$(cat "$folder/victim")" = keep
check "replaces a file: nothing else in the folder" test "$(ls -A "$folder" | wc -l)" -eq 3
# A link stays a link; the file it names is replaced.
ln -s pic.png "$folder/link.png"
render_case through-a-link 0 "" --size 9x8 --output "$folder/link.png"
check "through a link: still a link" test "$(readlink "$folder/link.png")" = pic.png
check "through a link: its file replaced" test "$(picture_size "$folder/pic.png")" = 9x8
# The longest name the folder takes.
long=$(printf 'n%.0s' $(seq "$(getconf NAME_MAX "$folder")"))
render_case longest-name 0 "" --size 5x5 --output "$folder/$long"
check "longest name: the picture" test "$(picture_size "$folder/$long")" = 5x5
# Standard output, a FIFO: written directly.
render_case to-stdout 0 "" --size 7x6 --output -
check "to stdout: the picture" test "$(picture_size "$work/out")" = 7x6
mkfifo "$folder/pipe"
cat "$folder/pipe" >"$work/from-pipe.png" &
reader=$!
render_case to-a-fifo 0 "" --size 6x4 --output "$folder/pipe"
wait "$reader"
check "to a fifo: the picture" test "$(picture_size "$work/from-pipe.png")" = 6x4
check "to a fifo: still a fifo" test -p "$folder/pipe"
# Device nodes like the machine's null and full devices, made here.
if mknod "$folder/null" c 1 3 2>/dev/null && mknod "$folder/full" c 1 7 2>/dev/null &&
  : >"$folder/null" 2>/dev/null; then
  render_case to-a-null-device 0 "" --size 8x8 --output "$folder/null"
  render_case to-a-full-device 1 "cannot write $folder/full: No space left on device" \
    --size 8x8 --output "$folder/full"
  check "full device: still a device" test -c "$folder/full"
  "$render" --size 8x8 --output - >"$folder/full" 2>"$work/err"
  check "stdout on a full device: status 1" test $? -eq 1
  check "stdout on a full device: named" grep -qxF "pelimor-render: cannot write standard output: No space left on device" "$work/err"
  "$render" --help >"$folder/full" 2>"$work/err"
  check "help to a full device: status 1" test $? -eq 1
  check "help to a full device: named" grep -qxF "pelimor-render: cannot write standard output: No space left on device" "$work/err"
else
  skip "device nodes: this test may not make them (needs root)"
fi

finish_checks
