#!/usr/bin/env bash
# A new user against the demo server: the login screen, its messages (empty password, the backend's
# own message), demo/demo through the catalog preparation to the main screen with the catalog cache
# files written, then a restart that goes straight to the main screen with the saved account, where
# signing out answered "Não" changes nothing and "Sim" returns to the login screen without the
# account's files; then, without a backend, a sign-in straight against the demo provider. F11 switches
# full screen on the login screen. Screenshots go to $PELMOX_E2E_OUT.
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

# The first sign-in of demo waits 2.5 s at the backend and its first channel list 2.5 s more, long
# enough to see the busy button and the preparation screen.
"$server_bin" --port 0 \
  --fault '{"path": "/api/auth/player/login", "user": "demo", "fault": "none", "delay_ms": 2500, "times": 1}' \
  --fault '{"path": "/player_api.php", "action": "get_live_streams", "user": "demo", "fault": "none", "delay_ms": 2500, "times": 1}' \
  >"$data/server.out" 2>"$out/login-flow-server.log" & pids+=($!)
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
# Starts the program with its console in $log; sets $app and $win and waits for the first screen
# (the login screen, or the preparation with a saved account) before anything is typed.
start_app() { # log-name first-screen-mark
  log="$out/$1.log"
  "$pelmox" >"$log" 2>&1 & app=$!; pids+=($app)
  win=$(window_of $app) || fail "no window ($1)"
  eval "$(xdotool getwindowgeometry --shell "$win")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  wait_log "$log" "$2" 60 || fail "$1: never showed $2"
  sleep 0.5
}
stop_app() { kill $app; wait $app 2>/dev/null || true; }
# Clicks a point given in design-canvas units (1500 wide) from the window's centre.
click_canvas() { # dx dy
  xdotool mousemove $(( X + WIDTH / 2 + $1 * WIDTH / 1500 )) $(( Y + HEIGHT / 2 + $2 * WIDTH / 1500 ))
  sleep 0.3
  xdotool click 1
}
# The sign-out button: the last of the top bar's buttons, at the right end.
click_sign_out() {
  xdotool mousemove $(( X + WIDTH - 40 * WIDTH / 1500 )) $(( Y + 41 * WIDTH / 1500 ))
  sleep 0.3
  xdotool click 1
}


start_app login-flow-1 "\[login\] screen ready"
shot login-idle

# an unknown user gets the backend's own message (Enter moves to the password, Enter submits)
xdotool type --delay 30 "desconhecido"; xdotool key Return; xdotool type --delay 30 "x"; xdotool key Return
wait_log "$log" "\[login\] shown: Usuário não encontrado" 60 || fail "backend message"
shot login-error

# a password of spaces only counts as empty
xdotool key ctrl+a BackSpace; xdotool type --delay 30 "   "; xdotool key Return
wait_log "$log" "\[login\] shown: Preencha usuário e senha." 10 || fail "empty password message"

# F11 switches full screen on and off again
xdotool key F11
wait_log "$log" "\[shell\] full screen on" 10 || fail "F11 did not switch to full screen"
xdotool key F11
wait_log "$log" "\[shell\] full screen off" 10 || fail "F11 did not leave full screen"
stop_app

start_app login-flow-2 "\[login\] screen ready"
xdotool type --delay 30 "demo"; xdotool key Return; xdotool type --delay 30 "demo"; xdotool key Return
shot login-busy
wait_log "$log" "\[shell\] preparing the catalogs" 60 || fail "no preparation after demo/demo"
shot preparation
wait_log "$log" "\[shell\] main screen for demo" 120 || fail "no main screen"
shot main-screen
files="$XDG_DATA_HOME/com.pelmox.pc"
for kind in canais filmes series; do
  [[ -f "$files/catalogo_demo_${kind}.json" ]] || fail "cache file of $kind missing"
done
grep -q '"kestrel.xtream_credentials"' "$files/preferencias.json" || fail "credentials not saved"
stop_app

# restart: straight to the main screen with the saved account
start_app login-flow-3 "\[shell\] main screen for demo"
grep -q "\[login\]" "$log" && fail "the login screen was shown on restart"
sleep 1

# sign out, answered "Não": nothing changes
click_sign_out
sleep 1.5
shot sign-out-dialog
click_canvas 133 112
sleep 1.5
grep -q "\[shell\] signed out" "$log" && fail "\"Não\" signed out"
[[ -f "$files/catalogo_demo_filmes.json" ]] || fail "\"Não\" removed the cache"

# and answered "Sim": back to the login screen, the account's files gone
click_sign_out
sleep 1.5
click_canvas -135 112
wait_log "$log" "\[shell\] signed out" 10 || fail "\"Sim\" did not sign out"
wait_log "$log" "\[login\] screen ready" 10 || fail "no login screen after signing out"
for kind in canais filmes series; do
  [[ -f "$files/catalogo_demo_${kind}.json" ]] && fail "cache file of $kind kept after signing out"
done
grep -q '"kestrel.xtream_credentials"' "$files/preferencias.json" && fail "credentials kept after signing out"
grep -q '"kestrel.device_key"' "$files/preferencias.json" || fail "the preferences file lost its other keys"
shot signed-out
stop_app

# without a service backend: the server field is open from the start, Enter in the password field
# goes on to it, and the sign-in goes straight to the server typed there
export PELMOX_BACKEND_URL=""
start_app login-flow-4 "\[login\] screen ready (own server only)"
shot login-own-server
xdotool type --delay 30 "demo"; xdotool key Return; xdotool type --delay 30 "demo"; xdotool key Return
xdotool type --delay 30 "127.0.0.1:$port"; xdotool key Return
wait_log "$log" "\[shell\] main screen for demo" 120 || fail "no main screen after the own-server sign-in"
grep -q "\[login\] shown:" "$log" && fail "the own-server sign-in showed a message"
grep -q '"kestrel.xtream_credentials"' "$files/preferencias.json" || fail "own-server credentials not saved"
stop_app
echo "login flow passed"
