#!/usr/bin/env bash
# Start-up against a bare Qt Quick window (bench/startup/BareQtQuick.cpp), 7 alternating runs each
# under one Xvfb, medians in milliseconds from exec to the first drawn frame:
#   bare_qt_quick_first_frame_ms, startup_first_frame_ms (signed out, the login screen),
#   signed_in_main_screen_ms (a saved demo account whose catalog caches exist: the main screen),
#   and the ratios of both to the bare window; then the same for the processor time the process had
#   used by that frame (all threads), which a busy machine disturbs far less than the clock.
# Usage: bench/startup-vs-bare.sh [build dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
runs=7
cmake --build "$build" --target pelmox bench-bare-qt-quick pelmox-demo-server >/dev/null

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb :96 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
export DISPLAY=:96 QT_QPA_PLATFORM=xcb PELMOX_TRACE_STARTUP=1
# No keyring: the saved password stays in the preferences file, and no D-Bus wait is measured.
export DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/pelmox-bus"
sleep 1

"$build/bin/pelmox-demo-server" --port 0 >"$work/server.out" 2>/dev/null & pids+=($!)
for _ in $(seq 200); do grep -q '^PORT ' "$work/server.out" && break; sleep 0.1; done
port=$(grep '^PORT ' "$work/server.out" | cut -d' ' -f2)
export PELMOX_BACKEND_URL="http://127.0.0.1:$port/api"

# Prints "<wall ms> <processor ms>": from launch to the line "<mark> <epoch ms> cpu_ms <ms>" of the
# program's console, and the processor time it reports there.
time_to() { # mark data-home program...
  local mark="$1" data="$2" log="$work/run.log"; shift 2
  local t0 pid line=""
  t0=$(date +%s%3N)
  XDG_DATA_HOME="$data" PELMOX_TRACE_EXIT_AT="$mark" "$@" >"$log" 2>&1 & pid=$!
  for _ in $(seq 1500); do
    line=$(grep -o "$mark [0-9]* cpu_ms [0-9]*" "$log" || true)
    [[ -n "$line" ]] && break
    sleep 0.01
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [[ -n "$line" ]] || { echo "no \"$mark\" line from $1" >&2; tail -5 "$log" >&2; exit 1; }
  awk -v t0="$t0" '{ print $(NF-2) - t0, $NF }' <<<"$line"
}

signed_out="$work/out"
signed_in="$work/in"
mkdir -p "$signed_out" "$signed_in/com.pelmox.pc"
printf '{"kestrel.xtream_credentials":"{\\"username\\":\\"demo\\",\\"password\\":\\"demo\\",\\"server_url\\":\\"127.0.0.1\\",\\"server_port\\":\\"%s\\"}"}\n' \
  "$port" >"$signed_in/com.pelmox.pc/preferencias.json"
chmod 600 "$signed_in/com.pelmox.pc/preferencias.json"
# One start to write the catalog caches, and one of each to warm the file and font caches.
time_to "main screen frame at" "$signed_in" "$build/bin/pelmox" >/dev/null
time_to "first frame at" "$signed_out" "$build/bin/pelmox" >/dev/null
time_to "first frame at" "$work" "$build/bin/bench-bare-qt-quick" >/dev/null

bare=() out=() in=() bare_cpu=() out_cpu=() in_cpu=()
for _ in $(seq $runs); do
  read -r w c < <(time_to "first frame at" "$work" "$build/bin/bench-bare-qt-quick"); bare+=("$w") bare_cpu+=("$c")
  read -r w c < <(time_to "first frame at" "$signed_out" "$build/bin/pelmox"); out+=("$w") out_cpu+=("$c")
  read -r w c < <(time_to "main screen frame at" "$signed_in" "$build/bin/pelmox"); in+=("$w") in_cpu+=("$c")
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
b=$(median "${bare[@]}") o=$(median "${out[@]}") i=$(median "${in[@]}")
echo "bare_qt_quick_first_frame_ms: $b ms  (runs: ${bare[*]})"
echo "startup_first_frame_ms: $o ms  (runs: ${out[*]})"
echo "signed_in_main_screen_ms: $i ms  (runs: ${in[*]})"
echo "startup_vs_bare_ratio: $(ratio "$o" "$b")"
echo "signed_in_vs_bare_ratio: $(ratio "$i" "$b")"
b=$(median "${bare_cpu[@]}") o=$(median "${out_cpu[@]}") i=$(median "${in_cpu[@]}")
echo "bare_qt_quick_first_frame_cpu_ms: $b ms  (runs: ${bare_cpu[*]})"
echo "startup_first_frame_cpu_ms: $o ms  (runs: ${out_cpu[*]})"
echo "signed_in_main_screen_cpu_ms: $i ms  (runs: ${in_cpu[*]})"
echo "startup_vs_bare_cpu_ratio: $(ratio "$o" "$b")"
echo "signed_in_vs_bare_cpu_ratio: $(ratio "$i" "$b")"
echo "load_average: $(cut -d' ' -f1-3 /proc/loadavg)"
