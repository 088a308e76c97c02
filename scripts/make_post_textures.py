#!/usr/bin/env python3
"""Writes the pictures and the weights file of the full-screen effects into the sample installation.

Usage: make_post_textures.py [<data folder>]

Under Textures/:
- hit0.tga ... hit11.tga: the hit effect's directional flashes, 64 x 64 texels of 32-bit true colour:
  a red glow along the screen's rim, strongest at the angle i x 30 degrees (0 at the top, turning
  clockwise), alpha falling towards the centre.
- hitDistortion.dds: the hit swirl's offsets, 64 x 64 A8R8G8B8: red and green 127 plus a tangential
  push that grows towards the rim, alpha a soft disc.
- ZoomVignette.dds: the scope's view, 128 x 128 A8R8G8B8: white inside a circle, black outside, a
  soft edge between.
- ZoomDistortion.dds: the scope's lens, 64 x 64 A8R8G8B8: offsets pointing outwards from the centre,
  growing with the square of the distance.
- default_noise.tga: grey noise, 64 x 64 texels of 32-bit true colour, from a fixed seed.
Under Shaders/:
- glow_factors.txt: the glow's weights as the engine's defaults give them.

The build never runs this script; its output is committed. Run it again only to change them.
"""

import math
import struct
import sys
from pathlib import Path


def smooth(k):
    k = min(max(k, 0.0), 1.0)
    return k * k * (3.0 - 2.0 * k)


def clamp_byte(v):
    return max(0, min(255, int(v + 0.5)))


def bgra(r, g, b, a):
    return bytes((clamp_byte(b), clamp_byte(g), clamp_byte(r), clamp_byte(a)))


def write_tga(path, size, texel):
    # No image ID, no colour map, type 2 (true colour), 32 bits, 8 alpha bits, bottom-left origin.
    data = bytearray(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, size, size, 32, 8))
    for y in range(size):
        for x in range(size):
            data += bgra(*texel(x, size - 1 - y))  # rows stored bottom first
    path.write_bytes(bytes(data))


def write_dds(path, size, texel):
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x8  # caps, height, width, pixel format, pitch
    header = struct.pack("<4s7I", b"DDS ", 124, flags, size, size, size * 4, 0, 0)
    header += b"\0" * 44
    header += struct.pack("<8I", 32, 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    header += struct.pack("<5I", 0x1000, 0, 0, 0, 0)
    data = bytearray(header)
    for y in range(size):
        for x in range(size):
            data += bgra(*texel(x, y))
    path.write_bytes(bytes(data))


def centred(x, y, size):
    return (x + 0.5) / size * 2.0 - 1.0, (y + 0.5) / size * 2.0 - 1.0


def hit_texel(index, size):
    aim = math.radians(index * 30.0)
    ax, ay = math.sin(aim), -math.cos(aim)  # screen y grows downwards

    def texel(x, y):
        dx, dy = centred(x, y, size)
        r = math.sqrt(dx * dx + dy * dy)
        facing = (dx * ax + dy * ay) / r if r > 0 else 0.0
        k = smooth((r - 0.45) / 0.55) * smooth(facing)
        return 255.0, 40.0 * k, 20.0 * k, 255.0 * k
    return texel


def swirl_texel(size):
    def texel(x, y):
        dx, dy = centred(x, y, size)
        r = math.sqrt(dx * dx + dy * dy)
        push = 100.0 * min(r, 1.0)
        return 127.0 - dy * push, 127.0 + dx * push, 0.0, 255.0 * smooth(1.0 - r)
    return texel


def vignette_texel(size):
    def texel(x, y):
        dx, dy = centred(x, y, size)
        k = smooth((0.95 - math.sqrt(dx * dx + dy * dy)) / 0.1)
        return 255.0 * k, 255.0 * k, 255.0 * k, 255.0
    return texel


def lens_texel(size):
    def texel(x, y):
        dx, dy = centred(x, y, size)
        r2 = min(dx * dx + dy * dy, 1.0)
        return 127.0 + 127.0 * dx * r2, 127.0 + 127.0 * dy * r2, 0.0, 255.0
    return texel


def noise_texel(size):
    state = [0x2545F491]
    values = []
    for _ in range(size * size):
        state[0] = (state[0] * 1103515245 + 12345) & 0x7FFFFFFF
        values.append((state[0] >> 16) & 0xFF)

    def texel(x, y):
        v = values[y * size + x]
        return v, v, v, 255.0
    return texel


GLOW_FACTORS = """0.42 0.63
0.93 0.75 0.69 0.65 0.57 0.43 0.35 0.29 0.15 0.03
1 0
0.0
"""


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "data"
    textures = root / "Textures"
    shaders = root / "Shaders"
    textures.mkdir(parents=True, exist_ok=True)
    shaders.mkdir(parents=True, exist_ok=True)
    for i in range(12):
        write_tga(textures / f"hit{i}.tga", 64, hit_texel(i, 64))
    write_dds(textures / "hitDistortion.dds", 64, swirl_texel(64))
    write_dds(textures / "ZoomVignette.dds", 128, vignette_texel(128))
    write_dds(textures / "ZoomDistortion.dds", 64, lens_texel(64))
    write_tga(textures / "default_noise.tga", 64, noise_texel(64))
    (shaders / "glow_factors.txt").write_text(GLOW_FACTORS)


if __name__ == "__main__":
    main()
