#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/format.sh --check
bash scripts/build.sh

BUILD_DIR="${VANTORIA_BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
# Qt wants a private runtime folder; a headless CI shell has none.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "${VANTORIA_TEST_JOBS:-$(nproc)}" "$@"
