#!/usr/bin/env bash
# The live TV section end to end against the demo server, driven with xdotool: demo signs in and opens
# "Canais"; channels A, B and A again play in the preview on one player; a double click on the
# previewed channel opens it full screen on the running stream (no new stream request reaches the
# server); Up and Down in the full-screen player zap to the neighbouring channels (each stream
# requested, the list's selection following), quick presses opening only the channel where they stop;
# a double click on another row opens it full screen; Escape leaves full screen with the preview still
# playing; a channel that fails shows the spinner, then "Canal indisponível no momento."; a search
# lists channels of every category. Screenshots go to $PELMOX_E2E_OUT. The script waits on the
# program's console lines, never on guessed delays.
set -euo pipefail
pelmox="$1"
server_bin="$2"
source "$(dirname "$0")/lib.sh"
e2e_begin live-flow
e2e_start_server "$server_bin"
control="http://127.0.0.1:$port/_control"

# The stream requests the server saw since the log was last cleared: "path status" lines.
stream_requests() {
  curl -sf "$control/requests" | python3 -c '
import json, sys
for r in json.load(sys.stdin):
    if r["path"].startswith(("/live/", "/live-play/", "/hls/")):
        print(r["path"], r["status"])'
}
# Whether the window is full screen, as a window manager keeps it in _NET_WM_STATE; without one (a
# bare Xvfb) nobody changes the window, and the program's own state line is what there is.
window_full_screen() {
  if xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN; then
    xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN
  else
    [[ "$(grep -o '\[shell\] full screen o[nf]*' "$log" | tail -n1)" == "[shell] full screen on" ]]
  fi
}
not_full_screen() { ! window_full_screen; }
# The channel the preview shows, from its newest console line.
previewed() { grep -o '\[previa\] channel [0-9]* ' "$log" | tail -n1 | cut -d' ' -f3; }
# Where things are on the canvas: the "Canais" tab, the search field, the first channel row and the
# rows' spacing.
CANAIS_X=698 TABS_Y=41 SEARCH_X=210 SEARCH_Y=120
ROW_X=560 ROW_Y=125 ROW_H=64

e2e_launch "$pelmox"
e2e_sign_in
wait_log "\[shell\] main screen for demo" 90 || fail "no main screen"
sleep 0.5

# Canais (its catalog is loaded with the main screen): the first category's list
click_at "$CANAIS_X" "$TABS_Y"
wait_log "\[canais\] [0-9]* channels in [0-9]* categories, showing .* ([1-9][0-9]* rows)" 30 || fail "Canais showed no list"
rows=$(grep -m1 -o "categories, showing .* ([0-9]* rows)" "$log" | grep -o "([0-9]* rows)" | tr -dc 0-9)
[[ "$rows" -ge 3 ]] || fail "the first category has $rows channels"
sleep 0.8

# A, B, A: each plays in the preview, on the one player the screen keeps
preview_row() { # row: clicks it and waits for its first picture; prints the channel
  mark
  click_at "$ROW_X" $(( ROW_Y + $1 * ROW_H ))
  wait_new "\[previa\] channel [0-9]* .* on player " 10 || fail "row $1 did not start a preview"
  local channel
  channel=$(tail -n +$((seen + 1)) "$log" | grep -m1 -o '\[previa\] channel [0-9]*' | cut -d' ' -f3)
  wait_new "\[previa\] first picture of channel $channel" 20 || fail "channel $channel showed no picture"
  echo "$channel"
}
a=$(preview_row 0)
sleep 0.5
b=$(preview_row 1)
[[ "$a" != "$b" ]] || fail "rows 0 and 1 previewed the same channel $a"
sleep 0.5
again=$(preview_row 0)
[[ "$again" == "$a" ]] || fail "row 0 previewed $again, then $a"
players=$(grep -o '\[previa\] channel .* on player [0-9]*' "$log" | awk '{print $NF}' | sort -u | tr '\n' ' ')
[[ "$players" == "1 " ]] || fail "the preview used the players $players"
made=$(grep -c '\[player\] libmpv player [0-9]* created' "$log" || true)
[[ "$made" -eq 1 ]] || fail "$made libmpv players were created for the preview"
sleep 1.5
shot live-preview

# A double click on the previewed channel: full screen on the running stream, no new stream request
curl -sf -X DELETE "$control/requests" >/dev/null || fail "the request log could not be cleared"
mark
xdotool mousemove $(point "$ROW_X" "$ROW_Y"); sleep 0.2; xdotool click --repeat 2 --delay 80 1
wait_new "\[previa\] full screen: channel $a on player 1" 5 || fail "the double click did not open full screen"
wait_new "\[shell\] full screen on" 5 || fail "the window did not go full screen"
wait_until 5 window_full_screen || fail "the window is not full screen: $(xprop -id "$win" _NET_WM_STATE)"
requests=$(stream_requests)
[[ -z "$requests" ]] || fail "going full screen requested a stream again: $requests"
shot live-full-screen

# Up and Down zap along the list: each channel's stream is requested and the preview follows
mark
xdotool key Down
wait_new "\[canais\] zap to row 1 of $rows: channel $b" 5 || fail "Down did not zap to $b"
wait_new "\[previa\] first picture of channel $b" 20 || fail "the zapped channel $b showed no picture"
# Through the redirect the background work resolved ahead, or the channel's own address.
stream_requests | grep -Eq "^/live(-play)?/(demo/demo/)?$b\." || fail "zapping to $b requested no stream"
mark
xdotool key Up
wait_new "\[canais\] zap to row 0 of $rows: channel $a" 5 || fail "Up did not zap back to $a"
wait_new "\[previa\] first picture of channel $a" 20 || fail "channel $a showed no picture after the zap"
mark
xdotool key Down
wait_new "\[previa\] first picture of channel $b" 20 || fail "the second zap to $b showed no picture"
sleep 1
shot live-zap

# Down held (three quick key presses): the name follows each, and only the channel where the keys
# stop is opened
d=$b
if [[ "$rows" -ge 5 ]]; then
  curl -sf -X DELETE "$control/requests" >/dev/null || fail "the request log could not be cleared"
  mark
  xdotool key --delay 40 Down Down Down
  wait_new "\[canais\] zap to row 4 of $rows: channel [0-9]*" 5 || fail "three quick Downs did not reach row 4"
  passed=$(tail -n +$((seen + 1)) "$log" | grep -o 'zap to row [23] of [0-9]*: channel [0-9]*' | awk '{print $NF}')
  d=$(tail -n +$((seen + 1)) "$log" | grep -m1 -o 'zap to row 4 of [0-9]*: channel [0-9]*' | awk '{print $NF}')
  wait_new "\[previa\] first picture of channel $d" 20 || fail "the channel $d where the keys stopped showed no picture"
  opened=$(tail -n +$((seen + 1)) "$log" | grep -c '\[previa\] channel [0-9]* .* on player' || true)
  [[ "$opened" -eq 1 ]] || fail "three quick Downs opened $opened streams"
  for p in $passed; do
    ! stream_requests | grep -Eq "^/live(-play)?/(demo/demo/)?$p\." || fail "the channel $p passed on the way was requested"
  done
fi

# Escape: the page closes, the window leaves full screen and the preview goes on with the channel
mark
xdotool key Escape
wait_new "\[shell\] full screen off" 5 || fail "Escape did not leave full screen"
wait_until 5 not_full_screen || fail "after Escape the window is still full screen: $(xprop -id "$win" _NET_WM_STATE)"
! tail -n +$((seen + 1)) "$log" | grep -q "\[previa\] stopped" || fail "closing the player stopped the preview"
[[ "$(previewed)" == "$d" ]] || fail "the preview shows $(previewed), not $d"
shot live-after-escape

# A double click on a row not previewed opens it full screen at once
mark
xdotool mousemove $(point "$ROW_X" $(( ROW_Y + 3 * ROW_H ))); sleep 0.2; xdotool click --repeat 2 --delay 80 1
wait_new "\[previa\] full screen: channel [0-9]* on player 1" 5 || fail "a double click on row 3 did not open full screen"
wait_new "\[shell\] full screen on" 5 || fail "the window did not go full screen for row 3"
mark
xdotool key Escape
wait_new "\[shell\] full screen off" 5 || fail "Escape did not leave full screen after row 3"
sleep 0.5

# A channel whose stream fails: the spinner, then the failure with "Tentar de novo"
c_row=2
curl -sf -X POST "$control/faults" -d '{"path": "/live", "fault": "status", "status": 503, "times": -1, "delay_ms": 1500}' >/dev/null \
  || fail "the fault could not be set"
curl -sf -X POST "$control/faults" -d '{"path": "/hls/", "fault": "status", "status": 503, "times": -1}' >/dev/null
mark
click_at "$ROW_X" $(( ROW_Y + c_row * ROW_H ))
wait_new "\[previa\] channel [0-9]* .* on player 1" 10 || fail "row $c_row did not start a preview"
c=$(previewed)
wait_new "\[previa\] spinner shown" 5 || fail "the failing channel $c showed no spinner"
shot live-failing-spinner
wait_new "\[previa\] channel $c unavailable" 30 || fail "the failing channel $c was not given up on"
wait_new "\[previa\] shown: Canal indisponível no momento\." 5 || fail "the failure was not shown"
wait_new "\[previa\] erro: " 1 || fail "no error line for the failing channel"
sleep 0.5
shot live-failed
curl -sf -X DELETE "$control/faults" >/dev/null

# A search across the categories: the results replace the list
click_at "$SEARCH_X" "$SEARCH_Y"
mark
xdotool type --delay 40 "rede"
wait_new "\[canais\] search \"rede\": [1-9][0-9]* channels" 10 || fail "the search found no channel"
sleep 0.5
shot live-search
echo "live flow passed (A $a, B $b, failing $c)"
