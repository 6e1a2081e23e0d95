#!/usr/bin/env bash
# Folds the inputs `make fuzz` has found (build-fuzz/corpus/NAME/) into the
# committed corpus, tests/fuzz/corpus/NAME/, for each fuzzer named (default:
# all), and keeps it small: the fuzzer's -merge=1 picks, from both, the
# fewest and smallest inputs that together reach everything either reaches
# (each edge, and how often it is taken), and those replace the committed
# corpus (commit the change).
# FUZZ_BUILD_DIR names another build directory.
# usage: merge.sh [NAME...]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/fuzzers.sh"
fuzz_pick_names "$@"
fuzz_build
build_dir=$fuzz_build_dir

mkdir -p "$build_dir/artifacts"
for name in "${fuzz_picked[@]}"; do
  seeds=$(fuzz_corpus "$name")
  found=$build_dir/corpus/$name
  merged=$build_dir/merged/$name
  rm -rf "$merged"
  mkdir -p "$seeds" "$found" "$merged"
  fuzz_options "$name"
  (cd "$build_dir" && "$build_dir/${name}_fuzzer" -merge=1 "${fuzz_options_list[@]}" \
    -artifact_prefix="$build_dir/artifacts/$name-" "$merged" "$seeds" "$found") \
    >"$build_dir/merge-$name.log" 2>&1 || {
    echo "$0: the merge of $name failed; see $build_dir/merge-$name.log" >&2
    exit 1
  }
  before=$(find "$seeds" -type f | wc -l)
  find "$seeds" -type f -delete
  cp "$merged"/* "$seeds"/
  echo "tests/fuzz/corpus/$name: $before inputs before, $(find "$seeds" -type f | wc -l) now," \
    "$(du -sk "$seeds" | cut -f1) KB."
done
