#!/usr/bin/env bash
# Prints startup_first_frame_ms: from launching bin/pelmox to its first drawn frame (median of 5 runs),
# signed out, under the current DISPLAY (an Xvfb is started when there is none).
# Usage: bench/startup-first-frame.sh [build dir]
set -euo pipefail
build="${1:-$(dirname "$0")/../build}"
xvfb=""
if [[ -z "${DISPLAY:-}" ]]; then
  Xvfb :97 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
  export DISPLAY=:97; sleep 1
fi
trap '[[ -n "$xvfb" ]] && kill "$xvfb"' EXIT
data=$(mktemp -d)
times=()
for run in 1 2 3 4 5; do
  log=$(mktemp)
  t0=$(date +%s%3N)
  XDG_DATA_HOME="$data" PELMOX_TRACE_STARTUP=1 QT_QPA_PLATFORM=xcb "$build/bin/pelmox" >"$log" 2>&1 & pid=$!
  for _ in $(seq 300); do grep -q "first frame at" "$log" && break; sleep 0.02; done
  t1=$(grep -o "first frame at [0-9]*" "$log" | grep -o "[0-9]*$")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  times+=($((t1 - t0)))
  rm -f "$log"
done
rm -rf "$data"
median=$(printf "%s\n" "${times[@]}" | sort -n | sed -n 3p)
echo "startup_first_frame_ms: $median ms"
