#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
#
#   bash scripts/test.sh [ctest arguments]             plain build in build/
#   bash scripts/test.sh --sanitize [ctest arguments]  AddressSanitizer and
#       UndefinedBehaviorSanitizer build in build-asan/, every test
#   bash scripts/test.sh --tsan [ctest arguments]      ThreadSanitizer build
#       in build-tsan/, the tests of the quote feed, the reply connection,
#       the quote dispatcher and the order book (labels Z, OrderClient,
#       quote and trade), then the live-update tests of the forms on the
#       fake quote server (charts, intraday, stock page, alerts)
#
# A sanitizer finding fails the test that shows it. The suppression files
# beside this script hold only findings inside third-party libraries.
set -euo pipefail
cd "$(dirname "$0")/.."

MODE=plain
case "${1:-}" in
  --sanitize) MODE=asan; shift ;;
  --tsan) MODE=tsan; shift ;;
esac

bash scripts/setup.sh
bash scripts/format.sh --check

SCRIPTS="$PWD/scripts"
CTEST_EXTRA=()
case "$MODE" in
  plain)
    BUILD_DIR="${VANTORIA_BUILD_DIR:-build}"
    bash scripts/build.sh
    ;;
  asan)
    BUILD_DIR="${VANTORIA_ASAN_BUILD_DIR:-build-asan}"
    # float-cast-overflow is not part of "undefined" in GCC: a double that
    # does not fit the integer it is cast to is undefined behaviour too.
    FLAGS="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow"
    FLAGS="$FLAGS -fno-omit-frame-pointer"
    # Configured on every run, so a build folder kept from an older run
    # takes the current settings.
    GENERATOR=()
    if [ ! -f "$BUILD_DIR/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then GENERATOR=(-G Ninja); fi
    cmake -S . -B "$BUILD_DIR" "${GENERATOR[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTORIA_BENCH=OFF \
      -DVANTORIA_SHARED_UNITS=ON "-DCMAKE_CXX_FLAGS=$FLAGS" "-DCMAKE_C_FLAGS=$FLAGS" \
      "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined,float-cast-overflow" \
      "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined,float-cast-overflow" >/dev/null
    VANTORIA_BUILD_DIR="$BUILD_DIR" bash scripts/build.sh
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:${ASAN_OPTIONS:-}"
    export LSAN_OPTIONS="suppressions=$SCRIPTS/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$SCRIPTS/ubsan.supp:${UBSAN_OPTIONS:-}"
    ;;
  tsan)
    BUILD_DIR="${VANTORIA_TSAN_BUILD_DIR:-build-tsan}"
    FLAGS="-fsanitize=thread -fno-omit-frame-pointer"
    if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
      GENERATOR=()
      if command -v ninja >/dev/null 2>&1; then GENERATOR=(-G Ninja); fi
      cmake -S . -B "$BUILD_DIR" "${GENERATOR[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTORIA_BENCH=OFF \
        "-DCMAKE_CXX_FLAGS=$FLAGS" "-DCMAKE_C_FLAGS=$FLAGS" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread"
    fi
    # Only the test programs of the units that run threads of their own (the
    # feed, the reply connection, and the dispatcher and the order book they
    # hand over to): the rest of the tree is not worth the slower build.
    mapfile -t TARGETS < <(for u in Z OrderClient quote trade; do (cd tests/$u && ls ./*_test.cpp | sed "s|^\./|${u}_|; s|\.cpp\$||"); done)
    # The forms' tests that take live updates from the threads above: their
    # programs only, and of them only the live-update tests.
    TARGETS+=(chart_super_sk_road_test chart_super_sk_live_test chart_super_sk_periods_test
      views_intraday_peer_test views_stock_page_test misc_alert_road_test)
    # And the swing index against its reference: its ties between the three
    # ranges once broke another way in this build alone.
    TARGETS+=(indicators_formulas_flow_test)
    VANTORIA_BUILD_DIR="$BUILD_DIR" bash scripts/build.sh --target "${TARGETS[@]}"
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$SCRIPTS/tsan.supp:${TSAN_OPTIONS:-}"
    TSAN_LABELS=(Z OrderClient quote trade)
    LIVE_PARTS=('QuoteRoad\.' 'IntradayOnThePeer\.' 'StockPageOnPeer\.' 'AlertRoad\.' 'Live\.' 'Periods\.LiveTicks'
      'All/FlowFormula\..*/SwingIndex( |$)')
    CTEST_EXTRA=(-L "^($(IFS='|'; echo "${TSAN_LABELS[*]}"))\$")
    CTEST_LIVE=(-R "^($(IFS='|'; echo "${LIVE_PARTS[*]}"))")
    ;;
esac

export QT_QPA_PLATFORM=offscreen
# Qt wants a private runtime folder; a headless CI shell has none.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
# The embedded browser's Chromium refuses to run as root with its sandbox
# (test machines and CI run as root); for the tests only.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---no-sandbox}"; fi
# Each part of a selection names tests: a label or a suite that matches none
# (renamed, or its program no longer built) fails the run before it starts.
require_tests() {
  local count
  count=$(ctest --test-dir "$BUILD_DIR" -N "$1" "$2" | awk '/^Total Tests:/ { print $3 }')
  if [ "${count:-0}" -eq 0 ]; then
    echo "test.sh: no test matches $1 '$2'" >&2
    exit 1
  fi
}
if [ "$MODE" = tsan ]; then
  for label in "${TSAN_LABELS[@]}"; do require_tests -L "^${label}\$"; done
  for part in "${LIVE_PARTS[@]}"; do require_tests -R "^(${part})"; done
fi
# A selection that matches no test fails (a renamed label or suite would
# otherwise drop out of its pass without a word).
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j "${VANTORIA_TEST_JOBS:-$(nproc)}" "${CTEST_EXTRA[@]}" "$@"
if [ "$MODE" = tsan ]; then
  ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j "${VANTORIA_TEST_JOBS:-$(nproc)}" "${CTEST_LIVE[@]}" "$@"
fi
