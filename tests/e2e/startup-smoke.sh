#!/usr/bin/env bash
# The program starts, a window titled "Pelmox" appears with a minimum size of 1024 × 640, two starts
# give two independent processes, closing the window ends the process cleanly, and without a display
# the program says so and exits with status 1.
set -euo pipefail
pelmox="$1"
close_window="$2"
out="${PELMOX_E2E_OUT:-$(mktemp -d)}"
mkdir -p "$out"
data="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$data"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

[[ -n "${DISPLAY:-}" ]] || fail "needs a DISPLAY (scripts/test.sh starts Xvfb)"
export XDG_DATA_HOME="$data" QT_QPA_PLATFORM=xcb

# No display at all: clear message, status 1.
set +e
nodisplay_output=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$pelmox" 2>&1)
status=$?
set -e
[[ $status -eq 1 ]] || fail "without a display the exit status was $status"
grep -q "could not start" <<<"$nodisplay_output" || fail "no clear message without a display: $nodisplay_output"

wait_for_windows() { # count -> window ids
  local want=$1 ids=""
  for _ in $(seq 100); do
    ids=$(xdotool search --onlyvisible --name '^Pelmox$' 2>/dev/null || true)
    [[ $(wc -w <<<"$ids") -ge $want ]] && { echo "$ids"; return 0; }
    sleep 0.1
  done
  return 1
}

"$pelmox" first-arg >"$out/smoke-1.log" 2>&1 & pids+=($!)
ids=$(wait_for_windows 1) || fail "no window titled Pelmox appeared"
id=$(head -n1 <<<"$ids")

hints=$(xprop -id "$id" WM_NORMAL_HINTS)
grep -q "program specified minimum size: 1024 by 640" <<<"$hints" || fail "minimum size: $hints"
xprop -id "$id" WM_CLASS | grep -q "pelmox" || fail "unexpected WM_CLASS"
sleep 0.5
import -window root "$out/startup-smoke.png" 2>/dev/null || true

"$pelmox" >"$out/smoke-2.log" 2>&1 & pids+=($!)
ids=$(wait_for_windows 2) || fail "a second start did not open its own window"
kill -0 "${pids[0]}" && kill -0 "${pids[1]}" || fail "both instances should be running"

# Without a window manager a close request that lands while the window is still settling can be
# dropped by Qt's X11 backend; a window manager's close button would simply be pressed again.
for window in $ids; do "$close_window" "$window"; done
for i in "${!pids[@]}"; do
  pid=${pids[$i]}
  for attempt in 1 2 3 4 5 6 7 8; do
    for _ in $(seq 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null || break
    for window in $ids; do "$close_window" "$window" 2>/dev/null || true; done
  done
  kill -0 "$pid" 2>/dev/null && fail "process $pid did not exit after its window was closed"
  wait "$pid" || fail "process $pid exited with status $?"
done
pids=()
echo "startup smoke passed"
