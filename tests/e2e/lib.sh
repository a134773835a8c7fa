# Shared set-up of the xdotool runs, sourced by each script after `set -euo pipefail`:
#   e2e_begin NAME                 output and data folders, the clean-up, fail()
#   e2e_lengthened_media SRC       the demo media with the movie served twice over (see below)
#   e2e_start_server ARGS...       the demo server on a free port: sets $port
#   e2e_launch PROGRAM             the program on $log, its window found: sets $app, $win, $X, $Y, $WIDTH
#   e2e_sign_in                    demo / demo typed on the login screen
#   wait_log / wait_new / mark     waits on the program's console lines, never on guessed delays
#   shot NAME, point, click_at     screenshots, and clicks given in design-canvas units

e2e_begin() { # name
  e2e_name="$1"
  out="${PELMOX_E2E_OUT:-$(mktemp -d)}"
  mkdir -p "$out"
  data="$(mktemp -d)"
  pids=()
  trap e2e_cleanup EXIT
  [[ -n "${DISPLAY:-}" ]] || fail "needs a DISPLAY"
  log="$out/$e2e_name.log"
  files="$data/xdg/com.pelmox.pc"
  mkdir -p "$files"
}
e2e_cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$data"
}
fail() {
  echo "FAIL: $*" >&2
  for f in "$out/$e2e_name"*.log; do echo "--- $f"; tail -30 "$f"; done >&2
  exit 1
}

# The demo movie lasts 2:30, too short for any position to count as started (past the first minute)
# and not finished (more than two minutes before the end): the server gets the same movie twice over.
e2e_lengthened_media() { # source folder; sets $media
  command -v ffmpeg >/dev/null || fail "needs ffmpeg"
  media="$data/media"
  mkdir -p "$media"
  cp "$1"/live* "$media/"
  for ext in mp4 mkv; do
    ffmpeg -hide_banner -loglevel error -y -stream_loop 1 -i "$1/filme.$ext" -map 0 -c copy "$media/filme.$ext" \
      || fail "could not lengthen filme.$ext"
  done
}

e2e_start_server() { # server binary, then its arguments
  local bin="$1"; shift
  "$bin" --port 0 "$@" >"$data/server.out" 2>"$out/$e2e_name-server.log" & pids+=($!)
  for _ in $(seq 200); do grep -q '^PORT ' "$data/server.out" && break; sleep 0.1; done
  port=$(grep '^PORT ' "$data/server.out" | cut -d' ' -f2)
  [[ -n "$port" ]] || fail "demo server did not start"
  export XDG_DATA_HOME="$data/xdg" QT_QPA_PLATFORM=xcb PELMOX_BACKEND_URL="http://127.0.0.1:$port/api"
  # No session bus: the secret store falls back as it does on a desktop without one.
  export DBUS_SESSION_BUS_ADDRESS="${PELMOX_E2E_BUS:-unix:path=/nonexistent/pelmox-bus}"
}

e2e_launch() { # program, then its arguments
  local program="$1"; shift
  "$program" "$@" >"$log" 2>&1 & app=$!; pids+=($app)
  win=""
  for _ in $(seq 150); do
    win=$(xdotool search --onlyvisible --pid "$app" --name '^Pelmox$' 2>/dev/null | head -n1 || true)
    [[ -n "$win" ]] && break
    sleep 0.1
  done
  [[ -n "$win" ]] || fail "no window"
  eval "$(xdotool getwindowgeometry --shell "$win")"
  xdotool windowfocus --sync "$win" 2>/dev/null || true
}

e2e_sign_in() {
  wait_log "\[login\] screen ready" 60 || fail "no login screen"
  sleep 0.3
  xdotool type --delay 20 "demo"; xdotool key Return; xdotool type --delay 20 "demo"; xdotool key Return
}

wait_log() { # pattern seconds
  for _ in $(seq $(( $2 * 10 ))); do grep -q -- "$1" "$log" && return 0; sleep 0.1; done
  return 1
}
# Waits for a line matching the pattern that is newer than the log's first $seen lines.
wait_new() { # pattern seconds
  for _ in $(seq $(( $2 * 10 ))); do tail -n +$((seen + 1)) "$log" | grep -q -- "$1" && return 0; sleep 0.1; done
  return 1
}
mark() { seen=$(wc -l <"$log"); }
# Polls a command until it succeeds, at most the seconds given.
wait_until() { # seconds command...
  local seconds="$1"; shift
  for _ in $(seq $(( seconds * 10 ))); do "$@" && return 0; sleep 0.1; done
  return 1
}
shot() { sleep 0.4; import -window root "$out/$1.png" 2>/dev/null || true; }
# A point given in design-canvas units (1500 wide) from the window's top left corner.
point() { echo $(( X + $1 * WIDTH / 1500 )) $(( Y + $2 * WIDTH / 1500 )); }
click_at() { xdotool mousemove $(point "$1" "$2"); sleep 0.2; xdotool click 1; }
