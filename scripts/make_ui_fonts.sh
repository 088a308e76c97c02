#!/usr/bin/env bash
# Writes the user interface's bitmap fonts (font01 and font02: a .dds picture of 16 x 16 glyph
# cells and a .dat widths file each) and missing_texture.dds into the sample installation's
# user-interface folder (or the folder given), from the DejaVu faces of fonts-dejavu-core through
# FreeType. The same files on every run; run it again after changing scripts/make_ui_fonts.cpp.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
folder=${1:-$root/data/ArtAssets/Globals/UserInterface}
mkdir -p "$folder"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046
c++ -std=c++20 -O2 -Wall -Wextra "$root/scripts/make_ui_fonts.cpp" -o "$work/make_ui_fonts" \
  $(pkg-config --cflags --libs freetype2)
"$work/make_ui_fonts" "$folder"
