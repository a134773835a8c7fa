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
source "$(dirname "$0")/lib.sh"
e2e_begin login-flow

# The first sign-in of demo waits 2.5 s at the backend and its first channel list 2.5 s more, long
# enough to see the busy button and the preparation screen. No keyring (lib.sh keeps the session bus
# away), so the password stays in the file.
e2e_start_server "$server_bin" \
  --fault '{"path": "/api/auth/player/login", "user": "demo", "fault": "none", "delay_ms": 2500, "times": 1}' \
  --fault '{"path": "/player_api.php", "action": "get_live_streams", "user": "demo", "fault": "none", "delay_ms": 2500, "times": 1}'

# The canvas y of the window's centre, where the dialogs are.
centre_y() { echo $(( HEIGHT * 750 / WIDTH )); }
# Starts the program with its console in $out/NAME.log and waits for its first screen (the login
# screen, or the preparation with a saved account) before anything is typed.
start_app() { # log-name first-screen-mark
  log="$out/$1.log"
  e2e_launch "$pelmox"
  xdotool mousemove $(point 750 "$(centre_y)")
  wait_log "$2" 60 || fail "$1: never showed $2"
  sleep 0.5
}
stop_app() { kill $app; wait $app 2>/dev/null || true; }
# Clicks a point given in design-canvas units from the window's centre.
click_canvas() { click_at $(( 750 + $1 )) $(( $(centre_y) + $2 )); } # dx dy
# The sign-out button: the last of the top bar's buttons, at the right end.
click_sign_out() { click_at 1460 41; }

start_app login-flow-1 "\[login\] screen ready"
shot login-idle

# an unknown user gets the backend's own message (Enter moves to the password, Enter submits)
xdotool type --delay 30 "desconhecido"; xdotool key Return; xdotool type --delay 30 "x"; xdotool key Return
wait_log "\[login\] shown: Usuário não encontrado" 60 || fail "backend message"
shot login-error

# a password of spaces only counts as empty
xdotool key ctrl+a BackSpace; xdotool type --delay 30 "   "; xdotool key Return
wait_log "\[login\] shown: Preencha usuário e senha." 10 || fail "empty password message"

# F11 switches full screen on and off again
xdotool key F11
wait_log "\[shell\] full screen on" 10 || fail "F11 did not switch to full screen"
xdotool key F11
wait_log "\[shell\] full screen off" 10 || fail "F11 did not leave full screen"
stop_app

start_app login-flow-2 "\[login\] screen ready"
e2e_sign_in
shot login-busy
wait_log "\[shell\] preparing the catalogs" 60 || fail "no preparation after demo/demo"
shot preparation
wait_log "\[shell\] main screen for demo" 120 || fail "no main screen"
shot main-screen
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
wait_log "\[shell\] signed out" 10 || fail "\"Sim\" did not sign out"
wait_log "\[login\] screen ready" 10 || fail "no login screen after signing out"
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
e2e_sign_in
xdotool type --delay 30 "127.0.0.1:$port"; xdotool key Return
wait_log "\[shell\] main screen for demo" 120 || fail "no main screen after the own-server sign-in"
grep -q "\[login\] shown:" "$log" && fail "the own-server sign-in showed a message"
grep -q '"kestrel.xtream_credentials"' "$files/preferencias.json" || fail "own-server credentials not saved"
stop_app
echo "login flow passed"
