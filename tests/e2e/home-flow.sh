#!/usr/bin/env bash
# The home page end to end against the demo server, driven with xdotool: demo signs in, the home page
# shows its hero, which moves on by itself; the hero's movie is opened, played and sought to about 1:30,
# and after closing the player and the page it shows in "Continue Assistindo", whose card resumes it
# there (closing that player keeps the position); Apple TV+, a service with only series, opens its page
# on the series side. Screenshots go to $PELMOX_E2E_OUT. The script waits on the program's console
# lines, never on guessed delays.
set -euo pipefail
pelmox="$1"
server_bin="$2"
media_src="$3"
out="${PELMOX_E2E_OUT:-$(mktemp -d)}"
mkdir -p "$out"
data="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$data"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; for f in "$out"/home-flow*.log; do echo "--- $f"; tail -30 "$f"; done >&2; exit 1; }
[[ -n "${DISPLAY:-}" ]] || fail "needs a DISPLAY"
command -v ffmpeg >/dev/null || fail "needs ffmpeg"

# The demo movie lasts 2:30, too short for a position to count as started and not finished: the server
# gets it twice over.
media="$data/media"
mkdir -p "$media"
cp "$media_src"/live* "$media/"
for ext in mp4 mkv; do
  ffmpeg -hide_banner -loglevel error -y -stream_loop 1 -i "$media_src/filme.$ext" -map 0 -c copy "$media/filme.$ext" \
    || fail "could not lengthen filme.$ext"
done

"$server_bin" --port 0 --media "$media" >"$data/server.out" 2>"$out/home-flow-server.log" & pids+=($!)
for _ in $(seq 200); do grep -q '^PORT ' "$data/server.out" && break; sleep 0.1; done
port=$(grep '^PORT ' "$data/server.out" | cut -d' ' -f2)
[[ -n "$port" ]] || fail "demo server did not start"
files="$data/xdg/com.pelmox.pc"
mkdir -p "$files"

export XDG_DATA_HOME="$data/xdg" QT_QPA_PLATFORM=xcb PELMOX_BACKEND_URL="http://127.0.0.1:$port/api"
export DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/pelmox-bus"

log="$out/home-flow.log"
wait_log() { # pattern seconds
  for _ in $(seq $(( $2 * 10 ))); do grep -q -- "$1" "$log" && return 0; sleep 0.1; done
  return 1
}
wait_new() { # pattern seconds: a line newer than the log's first $seen lines
  for _ in $(seq $(( $2 * 10 ))); do tail -n +$((seen + 1)) "$log" | grep -q -- "$1" && return 0; sleep 0.1; done
  return 1
}
mark() { seen=$(wc -l <"$log"); }
shot() { sleep 0.4; import -window root "$out/$1.png" 2>/dev/null || true; }
# A point given in design-canvas units (1500 wide) from the window's top left corner.
point() { echo $(( X + $1 * WIDTH / 1500 )) $(( Y + $2 * WIDTH / 1500 )); }
click_at() { xdotool mousemove $(point "$1" "$2"); sleep 0.2; xdotool click 1; }
stored_position() { # the stored position of the movie's entry, or nothing
  python3 - "$files/preferencias.json" <<'PY'
import json, sys
try:
    progress = json.loads(json.load(open(sys.argv[1]))["kestrel.progresso"])
except Exception:
    sys.exit(0)
movies = [e for k, e in progress.items() if k.startswith("filmes:")]
if movies:
    print(movies[0]["p"])
PY
}
# Where things are on the canvas: the first hero dot, the hero's "Assistir", the movie page's first
# action button and "Voltar", the first continue card, the Apple TV+ tile.
DOT_X=704 DOT_Y=517
HERO_PLAY_X=124 HERO_PLAY_Y=445
WATCH_X=352 WATCH_Y=304 BACK_X=136 BACK_Y=125
CARD_X=210 CARD_Y=820
APPLE_X=482 APPLE_Y=655

"$pelmox" >"$log" 2>&1 & app=$!; pids+=($app)
win=""
for _ in $(seq 150); do
  win=$(xdotool search --onlyvisible --pid "$app" --name '^Pelmox$' 2>/dev/null | head -n1 || true)
  [[ -n "$win" ]] && break
  sleep 0.1
done
[[ -n "$win" ]] || fail "no window"
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool windowfocus --sync "$win" 2>/dev/null || true
wait_log "\[login\] screen ready" 60 || fail "no login screen"
sleep 0.3
xdotool type --delay 20 "demo"; xdotool key Return; xdotool type --delay 20 "demo"; xdotool key Return
wait_log "\[inicio\] home: 6 hero titles, 0 in progress, 10 + 10 added" 90 || fail "no home page"
wait_log "\[shell\] main screen for demo" 30 || fail "no main screen"
sleep 1
shot home-first

# the hero moves on by itself after 9 s
mark
wait_new "\[inicio\] hero: title 2 of 6" 15 || fail "the hero did not rotate"
shot home-hero-rotated
# back to the first title (a movie) through its dot; its "Assistir" opens the movie page
mark
click_at "$DOT_X" "$DOT_Y"
wait_new "\[inicio\] hero: title 1 of 6" 5 || fail "the dot did not move the hero"
sleep 0.6
shot home-hero-first
mark
click_at "$HERO_PLAY_X" "$HERO_PLAY_Y"
wait_new "\[titulos\] movie page: .*, Assistir" 20 || fail "the hero's movie page did not open"

# play, seek to about 1:30, close the player and the page
# The page announces itself as it is pushed; a click during its entrance transition is not taken, so
# the click is repeated until the player opens.
mark
for _ in 1 2 3; do
  click_at "$WATCH_X" "$WATCH_Y"
  wait_new "\[titulos\] player opened" 3 && break
done
wait_new "\[titulos\] player playing" 30 || fail "the movie did not play"
sleep 1
for _ in 1 2 3 4 5 6 7 8 9; do xdotool key Right; sleep 0.25; done
sleep 1
shot home-player
mark
xdotool key Escape
wait_new "\[titulos\] player closed" 10 || fail "the player did not close"
wait_new "\[titulos\] movie page: .*, Continuar - faltam [0-9]*m" 10 || fail "no Continuar after playing"
sleep 0.5
first=$(stored_position)
[[ -n "$first" && "$first" -ge 60 ]] || fail "no position stored after playing ($first)"
mark
click_at "$BACK_X" "$BACK_Y"
wait_new "\[titulos\] page closed: movieDetailPage" 5 || fail "Voltar did not close the movie page"
wait_log "\[inicio\] continue: 1 in progress" 5 || fail "Continue Assistindo did not show the movie"
sleep 0.8
shot home-continue

# the continue card resumes at the stored position
mark
click_at "$CARD_X" "$CARD_Y"
wait_new "\[inicio\] resuming filmes:[0-9]* at [0-9]* s" 5 || fail "the card did not resume"
resumed=$(tail -n +$((seen + 1)) "$log" | grep -m1 -o "resuming filmes:[0-9]* at [0-9]* s" | sed 's/.* at //; s/ s$//')
# The last position the player stored: about 1:30.
[[ "$resumed" -ge 60 && "$resumed" -ge "$first" && "$resumed" -le 180 ]] || fail "the card resumed at $resumed s, not about 1:30"
wait_new "\[titulos\] player playing" 30 || fail "the resumed movie did not play"
sleep 1.5
mark
xdotool key Escape
wait_new "\[titulos\] player closed" 10 || fail "the resumed player did not close"
second=$(stored_position)
# Started from the beginning, a few seconds would have removed the entry (under a minute).
[[ -n "$second" && "$second" -ge "$resumed" ]] || fail "the movie did not resume at $resumed s (now: $second)"

# Apple TV+ has only series: its page opens on the series side
sleep 0.5
mark
click_at "$APPLE_X" "$APPLE_Y"
wait_new "\[inicio\] provider appletv: [1-9][0-9]* series shown" 20 || fail "Apple TV+ did not open on its series"
sleep 0.8
shot home-provider-page
mark
xdotool key Escape
sleep 0.5
echo "home flow passed (resumed at $resumed s, stored $second s)"
