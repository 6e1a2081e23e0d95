#!/usr/bin/env bash
# Replays one fuzzer's committed corpus: builds the fuzzers (into the
# directory given, default build-fuzz/) and runs NAME_fuzzer once over each
# file in tests/fuzz/corpus/NAME/, with no fuzzing; an input that fails is
# left in the build directory's artifacts/. Run by CTest; exits 77
# (skipped) when there is no clang++.
# usage: replay.sh NAME [BUILD_DIR]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/tests/fuzz/fuzzers.sh"
name=${1:?usage: replay.sh NAME [BUILD_DIR]}
fuzz_check_names "$name"
status=0
build_dir=$(bash "$root/tests/fuzz/build.sh" "${2:-$root/build-fuzz}") || status=$?
[[ $status -eq 0 ]] || exit "$status"

shopt -s nullglob
inputs=("$root/tests/fuzz/corpus/$name"/*)
if [[ ${#inputs[@]} -eq 0 ]]; then
  echo "$0: tests/fuzz/corpus/$name/ holds no inputs" >&2
  exit 1
fi
mkdir -p "$build_dir/artifacts"
"$build_dir/${name}_fuzzer" -rss_limit_mb=2048 -timeout=60 \
  -artifact_prefix="$build_dir/artifacts/$name-" "${inputs[@]}"
echo "Replayed ${#inputs[@]} $name inputs: no failure."
