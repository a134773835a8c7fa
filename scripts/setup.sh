#!/usr/bin/env bash
# Installs the Debian packages Pelmox needs (only those missing) and builds it into ./build.
# Usage: scripts/setup.sh [--no-build]   (PELMOX_WERROR=1: compiler warnings are errors, as in CI)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

missing=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done < "$root/scripts/packages.txt"

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Paths relative to the source tree in ccache's keys: the package's own build tree (scripts/package.sh)
# then reuses what this build compiled.
if command -v ccache >/dev/null && [[ -z "$(ccache -k base_dir 2>/dev/null)" ]]; then
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
fi
if [[ "${1:-}" != "--no-build" ]]; then
  werror=()
  if [[ -n "${PELMOX_WERROR:-}" ]]; then werror=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON); fi
  cmake -S "$root" -B "$root/build" -G Ninja "${werror[@]}"
  cmake --build "$root/build"
fi
