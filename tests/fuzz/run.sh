#!/usr/bin/env bash
# `make fuzz`: builds the fuzzers into build-fuzz/ and runs each one named
# (default: all of them, one after another; see fuzzers.sh) for
# FUZZ_SECONDS seconds (default 60), starting from its committed corpus in
# tests/fuzz/corpus/NAME/. Everything it writes stays in the build
# directory: the inputs found on the way gather in build-fuzz/corpus/NAME/
# from run to run, each run's log is build-fuzz/NAME.log, and a failure
# leaves its input in build-fuzz/artifacts/ and exits non-zero with the
# command that replays it. tests/fuzz/merge.sh folds the inputs found into
# the committed corpus. FUZZ_BUILD_DIR names another build directory.
# usage: run.sh [NAME...]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/fuzzers.sh"
fuzz_pick_names "$@"
seconds=${FUZZ_SECONDS:-60}
if [[ ! "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "$0: FUZZ_SECONDS must be a whole number of seconds, not '$seconds'" >&2
  exit 2
fi

fuzz_build
build_dir=$fuzz_build_dir

artifacts=$build_dir/artifacts
mkdir -p "$artifacts"
for name in "${fuzz_picked[@]}"; do
  fuzzer=$build_dir/${name}_fuzzer
  found=$build_dir/corpus/$name
  mkdir -p "$found"
  fuzz_options "$name"
  echo "Fuzzing $name for ${seconds}s (log: $build_dir/$name.log) ..."
  status=0
  (cd "$build_dir" && "$fuzzer" "${fuzz_options_list[@]}" -print_final_stats=1 \
    -artifact_prefix="$artifacts/$name-" -max_total_time="$seconds" \
    "$found" "$(fuzz_corpus "$name")") >"$build_dir/$name.log" 2>&1 || status=$?
  grep -E '^#[0-9]+ +DONE|^stat::(number_of_executed_units|average_exec_per_sec)' \
    "$build_dir/$name.log" || true
  if [[ $status -ne 0 ]]; then
    tail -n 40 "$build_dir/$name.log" >&2
    echo "$0: the $name fuzzer failed (status $status); the input is in $artifacts/" >&2
    echo "replay it with: $fuzzer $artifacts/$name-<file>" >&2
    exit 1
  fi
  echo "No failure. $(find "$found" -type f | wc -l) inputs found so far are in $found/."
done
echo "bash tests/fuzz/merge.sh folds those that reach new code into tests/fuzz/corpus/."
