#!/usr/bin/env bash
# Builds the fuzzers (tests/fuzz/harness) with clang++ into the directory
# given, default build-fuzz/ at the top of the checkout, and prints that
# directory. Several callers may share it: the build holds a lock on it.
# PELIMOR_FUZZ_REPORT=1 builds them for tests/fuzz/coverage.sh instead.
# Exits 77 when there is no clang++ (the package check installs it for
# `make test` and `make fuzz`).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build_dir=${1:-$root/build-fuzz}

clangxx=${PELIMOR_FUZZ_CXX:-}
if [[ -z "$clangxx" ]]; then
  for candidate in clang++ clang++-14; do
    if command -v "$candidate" >/dev/null 2>&1; then
      clangxx=$(command -v "$candidate")
      break
    fi
  done
fi
if [[ -z "$clangxx" ]]; then
  echo "$0: no clang++ found; install clang and libclang-rt-14-dev (scripts/ensure-packages.sh test)" >&2
  exit 77
fi

mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)
{
  flock 9
  if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
    report=OFF
    [[ "${PELIMOR_FUZZ_REPORT:-0}" == 1 ]] && report=ON
    cmake -S "$root/tests/fuzz/harness" -B "$build_dir" -DCMAKE_CXX_COMPILER="$clangxx" \
      -DPELIMOR_FUZZ_REPORT="$report" >&2
  fi
  cmake --build "$build_dir" -j"$(nproc 2>/dev/null || echo 2)" >&2
} 9>"$build_dir/.build-lock"
echo "$build_dir"
