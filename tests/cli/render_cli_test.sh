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
failures=0
passed=0

check() {  # name expected-status expected-stderr-part args...
  local name=$1 status=$2 mention=$3
  shift 3
  "$render" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  local lines
  lines=$(wc -l <"$work/err")
  if [ "$got" -ne "$status" ]; then
    echo "FAIL $name: status $got, expected $status"; failures=$((failures + 1)); return
  fi
  if [ -n "$mention" ] && ! grep -qF -- "$mention" "$work/err"; then
    echo "FAIL $name: stderr lacks '$mention': $(cat "$work/err")"; failures=$((failures + 1)); return
  fi
  if [ "$status" -ne 0 ] && [ "$lines" -ne 1 ]; then
    echo "FAIL $name: expected one line on stderr, got $lines"; failures=$((failures + 1)); return
  fi
  if [ "$status" -ne 0 ] && ! head -c 16 "$work/err" | grep -q '^pelimor-render: '; then
    echo "FAIL $name: the message does not start with the program's name"; failures=$((failures + 1)); return
  fi
  if LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$work/err"; then
    echo "FAIL $name: a raw control character on stderr"; failures=$((failures + 1)); return
  fi
  passed=$((passed + 1))
}

expect() {  # name condition...
  local name=$1
  shift
  if "$@"; then passed=$((passed + 1)); else echo "FAIL $name"; failures=$((failures + 1)); fi
}

picture_size() { identify -format '%wx%h' "$1" 2>/dev/null; }

no_file() {  # name path
  if [ -e "$2" ] || compgen -G "$2.*" >/dev/null; then
    echo "FAIL $1: something was left at $2"; failures=$((failures + 1))
  else
    passed=$((passed + 1))
  fi
}

out=$work/pic.png
check missing-size 2 "--size WxH is required" --output "$out"
check garbled-size 2 "--size takes WxH" --size 12by7 --output "$out"
check huge-size 2 "--size takes WxH" --size 4294967296x10 --output "$out"
check garbled-frame 2 "--frame takes" --size 10x10 --frame 1,2 --output "$out"
check no-client 2 "no client area" --size 10x10 --frame 5,0,5,0 --output "$out"
check negative-passes 2 "--passes takes" --size 10x10 --passes -3 --output "$out"
check unknown-option 2 "unknown option" --size 10x10 --speed 3 --output "$out"
no_file bad-arguments-leave-nothing "$out"
check escaped-argument 2 "not '1\x1b[2Jx2'" --size $'1\e[2Jx2' --output "$out"
check escaped-option 2 "unknown option '--\x9b31m'" $'--\x9b31m'
check unwritable 1 "cannot write $work/no/such/dir/pic.png: No such file or directory" \
  --size 10x10 --output "$work/no/such/dir/pic.png"
no_file unwritable-leaves-nothing "$work/no/such/dir/pic.png"
check directory-as-output 1 "cannot write $work: Is a directory" --size 10x10 --output "$work"
check help 0 "" --help
if grep -q -- "--frame L,T,R,B" "$work/out"; then passed=$((passed + 1)); else
  echo "FAIL help: usage not shown"; failures=$((failures + 1)); fi
# Standard output that cannot be written: status 1, as GNU tools give.
"$render" --help >&- 2>"$work/err"
expect "help to a closed stdout: status 1" test $? -eq 1
expect "help to a closed stdout: named" grep -qF "pelimor-render: cannot write standard output: Bad file descriptor" "$work/err"
# Memory that runs out: said with the picture's size (the client area). The
# address space is limited so that the attempt fails at once on any machine.
# AddressSanitizer's operator new ends the program itself when memory runs
# out (and needs more address space than such a limit leaves), so a build
# with it leaves this case to the others.
if LC_ALL=C grep -q __asan_init "$render"; then
  echo "SKIP out of memory: AddressSanitizer's operator new does not throw"
else
  (ulimit -v 1000000 && exec "$render" --size 100000x100020 --frame 0,20,0,0 --output "$out") \
    2>"$work/err"
  expect "out of memory: status 1" test $? -eq 1
  expect "out of memory: said" grep -qxF "pelimor-render: not enough memory for a 100000 x 100000 picture" "$work/err"
  no_file out-of-memory-leaves-nothing "$out"
fi

check renders 0 "" --size 64x40 --frame 2,10,2,2 --passes 1 --output "$out"
size=$(identify -format '%wx%h' "$out" 2>/dev/null)
if [ "$size" = "60x28" ]; then passed=$((passed + 1)); else
  echo "FAIL renders: picture is '$size', expected the 60x28 client area"; failures=$((failures + 1)); fi
check zero-passes 0 "" --size 8x8 --passes 0 --output "$work/black.png"
colours=$(convert "$work/black.png" -format '%k' info: 2>/dev/null)
if [ "$colours" = "1" ]; then passed=$((passed + 1)); else
  echo "FAIL zero-passes: expected a plain black picture, got $colours colours"; failures=$((failures + 1)); fi
# Stderr is not a terminal here, so no progress is shown.
check quiet-progress 0 "" --size 16x16 --passes 2 --output "$out"
if [ -s "$work/err" ]; then echo "FAIL quiet-progress: stderr not empty"; failures=$((failures + 1)); else
  passed=$((passed + 1)); fi

# Where the picture goes. A regular file is replaced whole, keeping its
# permissions, and a neighbour with the name a careless writer would use
# for its file in the making is not touched, even a link to another file.
folder=$work/where
mkdir "$folder"
echo "the old picture" >"$folder/pic.png"
chmod 640 "$folder/pic.png"
echo "keep" >"$folder/victim"
ln -s victim "$folder/pic.png.partial"
check replaces-a-file 0 "" --size 12x10 --output "$folder/pic.png"
expect "replaces a file: the picture" test "$(picture_size "$folder/pic.png")" = 12x10
expect "replaces a file: permissions kept" test "$(stat -c %a "$folder/pic.png")" = 640
expect "replaces a file: planted link left alone" test -L "$folder/pic.png.partial"
expect "replaces a file: its target left alone" test "$(cat "$folder/victim")" = keep
expect "replaces a file: nothing else in the folder" test "$(ls -A "$folder" | wc -l)" -eq 3
# A link stays a link; the file it names is replaced.
ln -s pic.png "$folder/link.png"
check through-a-link 0 "" --size 9x8 --output "$folder/link.png"
expect "through a link: still a link" test "$(readlink "$folder/link.png")" = pic.png
expect "through a link: its file replaced" test "$(picture_size "$folder/pic.png")" = 9x8
# The longest name the folder takes.
long=$(printf 'n%.0s' $(seq "$(getconf NAME_MAX "$folder")"))
check longest-name 0 "" --size 5x5 --output "$folder/$long"
expect "longest name: the picture" test "$(picture_size "$folder/$long")" = 5x5
# Standard output, a FIFO: written directly.
check to-stdout 0 "" --size 7x6 --output -
expect "to stdout: the picture" test "$(picture_size "$work/out")" = 7x6
mkfifo "$folder/pipe"
cat "$folder/pipe" >"$work/from-pipe.png" &
reader=$!
check to-a-fifo 0 "" --size 6x4 --output "$folder/pipe"
wait "$reader"
expect "to a fifo: the picture" test "$(picture_size "$work/from-pipe.png")" = 6x4
expect "to a fifo: still a fifo" test -p "$folder/pipe"
# Device nodes like the machine's null and full devices, made here.
if mknod "$folder/null" c 1 3 2>/dev/null && mknod "$folder/full" c 1 7 2>/dev/null &&
  : >"$folder/null" 2>/dev/null; then
  check to-a-null-device 0 "" --size 8x8 --output "$folder/null"
  check to-a-full-device 1 "cannot write $folder/full: No space left on device" \
    --size 8x8 --output "$folder/full"
  expect "full device: still a device" test -c "$folder/full"
  "$render" --size 8x8 --output - >"$folder/full" 2>"$work/err"
  expect "stdout on a full device: status 1" test $? -eq 1
  expect "stdout on a full device: named" grep -qxF "pelimor-render: cannot write standard output: No space left on device" "$work/err"
  "$render" --help >"$folder/full" 2>"$work/err"
  expect "help to a full device: status 1" test $? -eq 1
  expect "help to a full device: named" grep -qxF "pelimor-render: cannot write standard output: No space left on device" "$work/err"
else
  echo "SKIP device nodes: this test may not make them (needs root)"
fi

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
