#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked GNOME keyring (Secret Service).
set -euo pipefail
exec dbus-run-session -- bash -c '
  echo -n "pelmox-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
  for _ in $(seq 50); do
    busctl --user status org.freedesktop.secrets >/dev/null 2>&1 && break
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
    sleep 0.1
  done
  exec "$@"' bash "$@"
