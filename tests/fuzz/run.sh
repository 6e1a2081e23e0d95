#!/usr/bin/env bash
# `make fuzz`: builds the drawing-surface fuzzer into build-fuzz/ and runs it
# for FUZZ_SECONDS seconds (default 60), starting from the committed corpus in
# tests/fuzz/corpus/. Everything it writes stays in the build directory: the
# inputs found on the way gather in build-fuzz/corpus/ from run to run, and a
# failure leaves its input in build-fuzz/artifacts/ and exits non-zero with
# the command that replays it. tests/fuzz/merge.sh folds the inputs found
# into the committed corpus. FUZZ_BUILD_DIR names another build directory.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
seconds=${FUZZ_SECONDS:-60}
if [[ ! "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "$0: FUZZ_SECONDS must be a whole number of seconds, not '$seconds'" >&2
  exit 2
fi

build_dir=${FUZZ_BUILD_DIR:-$root/build-fuzz}
mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)
status=0
fuzzer=$(bash "$root/tests/fuzz/build.sh" "$build_dir") || status=$?
if [[ $status -ne 0 ]]; then
  echo "$0: the fuzzer did not build" >&2
  exit 1
fi

seeds=$root/tests/fuzz/corpus
found=$build_dir/corpus
artifacts=$build_dir/artifacts
mkdir -p "$found" "$artifacts"

# Slow inputs (the largest surfaces) get less of the fuzzer's time.
options=(-max_len=512 -timeout=30 -rss_limit_mb=2048 -entropic_scale_per_exec_time=1
  -print_final_stats=1 -artifact_prefix="$artifacts/")
echo "Fuzzing the drawing surface for ${seconds}s ..."
status=0
(cd "$build_dir" && "$fuzzer" "${options[@]}" -max_total_time="$seconds" "$found" "$seeds") ||
  status=$?
if [[ $status -ne 0 ]]; then
  echo "$0: the fuzzer failed (status $status); the input is in $artifacts/" >&2
  echo "replay it with: $fuzzer $artifacts/<file>" >&2
  exit 1
fi
echo "No failure. $(find "$found" -type f | wc -l) inputs found so far are in $found/;"
echo "bash tests/fuzz/merge.sh folds those that reach new code into tests/fuzz/corpus/."
