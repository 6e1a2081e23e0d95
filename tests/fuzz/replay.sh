#!/usr/bin/env bash
# Replays the committed fuzz corpus: builds the drawing-surface fuzzer (into
# the directory given, default build-fuzz/) and runs it once over each file in
# tests/fuzz/corpus/, with no fuzzing; an input that fails is left in the
# build directory's artifacts/. Run by CTest; exits 77 (skipped) when there is
# no clang++.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build_dir=${1:-$root/build-fuzz}
status=0
fuzzer=$(bash "$root/tests/fuzz/build.sh" "$build_dir") || status=$?
[[ $status -eq 0 ]] || exit "$status"

shopt -s nullglob
inputs=("$root"/tests/fuzz/corpus/*)
if [[ ${#inputs[@]} -eq 0 ]]; then
  echo "$0: tests/fuzz/corpus/ holds no inputs" >&2
  exit 1
fi
mkdir -p "$build_dir/artifacts"
"$fuzzer" -rss_limit_mb=2048 -timeout=60 -artifact_prefix="$build_dir/artifacts/" "${inputs[@]}"
echo "Replayed ${#inputs[@]} inputs: no failure."
