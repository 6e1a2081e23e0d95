#!/usr/bin/env bash
# Folds the inputs `make fuzz` has found (build-fuzz/corpus/) into the
# committed corpus, tests/fuzz/corpus/, and keeps it small: the fuzzer's
# -merge=1 picks, from both, the fewest and smallest inputs that together
# reach everything either reaches, and those replace the committed corpus
# (commit the change). FUZZ_BUILD_DIR names another build directory.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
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
merged=$build_dir/merged
rm -rf "$merged"
mkdir -p "$found" "$merged" "$build_dir/artifacts"
(cd "$build_dir" && "$fuzzer" -merge=1 -max_len=512 -timeout=30 -rss_limit_mb=2048 \
  -artifact_prefix="$build_dir/artifacts/" "$merged" "$seeds" "$found") >"$build_dir/merge.log" 2>&1 || {
  echo "$0: the merge failed; see $build_dir/merge.log" >&2
  exit 1
}
before=$(find "$seeds" -type f | wc -l)
find "$seeds" -type f -delete
cp "$merged"/* "$seeds"/
echo "tests/fuzz/corpus: $before inputs before, $(find "$seeds" -type f | wc -l) now," \
  "$(du -sk "$seeds" | cut -f1) KB."
