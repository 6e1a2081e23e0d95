#!/usr/bin/env bash
# Replays one fuzzer's committed corpus: builds the fuzzers (into the
# directory given, default build-fuzz/) and runs NAME_fuzzer once over each
# file in tests/fuzz/corpus/NAME/, with no fuzzing; an input that fails is
# left in the build directory's artifacts/. Run by CTest; exits 77
# (skipped) when there is no clang++.
# usage: replay.sh NAME [BUILD_DIR]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/fuzzers.sh"
name=${1:?usage: replay.sh NAME [BUILD_DIR]}
fuzz_pick_names "$name"
fuzz_build "${2:-}"
build_dir=$fuzz_build_dir

shopt -s nullglob
inputs=("$(fuzz_corpus "$name")"/*)
if [[ ${#inputs[@]} -eq 0 ]]; then
  echo "$0: tests/fuzz/corpus/$name/ holds no inputs" >&2
  exit 1
fi
mkdir -p "$build_dir/artifacts"
# libFuzzer's own statuses for a crash (77) and a timeout (70) would read to
# CTest as a skip: any failure is status 1 here.
"$build_dir/${name}_fuzzer" -rss_limit_mb=2048 -timeout=60 -error_exitcode=1 -timeout_exitcode=1 \
  -artifact_prefix="$build_dir/artifacts/$name-" "${inputs[@]}"
echo "Replayed ${#inputs[@]} $name inputs: no failure."
