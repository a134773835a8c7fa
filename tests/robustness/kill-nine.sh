#!/usr/bin/env bash
# Kills a busy session with SIGKILL at random moments and checks after each kill that the preferences
# (favourites), the three catalog cache files and the details file are each whole: the old version or
# the new one, never torn or lost. The session is kill-nine-writer, which runs the program's own writers
# against the demo server in a loop; the files stay from one kill to the next, so each run starts from
# what the last one left.
# Usage: kill-nine.sh <kill-nine-writer> <kill-nine-check> <pelmox-demo-server> [kills, default 20]
set -euo pipefail
writer="$1"
checker="$2"
server_bin="$3"
kills="${4:-20}"

work="$(mktemp -d)"
server_pid=""
writer_pid=""
cleanup() {
  [[ -n "$writer_pid" ]] && kill -9 "$writer_pid" 2>/dev/null || true
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$server_bin" --port 0 >"$work/server.out" 2>"$work/server.log" & server_pid=$!
for _ in $(seq 200); do grep -q '^PORT ' "$work/server.out" && break; sleep 0.1; done
port=$(grep '^PORT ' "$work/server.out" | cut -d' ' -f2)
[[ -n "$port" ]] || { echo "FAIL: demo server did not start" >&2; exit 1; }

export XDG_DATA_HOME="$work/xdg" QT_QPA_PLATFORM=offscreen
data="$XDG_DATA_HOME/com.pelmox.pc"

# The first run writes every file once before any kill.
"$writer" "$port" >"$work/writer.out" 2>"$work/writer.log" & writer_pid=$!
for _ in $(seq 600); do grep -q READY "$work/writer.out" && break; sleep 0.1; done
grep -q READY "$work/writer.out" || { echo "FAIL: the writer never wrote every file" >&2; cat "$work/writer.log" >&2; exit 1; }

torn=0
for i in $(seq "$kills"); do
  if [[ -z "$writer_pid" ]]; then
    "$writer" "$port" >"$work/writer.out" 2>"$work/writer.log" & writer_pid=$!
  fi
  # Anywhere from start-up (files being read) to well into the loop (files being written).
  sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", 0.05 + (r % 2500) / 1000 }')"
  if ! kill -0 "$writer_pid" 2>/dev/null; then
    echo "FAIL: the writer stopped on its own before kill $i" >&2
    cat "$work/writer.log" >&2
    exit 1
  fi
  kill -9 "$writer_pid"
  wait "$writer_pid" 2>/dev/null || true
  writer_pid=""
  if ! "$checker" "$data" demo; then
    torn=$((torn + 1))
    echo "after kill $i the files are not whole" >&2
  fi
done
echo "$kills kills, $torn torn"
[[ $torn -eq 0 ]]
