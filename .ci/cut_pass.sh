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
# step failed before the cut. A TERM sent to timeout from outside before the
# time ran out is no cut. The output is read as text whatever bytes it holds.
# Returns 0 or 1, or the pass's own status.
cut_pass() {
  local name=$1 left=$2 budget=$3 out=$4 cache=$5
  shift 5
  # The shell's options are the caller's again on return.
  local -
  set +e
  local fired start rc took signals sent restore
  fired=$(mktemp)
  start=$(date +%s)
  # timeout puts the pass in a process group of its own and ends the whole
  # group (the build, ctest, the tests and the peers they started). With
  # --verbose it writes a line of its own for each signal it sends, kept
  # apart from the pass's output. timeout and the shell that starts the pass
  # run in the C locale, so that line reads as matched below and no warning
  # of a locale the machine lacks reaches timeout's stderr; the shell sends
  # its own stderr to the pass's output first, then gives the pass the
  # caller's LC_ALL (or none) again.
  if [ -n "${LC_ALL+set}" ]; then restore='export LC_ALL=$CUT_PASS_LC_ALL'; else restore='unset LC_ALL'; fi
  CUT_PASS_LC_ALL=${LC_ALL-} LC_ALL=C timeout --verbose -k "${VANTORIA_CI_KILL_AFTER:-60}" "$left" \
    bash -c "exec 2>&1; $restore; unset CUT_PASS_LC_ALL; exec \"\$@\"" cut_pass "$@" 2>"$fired" |
    tee "$out"
  rc=${PIPESTATUS[0]}
  took=$(( $(date +%s) - start ))
  signals=$(cat -v "$fired")
  sent=$(text_grep -cE '^timeout: sending signal [A-Z0-9]+ to command ' "$fired" || true)
  rm -f "$fired"
  if [ "$rc" -eq 0 ]; then
    echo "$name pass: ${took} s ($($cache))"
    return 0
  fi
  # The budget's cut: timeout's own signal line, at the end of the time the
  # pass had (a TERM sent to timeout from outside gives the same line
  # sooner). Whole seconds on both sides still count the full time.
  if { [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; } && [ "$sent" -gt 0 ] && [ "$took" -ge "$left" ]; then
    cut_verdict "$name" "$took" "$budget" "$out" "$($cache)"
    return
  fi
  echo "$name pass failed after ${took} s with status ${rc}$(status_meaning "$rc"), not cut by the budget of ${budget} s ($($cache))"
  [ -z "$signals" ] || echo "$signals"
  return "$rc"
}

# grep over a pass's output as text, byte by byte, whatever bytes it
# holds: a NUL makes grep take a file for binary and print none of its lines,
# and in a UTF-8 locale a byte that is no character stops a ".*" there.
text_grep() {
  LC_ALL=C grep -a "$@"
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
  ran=$(text_grep -E "$tests" "$out" | text_grep -cvE "$disabled" || true)
  failures=$(text_grep -E "$tests.*$failed" "$out" | text_grep -cvE "$disabled" || true)
  disabled_count=$(text_grep -cE "$tests.*$disabled" "$out" || true)
  builds=$(text_grep -cE '^FAILED: ' "$out" || true)
  local more=""
  [ "$disabled_count" -gt 0 ] && more=" (${disabled_count} disabled, not run)"
  echo "$name pass cut at ${took} s by the budget of ${budget} s (${cache}): ${ran} tests ended before the cut${more}, ${failures} of them failed"
  if [ "$builds" -gt 0 ]; then
    echo "$name pass: the build failed before the cut, ${builds} build steps failed:"
    text_grep -E '^FAILED: ' "$out" | cat -v
  fi
  if [ "$failures" -gt 0 ]; then
    text_grep -E "$tests.*$failed" "$out" | text_grep -vE "$disabled" | cat -v
  fi
  if [ "$failures" -gt 0 ] || [ "$builds" -gt 0 ]; then return 1; fi
  echo "$name pass: nothing failed before the cut"
}
