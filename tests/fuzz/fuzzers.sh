# The fuzzers and how each runs, for build.sh's callers (sourced; needs
# $root, the top of the checkout). NAME_fuzzer in the build directory is a
# fuzzer, tests/fuzz/corpus/NAME/ its committed corpus:
#   surface    the drawing surface off screen, as the renderer uses it
#   screen     the drawing surface as a window drives it on screen: its
#              framebuffer, pacing on a fake clock, and the pass replay
#   arguments  both programs' command lines and environment

fuzz_names=(surface screen arguments)

# Checks that every name given is a fuzzer's; exits 2 otherwise.
fuzz_check_names() {
  local name known
  for name in "$@"; do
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
