#!/usr/bin/env python3
"""Writes the sample installation's small pictures under data/Textures.

Usage: make_textures.py [<output folder>]

- EmberGlow.dds: a warm glow for flames and embers, 32 x 32 texels in A8R8G8B8 with the whole
  mip chain (each level the average of four texels of the one above): an orange-white centre
  fading to dark red at the rim, alpha falling with the brightness.
- AshSmudge.tga: a grey smudge of ash, 32 x 16 texels, uncompressed 32-bit true colour, rows
  stored bottom first as the format's default order has them, alpha a soft ellipse.
- AshSmudge_N.tga: the smudge's normal map (the decal asks for its texture's "_n" map), 4 x 4
  texels of normals straight out of the surface.
- Torch2D.tga: what a torch's spot light throws, 32 x 32 texels, 24-bit: a white disc, full up
  to half its radius and fading smoothly to black at the rim, black in the corners.
- Particles/: the particle render types' pictures, 32-bit TGA as above, white or warm colour with
  the shape in the alpha: soft_puff.tga (a soft round puff, 32 x 32), ember_sheet.tga (a 4 x 4
  flip-book of 16 embers of 16 x 16 texels each, shrinking and cooling frame by frame, 64 x 64),
  spark_streak.tga (a thin bright streak along u, 32 x 8), ash_flake.tga (a ragged grey flake,
  16 x 16), cinder_ring.tga (a glowing ring, 32 x 32), rain_streak.tga (a faint streak along
  v, 8 x 32) and muzzle_atlas.tga (the rifles' flash, 64 x 64 in 4 x 4 cells: four star frames
  over the top half, four side-flame tongues over the bottom half).
- BloodSplatRed.tga and BloodSplatGreen.tga: the splats a soldier's and a bug's blood leave on the
  ground, 32 x 32, 32-bit as above: a lobed blot with a few drops round it, dark red and acid
  green; BloodSplatRed_N.tga and BloodSplatGreen_N.tga their flat normal maps, 4 x 4.

The build never runs this script; its output is committed. Run it again only to change them.
"""

import math
import struct
import sys
from pathlib import Path

GLOW_EDGE = 32
SMUDGE_WIDTH, SMUDGE_HEIGHT = 32, 16
TORCH_EDGE = 32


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


def write_true_colour(path, width, height, texel):
    # Type 2, 24 bits, no alpha bits, bottom-left origin: rows from the bottom up.
    data = bytearray(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0))
    for y in range(height):
        for x in range(width):
            r, g, b = (int(v + 0.5) for v in texel(x, y))
            data += bytes((b, g, r))
    path.write_bytes(bytes(data))


def torch_texel(x, y):
    dx = (x + 0.5) / TORCH_EDGE * 2.0 - 1.0
    dy = (y + 0.5) / TORCH_EDGE * 2.0 - 1.0
    k = smooth((1.0 - math.sqrt(dx * dx + dy * dy)) * 2.0)  # 1 within half the radius
    return (255.0 * k, 255.0 * k, 255.0 * k)
def write_tga(path, width, height, texel):
    """A 32-bit TGA of texel(u, v) -> (red, green, blue, alpha), u and v the texel centres in 0..1,
    v = 0 the top row (stored last, the format's bottom-first order)."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 8)
    data = bytearray(header)
    for y in range(height - 1, -1, -1):
        for x in range(width):
            data += bgra(tuple(min(max(c, 0.0), 255.0) for c in texel((x + 0.5) / width, (y + 0.5) / height)))
    path.write_bytes(bytes(data))


def radius(u, v):
    return math.hypot(u * 2.0 - 1.0, v * 2.0 - 1.0)


def soft_puff(u, v):
    return (255.0, 255.0, 255.0, 255.0 * smooth(1.0 - radius(u, v)) ** 1.5)


def ember_sheet(u, v):
    frame = int(v * 4) * 4 + int(u * 4)  # 0 to 15, row by row
    fu, fv = (u * 4) % 1.0, (v * 4) % 1.0
    size = 1.0 - frame / 20.0
    k = smooth(1.0 - radius(fu, fv) / size)
    heat = 1.0 - frame / 15.0
    return (255.0, 90.0 + 165.0 * k * heat, 30.0 * k * heat, 255.0 * k)


def spark_streak(u, v):
    across = smooth(1.0 - abs(v * 2.0 - 1.0))
    along = smooth(1.0 - abs(u * 2.0 - 1.0) ** 2)
    return (255.0, 240.0, 200.0, 255.0 * across * across * along)


def ash_flake(u, v):
    edge = 0.8 + 0.2 * math.sin(7.0 * math.atan2(v - 0.5, u - 0.5))
    k = smooth((edge - radius(u, v)) * 4.0)
    return (110.0, 105.0, 100.0, 230.0 * k)


def cinder_ring(u, v):
    k = smooth(1.0 - abs(radius(u, v) - 0.7) * 5.0)
    return (255.0, 150.0 + 80.0 * k, 60.0 * k, 255.0 * k)


def rain_streak(u, v):
    across = smooth(1.0 - abs(u * 2.0 - 1.0))
    return (200.0, 210.0, 230.0, 120.0 * across * smooth(1.0 - abs(v * 2.0 - 1.0)))


def muzzle_atlas(u, v):
    """The rifles' flash, 4 x 4 cells: the top half holds four star frames (a cell a quarter wide
    and half the texture high, the star at its centre, dimmer frame by frame), the bottom half four
    side-flame tongues, bright at the muzzle (left) and thinning along the barrel (right)."""
    column = min(int(u * 4), 3)
    fu = (u * 4) % 1.0
    if v < 0.5:
        fv = v * 2.0
        dx, dy = fu * 2.0 - 1.0, fv * 2.0 - 1.0
        r = math.hypot(dx, dy)
        spikes = 0.55 + 0.45 * abs(math.cos(2.0 * math.atan2(dy, dx))) ** 6
        k = smooth((spikes * (1.0 - 0.12 * column) - r) * 3.0)
        core = smooth((0.35 - r) * 4.0)
        return (255.0, 200.0 + 55.0 * core, 90.0 + 150.0 * core, 255.0 * k)
    fv = (v - 0.5) * 2.0
    width = max(1.0 - fu, 0.0) ** 0.7 * (1.0 - 0.1 * column)
    across = smooth(1.0 - abs(fv * 2.0 - 1.0) / max(width, 1e-3)) if width > 0.0 else 0.0
    k = across * smooth((1.0 - fu) * 3.0)
    return (255.0, 170.0 + 70.0 * k, 60.0 + 80.0 * k, 255.0 * k)


def splat(colour, lobes, turn):
    """A blot with `lobes` rounded lobes turned by `turn`, and as many drops beyond its rim."""
    def texel(u, v):
        angle = math.atan2(v - 0.5, u - 0.5)
        edge = 0.62 + 0.18 * math.cos(lobes * angle + turn)
        k = smooth((edge - radius(u, v)) * 5.0)
        for i in range(lobes):
            a = turn + (i + 0.5) * 2.0 * math.pi / lobes
            du, dv = u - (0.5 + 0.4 * math.cos(a)), v - (0.5 + 0.4 * math.sin(a))
            k = max(k, smooth((0.07 - math.hypot(du, dv)) * 20.0))
        r, g, b = colour
        return (r, g, b, 235.0 * k)
    return texel


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "data/Textures"
    folder.mkdir(parents=True, exist_ok=True)
    write_glow(folder / "EmberGlow.dds")
    write_smudge(folder / "AshSmudge.tga")
    write_true_colour(folder / "AshSmudge_N.tga", 4, 4, lambda x, y: (128.0, 128.0, 255.0))
    write_true_colour(folder / "Torch2D.tga", TORCH_EDGE, TORCH_EDGE, torch_texel)
    particles = folder / "Particles"
    particles.mkdir(exist_ok=True)
    write_tga(particles / "soft_puff.tga", 32, 32, soft_puff)
    write_tga(particles / "ember_sheet.tga", 64, 64, ember_sheet)
    write_tga(particles / "spark_streak.tga", 32, 8, spark_streak)
    write_tga(particles / "ash_flake.tga", 16, 16, ash_flake)
    write_tga(particles / "cinder_ring.tga", 32, 32, cinder_ring)
    write_tga(particles / "rain_streak.tga", 8, 32, rain_streak)
    write_tga(particles / "muzzle_atlas.tga", 64, 64, muzzle_atlas)
    write_tga(folder / "BloodSplatRed.tga", 32, 32, splat((120.0, 10.0, 8.0), 5, 0.3))
    write_true_colour(folder / "BloodSplatRed_N.tga", 4, 4, lambda x, y: (128.0, 128.0, 255.0))
    write_tga(folder / "BloodSplatGreen.tga", 32, 32, splat((70.0, 150.0, 20.0), 4, 1.1))
    write_true_colour(folder / "BloodSplatGreen_N.tga", 4, 4, lambda x, y: (128.0, 128.0, 255.0))


if __name__ == "__main__":
    main()
