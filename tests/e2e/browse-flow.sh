#!/usr/bin/env bash
# The movies and series sections end to end against the demo server, driven with xdotool: demo signs
# in, Filmes, a search, the movie page, playing it and seeking ahead, closing the player (the page
# offers "Continuar - faltam …m"), the favourite button, "Voltar" back to the grid, then Séries: a
# series whose last watched episode is in season 2 opens on season 2, its "Continuar T2 E…" button
# plays that episode, and Escape closes the page once the player has closed. Screenshots go to
# $PELMOX_E2E_OUT. The script waits on the program's console lines, never on guessed delays.
set -euo pipefail
pelmox="$1"
server_bin="$2"
media_src="$3"
source "$(dirname "$0")/lib.sh"
e2e_begin browse-flow
e2e_lengthened_media "$media_src"
e2e_start_server "$server_bin" --media "$media"
api="http://127.0.0.1:$port/player_api.php?username=demo&password=demo"

# The showcase movie 100001 is searched by its name; the showcase series 700001 (seasons 1, 2 and 10)
# too, and its first episode of season 2 was watched an hour ago, stored as the player stores it.
fold() { python3 -c 'import sys, unicodedata, re
name = re.sub(r"\s*\(\d{4}\)\s*$", "", sys.argv[1]).strip()
print("".join(c for c in unicodedata.normalize("NFD", name) if not unicodedata.combining(c)).lower())' "$1"; }
movie_info="$(curl -sf "$api&action=get_vod_info&vod_id=100001")" || fail "no movie info"
movie_query="$(fold "$(python3 -c 'import json, sys; print(json.loads(sys.argv[1])["movie_data"]["name"])' "$movie_info")")"
series_info="$(curl -sf "$api&action=get_series_info&series_id=700001")" || fail "no series info"
read -r episode_id episode_num < <(python3 -c '
import json, sys
first = json.loads(sys.argv[1])["episodes"]["2"][0]
print(first["id"], first.get("episode_num") or 1)
' "$series_info") || fail "unexpected series info"
series_query="$(fold "$(python3 -c 'import json, sys; print(json.loads(sys.argv[1])["info"]["name"])' "$series_info")")"
python3 - "$files/preferencias.json" "$episode_id" "$port" <<'EOF'
import json, sys, time
path, episode, port = sys.argv[1], sys.argv[2], sys.argv[3]
key = "episodio:" + episode
entry = {"k": key, "n": "Série", "u": f"http://127.0.0.1:{port}/series/demo/demo/{episode}.mp4",
         "p": 100, "d": 300, "q": int(time.time() * 1000) - 3600_000, "s": "700001", "st": "T2 E1"}
with open(path, "w") as f:
    json.dump({"kestrel.progresso": json.dumps({key: entry})}, f)
EOF

# Where things are on the canvas: the section tabs, the browser's search field and first poster, the
# title page's first action button and the movie page's favourite button once "Continuar" is there.
FILMES_X=838 SERIES_X=978 TABS_Y=41
SEARCH_X=210 SEARCH_Y=120 POSTER_X=504 POSTER_Y=219
WATCH_X=352 WATCH_Y=344 FAVOURITE_X=858 BACK_X=136 BACK_Y=125

e2e_launch "$pelmox"
e2e_sign_in
wait_log "\[shell\] main screen for demo" 90 || fail "no main screen"
sleep 0.5

# Filmes: the browser loads the catalog and shows its first category
mark
click_at "$FILMES_X" "$TABS_Y"
wait_new "\[titulos\] grid: [1-9][0-9]* titles for " 30 || fail "Filmes showed no grid"
shot browse-movies

# a search: the results replace the category
click_at "$SEARCH_X" "$SEARCH_Y"
mark
xdotool type --delay 40 "$movie_query"
wait_new "\[titulos\] grid: [1-9][0-9]* titles for search \"$movie_query\"" 10 || fail "no search results"
shot browse-search

# the first result opens its page
mark
click_at "$POSTER_X" "$POSTER_Y"
wait_new "\[titulos\] movie page: .*, Assistir" 20 || fail "the movie page did not open"
movie_title=$(tail -n +$((seen + 1)) "$log" | grep -m1 -o "movie page: .*, Assistir" | sed 's/^movie page: //; s/, Assistir$//')
shot browse-movie-page

# play from the start, seek ahead to about 1:30, close the player
mark
click_at "$WATCH_X" "$WATCH_Y"
wait_new "\[titulos\] player playing" 30 || fail "the movie did not play"
sleep 1
for _ in 1 2 3 4 5 6 7 8 9; do xdotool key Right; sleep 0.25; done
sleep 1
shot browse-player
mark
xdotool key Escape
wait_new "\[titulos\] player closed" 10 || fail "the player did not close"
wait_new "\[titulos\] movie page: .*, Continuar - faltam [0-9]*m" 10 || fail "no Continuar after playing"
python3 - "$files/preferencias.json" <<'EOF' || fail "the position reached was not stored"
import json, sys
progress = json.loads(json.load(open(sys.argv[1]))["kestrel.progresso"])
movies = [e for k, e in progress.items() if k.startswith("filmes:")]
assert len(movies) == 1 and 60 <= movies[0]["p"] <= 180 and movies[0]["d"] >= 290, movies
EOF
shot browse-movie-continue

# favourite on the page, then back to the grid
mark
click_at "$FAVOURITE_X" "$WATCH_Y"
wait_new "\[titulos\] favourite on: " 5 || fail "the favourite button did nothing"
mark
click_at "$BACK_X" "$BACK_Y"
wait_new "\[titulos\] page closed: movieDetailPage" 5 || fail "Voltar did not close the movie page"
sleep 0.5
shot browse-grid-after-favourite

# Séries: the showcase series opens on season 2, whose episode its main button plays
mark
click_at "$SERIES_X" "$TABS_Y"
wait_new "\[titulos\] grid: [1-9][0-9]* titles for " 30 || fail "Séries showed no grid"
click_at "$SEARCH_X" "$SEARCH_Y"
mark
xdotool type --delay 40 "$series_query"
wait_new "\[titulos\] grid: [1-9][0-9]* titles for search" 10 || fail "no series found"
mark
click_at "$POSTER_X" "$POSTER_Y"
wait_new "\[titulos\] series page: .*, season 2, Continuar T2 E$episode_num" 20 || fail "the series page did not open on season 2"
shot browse-series-page
mark
click_at "$WATCH_X" "$WATCH_Y"
wait_new "\[titulos\] player playing" 30 || fail "the episode did not play"
shot browse-series-player
mark
xdotool key Escape
wait_new "\[titulos\] player closed" 10 || fail "the player did not close"
mark
xdotool key Escape
wait_new "\[titulos\] page closed: seriesDetailPage" 5 || fail "Escape did not close the series page after playing"
shot browse-series-closed
echo "browse flow passed ($movie_title)"
