#!/usr/bin/env bash
# Runs the x86-64 and the arm64 pelimor-digest on the same window and
# passes, the arm64 one under qemu-aarch64-static, and passes when both
# print the same digest of the pixels.
#
#   tests/arm64/compare.sh NATIVE_DIGEST ARM64_DIGEST WIDTH HEIGHT PASSES LEFT TOP RIGHT BOTTOM
set -euo pipefail

if [[ $# -ne 9 ]]; then
  echo "usage: $0 NATIVE_DIGEST ARM64_DIGEST WIDTH HEIGHT PASSES LEFT TOP RIGHT BOTTOM" >&2
  exit 2
fi
native_tool=$1
arm64_tool=$2
shift 2

# The ELF machine field (bytes 18 and 19): 0xb7 is AArch64. Anything else
# would compare a build with itself.
machine=$(od -An -tx1 -j18 -N2 "$arm64_tool" | tr -d ' ')
if [[ "$machine" != b700 ]]; then
  echo "$arm64_tool is not an arm64 program (ELF machine $machine)" >&2
  exit 1
fi

native=$("$native_tool" "$@")
start=$(date +%s%N)
emulated=$(qemu-aarch64-static "$arm64_tool" "$@")
milliseconds=$((($(date +%s%N) - start) / 1000000))
echo "x86-64: $native"
echo "arm64:  $emulated (${milliseconds} ms under qemu)"
if [[ "$native" != "$emulated" ]]; then
  echo "the arm64 build drew other pixels" >&2
  exit 1
fi
