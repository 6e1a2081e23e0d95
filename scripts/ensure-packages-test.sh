#!/usr/bin/env bash
# Checks scripts/ensure-packages.sh against stand-ins for dpkg-query, apt-get,
# id and sudo, so that every path (all there, install as root, install through
# sudo, no way to install, failed install, bad arguments) runs without
# touching the machine's packages.
set -euo pipefail

script="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/ensure-packages.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The stand-ins read their behaviour from files in $work:
#   state     lines "package status" that dpkg-query knows
#   uid       what `id -u` prints
#   sudo_ok   present: `sudo -n` works
#   apt_fail  present: `apt-get install` fails
# and append what apt-get was asked to do to $work/log.
fake="$work/bin"
mkdir -p "$fake"
cat >"$fake/dpkg-query" <<EOF
#!/bin/bash
# dpkg-query -W -f=FORMAT NAME...: "name status" for each name it knows.
shift 2
rc=0
for name in "\$@"; do
  line=\$(grep -m1 "^\$name " "$work/state" || true)
  if [[ -n "\$line" ]]; then echo "\$line"; else echo "dpkg-query: no packages found matching \$name" >&2; rc=1; fi
done
exit \$rc
EOF
cat >"$fake/apt-get" <<EOF
#!/bin/bash
verb=
for arg in "\$@"; do case "\$arg" in update | install) verb=\$arg ;; esac; done
echo "apt-get frontend=\${DEBIAN_FRONTEND:-} \$*" | sed 's/ -qq -o [^ ]* -o [^ ]*//' >>"$work/log"
[[ \$verb == install && -e "$work/apt_fail" ]] && exit 100
exit 0
EOF
cat >"$fake/id" <<EOF
#!/bin/bash
read -r uid <"$work/uid"
echo "\$uid"
EOF
cat >"$fake/sudo" <<EOF
#!/bin/bash
[[ -e "$work/sudo_ok" && "\$1" == -n ]] || exit 1
shift
echo "sudo \$1" >>"$work/log"
exec "\$@"
EOF
chmod +x "$fake"/*

source "$(dirname "${BASH_SOURCE[0]}")/../tests/lib/checks.sh"
# A failure names the case it is in.
fail_case() { fail "$case_name: $*"; }

# run NAME UID FLAGS EXPECTED_RC ARGS... ; FLAGS is a comma list of
# sudo_ok, apt_fail, no_install, no_dpkg, extra=PKG. Leaves stderr in $err and
# the apt-get log in $log.
run() {
  case_name=$1 uid=$2 flags=$3 expected_rc=$4
  shift 4
  rm -f "$work/log" "$work/sudo_ok" "$work/apt_fail"
  touch "$work/log"
  echo "$uid" >"$work/uid"
  local env_args=(PATH="$fake:$PATH")
  local flag
  for flag in ${flags//,/ }; do
    case "$flag" in
      sudo_ok | apt_fail) touch "$work/$flag" ;;
      no_install) env_args+=(PELIMOR_NO_INSTALL=1) ;;
      # Only the stand-ins on the path, and none for dpkg-query.
      no_dpkg) mv "$fake/dpkg-query" "$fake/dpkg-query.off" && env_args[0]=PATH="$fake" ;;
      extra=*) env_args+=(PELIMOR_EXTRA_PACKAGES="${flag#extra=}") ;;
      -) ;;
      *) echo "bad flag $flag" >&2 && exit 2 ;;
    esac
  done
  local rc=0
  env -u PELIMOR_NO_INSTALL -u PELIMOR_EXTRA_PACKAGES "${env_args[@]}" \
    /bin/bash "$script" "$@" >"$work/out" 2>"$work/err" || rc=$?
  [[ -e "$fake/dpkg-query.off" ]] && mv "$fake/dpkg-query.off" "$fake/dpkg-query"
  err=$(cat "$work/err")
  log=$(cat "$work/log")
  [[ $rc -eq $expected_rc ]] || fail_case "exit $rc, expected $expected_rc; stderr: $err"
  [[ ! -s "$work/out" ]] || fail_case "printed on stdout: $(cat "$work/out")"
}

expect_err() { [[ "$err" == *"$1"* ]] || fail_case "stderr lacks '$1': $err"; }
expect_no_err() { [[ -z "$err" ]] || fail_case "stderr not empty: $err"; }
expect_log() { [[ "$log" == "$1" ]] || fail_case "apt-get log is '$log', expected '$1'"; }
install_line() { sed -n 's/^ *\(sudo \)\{0,1\}apt-get install -y //p' "$work/err"; }

# Nothing installed: the printed line names every package of each set.
: >"$work/state"
run "nothing installed, build set" 0 no_install 1 build
build_set=$(install_line)
for name in g++ cmake make pkg-config libxcb1-dev libxcb-shm0-dev libxcb-randr0-dev \
  libwayland-dev libxkbcommon-dev wayland-protocols libpng-dev libgtest-dev libbenchmark-dev; do
  [[ " $build_set " == *" $name "* ]] || fail_case "build set lacks $name: $build_set"
done
[[ " $build_set " != *" xvfb "* ]] || fail_case "build set has test packages: $build_set"
run "nothing installed, test set" 0 no_install 1 test
test_set=$(install_line)
for name in $build_set xvfb openbox xdotool wmctrl x11-utils imagemagick x11-apps clang \
  libclang-rt-14-dev desktop-file-utils dpkg-dev lintian man-db libxml2-utils xscreensaver \
  strace dbus-x11 sway grim wtype jq; do
  [[ " $test_set " == *" $name "* ]] || fail_case "test set lacks $name: $test_set"
done
run "nothing installed, bench set" 0 no_install 1 bench
bench_set=$(install_line)
for name in $build_set xvfb openbox util-linux xscreensaver-data-extra; do
  [[ " $bench_set " == *" $name "* ]] || fail_case "bench set lacks $name: $bench_set"
done
run "default set is build" 0 no_install 1
[[ "$(install_line)" == "$build_set" ]] || fail_case "default set is '$(install_line)', not build"

# Everything installed.
for name in $test_set; do echo "$name installed"; done >"$work/state"
for uid in 0 1000; do
  for set_name in build test; do
    run "all there, $set_name set, uid $uid" "$uid" - 0 "$set_name"
    expect_no_err
    expect_log ""
  done
done

# One build package and one test package missing, in the states dpkg leaves
# behind: removed with its configuration kept, never installed, unknown.
for missing_state in config-files not-installed unknown; do
  for name in $test_set; do
    case "$name" in
      libpng-dev | xdotool) [[ $missing_state == unknown ]] || echo "$name $missing_state" ;;
      *) echo "$name installed" ;;
    esac
  done >"$work/state"
  suffix="(libpng-dev $missing_state)"

  run "build set, root installs $suffix" 0 - 0 build
  expect_log $'apt-get frontend=noninteractive update\napt-get frontend=noninteractive install -y libpng-dev'
  expect_err "Installed: libpng-dev"

  run "test set, root installs $suffix" 0 - 0 test
  expect_log $'apt-get frontend=noninteractive update\napt-get frontend=noninteractive install -y libpng-dev xdotool'

  run "test set, sudo installs $suffix" 1000 sudo_ok 0 test
  expect_log $'sudo true\nsudo env\napt-get frontend=noninteractive update\nsudo env\napt-get frontend=noninteractive install -y libpng-dev xdotool'

  run "test set, no sudo $suffix" 1000 - 1 test
  expect_log ""
  [[ "$(tail -n1 "$work/err")" == "  sudo apt-get install -y libpng-dev xdotool" ]] ||
    fail_case "last line is '$(tail -n1 "$work/err")'"

  run "test set, told not to install $suffix" 0 no_install 1 test
  expect_log ""
  [[ "$(tail -n1 "$work/err")" == "  apt-get install -y libpng-dev xdotool" ]] ||
    fail_case "last line is '$(tail -n1 "$work/err")'"

  run "test set, install fails $suffix" 0 apt_fail 1 test
  expect_err "could not install: libpng-dev xdotool"
  [[ "$(tail -n1 "$work/err")" == "  apt-get install -y libpng-dev xdotool" ]] ||
    fail_case "last line is '$(tail -n1 "$work/err")'"
done

# Extra packages, by argument and by environment.
for name in $test_set; do echo "$name installed"; done >"$work/state"
echo "hello installed" >>"$work/state"
run "extra argument, installed" 0 - 0 build hello
expect_log ""
run "extra argument, missing" 0 no_install 1 build hello pelimor-none
[[ "$(install_line)" == "pelimor-none" ]] || fail_case "install line '$(install_line)'"
run "extra from environment, missing" 0 no_install,extra=pelimor-none 1 test
[[ "$(install_line)" == "pelimor-none" ]] || fail_case "install line '$(install_line)'"

# Bad arguments.
run "unknown set" 0 - 2 everything
expect_err "unknown package set"
run "not a package name" 0 - 2 build 'x;rm'
expect_err "not a package name"
run "not a package name from environment" 0 extra=Upper 2 build
expect_log ""

# Without dpkg-query there is nothing to check against: warn and go on.
run "no dpkg-query" 0 no_dpkg 0 build
expect_err "not a Debian system"
expect_log ""

finish_checks
