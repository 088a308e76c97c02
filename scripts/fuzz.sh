#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer, UBSan) and runs each for a while.
#
#   scripts/fuzz.sh [-t seconds] [-j parallel] [--seeds] [target...]
#
# Each target starts from its seed corpus fuzz/corpus/<target>/ (which holds the regression
# cases too) and a working corpus under build/fuzz/work/<target>/. A crash, a broken promise, a
# leak or a hang is minimised into fuzz/corpus/<target>/regress-<hash>, which then replays in
# every later run; the script fails. --seeds writes the seeds again with the engine's writers.
# FUZZ_SECONDS and FUZZ_JOBS give the defaults of -t and -j. FUZZ_BUILD names a build folder
# configured with -DENGINE_FUZZ=ON to take the targets from (CI's sanitised build, which holds
# them beside the tests) instead of build/fuzz.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-$(nproc)}
seeds=0
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    -t) seconds=$2; shift 2 ;;
    -j) jobs=$2; shift 2 ;;
    --seeds) seeds=1; shift ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done

"$root/scripts/deps.sh" --fuzz
build="${FUZZ_BUILD:-$root/build/fuzz}"
if [ -z "${FUZZ_BUILD:-}" ]; then
  # -O1: the targets run more inputs in their time, and the sanitizers' reports keep their
  # lines. CI's cold build precompiles the standard headers.
  pch=OFF
  if [ "${CI:-}" = "true" ]; then pch=ON; fi
  CC=clang-19 CXX=clang++-19 "$root/scripts/configure.sh" "$build" -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_C_FLAGS=-O1 -DCMAKE_CXX_FLAGS=-O1 -DENGINE_FUZZ=ON -DENGINE_TESTS=OFF -DENGINE_BENCH=OFF \
    -DENGINE_PRECOMPILED_HEADERS=$pch
fi
cmake --build "$build" -j "$(nproc)" --target fuzz_targets fuzz_make_seeds

if [ $seeds = 1 ]; then
  "$build/fuzz/fuzz_make_seeds" "$root/fuzz/corpus" "$root"
fi
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < "$build/fuzz/targets.txt"
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
# Leaks inside system libraries the readers use, not in the engine (see the file).
export LSAN_OPTIONS=suppressions=$root/fuzz/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/logs"

# Runs one target; on a finding, minimises it into the target's corpus.
run_one() {
  local t=$1 bin="$build/fuzz/fuzz_$1" work="$build/work/$1" art="$build/artifacts/$1/"
  local seedsdir="$root/fuzz/corpus/$1" log="$build/logs/$1.log"
  mkdir -p "$work" "$art" "$seedsdir"
  # libFuzzer stops once the whole seconds since its start exceed the limit, so a limit of N
  # fuzzes for N+1 seconds: N-1 gives the N asked for.
  local limit=$seconds
  if [ "$seconds" -gt 1 ]; then limit=$((seconds - 1)); fi
  if "$bin" -max_total_time="$limit" -timeout=20 -rss_limit_mb=2560 -max_len=8192 \
      -print_final_stats=1 -artifact_prefix="$art" "$work" "$seedsdir" >"$log" 2>&1; then
    local execs cov
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    cov=$(grep -E '^#[0-9]+.*(DONE|INITED).*cov:' "$log" | tail -1 | grep -o 'cov: [0-9]*' || true)
    echo "fuzz $t: ok, ${execs:-?} runs, ${cov:-cov: ?}, $(ls "$work" | wc -l) inputs"
    return 0
  fi
  local found
  found=$(ls -t "$art" 2>/dev/null | head -1 || true)
  echo "fuzz $t: FAILED (log: $log)"
  grep -E 'ERROR|promise broken|SUMMARY' "$log" | head -5 || true
  if [ -n "$found" ]; then
    local reproducer="$seedsdir/regress-$(sha1sum "$art$found" | cut -c1-12)"
    if "$bin" -minimize_crash=1 -max_total_time=30 -timeout=20 -exact_artifact_path="$reproducer" \
        "$art$found" >"$build/logs/$t.minimise.log" 2>&1 && [ -f "$reproducer" ]; then
      :
    else
      cp "$art$found" "$reproducer"
    fi
    echo "fuzz $t: reproducer $reproducer (replay: $bin $reproducer)"
  fi
  return 1
}
export -f run_one
export build root seconds

status=0
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}' || status=1
exit $status
