#!/usr/bin/env bash
# Starts the local fake broker for a run without a configured broker.
# Sourced by scripts/run.sh (which stops every pid in peer_pids at exit):
# makes the test certificates under $VANTORIA_HOME/peers, starts the web peer
# in the background on a free port of 127.0.0.1 and exports
#   VANTORIA_WEB_PEER_PORT  the web peer's port
#   VANTORIA_CA_BUNDLE      the CA the program must trust to reach it
# Nothing listens beyond 127.0.0.1.

_peers_src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/peers"
_peers_dir="${VANTORIA_HOME:?VANTORIA_HOME must be set}/peers"
mkdir -p "$_peers_dir"

python3 "$_peers_src/certs.py" "$_peers_dir/certs"

_web_out="$_peers_dir/web.out"
: > "$_web_out"
python3 "$_peers_src/web/server.py" --no-control \
  --pages "$_peers_src/web/demo_pages.json" \
  --cert "$_peers_dir/certs/server.pem" --key "$_peers_dir/certs/server.key" \
  < /dev/null > "$_web_out" 2> "$_peers_dir/web.log" &
peer_pids+=("$!")

# The server tells its port on its first line.
VANTORIA_WEB_PEER_PORT=""
for _ in $(seq 1 100); do
  if read -r _word _port < "$_web_out" 2>/dev/null && [ "${_word:-}" = PORT ]; then
    VANTORIA_WEB_PEER_PORT="$_port"
    break
  fi
  sleep 0.1
done
if [ -z "$VANTORIA_WEB_PEER_PORT" ]; then
  echo "start_peers: the web peer did not start; see $_peers_dir/web.log" >&2
  return 1 2>/dev/null || exit 1
fi
export VANTORIA_WEB_PEER_PORT
export VANTORIA_CA_BUNDLE="$_peers_dir/certs/ca.pem"
echo "start_peers: web peer on https://127.0.0.1:$VANTORIA_WEB_PEER_PORT" >&2
unset _peers_src _peers_dir _web_out _word _port
