#!/usr/bin/env bash
# Installs what is missing, builds and starts the terminal. With no broker
# configured (no ini/ip.ini in the base folder) it runs against the local
# fake broker of tests/peers.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh --target vantoria fix

BUILD_DIR="${VANTORIA_BUILD_DIR:-build}"
# A build folder named by an absolute path is that folder, not one under the
# checkout.
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$PWD/$BUILD_DIR" ;; esac
export VANTORIA_HOME="${VANTORIA_HOME:-$BUILD_DIR/home}"
mkdir -p "$VANTORIA_HOME"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
  echo "run: no display found; the terminal runs offscreen (set DISPLAY to see its windows)" >&2
fi

export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

peer_pids=()
cleanup() { for p in "${peer_pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

# The peers' own settings carry DEMO_PEERS=1: those runs start the peers again.
if { [ ! -f "$VANTORIA_HOME/ini/ip.ini" ] || grep -q '^DEMO_PEERS=1' "$VANTORIA_HOME/ini/ip.ini"; } &&
  [ -f scripts/start_peers.sh ]; then
  # Starts the fake broker and writes the settings that point at it.
  source scripts/start_peers.sh
fi

status=0
"$BUILD_DIR/vantoria" "$@" || status=$?

# 重新登入 (and a repair restart) start the next copy before this one ends;
# it takes the instance lock (a file named by the window title, held with
# flock) once this one has let it go. The fake broker stays up while a copy
# holds the lock or the restart marker waits for one, and stops once both
# have been clear for two seconds.
if [ "${#peer_pids[@]}" -gt 0 ] && command -v flock > /dev/null 2>&1; then
  next_copy_running() {
    [ -f "$VANTORIA_HOME/ini/update.ini" ] && return 0
    local lock
    for lock in "$VANTORIA_HOME"/*.lock; do
      [ -f "$lock" ] || continue
      flock -n "$lock" true || return 0
    done
    return 1
  }
  clear_since=$SECONDS
  while [ $((SECONDS - clear_since)) -lt 2 ]; do
    if next_copy_running; then clear_since=$SECONDS; fi
    sleep 0.2
  done
fi
exit "$status"
