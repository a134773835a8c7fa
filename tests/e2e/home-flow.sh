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
source "$(dirname "$0")/lib.sh"
e2e_begin home-flow
e2e_lengthened_media "$media_src"
e2e_start_server "$server_bin" --media "$media"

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

e2e_launch "$pelmox"
e2e_sign_in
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
wait_new "\[player\] libmpv player 1 closed" 10 || fail "the closed player page kept its player"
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
