#!/usr/bin/env bash
# Writes the sample installation's movies into data/ (or the folder given) with FFmpeg's
# encoders. The same files on every run; run it again after changing scripts/make_movies.cpp.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
data=${1:-$root/data}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046
c++ -std=c++20 -O2 -Wall -Wextra -I"$root" "$root/scripts/make_movies.cpp" -o "$work/make_movies" \
  $(pkg-config --cflags --libs libavformat libavcodec libswscale libavutil)
"$work/make_movies" "$data"
