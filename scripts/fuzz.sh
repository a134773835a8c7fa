#!/usr/bin/env bash
# Builds every libFuzzer target (fuzz/*/, clang with ASan + UBSan) and runs each for the given time,
# seeded from fuzz/*/seeds/<target>/, printing executions and crashes per target. Crash inputs are kept
# in build-fuzz/crashes/<target>/. Usage: scripts/fuzz.sh [seconds per target, default 60] [target...]
# PELMOX_FUZZ_SKIP_BUILD=1 runs the targets already built (so that two runs can share one build);
# PELMOX_FUZZ_OUT names another folder than build-fuzz for the build, corpora, crashes and logs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
only=("$@")

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y --no-install-recommends clang libclang-rt-14-dev
fi

out="${PELMOX_FUZZ_OUT:-$root/build-fuzz}"
mkdir -p "$out"
targets=()
for project in "$root"/fuzz/*/; do
  name="$(basename "$project")"
  if [[ "${PELMOX_FUZZ_SKIP_BUILD:-}" != 1 ]]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    CXX=clang++ cmake -S "$project" -B "$out/$name" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
    cmake --build "$out/$name" -j"${PELMOX_FUZZ_JOBS:-2}"
  fi
  for bin in "$out/$name"/fuzz_*; do
    [[ -x "$bin" && -f "$bin" ]] || continue
    targets+=("$name:$bin")
  done
done

export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export ASAN_OPTIONS="detect_leaks=0"
export QT_QPA_PLATFORM=offscreen
# Several targets write the file they read back; on a disk every write is a sync, which made them
# twenty times slower. A private folder in memory when there is one.
scratch="$(mktemp -d -p /dev/shm pelmox-fuzz.XXXXXX 2>/dev/null || mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"
status=0
printf '%-28s %12s %8s\n' target execs crashes
for entry in "${targets[@]}"; do
  project="${entry%%:*}"
  bin="${entry#*:}"
  target="$(basename "$bin")"
  if ((${#only[@]})) && [[ ! " ${only[*]} " == *" $target "* ]]; then
    continue
  fi
  corpus="$out/corpus/$target"
  crashes="$out/crashes/$target"
  mkdir -p "$corpus" "$crashes"
  seeds="$root/fuzz/$project/seeds/${target#fuzz_}"
  dirs=("$corpus")
  [[ -d "$seeds" ]] && dirs+=("$seeds")
  log="$out/$target.log"
  : >"$log"
  # In-process runs: libFuzzer's -fork mode restarts a process per job and starts every job at the
  # longest input, which cut the executions a hundredfold. A run stops at its first crash, so the
  # target is started again, from the grown corpus, until its time is used.
  execs=0
  start=$SECONDS
  while ((SECONDS - start < seconds)); do
    left=$((seconds - (SECONDS - start)))
    "$bin" "${dirs[@]}" -max_total_time="$left" -artifact_prefix="$crashes/" \
      -max_len=262144 -timeout=20 -rss_limit_mb=4096 >"$log.run" 2>&1 || true
    ran=$(grep -oE '^#[0-9]+' "$log.run" | tail -1 | tr -d '#' || true)
    execs=$((execs + ${ran:-0}))
    cat "$log.run" >>"$log"
    # Done, or crashed before its first input ran (a seed that crashes): another start would do the same.
    grep -q 'DONE' "$log.run" && break
    [[ -n "$ran" ]] || break
  done
  rm -f "$log.run"
  found=$(find "$crashes" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  printf '%-28s %12s %8s\n' "$target" "$execs" "$found"
  ((found == 0)) || status=1
done
exit "$status"
