#!/usr/bin/env bash
# pelimor-render from the outside: exit statuses, the one-line complaint on
# stderr, nothing left at the output path on failure, and a picture of the
# requested client size on success.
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
  passed=$((passed + 1))
}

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
check unwritable 2 "cannot write" --size 10x10 --output "$work/no/such/dir/pic.png"
no_file unwritable-leaves-nothing "$work/no/such/dir/pic.png"
check directory-as-output 2 "cannot write" --size 10x10 --output "$work"
check help 0 "" --help
if grep -q -- "--frame L,T,R,B" "$work/out"; then passed=$((passed + 1)); else
  echo "FAIL help: usage not shown"; failures=$((failures + 1)); fi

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

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
