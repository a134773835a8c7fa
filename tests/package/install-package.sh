#!/usr/bin/env bash
# The Debian package from end to end, as root on a Debian machine (CI; scripts/test.sh runs it there):
# scripts/package.sh builds it, apt installs it, the installed program answers --version and shows its
# login screen under Xvfb against the demo server, and apt removes it again without any of its files
# left behind. The package's size and Depends line go to the log; the screenshot to $PELMOX_E2E_OUT.
# Usage: tests/package/install-package.sh BUILD-DIR   (the demo server is BUILD-DIR/bin's)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$1" && pwd)"
server_bin="$build/bin/pelmox-demo-server"
export PELMOX_E2E_OUT="${PELMOX_E2E_OUT:-$build/e2e-artifacts/package}"
source "$root/tests/e2e/lib.sh"
e2e_begin package

[[ $(id -u) -eq 0 ]] || fail "needs root (apt-get install)"
[[ -x "$server_bin" ]] || fail "no demo server at $server_bin"
installed() { dpkg-query -W -f='${Status}' pelmox 2>/dev/null | grep -q "ok installed"; }
# Someone's own installation is not this test's to replace or remove.
installed && fail "pelmox is already installed on this machine"
export DEBIAN_FRONTEND=noninteractive

package_cleanup() {
  e2e_cleanup
  if installed; then apt-get remove -y pelmox >/dev/null || true; fi
}
trap package_cleanup EXIT

deb=$("$root/scripts/package.sh" "$data/deb" | tail -n1)
[[ "$(basename "$deb")" =~ ^pelmox_[0-9.]+_[a-z0-9]+\.deb$ ]] || fail "unexpected package name: $deb"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in ./usr/bin/pelmox "./usr/lib/$multiarch/pelmox/libpelmox.so" \
  ./usr/share/applications/com.pelmox.pc.desktop ./usr/share/metainfo/com.pelmox.pc.metainfo.xml \
  ./usr/share/icons/hicolor/256x256/apps/com.pelmox.pc.png ./usr/share/doc/pelmox/copyright \
  ./usr/share/pelmox/assets/icone.png; do
  grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done
! grep -qE "pelmox-demo-server|demo-media" <<<"$contents" || fail "the demo server is in the package"
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6quick6 libmpv2 libsecret-1-0 qml6-module-qtquick-controls qml6-module-qt5compat-graphicaleffects; do
  grep -qE "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

apt-get install -y "$deb" >"$out/package-apt-install.log" 2>&1 || fail "apt-get install failed (see package-apt-install.log)"
installed || fail "not installed after apt-get install"
files=$(dpkg -L pelmox)

[[ "$(command -v pelmox)" == /usr/bin/pelmox ]] || fail "pelmox is not /usr/bin/pelmox"
version=$(env -u DISPLAY pelmox --version) || fail "pelmox --version failed"
[[ "$version" =~ ^Pelmox\ [0-9.]+$ ]] || fail "pelmox --version said: $version"
readelf -d /usr/bin/pelmox | grep -qF "[\$ORIGIN/../lib/$multiarch/pelmox]" \
  || fail "the program's RUNPATH: $(readelf -d /usr/bin/pelmox | grep -i path)"

e2e_start_server "$server_bin"
e2e_launch pelmox
wait_log "\[login\] screen ready" 60 || fail "the installed program showed no login screen"
shot package-login
kill "$app"; wait "$app" 2>/dev/null || true

apt-get remove -y pelmox >"$out/package-apt-remove.log" 2>&1 || fail "apt-get remove failed"
installed && fail "still installed after apt-get remove"
left=()
while read -r path; do
  # Folders such as /usr/share stay for other packages; a file, or a folder of the program's own, not.
  if [[ -e "$path" && ( ! -d "$path" || "$path" == */pelmox ) ]]; then left+=("$path"); fi
done <<<"$files"
((${#left[@]} == 0)) || fail "left behind after removal: ${left[*]}"
echo "package install, start and removal passed"
