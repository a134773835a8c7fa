#!/usr/bin/env bash
# Builds the Debian package pelmox_<version>_<arch>.deb into OUTPUT-DIR (default: the current folder).
# By default in a build tree of its own, build-deb, configured for /usr (so the library's private
# folder is /usr/lib/<multiarch>/pelmox, as Debian lays libraries out), where only the program is built.
# PELMOX_PACKAGE_BUILD=<dir> packages an existing build tree instead, one configured with
# -DCMAKE_INSTALL_PREFIX=/usr. Needs dpkg-dev (dpkg-shlibdeps) and file.
# Usage: scripts/package.sh [OUTPUT-DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mkdir -p "${1:-.}" && cd "${1:-.}" && pwd)"

# Paths relative to the source tree in ccache's keys: this build tree reuses what
# scripts/setup.sh's build compiled.
if command -v ccache >/dev/null && [[ -z "$(ccache -k base_dir 2>/dev/null)" ]]; then
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
fi
if [[ -n "${PELMOX_PACKAGE_BUILD:-}" ]]; then
  build="$(cd "$PELMOX_PACKAGE_BUILD" && pwd)"
  grep -q '^CMAKE_INSTALL_PREFIX:PATH=/usr$' "$build/CMakeCache.txt" \
    || { echo "package.sh: $build is not configured with CMAKE_INSTALL_PREFIX=/usr" >&2; exit 1; }
else
  build="$root/build-deb"
  # The main build's flags (warnings as errors in CI) give the same compile commands, so ccache hits.
  werror=()
  if [[ -n "${PELMOX_WERROR:-}" ]]; then werror=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON); fi
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DPELMOX_BUILD_TESTS=OFF -DPELMOX_BUILD_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "${werror[@]}" >/dev/null
fi
cmake --build "$build" --target pelmox
rm -rf "$build/package"
(cd "$build" && cpack -G DEB -B "$build/package" >/dev/null)
deb=("$build"/package/pelmox_*.deb)
[[ -f "${deb[0]}" ]] || { echo "package.sh: cpack made no package" >&2; exit 1; }
cp "${deb[0]}" "$out/"
echo "$out/$(basename "${deb[0]}")"
