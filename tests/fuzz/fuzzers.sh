# The fuzz set-up, sourced by every fuzz script (run.sh, merge.sh,
# replay.sh, coverage.sh) and read by tests/fuzz/CMakeLists.txt for the list
# of fuzzers: which fuzzers there are and their corpora, how each runs, and
# the clang build of them (tests/fuzz/harness) in its build directory.
# NAME_fuzzer in the build directory is a fuzzer, tests/fuzz/corpus/NAME/ its
# committed corpus:
#   surface    the drawing surface off screen, as the renderer uses it
#   screen     the drawing surface as a window drives it on screen: its
#              framebuffer, pacing on a fake clock, and the pass replay
#   arguments  both programs' command lines and environment

fuzz_names=(surface screen arguments)

# The top of the checkout; the build directory the fuzz scripts share,
# build-fuzz/ there unless FUZZ_BUILD_DIR names another.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
fuzz_build_dir=${FUZZ_BUILD_DIR:-$root/build-fuzz}

# fuzz_corpus NAME: the committed corpus of a fuzzer.
fuzz_corpus() { echo "$root/tests/fuzz/corpus/$1"; }

# fuzz_pick_names [NAME...]: sets fuzz_picked to the fuzzers named, all of
# them when none is; exits 2 when a name is no fuzzer's.
fuzz_pick_names() {
  local name each known
  fuzz_picked=("$@")
  ((${#fuzz_picked[@]})) || fuzz_picked=("${fuzz_names[@]}")
  for name in "${fuzz_picked[@]}"; do
    known=0
    for each in "${fuzz_names[@]}"; do [[ "$name" == "$each" ]] && known=1; done
    if [[ $known -eq 0 ]]; then
      echo "$0: no fuzzer named '$name' (there are: ${fuzz_names[*]})" >&2
      exit 2
    fi
  done
}

# fuzz_options NAME: sets fuzz_options_list to the libFuzzer options NAME
# runs and merges with. Inputs are kept small enough that one runs in a few
# milliseconds under the sanitizers; slow ones get less of the time.
fuzz_options() {
  fuzz_options_list=(-rss_limit_mb=2048 -timeout=30 -entropic_scale_per_exec_time=1)
  case $1 in
    surface) fuzz_options_list+=(-max_len=512) ;;
    screen) fuzz_options_list+=(-max_len=1024) ;;
    arguments) fuzz_options_list+=(-max_len=256 -dict="$root/tests/fuzz/arguments.dict") ;;
  esac
}

# fuzz_build [DIR]: builds the fuzzers with clang++ into DIR (default
# $fuzz_build_dir) and sets fuzz_build_dir to it, made absolute; the build's
# own output goes to stderr. Several callers may share the directory: the
# build holds a lock on it. PELIMOR_FUZZ_REPORT=1 configures a new build for
# coverage.sh's report instead; PELIMOR_FUZZ_CXX names the compiler. Exits
# 77 (a skip, to CTest) when there is no clang++, which the package check
# installs for `make test` and `make fuzz`, and 1 when the build fails.
fuzz_build() {
  local clangxx=${PELIMOR_FUZZ_CXX:-} candidate report=OFF
  if [[ -z "$clangxx" ]]; then
    for candidate in clang++ clang++-14; do
      if command -v "$candidate" >/dev/null 2>&1; then
        clangxx=$(command -v "$candidate")
        break
      fi
    done
  fi
  if [[ -z "$clangxx" ]]; then
    echo "$0: no clang++ found; install clang and libclang-rt-14-dev (scripts/ensure-packages.sh test)" >&2
    exit 77
  fi
  [[ "${PELIMOR_FUZZ_REPORT:-0}" == 1 ]] && report=ON
  mkdir -p "${1:-$fuzz_build_dir}"
  fuzz_build_dir=$(cd "${1:-$fuzz_build_dir}" && pwd)
  if ! {
    flock 9 &&
      { [[ -f "$fuzz_build_dir/CMakeCache.txt" ]] ||
        cmake -S "$root/tests/fuzz/harness" -B "$fuzz_build_dir" -DCMAKE_CXX_COMPILER="$clangxx" \
          -DPELIMOR_FUZZ_REPORT="$report"; } &&
      cmake --build "$fuzz_build_dir" -j"$(nproc 2>/dev/null || echo 2)"
  } 9>"$fuzz_build_dir/.build-lock" >&2; then
    echo "$0: the fuzzers did not build" >&2
    exit 1
  fi
}
