#!/usr/bin/env bash
# Configures and builds the project into ${VANTORIA_BUILD_DIR:-build}.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR="${VANTORIA_BUILD_DIR:-build}"
# The compiler cache lives outside the checkout, so a fresh clone reuses it.
export CCACHE_DIR="${CCACHE_DIR:-${HOME:-/tmp}/.cache/vantoria-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-12G}"
# Paths relative to the checkout, so clones in other folders share the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

GENERATOR=()
if command -v ninja >/dev/null 2>&1; then GENERATOR=(-G Ninja); fi
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" "${GENERATOR[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD_DIR" -j "${VANTORIA_JOBS:-$(nproc)}" "$@"
