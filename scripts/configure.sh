#!/usr/bin/env bash
# Configures a build folder: configure.sh <build-dir> [cmake options...]
set -euo pipefail
dir=$1; shift
gen=()
if command -v ninja >/dev/null 2>&1; then gen=(-G Ninja); fi
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$(dirname "$0")/.." -B "$dir" "${gen[@]}" "$@"
else
  cmake -S "$(dirname "$0")/.." -B "$dir" "$@" >/dev/null
fi
