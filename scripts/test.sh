#!/usr/bin/env bash
# Sets up, builds and runs every test. Tests that need a display get a private Xvfb; tests of the
# secret store start their own D-Bus session and keyring (tests/support/with-keyring.sh).
# Tests run in parallel, one per core; those that share the display or the keyring hold a ctest
# resource lock (tests/CMakeLists.txt). Extra arguments go to ctest (e.g. scripts/test.sh -L unit).
# The whole suite, run as root (CI on a fresh Debian machine), also builds the Debian package,
# installs, starts and removes it. PELMOX_WERROR=1 (CI) makes compiler warnings errors.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"

source "$root/scripts/test-display.sh"

cd "$root/build"
ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"

if [[ $# -eq 0 && $(id -u) -eq 0 ]]; then
  "$root/tests/package/install-package.sh" "$root/build"
fi
