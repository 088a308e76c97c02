#!/usr/bin/env bash
# Writes the sample installation's model files into data/ (or the folder given): a skinned
# hinged arm and a rigid lantern post, each as text and as binary, the arm's bending clip, with
# their textures and the stand-in textures "NoTexture.tga" and "FlatNormals_N.tga". The same
# files on every run; run it again after changing scripts/make_models.cpp.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
data=${1:-$root/data}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -std=c++20 -O2 -Wall -Wextra -I"$root" "$root/scripts/make_models.cpp" "$root/platform/xfile/XFile.cpp" \
  -o "$work/make_models" -lz
"$work/make_models" "$data"
