# The tests' checks and their count, sourced by every test written in shell
# (the X11 and Wayland harnesses, the command-line tests, the install and
# package checks, the package script's test). It owns what a check is, how
# it is counted and said, the summary line and the exit status:
#   check NAME COMMAND...   the command's success is the check's; what the
#                           command prints (a diff, cmp's line) is the detail
#   pass NAME / fail NAME   a check the caller decided; `cond || fail NAME`
#                           counts only the failure
#   skip NAME               a check this machine cannot make, and why
#   abort NAME              a failure after which nothing can be checked:
#                           fails and finishes
#   finish_checks           "N passed, M failed, K skipped" (passes and skips
#                           when any were counted); exits 1 if anything
#                           failed, else 0
# and what several tests expect of a file a program wrote:
#   one_line FILE           exactly one line
#   no_raw_controls FILE    no control character but newline (escaped text)
# Each result is one line, "ok: NAME", "FAIL: NAME" or "SKIP: NAME", given to
# check_report, which a test may redefine (the X11 harness stamps the time).
# Sourced from a script's own folder, as
#   source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"
# so that it is found wherever the checkout is and whoever runs the script.

checks_passed=0
checks_failed=0
checks_skipped=0

check_report() { echo "$*"; }

pass() {
  check_report "ok: $*"
  checks_passed=$((checks_passed + 1))
}

fail() {
  check_report "FAIL: $*"
  checks_failed=$((checks_failed + 1))
}

skip() {
  check_report "SKIP: $*"
  checks_skipped=$((checks_skipped + 1))
}

check() {
  local name=$1
  shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}

finish_checks() {
  local summary="$checks_failed failed"
  ((checks_passed == 0)) || summary="$checks_passed passed, $summary"
  ((checks_skipped == 0)) || summary+=", $checks_skipped skipped"
  check_report "$summary"
  exit $((checks_failed == 0 ? 0 : 1))
}

abort() {
  fail "$*"
  finish_checks
}

one_line() { [ "$(wc -l <"$1")" -eq 1 ]; }

no_raw_controls() { ! LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$1"; }
