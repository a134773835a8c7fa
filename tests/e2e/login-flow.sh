#!/usr/bin/env bash
# A new user against the demo server: the login screen, its messages (empty password, the backend's
# own message), demo/demo through the catalog preparation to the main screen with the catalog cache
# files written, then a restart that goes straight to the preparation with the saved account.
# Screenshots go to $PELMOX_E2E_OUT.
set -euo pipefail
pelmox="$1"
server_bin="$2"
out="${PELMOX_E2E_OUT:-$(mktemp -d)}"
mkdir -p "$out"
data="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$data"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; for f in "$out"/login-flow-*.log; do echo "--- $f"; tail -20 "$f"; done >&2; exit 1; }
[[ -n "${DISPLAY:-}" ]] || fail "needs a DISPLAY"

"$server_bin" --port 0 >"$data/server.out" 2>"$out/login-flow-server.log" & pids+=($!)
for _ in $(seq 200); do grep -q '^PORT ' "$data/server.out" && break; sleep 0.1; done
port=$(grep '^PORT ' "$data/server.out" | cut -d' ' -f2)
[[ -n "$port" ]] || fail "demo server did not start"

export XDG_DATA_HOME="$data/xdg" QT_QPA_PLATFORM=xcb PELMOX_BACKEND_URL="http://127.0.0.1:$port/api"
# Keep the default fonts and secret store out of the way: no keyring, so the password stays in the file.
export DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/pelmox-bus"

wait_log() { # file pattern seconds
  for _ in $(seq $(( $3 * 10 ))); do grep -q -- "$2" "$1" && return 0; sleep 0.1; done
  return 1
}
window_of() {
  for _ in $(seq 150); do
    id=$(xdotool search --onlyvisible --pid "$1" --name '^Pelmox$' 2>/dev/null | head -n1 || true)
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
shot() { sleep 0.6; import -window root "$out/$1.png" 2>/dev/null || true; }

log="$out/login-flow-1.log"
"$pelmox" >"$log" 2>&1 & app=$!; pids+=($app)
win=$(window_of $app) || fail "no window"
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
sleep 1
shot login-idle

# an unknown user gets the backend's own message (Enter moves to the password, Enter submits)
xdotool type --delay 30 "desconhecido"; xdotool key Return; xdotool type --delay 30 "x"; xdotool key Return
wait_log "$log" "\[login\] shown: Usuário não encontrado" 60 || fail "backend message"
shot login-error

# a password of spaces only counts as empty
xdotool key ctrl+a BackSpace; xdotool type --delay 30 "   "; xdotool key Return
wait_log "$log" "\[login\] shown: Preencha usuário e senha." 10 || fail "empty password message"
kill $app; wait $app 2>/dev/null || true

log="$out/login-flow-1b.log"
"$pelmox" >"$log" 2>&1 & app=$!; pids+=($app)
win=$(window_of $app) || fail "no window after the restart"
sleep 1
xdotool type --delay 30 "demo"; xdotool key Return; xdotool type --delay 30 "demo"; xdotool key Return
wait_log "$log" "\[shell\] preparing the catalogs" 60 || fail "no preparation after demo/demo"
shot preparation
wait_log "$log" "\[shell\] main screen for demo" 120 || fail "no main screen"
shot main-screen
for kind in canais filmes series; do
  ls "$XDG_DATA_HOME"/com.pelmox.pc/catalogo_demo_${kind}.json >/dev/null 2>&1 || fail "cache file of $kind missing"
done
grep -q '"kestrel.xtream_credentials"' "$XDG_DATA_HOME"/com.pelmox.pc/preferencias.json || fail "credentials not saved"
kill $app; wait $app 2>/dev/null || true

# restart: straight to the preparation with the saved account
log="$out/login-flow-2.log"
"$pelmox" >"$log" 2>&1 & app=$!; pids+=($app)
wait_log "$log" "\[shell\] main screen for demo" 60 || fail "restart did not reach the main screen"
grep -q "\[login\]" "$log" && fail "the login screen was shown on restart"
kill $app; wait $app 2>/dev/null || true
echo "login flow passed"
