# Sourced by scripts/test.sh and scripts/sanitize.sh: a private 0700 runtime folder and, when no
# display is set, a private Xvfb on the first free display from :90, stopped when the script exits.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/pelmox-rt.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"

xvfb_pid=""
stop_test_display() { [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true; }
trap stop_test_display EXIT
if [[ -z "${DISPLAY:-}" ]]; then
  for n in $(seq 90 130); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then
      Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
      xvfb_pid=$!
      export DISPLAY=":$n"
      break
    fi
  done
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi
