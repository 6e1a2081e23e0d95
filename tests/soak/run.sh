#!/usr/bin/env bash
# `make soak`: the long-running check. Runs pelimor-soak from the Release
# build (build/, made by `make build`) for SOAK_PASSES passes, default 2,000:
# resident memory after pass 10 and after the last must agree within 1 MB,
# and the end-of-pass pen colours and pictures must repeat every 23 passes
# throughout. SOAK_BUILD_DIR names another build directory.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
soak=${SOAK_BUILD_DIR:-$root/build}/pelimor-soak
passes=${SOAK_PASSES:-2000}
if [[ ! -x "$soak" ]]; then
  echo "$0: $soak is not built; run \`make build\` first" >&2
  exit 1
fi
exec "$soak" --passes "$passes"
