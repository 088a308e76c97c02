#!/usr/bin/env python3
"""Paints the sample installation's interface pictures under data/ArtAssets/Globals/UserInterface.

Usage: make_ui_art.py [<data folder>]

- hud/hud.tga: the HUD's atlas, 1024 x 512 texels of 32-bit colour with alpha, run-length
  packed, rows top first. Every frame the HUD cuts from it is one entry of HUD_FRAMES below:
  its name, its rectangle (x, y, width, height in texels) and how it is painted. The game's code
  names the same rectangles; a frame added there is added here, and the atlas painted again.
- load01.dds, bdrop_generic.dds and lang_english/loading/cinderholt_loading.dds: the menus'
  loading picture, the front end's backdrop and the sample level's loading picture, each
  256 x 256 texels in DXT1. The picture fills the top three quarters of the texture (the screen's
  4:3); the quarter below holds the strip the level's loading bar shows as it grows.

The build never runs this script; its output is committed. Run it again only to change them.
"""

import math
import struct
import sys
from pathlib import Path

ATLAS_WIDTH, ATLAS_HEIGHT = 1024, 512

# The HUD atlas: (name, x, y, width, height, painter). The painters are below; colours are
# (red, green, blue) from 0 to 255, and every frame is drawn white-ish where the HUD tints it.
HUD_FRAMES = [
    # The level's fixed sprites.
    ("top-right frame", 512, 256, 162, 85, ("panel", (150, 190, 210))),
    ("top-left frame", 703, 237, 166, 100, ("panel", (150, 190, 210))),
    ("scoreboard backdrop", 258, 2, 28, 28, ("solid", (255, 255, 255))),
    ("use-object icon", 160, 224, 48, 48, ("use", (240, 230, 160))),
    ("chat bar", 348, 74, 130, 44, ("solid", (255, 255, 255))),
    ("new-objective banner icon", 240, 96, 32, 32, ("banner", (255, 200, 80))),
    ("radar", 0, 384, 128, 128, ("radar", (90, 200, 140))),
    ("marker arrow", 128, 400, 32, 32, ("arrow", (255, 255, 255))),
    ("radar blip", 128, 384, 16, 16, ("disc", (255, 255, 255))),
    ("upload bar background", 480, 0, 240, 36, ("panel", (120, 160, 190))),
    ("upload bar fill", 346, 60, 134, 12, ("bar", (120, 220, 255))),
    ("objectives panel bullet", 272, 96, 8, 8, ("disc", (255, 255, 255))),
]

# The pickup icons, kinds 0 to 11: atlas rows, icon A (with a count) in column 960, icon B
# (without) in 992. Kinds 0 to 6 are the seven ammunition types, 7 to 11 pickup items.
PICKUP_ROWS = [192, 256, 224, 288, 320, 352, 384, 0, 32, 128, 160, 64]
PICKUP_COLOURS = [
    (230, 200, 90), (200, 140, 70), (220, 220, 220), (240, 120, 60), (120, 200, 90), (110, 170, 240),
    (230, 90, 200), (250, 230, 120), (160, 230, 250), (250, 160, 120), (180, 250, 160), (250, 90, 90),
]
for kind, row in enumerate(PICKUP_ROWS):
    shape = "shell" if kind < 7 else "item"
    HUD_FRAMES.append((f"pickup {kind} with a count", 960, row, 32, 32, (shape, PICKUP_COLOURS[kind], kind)))
    HUD_FRAMES.append((f"pickup {kind} alone", 992, row, 32, 32, (shape, PICKUP_COLOURS[kind], kind)))


def clamp(v, low=0.0, high=1.0):
    return low if v < low else high if v > high else v


def smooth(k):
    k = clamp(k)
    return k * k * (3.0 - 2.0 * k)


# ---- Painters: each gives the (r, g, b, a) of texel (u, v) of its frame, u and v from 0 to 1 ----


def paint(kind, colour, extra, u, v, w, h):
    r, g, b = colour
    if kind == "solid":
        return r, g, b, 255
    if kind == "panel":
        # A dark translucent plate with a bright rim two texels wide.
        edge = min(u * w, (1 - u) * w, v * h, (1 - v) * h)
        if edge < 2:
            return r, g, b, 230
        shade = 0.35 + 0.15 * (1 - v)
        return int(r * shade), int(g * shade), int(b * shade), 150
    if kind == "bar":
        shade = 0.75 + 0.25 * (1 - abs(v - 0.4) * 2)
        return int(r * shade), int(g * shade), int(b * shade), 230
    if kind == "disc":
        d = math.hypot(u - 0.5, v - 0.5) * 2
        return r, g, b, int(255 * smooth((1 - d) * 3))
    if kind == "radar":
        d = math.hypot(u - 0.5, v - 0.5) * 2
        if d > 1:
            return 0, 0, 0, 0
        ring = min(abs(d - t) for t in (0.33, 0.66, 0.97))
        cross = min(abs(u - 0.5), abs(v - 0.5))
        alpha = 60 + 170 * smooth(1 - ring * 40) + 90 * smooth(1 - cross * 80)
        return r, g, b, int(clamp(alpha / 255) * 255)
    if kind == "arrow":
        # Points down the texture: the HUD turns it to point where the marker lies.
        half = 0.45 * (1 - v)
        inside = abs(u - 0.5) < half and 0.1 < v < 0.95
        return r, g, b, 255 if inside else 0
    if kind == "use":
        d = math.hypot(u - 0.5, v - 0.5) * 2
        rim = smooth(1 - abs(d - 0.8) * 12)
        dot = smooth((0.3 - d) * 10)
        return r, g, b, int(255 * max(rim, dot))
    if kind == "banner":
        diamond = abs(u - 0.5) + abs(v - 0.5)
        mark = abs(u - 0.5) < 0.07 and (0.22 < v < 0.6 or 0.68 < v < 0.8)
        if mark:
            return 40, 30, 10, 255
        return r, g, b, 255 if diamond < 0.47 else 0
    if kind == "shell":
        # Upright rounds, more of them the higher the kind.
        count = 1 + extra % 4
        for i in range(count):
            cx = (i + 0.5) / count
            if abs(u - cx) < 0.35 / count + 0.04 and 0.15 < v < 0.9:
                tip = 0.15 + 0.2 * (abs(u - cx) / (0.35 / count + 0.04))
                return (r, g, b, 255) if v > tip else (r, g, b, 0)
        return r, g, b, 0
    if kind == "item":
        # A ring with a notch that turns with the kind.
        d = math.hypot(u - 0.5, v - 0.5) * 2
        a = math.atan2(v - 0.5, u - 0.5) + extra
        notch = math.cos(a * 3) > 0.8
        return r, g, b, int(255 * smooth(1 - abs(d - 0.7) * 8)) if not notch else 0
    raise ValueError(kind)


def paint_atlas():
    texels = [[(0, 0, 0, 0)] * ATLAS_WIDTH for _ in range(ATLAS_HEIGHT)]
    taken = []
    for name, x, y, w, h, style in HUD_FRAMES:
        if x < 0 or y < 0 or x + w > ATLAS_WIDTH or y + h > ATLAS_HEIGHT:
            raise ValueError(f"{name} leaves the atlas")
        for other, ox, oy, ow, oh in taken:
            if x < ox + ow and ox < x + w and y < oy + oh and oy < y + h and (ox, oy, ow, oh) != (x, y, w, h):
                raise ValueError(f"{name} overlaps {other}")
        taken.append((name, x, y, w, h))
        kind, colour = style[0], style[1]
        extra = style[2] if len(style) > 2 else 0
        for j in range(h):
            for i in range(w):
                texels[y + j][x + i] = paint(kind, colour, extra, (i + 0.5) / w, (j + 0.5) / h, w, h)
    return texels


def write_tga(path, texels):
    """32-bit true colour, run-length packed (image type 10), rows top first."""
    height, width = len(texels), len(texels[0])
    out = bytearray(struct.pack("<BBBHHBHHHHBB", 0, 0, 10, 0, 0, 0, 0, 0, width, height, 32, 8 | 0x20))
    for row in texels:
        pixels = [bytes((b, g, r, a)) for r, g, b, a in row]
        i = 0
        while i < width:
            run = 1
            while i + run < width and run < 128 and pixels[i + run] == pixels[i]:
                run += 1
            if run > 1:
                out += bytes((0x80 | (run - 1),)) + pixels[i]
                i += run
                continue
            start = i
            while i < width and i - start < 128 and (i + 1 >= width or pixels[i + 1] != pixels[i]):
                i += 1
            out += bytes((i - start - 1,)) + b"".join(pixels[start:i])
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(bytes(out))


# ---- Loading pictures ------------------------------------------------------------------------

PICTURE_EDGE = 256
PICTURE_ROWS = 192  # the 4:3 picture; the rows below hold the bar's strip


def loading_picture(sky_top, sky_bottom, hills, accent, seed):
    texels = []
    for y in range(PICTURE_EDGE):
        row = []
        for x in range(PICTURE_EDGE):
            u = (x + 0.5) / PICTURE_EDGE
            if y >= PICTURE_ROWS:
                # The bar: bright at its top edge, warm along its length.
                k = (y - PICTURE_ROWS + 0.5) / (PICTURE_EDGE - PICTURE_ROWS)
                glow = 1.0 - 0.6 * k
                row.append(tuple(int(clamp(c * glow * (0.7 + 0.3 * u) / 255) * 255) for c in accent))
                continue
            v = (y + 0.5) / PICTURE_ROWS
            colour = [sky_top[c] + (sky_bottom[c] - sky_top[c]) * v for c in range(3)]
            # Layered ridges, darker in front.
            for layer, (height, shade) in enumerate(hills):
                ridge = height + 0.06 * math.sin(u * (7 + 3 * layer) + seed + layer) + \
                    0.03 * math.sin(u * (23 + 5 * layer) + 2 * seed)
                if v > ridge:
                    colour = [c * shade for c in sky_bottom]
            # A few sparks of ash in the sky.
            n = math.sin(x * 12.9898 + y * 78.233 + seed) * 43758.5453
            if v < 0.5 and (n - math.floor(n)) > 0.997:
                colour = list(accent)
            row.append(tuple(int(clamp(c / 255) * 255) for c in colour))
        texels.append(row)
    return texels


def dxt1_block(block):
    """One 4 x 4 block: the two extreme colours along the brightest axis, four shades between."""
    def lum(c):
        return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]

    def pack(c):
        return ((c[0] * 31 + 127) // 255) << 11 | ((c[1] * 63 + 127) // 255) << 5 | ((c[2] * 31 + 127) // 255)

    def unpack(p):
        r, g, b = p >> 11 & 31, p >> 5 & 63, p & 31
        return (r * 255 // 31, g * 255 // 63, b * 255 // 31)

    hi = max(block, key=lum)
    lo = min(block, key=lum)
    c0, c1 = pack(hi), pack(lo)
    if c0 < c1:
        c0, c1 = c1, c0
    if c0 == c1:
        return struct.pack("<HHI", c0, c1, 0)
    a, b = unpack(c0), unpack(c1)
    palette = [a, b, tuple((2 * a[i] + b[i]) // 3 for i in range(3)), tuple((a[i] + 2 * b[i]) // 3 for i in range(3))]
    bits = 0
    for i, texel in enumerate(block):
        best = min(range(4), key=lambda k: sum((texel[c] - palette[k][c]) ** 2 for c in range(3)))
        bits |= best << (2 * i)
    return struct.pack("<HHI", c0, c1, bits)


def write_dxt1(path, texels):
    edge = len(texels)
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000  # caps, height, width, pixel format, linear size
    header = struct.pack("<4s7I", b"DDS ", 124, flags, edge, edge, edge * edge // 2, 0, 1)
    header += b"\0" * 44
    header += struct.pack("<2I4s5I", 32, 0x4, b"DXT1", 0, 0, 0, 0, 0)
    header += struct.pack("<5I", 0x1000, 0, 0, 0, 0)
    data = bytearray(header)
    for by in range(0, edge, 4):
        for bx in range(0, edge, 4):
            block = [texels[by + j][bx + i] for j in range(4) for i in range(4)]
            data += dxt1_block(block)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(bytes(data))


def main():
    data = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "data"
    ui = data / "ArtAssets" / "Globals" / "UserInterface"
    write_tga(ui / "hud" / "hud.tga", paint_atlas())
    # The menus' loading picture, the front end's backdrop and the sample level's picture.
    write_dxt1(ui / "load01.dds",
               loading_picture((20, 24, 40), (70, 60, 70), [(0.72, 0.5), (0.82, 0.3)], (230, 170, 80), 1.0))
    write_dxt1(ui / "bdrop_generic.dds",
               loading_picture((10, 14, 30), (40, 50, 70), [(0.8, 0.45)], (120, 170, 230), 2.0))
    write_dxt1(ui / "lang_english" / "loading" / "cinderholt_loading.dds",
               loading_picture((40, 20, 18), (150, 80, 50), [(0.6, 0.55), (0.7, 0.35), (0.85, 0.2)],
                               (255, 150, 60), 3.0))


if __name__ == "__main__":
    main()
