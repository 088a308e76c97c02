#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them: scripts/bench.sh [name...] [-- benchmark flags]
# Names are the source files in bench/ without extension (text_reader, level_load, ...); none
# runs them all. Each benchmark prints the ratios it stands for beside its own rows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
names=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then shift; break; fi
  names+=("$1"); shift
done
"$root/scripts/deps.sh" --bench
build="$root/build/bench"
"$root/scripts/configure.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DENGINE_BENCH=ON -DENGINE_TESTS=OFF
if [ ${#names[@]} -eq 0 ]; then
  for src in "$root"/bench/*.cpp; do names+=("$(basename "$src" .cpp)"); done
fi
targets=()
for name in "${names[@]}"; do targets+=("bench_$name"); done
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
for name in "${names[@]}"; do
  echo "== $name"
  "$build/bench/bench_$name" "$@"
done
