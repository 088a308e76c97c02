#!/usr/bin/env python3
"""Writes data/Textures/SpotLight.dds, the cube map the spot lights' shaders sample.

Usage: make_spotlight.py [<output file>]

The cube holds the spot's beam seen from the light: looking along +z (the spot's direction) a
white disc, full up to 20 degrees off the axis and fading smoothly to nothing at 42 degrees, and
black elsewhere; alpha carries the same fall-off. 32 x 32 texels per face in A8R8G8B8 with the
whole mip chain, each level the average of four texels of the one above. Faces in the order +x,
-x, +y, -y, +z, -z, with the direction through a texel as the graphics layer's cube faces take it.

The build never runs this script; its output is committed. Run it again only to change the beam.
"""

import math
import struct
import sys
from pathlib import Path

EDGE = 32
FULL_DEGREES = 20.0
ZERO_DEGREES = 42.0


def face_direction(face, u, v):
    s, t = 2.0 * u - 1.0, 2.0 * v - 1.0
    return [(1, -t, -s), (-1, -t, s), (s, 1, t), (s, -1, -t), (s, -t, 1), (-s, -t, -1)][face]


def beam(direction):
    x, y, z = direction
    cosine = z / math.sqrt(x * x + y * y + z * z)
    full, zero = math.cos(math.radians(FULL_DEGREES)), math.cos(math.radians(ZERO_DEGREES))
    k = min(max((cosine - zero) / (full - zero), 0.0), 1.0)
    return k * k * (3.0 - 2.0 * k)


def level_zero(face):
    return [[beam(face_direction(face, (x + 0.5) / EDGE, (y + 0.5) / EDGE)) for x in range(EDGE)]
            for y in range(EDGE)]


def halve(level):
    n = len(level) // 2
    return [[(level[2 * y][2 * x] + level[2 * y][2 * x + 1] + level[2 * y + 1][2 * x] +
              level[2 * y + 1][2 * x + 1]) / 4.0 for x in range(n)] for y in range(n)]


def texels(level):
    out = bytearray()
    for row in level:
        for value in row:
            b = int(value * 255.0 + 0.5)
            out += bytes((b, b, b, b))  # blue, green, red, alpha
    return out


def main():
    output = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "data/Textures/SpotLight.dds"
    levels = EDGE.bit_length()
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x8 | 0x20000  # caps, height, width, pixel format, pitch, mips
    header = struct.pack("<4s7I", b"DDS ", 124, flags, EDGE, EDGE, EDGE * 4, 0, levels)
    header += b"\0" * 44
    header += struct.pack("<8I", 32, 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    header += struct.pack("<5I", 0x8 | 0x1000 | 0x400000, 0x200 | 0xFC00, 0, 0, 0)
    data = bytearray(header)
    for face in range(6):
        level = level_zero(face)
        for _ in range(levels):
            data += texels(level)
            if len(level) > 1:
                level = halve(level)
    output.parent.mkdir(parents=True, exist_ok=True)
    output.write_bytes(bytes(data))


if __name__ == "__main__":
    main()
