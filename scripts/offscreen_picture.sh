#!/usr/bin/env bash
# The sample level drawn by OpenGL without a display, on a copy of the sample installation:
#  1. SDL's offscreen video driver under the window backend (TOLVENAR_GFX=gl): the level plays
#     for a few seconds; Ctrl+C (SIGINT) ends the run, which must exit with 0 after its frames.
#  2. OpenGL on EGL with the headless window and input (TOLVENAR_GFX=egl): an input script
#     presses F12 once the level plays, which saves the tiled picture; the picture must not be
#     of one colour (the lit models stand out of the cleared background).
# Usage: scripts/offscreen_picture.sh [game program]   (default: build/ci/tolvenar)
# Keeps the picture as offscreen_picture.png in the working folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=$(realpath "${1:-$root/build/ci/tolvenar}")
level=Level_Cinderholt
work=$(mktemp -d /tmp/offscreen_picture.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$root/data" "$work/data"
mkdir -p "$work/home" "$work/run"
printf 'adapter 4318 65 2.0 Offscreen Adapter\ndesktop 640 480 70 X8R8G8B8\nmode 640 480 70 X8R8G8B8\n' > "$work/gfx.cfg"
export HOME="$work/home" TOLVENAR_DATA_ROOT="$work/data" TOLVENAR_DOCUMENTS="$work/docs" \
    TOLVENAR_RUNTIME_DIR="$work/run" TOLVENAR_AUDIO=headless TOLVENAR_WINDOWED=1
status=0

echo "== SDL offscreen, TOLVENAR_GFX=gl"
(cd "$work/data" && SDL_VIDEODRIVER=offscreen TOLVENAR_GFX=gl exec "$game" -l "$level") \
    > "$work/sdl.txt" 2>&1 &
pid=$!
sleep "${OFFSCREEN_SECONDS:-8}"
kill -INT "$pid" 2> /dev/null || true
sdl=0
wait "$pid" || sdl=$?
grep -E "^Level $level: .* frames in" "$work/sdl.txt" || true
if [ "$sdl" -ne 0 ] || ! grep -q "frames per second" "$work/sdl.txt"; then
    echo "FAIL: the offscreen window run ended with $sdl"; cat "$work/sdl.txt"; status=1
fi

echo "== EGL, TOLVENAR_GFX=egl, F12"
printf '3000 keyboard 88 press\n3200 keyboard 88 release\n3600 keyboard 1 press\n3700 keyboard 1 release\n' \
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
python3 - "$picture" << 'EOF' || status=1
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
[ "$status" -eq 0 ] && echo "OK" || echo "FAIL"
exit "$status"
