#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer in
# ./build-asan and runs it under a private Xvfb, like scripts/test.sh. Fails when a test fails or when
# any sanitizer wrote a report (reports land in build-asan/sanitizer-reports/, one file per process).
# Extra arguments go to ctest (e.g. scripts/sanitize.sh -L unit).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-asan"
"$root/scripts/setup.sh" --no-build

# UBSan keeps going after a report so that one run lists every finding; the report files decide.
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=address -O1 -g"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DPELMOX_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
if [[ "${PELMOX_SANITIZE_SKIP_BUILD:-}" != 1 ]]; then
  cmake --build "$build" -j"${PELMOX_SANITIZE_JOBS:-2}"
fi

reports="$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
supp="$root/scripts/sanitize"
# No strict_string_checks: it takes strndup of a buffer without a terminating NUL for an overflow, which
# is legal, and libxkbcommon-x11 does exactly that while Qt connects to the X server, so every test with
# a window would fail before its first line.
# Mesa's software renderer unloads its driver when the X connection closes, before the leak check at
# exit, so what the driver leaked would show with no module to tell it by or to suppress it with: it
# is loaded ahead and so stays. The ASan runtime then no longer comes first, which only matters for
# interposing functions that the driver does not define.
dri="$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -1 || true)"
link_order=""
[[ -n "$dri" ]] && link_order=":verify_asan_link_order=0"
export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:detect_stack_use_after_return=0:check_initialization_order=1:abort_on_error=0$link_order"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0:log_path=$reports/lsan"
export UBSAN_OPTIONS="suppressions=$supp/ubsan.supp:print_stacktrace=1:log_path=$reports/ubsan"
# Qt's own allocator tricks and the JIT make no difference to the reports; the QML disk cache would
# hide leaks in compilation from one run to the next.
export QML_DISABLE_DISK_CACHE=1

source "$root/scripts/test-display.sh"
# Set after the private X server has started, which has no use for the driver.
[[ -n "$dri" ]] && export LD_PRELOAD="$dri${LD_PRELOAD:+:$LD_PRELOAD}"

status=0
(cd "$build" && ctest --output-on-failure --timeout 1200 "$@") || status=$?

shopt -s nullglob
found=("$reports"/*)
if ((${#found[@]})); then
  echo "== sanitizer reports (${#found[@]} files) =="
  for f in "${found[@]}"; do
    echo "--- $f"
    cat "$f"
  done
  status=1
else
  echo "== no sanitizer reports =="
fi
exit "$status"
