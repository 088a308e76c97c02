#!/usr/bin/env bash
# Writes the sample installation's sounds into data/ (or the folder given): computed tones and
# noise, the WAV files written directly and the Ogg Vorbis files through libvorbisenc. The same
# files on every run; run it again after changing scripts/make_sounds.cpp.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
data=${1:-$root/data}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046
c++ -std=c++20 -O2 -Wall -Wextra -I"$root" "$root/scripts/make_sounds.cpp" -o "$work/make_sounds" \
  $(pkg-config --cflags --libs vorbisenc vorbis ogg)
"$work/make_sounds" "$data"
