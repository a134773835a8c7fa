#!/usr/bin/env bash
# Sets up and builds Pelmox, starts the demo server (service backend and provider server on
# 127.0.0.1, a free port) in the background, runs the program against it and stops the server when
# the program exits. Extra arguments go to the program. The connection test of the settings measures
# against the server's speed-test services: PELMOX_DEMO_SPEED_RATE limits them (Mbit/s, default 40) and
# PELMOX_DEMO_FAST_FAILS=1 makes the first service refuse (403), so the second one answers.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"

server="$root/build/bin/pelmox-demo-server"
work="$(mktemp -d)"
server_pid=""
cleanup() {
  if [[ -n "$server_pid" ]] && kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

server_args=(--port 0 --speed-rate "${PELMOX_DEMO_SPEED_RATE:-40}")
if [[ "${PELMOX_DEMO_FAST_FAILS:-0}" == 1 ]]; then
  server_args+=(--fault '{"path": "/netflix/", "fault": "status", "status": 403}')
fi
"$server" "${server_args[@]}" >"$work/out" 2>"$work/err" &
server_pid=$!

port=""
for _ in $(seq 1 300); do
  port="$(sed -n 's/^PORT \([0-9][0-9]*\)$/\1/p' "$work/out")"
  [[ -n "$port" ]] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    break
  fi
  sleep 0.1
done
if [[ -z "$port" ]]; then
  echo "The demo server did not start:" >&2
  cat "$work/err" >&2
  exit 1
fi

echo "Servidor de demonstração em http://127.0.0.1:$port"
echo "Entre com demo / demo"
origin="http://127.0.0.1:$port"
PELMOX_BACKEND_URL="$origin/api" PELMOX_FAST_WEB_URL="$origin/fast/" PELMOX_FAST_API_URL="$origin" \
  PELMOX_CLOUDFLARE_SPEED_URL="$origin" "$root/build/bin/pelmox" "$@"
