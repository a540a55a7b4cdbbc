# shellcheck shell=bash
# The verdict on a pass that runs with only what is left of CI's budget,
# sourced by .ci/run (and by its test, with stand-ins for the pass).
#
#   cut_pass NAME LEFT BUDGET OUT CACHE COMMAND...
#
# Runs COMMAND under `timeout` for LEFT seconds (then KILL after
# VANTORIA_CI_KILL_AFTER seconds, default 60), its output to the terminal
# and to the file OUT, and says what became of it, NAME first; CACHE is the
# text of its compiler cache figures, read once the pass is done (a command
# line, run then). A pass that ends by itself gives its own status: 0 passes,
# any other status fails, said with the status (a pass whose ctest the
# kernel's memory killer ended returns 137 by itself, as timeout's KILL
# does). Only a pass that timeout ended, having run to the end of the time
# left, is cut by the budget: it passes, saying so, unless a test or a build
# step failed before the cut. Returns 0 or 1, or the pass's own status.
cut_pass() {
  local name=$1 left=$2 budget=$3 out=$4 cache=$5
  shift 5
  # The shell's options are the caller's again on return.
  local -
  set +e
  local fired start rc took signals
  fired=$(mktemp)
  start=$(date +%s)
  # timeout puts the pass in a process group of its own and ends the whole
  # group (the build, ctest, the tests and the peers they started). With
  # --verbose it writes a line of its own for each signal it sends, kept
  # apart from the pass's output: the one sign that the budget ended it.
  timeout --verbose -k "${VANTORIA_CI_KILL_AFTER:-60}" "$left" bash -c 'exec "$@" 2>&1' cut_pass "$@" 2>"$fired" |
    tee "$out"
  rc=${PIPESTATUS[0]}
  took=$(( $(date +%s) - start ))
  signals=$(cat "$fired")
  rm -f "$fired"
  if [ "$rc" -eq 0 ]; then
    echo "$name pass: ${took} s ($($cache))"
    return 0
  fi
  if { [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; } && [ -n "$signals" ]; then
    cut_verdict "$name" "$took" "$budget" "$out" "$($cache)"
    return
  fi
  echo "$name pass failed after ${took} s with status ${rc}$(status_meaning "$rc"), not cut by the budget of ${budget} s ($($cache))"
  [ -z "$signals" ] || echo "$signals"
  return "$rc"
}

# The signal a status above 128 stands for (of the pass, or of a program
# the pass ran and returned the status of).
status_meaning() {
  if [ "$1" -gt 128 ] && [ "$1" -lt 160 ]; then
    echo " (signal $(( $1 - 128 ))$(kill -l "$1" 2>/dev/null | sed 's/^/, SIG/'))"
  fi
}

# The lines of a cut pass's output: ctest writes a line for each test as it
# ends, and one that failed, timed out, crashed or could not start is
# marked "***Failed", "***Timeout", "***Exception" or "***Not Run" (one
# that was skipped "***Skipped", one that is disabled "***Not Run
# (Disabled)": neither fails); a build step that failed is marked "FAILED:".
cut_verdict() {
  local name=$1 took=$2 budget=$3 out=$4 cache=$5
  local tests='Test +#[0-9]+: ' failed='\*\*\*(Failed|Timeout|Exception|Not Run)' disabled='\*\*\*Not Run \(Disabled\)'
  local ran failures disabled_count builds
  ran=$(grep -E "$tests" "$out" | grep -cvE "$disabled" || true)
  failures=$(grep -E "$tests.*$failed" "$out" | grep -cvE "$disabled" || true)
  disabled_count=$(grep -cE "$tests.*$disabled" "$out" || true)
  builds=$(grep -cE '^FAILED: ' "$out" || true)
  local more=""
  [ "$disabled_count" -gt 0 ] && more=" (${disabled_count} disabled, not run)"
  echo "$name pass cut at ${took} s by the budget of ${budget} s (${cache}): ${ran} tests ended before the cut${more}, ${failures} of them failed"
  if [ "$builds" -gt 0 ]; then
    echo "$name pass: the build failed before the cut, ${builds} build steps failed:"
    grep -E '^FAILED: ' "$out"
  fi
  if [ "$failures" -gt 0 ]; then
    grep -E "$tests.*$failed" "$out" | grep -vE "$disabled"
  fi
  if [ "$failures" -gt 0 ] || [ "$builds" -gt 0 ]; then return 1; fi
  echo "$name pass: nothing failed before the cut"
}
