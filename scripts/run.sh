#!/usr/bin/env bash
# Builds the game and starts it on the sample installation in data/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build="$root/build/release"
"$root/scripts/configure.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_TESTS=OFF
cmake --build "$build" --target tolvenar
cd "$root/data"
exec "$build/tolvenar" "$@"
