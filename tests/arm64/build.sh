#!/usr/bin/env bash
# Builds pelimor-digest for arm64: the same sources and flags as the
# x86-64 build, configured with PELIMOR_DIGEST_ONLY and the cross toolchain
# beside this script, into a folder of its own. A second run rebuilds only
# what changed.
#
#   tests/arm64/build.sh SOURCE_DIR BUILD_DIR
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 SOURCE_DIR BUILD_DIR" >&2
  exit 2
fi
source_dir=$1
build_dir=$2

for needed in aarch64-linux-gnu-g++:g++-aarch64-linux-gnu qemu-aarch64-static:qemu-user-static; do
  if ! command -v "${needed%%:*}" >/dev/null 2>&1; then
    echo "$0: ${needed%%:*} not found; install the package ${needed#*:}" >&2
    exit 1
  fi
done

mkdir -p "$build_dir"
cmake -S "$source_dir" -B "$build_dir" --toolchain "$source_dir/tests/arm64/aarch64-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DPELIMOR_DIGEST_ONLY=ON >"$build_dir/configure.log" 2>&1 ||
  { cat "$build_dir/configure.log" >&2; exit 1; }
cmake --build "$build_dir" -j2 --target pelimor-digest
