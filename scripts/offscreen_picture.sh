#!/usr/bin/env bash
# The sample level drawn by OpenGL without a display, on a copy of the sample installation:
#  1. SDL's offscreen video driver under the window backend (TOLVENAR_GFX=gl), a player's run:
#     the level opens on its briefing screen, whose frame must show the start button's text
#     over a black screen (the level is not drawn while the game is stopped); a press of Return
#     leaves it, and F12 then saves the tiled picture of the lit level. The keys and the frame's
#     read-back come from scripts/offscreen_keys.cpp, preloaded into the game (no keyboard
#     reaches the offscreen window). Ctrl+C (SIGINT) ends the run, which must exit with 0.
#  2. OpenGL on EGL with the headless window and input (TOLVENAR_GFX=egl): an input script
#     presses Return, which leaves the briefing, then F12 once the level plays.
# Each picture must not be of one colour (the lit models stand out of the cleared background).
# Usage: scripts/offscreen_picture.sh [game program]
# Without a program it takes the first of build/test, build/ci and build/release that holds the
# game, and builds build/release (as scripts/run.sh does) when none does.
# Keeps the pictures as offscreen_picture.png (EGL) and offscreen_window.png (SDL) in the
# working folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ge 1 ]; then
  game=$(realpath "$1")
else
  game=""
  for build in test ci release; do
    if [ -x "$root/build/$build/tolvenar" ]; then game="$root/build/$build/tolvenar"; break; fi
  done
  if [ -z "$game" ]; then
    "$root/scripts/deps.sh"
    "$root/scripts/configure.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_TESTS=OFF
    cmake --build "$root/build/release" --target tolvenar
    game="$root/build/release/tolvenar"
  fi
fi
if [ ! -x "$game" ]; then echo "offscreen_picture.sh: no game program at $game"; exit 1; fi
echo "== the game: $game"
level=Level_Cinderholt
work=$(mktemp -d /tmp/offscreen_picture.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$root/data" "$work/data"
mkdir -p "$work/home" "$work/run"
printf 'adapter 4318 65 2.0 Offscreen Adapter\ndesktop 640 480 70 X8R8G8B8\nmode 640 480 70 X8R8G8B8\n' > "$work/gfx.cfg"
export HOME="$work/home" TOLVENAR_DATA_ROOT="$work/data" TOLVENAR_DOCUMENTS="$work/docs" \
    TOLVENAR_RUNTIME_DIR="$work/run" TOLVENAR_AUDIO=headless TOLVENAR_WINDOWED=1
status=0

# The picture must not be of one colour: the lit models stand out of the cleared background.
picture_check() {
    python3 - "$1" << 'EOF'
import struct, sys, zlib
from collections import Counter
data = open(sys.argv[1], 'rb').read()
pos, idat, width, height, kind = 8, b'', 0, 0, 0
while pos < len(data):
    size, tag = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + size]
    if tag == b'IHDR':
        width, height, depth, kind = struct.unpack('>IIBB', body[:10])
    elif tag == b'IDAT':
        idat += body
    pos += 12 + size
bpp = {2: 3, 6: 4}[kind]
raw, stride, rows, prev = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
for y in range(height):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b, c = prev[i], prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(bytes(line)); prev = line
pixels = Counter(r[i:i + 3] for r in rows for i in range(0, stride, bpp))
common, count = pixels.most_common(1)[0]
share = 1 - count / (width * height)
print(f"picture {width}x{height}: {len(pixels)} colours, {100 * share:.2f} % differ from the background {common.hex()}")
sys.exit(0 if share > 0.01 else 1)
EOF
}

c++ -std=c++20 -shared -fPIC -O2 $(sdl2-config --cflags) "$root/scripts/offscreen_keys.cpp" -o "$work/keys.so" -ldl
keys="$work/keys"
mkdir -p "$keys"
# Waits until the game's output has the line, at most a minute; false if the game ends first.
wait_for() {
    for _ in $(seq 600); do
        grep -q "$1" "$work/sdl.txt" 2> /dev/null && return 0
        kill -0 "$pid" 2> /dev/null || return 1
        sleep 0.1
    done
    return 1
}
# Hands the helper a request and waits until it has taken it away.
ask() {
    touch "$keys/$1"
    for _ in $(seq 300); do
        [ -f "$keys/$1" ] || return 0
        sleep 0.1
    done
    return 1
}

echo "== SDL offscreen, TOLVENAR_GFX=gl: the briefing, Return, F12"
(cd "$work/data" && SDL_VIDEODRIVER=offscreen TOLVENAR_GFX=gl TOLVENAR_OFFSCREEN_KEYS="$keys" \
    LD_PRELOAD="$work/keys.so" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    exec "$game" -l "$level") > "$work/sdl.txt" 2>&1 &
pid=$!
sdl=0
if wait_for "^Level $level: loaded"; then
    # The briefing has faded in by then.
    sleep 2
    ask frame && sleep 1
    ask key40   # Return
    sleep 2
    ask key69   # F12
    wait_for "^Screenshot" || true
fi
kill -INT "$pid" 2> /dev/null || true
wait "$pid" || sdl=$?
grep -E "^Level $level: .* frames in|^Screenshot" "$work/sdl.txt" || true
window=$(find "$work/docs" -name 'ovs_hires_*.png' | head -1)
if [ "$sdl" -ne 0 ] || ! grep -q "frames per second" "$work/sdl.txt" || [ ! -f "$keys/frame.ppm" ] ||
   [ -z "$window" ]; then
    echo "FAIL: the offscreen window run ended with $sdl, without the briefing's frame or the picture"
    cat "$work/sdl.txt"; status=1
else
    cp "$window" offscreen_window.png
    # The start button's text ("UI_START_MISSION", centred on (293, 645) of the 1024 x 768
    # interface) is drawn; the rest of the frame is black but for the other texts.
    python3 - "$keys/frame.ppm" << 'EOF' || status=1
import sys
data = open(sys.argv[1], 'rb').read()
magic, size, depth, pixels = data.split(b'\n', 3)
width, height = map(int, size.split())
lit = lambda x, y: max(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) > 64
button = sum(lit(x, y) for y in range(height * 630 // 768, height * 660 // 768)
             for x in range(width * 193 // 1024, width * 393 // 1024))
frame = sum(lit(x, y) for y in range(height) for x in range(width))
print(f"briefing {width}x{height}: {button} lit pixels on the start button, {100 * frame / (width * height):.2f} % of the frame lit")
sys.exit(0 if button > 50 and frame < 0.05 * width * height else 1)
EOF
    picture_check "$window" || status=1
fi
rm -rf "$work/docs"

echo "== EGL, TOLVENAR_GFX=egl, F12"
printf '600 keyboard 28 press\n650 keyboard 28 release\n3000 keyboard 88 press\n3200 keyboard 88 release\n3600 keyboard 1 press\n3700 keyboard 1 release\n' \
    > "$work/input.txt"
egl=0
(cd "$work/data" && TOLVENAR_GFX=egl TOLVENAR_GFX_CONFIG="$work/gfx.cfg" TOLVENAR_INPUT_SCRIPT="$work/input.txt" \
    exec "$game" -m lowres -l "$level") > "$work/egl.txt" 2>&1 || egl=$?
grep -E "^Level $level: .* frames in|^Screenshot" "$work/egl.txt" || true
picture=$(find "$work/docs" -name 'ovs_hires_*.png' | head -1)
if [ "$egl" -ne 0 ] || [ -z "$picture" ]; then
    echo "FAIL: the EGL run ended with $egl and took no picture"; cat "$work/egl.txt"; exit 1
fi
cp "$picture" offscreen_picture.png
picture_check "$picture" || status=1
[ "$status" -eq 0 ] && echo "OK" || echo "FAIL"
exit "$status"
