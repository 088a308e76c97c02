#!/bin/bash
# Makes a compiled copy of the sample installation: the installation copied with its files'
# times (a compiled file's record names its sources' times), then every level the tests load
# played headless once by the game itself, so that its models, animations and terrain are
# compiled into the copy. Tests that do not look at a first load start from this copy instead
# of compiling the same files again in every process.
# Usage: compile_sample_data.sh <game executable> <installation> <output folder> <stamp file>
set -eu
game=$1 source=$2 out=$3 stamp=$4
# The records name the folder the game compiled in: the copy is made where it stays, and the
# stamp, written last, tells a finished copy from one a failed run left.
rm -rf "$out" "$stamp"
mkdir -p "$out"
cp -a "$source/." "$out/"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
for level in "" Level_Cinderholt Level_CommandShip Level_Velloran Level_Redoubt29_Demo MP_Vessrigg MP_Quellmoor_1 MP_Quellmoor_2; do
    args=(-m lowres)
    [ -n "$level" ] && args+=(-l "$level")
    if ! (cd "$out" && env -u TOLVENAR_INPUT_SCRIPT HOME="$home/home" TOLVENAR_DATA_ROOT="$out" \
            TOLVENAR_DOCUMENTS="$home/Documents" TOLVENAR_RUNTIME_DIR="$home/run" TOLVENAR_CACHE_DIR="$home/cache" \
            TOLVENAR_GFX=recording TOLVENAR_AUDIO=headless "$game" "${args[@]}" >"$home/out.txt" 2>&1); then
        echo "compiling the sample installation: the run of ${level:-the menus} failed:" >&2
        cat "$home/out.txt" >&2
        exit 1
    fi
done
touch "$stamp"
