#!/usr/bin/env python3
"""Writes the sample installation's two small pictures under data/Textures.

Usage: make_textures.py [<output folder>]

- EmberGlow.dds: a warm glow for flames and embers, 32 x 32 texels in A8R8G8B8 with the whole
  mip chain (each level the average of four texels of the one above): an orange-white centre
  fading to dark red at the rim, alpha falling with the brightness.
- AshSmudge.tga: a grey smudge of ash, 32 x 16 texels, uncompressed 32-bit true colour, rows
  stored bottom first as the format's default order has them, alpha a soft ellipse.

The build never runs this script; its output is committed. Run it again only to change them.
"""

import math
import struct
import sys
from pathlib import Path

GLOW_EDGE = 32
SMUDGE_WIDTH, SMUDGE_HEIGHT = 32, 16


def smooth(k):
    k = min(max(k, 0.0), 1.0)
    return k * k * (3.0 - 2.0 * k)


def glow_texel(x, y):
    dx = (x + 0.5) / GLOW_EDGE * 2.0 - 1.0
    dy = (y + 0.5) / GLOW_EDGE * 2.0 - 1.0
    k = smooth(1.0 - math.sqrt(dx * dx + dy * dy))  # 1 at the centre, 0 at the rim
    return (255.0, 80.0 + 175.0 * k * k, 40.0 * k * k * k, 255.0 * k)  # red, green, blue, alpha


def halve(level):
    n = len(level) // 2
    return [[tuple(sum(level[2 * y + j][2 * x + i][c] for i in (0, 1) for j in (0, 1)) / 4.0
                   for c in range(4)) for x in range(n)] for y in range(n)]


def bgra(texel):
    r, g, b, a = (int(v + 0.5) for v in texel)
    return bytes((b, g, r, a))


def write_glow(path):
    levels = GLOW_EDGE.bit_length()
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x8 | 0x20000  # caps, height, width, pixel format, pitch, mips
    header = struct.pack("<4s7I", b"DDS ", 124, flags, GLOW_EDGE, GLOW_EDGE, GLOW_EDGE * 4, 0, levels)
    header += b"\0" * 44
    header += struct.pack("<8I", 32, 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    header += struct.pack("<5I", 0x8 | 0x1000 | 0x400000, 0, 0, 0, 0)
    data = bytearray(header)
    level = [[glow_texel(x, y) for x in range(GLOW_EDGE)] for y in range(GLOW_EDGE)]
    for _ in range(levels):
        for row in level:
            for texel in row:
                data += bgra(texel)
        if len(level) > 1:
            level = halve(level)
    path.write_bytes(bytes(data))


def write_smudge(path):
    # No image ID, no colour map, type 2 (true colour), 32 bits, 8 alpha bits, bottom-left origin.
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, SMUDGE_WIDTH, SMUDGE_HEIGHT, 32, 8)
    data = bytearray(header)
    for y in range(SMUDGE_HEIGHT):
        for x in range(SMUDGE_WIDTH):
            dx = (x + 0.5) / SMUDGE_WIDTH * 2.0 - 1.0
            dy = (y + 0.5) / SMUDGE_HEIGHT * 2.0 - 1.0
            k = smooth(1.0 - math.sqrt(dx * dx + dy * dy))
            grey = 60.0 + 50.0 * k
            data += bgra((grey, grey, grey * 0.95, 220.0 * k))
    path.write_bytes(bytes(data))


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "data/Textures"
    folder.mkdir(parents=True, exist_ok=True)
    write_glow(folder / "EmberGlow.dds")
    write_smudge(folder / "AshSmudge.tga")


if __name__ == "__main__":
    main()
