#!/usr/bin/env bash
# The sources' format, as .clang-format at the top of the tree says.
#
#   scripts/format.sh           formats every C++ source and header in place
#   scripts/format.sh --check   changes nothing; names each file that differs
#                               from its formatted self and exits 1 if any does
#
# The sources are the .cpp and .h files under the project's own folders
# (build trees, fuzz corpora and the vendored protocols are not sources).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode=fix
case "${1:-}" in
  "") ;;
  --check) mode=check ;;
  *)
    echo "usage: $0 [--check]" >&2
    exit 2
    ;;
esac

format=$(command -v clang-format || true)
if [[ -z "$format" ]]; then
  echo "$0: clang-format is not installed (scripts/ensure-packages.sh test installs it)" >&2
  exit 1
fi

cd "$root"
mapfile -d '' sources < <(find app figure platform tools tests bench packaging \
  -type f \( -name '*.cpp' -o -name '*.h' \) -not -path 'tests/fuzz/corpus/*' -print0 | sort -z)

if [[ "$mode" == fix ]]; then
  "$format" -i "${sources[@]}"
  exit 0
fi
differ=0
for source in "${sources[@]}"; do
  if ! "$format" "$source" | cmp -s - "$source"; then
    echo "not formatted: $source (scripts/format.sh formats it)"
    differ=$((differ + 1))
  fi
done
echo "${#sources[@]} sources, $differ not formatted"
[[ "$differ" -eq 0 ]]
