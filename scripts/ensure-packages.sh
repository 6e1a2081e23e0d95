#!/usr/bin/env bash
# Makes sure the Debian packages that Pelimor's build or test run needs are
# installed.
#
#   scripts/ensure-packages.sh [build|test|bench] [EXTRA_PACKAGE...]
#
#   build  the compiler, CMake and the libraries the program, the headless
#          renderer, the unit tests and the benchmarks link against (default)
#   test   all of build, plus the X server, window manager, X tools, image
#          tools, XScreenSaver, clang and clang-format that the full test suite,
#          the fuzzers and the format check use,
#          the Debian tools that make and check the package (dpkg-dev,
#          lintian, man-db, xmllint), and the arm64 cross compiler and
#          emulator of the arm64 tests
#   bench  all of build, plus what `make bench` runs the program beside: the
#          X server and window manager, taskset (util-linux), and the
#          classic line savers qix and helix (xscreensaver-data-extra)
#
# When everything is there it prints nothing and exits 0 without touching
# apt. Otherwise it installs what is missing with apt-get (as root, or through
# `sudo -n` when that needs no password); when it cannot, it prints the one
# command to run and exits 1. Exit 2 means a bad argument.
#
# Environment:
#   PELIMOR_NO_INSTALL=1  never install; report what is missing and exit 1
#   PELIMOR_EXTRA_PACKAGES  more package names to require (space-separated)
set -euo pipefail

build_packages=(g++ cmake make pkg-config libxcb1-dev libxcb-shm0-dev libxcb-randr0-dev
  libwayland-dev libxkbcommon-dev wayland-protocols libpng-dev libgtest-dev libbenchmark-dev)
test_packages=(xvfb openbox xdotool wmctrl x11-utils imagemagick x11-apps clang libclang-rt-14-dev clang-format
  desktop-file-utils dpkg-dev lintian man-db libxml2-utils xscreensaver strace dbus-x11
  sway grim wtype jq weston g++-aarch64-linux-gnu qemu-user-static)
bench_packages=(xvfb openbox util-linux xscreensaver-data-extra)

usage() {
  echo "usage: $0 [build|test|bench] [EXTRA_PACKAGE...]" >&2
  exit 2
}

set_name=build
if [[ $# -gt 0 ]]; then
  set_name=$1
  shift
fi
case "$set_name" in
  build) wanted=("${build_packages[@]}") ;;
  test) wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
  bench) wanted=("${build_packages[@]}" "${bench_packages[@]}") ;;
  -h | --help) usage ;;
  *)
    echo "$0: unknown package set '$set_name'" >&2
    usage
    ;;
esac
for name in "$@" ${PELIMOR_EXTRA_PACKAGES:-}; do
  # Debian package names: lower case letters, digits and + - . only.
  if [[ ! "$name" =~ ^[a-z0-9][a-z0-9+.-]+$ ]]; then
    echo "$0: '$name' is not a package name" >&2
    exit 2
  fi
  wanted+=("$name")
done

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "$0: dpkg-query not found; not a Debian system, so the packages are not checked." >&2
  echo "$0: needed: ${wanted[*]}" >&2
  exit 0
fi

# One dpkg-query call for the whole list. Unknown names only produce a message
# on stderr (and a non-zero exit), which leaves them out of the installed set.
declare -A installed=()
while read -r name status; do
  if [[ "$status" == installed ]]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${wanted[@]}" 2>/dev/null || true)

missing=()
for name in "${wanted[@]}"; do
  [[ -n "${installed[$name]:-}" ]] || missing+=("$name")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

install_line="apt-get install -y ${missing[*]}"
[[ $(id -u) -eq 0 ]] || install_line="sudo $install_line"
echo "Missing packages: ${missing[*]}" >&2

as_root=()
if [[ "${PELIMOR_NO_INSTALL:-}" == 1 ]]; then
  as_root=(none)
elif [[ $(id -u) -eq 0 ]]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  as_root=(none)
fi
if [[ "${as_root[*]}" == none ]]; then
  echo "Install them with:" >&2
  echo "  $install_line" >&2
  exit 1
fi

apt_get=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -qq -o Dpkg::Use-Pty=0
  -o DPkg::Lock::Timeout=300)
echo "Installing them ..." >&2
# A failed update still leaves the old lists, which may do.
"${apt_get[@]}" update >/dev/null || echo "$0: apt-get update failed; trying the install anyway" >&2
if ! "${apt_get[@]}" install -y "${missing[@]}" >/dev/null; then
  echo "$0: apt-get could not install: ${missing[*]}" >&2
  echo "Install them with:" >&2
  echo "  $install_line" >&2
  exit 1
fi
echo "Installed: ${missing[*]}" >&2
