#!/usr/bin/env bash
# CI's verdict on its last pass, the one that runs with only what is left of
# the budget, against stand-ins for the pass: a pass that ends by itself
# gives its own status (137 from a ctest killed by the memory killer fails
# the run); only a pass that timeout ended at the end of the time left is cut
# by the budget, and passes unless a test or a build step failed before the
# cut; a disabled or skipped test is no failure. The output is read as text
# whatever bytes it holds, a locale the machine lacks is no signal of
# timeout's, and a TERM sent to timeout from outside is no cut.
#
#   bash cut_pass_test.sh <path of .ci/cut_pass.sh>
set -uo pipefail
# shellcheck source=.ci/cut_pass.sh
. "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VANTORIA_CI_KILL_AFTER=1
no_cache() { echo "compiler cache: 0 hits, 0 misses"; }

failures=0
# check NAME WANT_STATUS LEFT STAND_IN [TEXT...]: the verdict's status and
# the texts its own lines must hold ("!text": must not hold). cut_pass
# writes the pass's output (kept in the file OUT) and then its verdict, so
# the verdict is what it printed past the pass's output: a text the stand-in
# itself printed (a failed test's name, a failed build step) counts only
# where the verdict lists it. Returns 1 when the case fails, so a case run in
# a subshell (whose count of failures is lost with it) is counted by its
# caller; `case_` does that for every case.
check() {
  local name=$1 want=$2 left=$3 stand_in=$4
  shift 4
  local said status passed_bytes verdict
  cut_pass Stand-in "$left" 4800 "$work/out" no_cache bash -c "$stand_in" >"$work/said" 2>&1
  status=$?
  passed_bytes=$(wc -c <"$work/out")
  local bad=""
  [ "$status" -eq "$want" ] || bad="status $status, wanted $want"
  # What cut_pass printed starts with the pass's own output, byte for byte.
  if ! cmp -s -n "$passed_bytes" "$work/out" "$work/said"; then
    bad="$bad; what it printed does not start with the pass's output"
  fi
  # The verdict's own bytes, searched as they stand: a line that the verdict
  # should have made readable (a NUL or a byte of no character, which it
  # shows as cat -v does) is found only where the verdict did so itself.
  verdict="$work/verdict"
  tail -c +"$((passed_bytes + 1))" "$work/said" >"$verdict"
  for text in "$@"; do
    if [ "${text:0:1}" = "!" ]; then
      if grep -aqF -- "${text:1}" "$verdict"; then bad="$bad; holds \"${text:1}\""; fi
    elif ! grep -aqF -- "$text" "$verdict"; then
      bad="$bad; lacks \"$text\""
    fi
  done
  if [ -n "$bad" ]; then
    echo "FAIL: $name: $bad"
    echo "  the pass's output:"
    cat -v "$work/out" | while IFS= read -r line; do echo "    $line"; done
    echo "  the verdict:"
    cat -v "$verdict" | while IFS= read -r line; do echo "    $line"; done
    return 1
  fi
  echo "ok: $name"
}
# case_ COMMAND...: runs one case (check, or a subshell around it) and
# counts its failure here, in the script's own shell.
case_() {
  "$@" || failures=$((failures + 1))
}

passed='echo "  1/3 Test  #1: Unit.Passes ......................   Passed    0.10 sec"'
disabled='echo "  2/3 Test  #2: Unit.Disabled ....................***Not Run (Disabled)   0.00 sec"'
skipped='echo "  3/3 Test  #3: Unit.Skipped .....................***Skipped   0.01 sec"'

case_ check "a pass killed by SIGKILL of itself fails, saying the status" 137 60 \
  "$passed; kill -9 \$\$" "failed after" "with status 137" "signal 9" "!cut at"
case_ check "a pass that returns 137 by itself (its ctest killed) fails, saying the status" 137 60 \
  "$passed; exit 137" "failed after" "with status 137" "!cut at"
case_ check "a pass that ends with 124 by itself is no cut" 124 60 "$passed; exit 124" \
  "with status 124" "!cut at"
case_ check "a pass that fails fails with its status" 2 60 "$passed; exit 2" "with status 2" "!cut at"
case_ check "a pass that ends well passes" 0 60 "$passed" "Stand-in pass: " "!cut at" "!failed"
case_ check "a cut by the budget with nothing failed passes and says so" 0 2 "$passed; $skipped; sleep 30" \
  "Stand-in pass cut at" "by the budget of 4800 s" "2 tests ended before the cut, 0 of them failed" \
  "nothing failed before the cut"
case_ check "a disabled test is no failure of the cut pass" 0 2 "$passed; $disabled; sleep 30" \
  "1 tests ended before the cut (1 disabled, not run), 0 of them failed" "nothing failed before the cut"
case_ check "a pass that holds on after the budget's TERM is still cut (KILL, 137)" 0 2 \
  "trap '' TERM; $passed; sleep 30" "Stand-in pass cut at" "0 of them failed"
case_ check "a test that failed before the cut fails the run" 1 2 \
  "$passed; echo '  2/3 Test  #2: Unit.Fails .......***Failed    0.20 sec'; sleep 30" \
  "2 tests ended before the cut, 1 of them failed" "Test  #2: Unit.Fails .......***Failed" "!Unit.Passes" \
  "!nothing failed"
case_ check "a test that could not start before the cut fails the run" 1 2 \
  "echo '  1/3 Test  #1: Unit.Missing .......***Not Run   0.00 sec'; sleep 30" \
  "1 tests ended before the cut, 1 of them failed" "Test  #1: Unit.Missing .......***Not Run"
case_ check "a build step that failed before the cut is said as a build failure" 1 2 \
  "echo 'FAILED: src/chart/CMakeFiles/vt_chart.dir/SuperSk.cpp.o'; sleep 30" \
  "0 tests ended before the cut, 0 of them failed" "the build failed before the cut, 1 build steps failed" \
  "FAILED: src/chart/CMakeFiles/vt_chart.dir/SuperSk.cpp.o" "!nothing failed"
case_ check "a test that failed after a NUL byte in the output fails the run" 1 2 \
  "$passed; printf 'progress \\0 and a byte \\377 that is no character\\n'; printf '  2/3 Test  #2: Unit.Fails ...\\377...***Failed    0.20 sec\\n'; sleep 30" \
  "2 tests ended before the cut, 1 of them failed" "Test  #2: Unit.Fails ...M-^?...***Failed" "!nothing failed"
case_ check "a build step that failed after a NUL byte is said as a build failure" 1 2 \
  "printf 'x\\0y\\n'; echo 'FAILED: src/chart/CMakeFiles/vt_chart.dir/SuperSk.cpp.o'; sleep 30" \
  "the build failed before the cut, 1 build steps failed" \
  "FAILED: src/chart/CMakeFiles/vt_chart.dir/SuperSk.cpp.o" "!nothing failed"
# A locale the machine lacks: the shell that starts the pass warns of it,
# which is no signal of timeout's.
LC_ALL=xx_NO.UTF-8 case_ check "a pass killed of itself under a locale the machine lacks fails" 137 60 \
  "$passed; kill -9 \$\$" "failed after" "with status 137" "!cut at" 2>/dev/null
LC_ALL=xx_NO.UTF-8 case_ check "the pass keeps the caller's locale setting" 0 60 \
  'test "$LC_ALL" = xx_NO.UTF-8 || exit 3' "Stand-in pass: " 2>/dev/null
# An unset LC_ALL, in a subshell so the script's own stays as it was.
unset_locale_case() {
  (
    unset LC_ALL
    check "the pass keeps the caller's unset locale" 0 60 \
      'test -z "${LC_ALL+set}" || exit 3' "Stand-in pass: "
  )
}
case_ unset_locale_case
# timeout is the stand-in's parent: a TERM sent to it from outside, long
# before the time left ran out, ends the pass through the same signals.
case_ check "a TERM sent to timeout from outside is no cut by the budget" 137 60 \
  "trap '' TERM; $passed; (sleep 1; kill -TERM \$PPID) & sleep 30" "failed after" "with status 137" \
  "not cut by the budget" "!cut at"

if [ "$failures" -gt 0 ]; then
  echo "$failures cases failed"
  exit 1
fi
echo "all cases passed"
