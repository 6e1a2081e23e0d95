#!/usr/bin/env bash
# What a fuzzer's committed corpus reaches, function by function: builds the
# fuzzers for the report (-O0, nothing inlined, into build-fuzz-report/),
# replays tests/fuzz/corpus/NAME/ with libFuzzer's -print_coverage=1, and
# prints its COVERED_FUNC and UNCOVERED_FUNC lines for the source files
# whose paths match PATTERN (an extended regular expression; default: all),
# then how many functions of those the corpus enters.
# usage: coverage.sh NAME [PATTERN]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/fuzzers.sh"
name=${1:?usage: coverage.sh NAME [PATTERN]}
pattern=${2:-.}
fuzz_pick_names "$name"
PELIMOR_FUZZ_REPORT=1 fuzz_build "${FUZZ_REPORT_DIR:-$root/build-fuzz-report}"
build_dir=$fuzz_build_dir

report=$build_dir/coverage-$name.txt
"$build_dir/${name}_fuzzer" -runs=0 -print_coverage=1 -rss_limit_mb=4096 -timeout=600 \
  "$(fuzz_corpus "$name")" >"$report" 2>&1
grep -E '^(COVERED|UNCOVERED)_FUNC' "$report" | grep -E -- "$pattern" | sed -E "s|$root/||g" \
  >"$report.functions" || true
cat "$report.functions"
echo "$(grep -c '^COVERED' "$report.functions" || true) of $(wc -l <"$report.functions")" \
  "functions entered; the whole printout is in $report"
