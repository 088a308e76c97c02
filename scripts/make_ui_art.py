#!/usr/bin/env python3
"""Paints the sample installation's interface pictures under data/ArtAssets/Globals/UserInterface.

Usage: make_ui_art.py [<data folder>]

- ui01.tga and hud/hud.tga: the menus' and the HUD's atlases, 1024 x 512 texels of 32-bit colour
  with alpha, run-length packed, rows top first. Every frame the code cuts from one is an entry
  of UI_FRAMES or HUD_FRAMES below: its name, its rectangle (x, y, width, height in texels) and
  how it is painted. The game's code names the same rectangles; a frame added there is added
  here, and the atlas painted again.
- ui_arrow_up.dds, ui_arrow_down.dds, ui_dblarrow_up.dds, ui_dblarrow_down.dds, ui_more_up.dds
  and ui_more_down.dds: the scroll lists' arrows and more-indicators, 32 x 32 texels of A8R8G8B8
  each, taken whole.
- load01.dds, bdrop_generic.dds, bdrop_score.dds and lang_english/loading/cinderholt_loading.dds:
  the menus' loading picture, the front end's (and the dialogs') backdrop, the score screens'
  backdrop and the sample level's loading picture, each
  256 x 256 texels in DXT1. The picture fills the top three quarters of the texture (the screen's
  4:3); the quarter below holds the strip the level's loading bar shows as it grows.

- cinderholt_preview.tga: the sample level's preview in the level lists, 256 x 256 texels of
  32-bit colour of which the lists show the top 256 x 192 (the level's game info names it; the
  lists look for it in this folder).
- levels/commandship_briefing.tga and commandship_preview.tga: the command ship's briefing
  picture (1024 x 768, shown whole) and its preview, as the sample level's; commandship_won.tga,
  commandship_lost.tga and commandship_recalled.tga its outcome pictures and
  lang_english/loading/commandship_loading.dds its loading picture, as the sample level's.
- levels/cinderholt_briefing.tga, cinderholt_won.tga, cinderholt_lost.tga and
  cinderholt_recalled.tga: the sample level's briefing picture and its three outcome pictures
  (the level file names them), 1024 x 768 texels of 32-bit colour, shown whole.
- extras/cinderholt_sketch.tga: the picture the global extras offer, 256 x 192 over a black quarter
  (256 x 256 texels: the extras screen shows the top three quarters, as a backdrop).

The build never runs this script; its output is committed. Run it again only to change them.
"""

import math
import struct
import sys
from pathlib import Path

ATLAS_WIDTH, ATLAS_HEIGHT = 1024, 512

# The menus' atlas: (name, x, y, width, height, painter), painted by paint_ui below.
UI_FRAMES = [
    # The flat colour of backdrops, dialog frames, text fields, carets, list panels and bars,
    # which take (1, 1, 14, 14), (2, 2, 4, 4) and (2, 2, 8, 8) of it.
    ("white", 0, 0, 16, 16, ("white",)),
    ("row frame", 1, 33, 30, 30, ("row frame",)),
    ("selector's left arrow", 33, 1, 30, 30, ("arrow", "left")),
    ("selector's right arrow", 33, 33, 30, 30, ("arrow", "right")),
    # The pointer's tip is the middle of its square, where the pointer is.
    ("pointer", 256, 0, 32, 32, ("pointer",)),
    ("header bar", 0, 64, 1024, 111, ("bar", "top")),
    ("footer bar", 0, 175, 1024, 75, ("bar", "bottom")),
    ("badge", 0, 320, 254, 62, ("lettering", 4, True)),
    ("dialog's top-left corner", 512, 256, 64, 64, ("corner", "top-left")),
    ("dialog's bottom-right corner", 576, 256, 64, 64, ("corner", "bottom-right")),
    ("logo", 0, 384, 512, 118, ("lettering", 10, False)),
]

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
    # The player's health and shield meters (the entities' health bars share the health strip).
    ("player health meter", 346, 36, 134, 12, ("bar", (230, 80, 70))),
    ("player shield meter", 346, 48, 134, 12, ("bar", (90, 160, 255))),
    # The Mk2 carbine's sprites: its magazine counter (loaded, and empty), its icon and its sight.
    ("carbine counter", 512, 100, 96, 32, ("rounds", (230, 200, 90), 1)),
    ("carbine counter empty", 608, 100, 96, 32, ("rounds", (230, 80, 60), 0)),
    ("carbine icon", 768, 100, 32, 32, ("rifle", (220, 220, 220))),
    ("carbine sight", 0, 0, 32, 32, ("sight", (255, 255, 255))),
    # The Mk2 shotgun rifle's icon and the sight it shares with the Mk2 sight rifle (whose icon is
    # the carbine's); the heavy shotgun's shell counter (loaded, and empty), icon and wide sight.
    ("mk2 shotgun icon", 704, 100, 32, 32, ("rifle", (230, 210, 180))),
    ("mk2 rifle sight", 0, 32, 32, 32, ("sight", (255, 240, 220))),
    ("shotgun counter", 512, 68, 96, 32, ("rounds", (240, 150, 80), 1)),
    ("shotgun counter empty", 608, 68, 96, 32, ("rounds", (230, 80, 60), 0)),
    ("shotgun icon", 704, 68, 32, 32, ("rifle", (240, 170, 110))),
    ("shotgun sight", 32, 0, 64, 64, ("sight", (255, 220, 200))),
    # The Mk4 rifle's counter (loaded, and empty), its icon and its heat meter (the frame and the
    # bar); its sight is the carbine's. The railgun's slug counter, icon and sight.
    ("mk4 counter", 512, 36, 96, 32, ("rounds", (200, 230, 120), 1)),
    ("mk4 counter empty", 608, 36, 96, 32, ("rounds", (230, 80, 60), 0)),
    ("mk4 icon", 704, 36, 32, 32, ("rifle", (200, 230, 160))),
    ("mk4 heat frame", 346, 0, 134, 22, ("panel", (150, 190, 210))),
    ("mk4 heat bar", 346, 24, 134, 12, ("bar", (255, 140, 60))),
    ("railgun counter", 512, 164, 96, 32, ("rounds", (150, 210, 255), 1)),
    ("railgun counter empty", 608, 164, 96, 32, ("rounds", (230, 80, 60), 0)),
    ("railgun icon", 704, 164, 32, 32, ("rifle", (170, 210, 255))),
    ("railgun sight", 368, 128, 32, 32, ("sight", (200, 230, 255))),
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
    if kind == "rounds":
        # A plate with the magazine's picture at its right, lit when loaded, a dim outline when
        # empty. Its left part stays dark: the loaded rounds' figure stands there (the HUD writes
        # it at 14 of the plate's 96 across, 25 of its 32 down). The picture is one magazine, not
        # a row of rounds: the plate does not count, the figure does.
        edge = min(u * w, (1 - u) * w, v * h, (1 - v) * h)
        if edge < 1.5:
            return r, g, b, 200
        x, y = u * w, v * h
        body = 44 <= x < 84 and 9 <= y < 23
        tip = 36 <= x < 44 and abs(y - 16) < (x - 36) * 0.6 + 0.5
        if body or tip:
            outline = not (45.5 <= x < 82.5 and 10.5 <= y < 21.5) if body else True
            ridge = body and int(x - 44) % 8 == 0
            if extra:
                shade = 0.55 if ridge else 1.0
                return int(r * shade), int(g * shade), int(b * shade), 255
            return r, g, b, 200 if outline else 40
        return int(r * 0.3), int(g * 0.3), int(b * 0.3), 120
    if kind == "rifle":
        # A rifle's side view in the lower part of the icon: a long barrel, the body, the
        # magazine and the stock. The upper left stays clear: the secondary rounds' figure
        # stands there (the HUD writes it 15 units left of the icon's centre, 5 above it).
        v -= 0.15
        barrel = 0.45 < v < 0.52 and 0.45 < u < 0.98
        body = 0.4 < v < 0.6 and 0.2 < u < 0.6
        magazine = 0.6 <= v < 0.83 and 0.4 < u < 0.5
        stock = 0.42 < v < 0.7 and 0.02 < u <= 0.2
        return r, g, b, 255 if barrel or body or magazine or stock else 0
    if kind == "sight":
        # Four ticks round an open centre.
        du, dv = abs(u - 0.5), abs(v - 0.5)
        tick = (du < 0.04 and 0.12 < dv < 0.42) or (dv < 0.04 and 0.12 < du < 0.42)
        return r, g, b, 230 if tick else 0
    if kind == "item":
        # A ring with a notch that turns with the kind.
        d = math.hypot(u - 0.5, v - 0.5) * 2
        a = math.atan2(v - 0.5, u - 0.5) + extra
        notch = math.cos(a * 3) > 0.8
        return r, g, b, int(255 * smooth(1 - abs(d - 0.7) * 8)) if not notch else 0
    raise ValueError(kind)


# ---- The menus' painters: each gives the (r, g, b, a) of texel (i, j) of its w x h frame ----

# A blocky face of 5 x 7 cells for the badge and the logo, only the letters they use.
GLYPHS = {
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "V": ["#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "N": ["#...#", "##..#", "#.#.#", "#.#.#", "#..##", "#...#", "#...#"],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
}
WORD = "TOLVENAR"

# The credits' lines, in the same face: the letters beside the name's.
CREDIT_GLYPHS = dict(GLYPHS, **{
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
})
# Each card's two lines, drawn dark across its band of light.
CREDIT_LINES = [("TOLVENAR", "A SAMPLE CAMPAIGN"),
                ("ENGINE AND GAME", "MADE BY ITS TEAM"),
                ("THANK YOU", "FOR PLAYING")]


def credit_letter_at(x, y, line, left, top, cell):
    """Whether texel (x, y) lies in the line's letters, drawn from (left, top) in cells of `cell`."""
    col, row = (x - left) // cell, (y - top) // cell
    if x < left or y < top or row >= 7 or col // 6 >= len(line) or col % 6 == 5:
        return False
    return CREDIT_GLYPHS[line[col // 6]][row][col % 6] == "#"


def letter_at(i, j, w, h, cell):
    """Whether texel (i, j) of a w x h frame lies in the game's name, centred, in cells of `cell`."""
    left = (w - (len(WORD) * 6 - 1) * cell) // 2
    top = (h - 7 * cell) // 2
    col, row = (i - left) // cell, (j - top) // cell
    if i < left or j < top or row >= 7 or col // 6 >= len(WORD) or col % 6 == 5:
        return False
    return GLYPHS[WORD[col // 6]][row][col % 6] == "#"


def pointer_texels(w, h):
    """The pointer's white body and its black rim, as sets of texels."""
    cx, cy = w // 2, h // 2
    body = {(x, cy + row) for row in range(12) for x in range(cx, cx + int(row * 0.7) + 1)}
    body |= {(cx + 3 + t // 2 + k, cy + 12 + t) for t in range(4) for k in range(3)}
    rim = {(x + dx, y + dy) for (x, y) in body for dx in (-1, 0, 1) for dy in (-1, 0, 1)} - body
    return body, rim


POINTER = pointer_texels(32, 32)


def paint_ui(style, i, j, w, h):
    kind = style[0]
    u, v = (i + 0.5) / w, (j + 0.5) / h
    if kind == "white":
        return 255, 255, 255, 255
    if kind == "row frame":
        # A panel with a bright rim; the widgets tint it.
        rim = i in (0, w - 1) or j in (0, h - 1)
        return 255, 255, 255, 255 if rim else 170
    if kind == "arrow":
        # A triangle pointing left or right, its coverage sampled 4 x 4 in each texel.
        covered = 0
        for sy in range(4):
            for sx in range(4):
                su, sv = (i + (sx + 0.5) / 4) / w, (j + (sy + 0.5) / 4) / h
                if style[1] == "right":
                    su = 1.0 - su
                if 0.2 <= su <= 0.8 and abs(sv - 0.5) <= (su - 0.2) / 0.6 * 0.35:
                    covered += 1
        return 255, 255, 255, int(255 * covered / 16)
    if kind == "pointer":
        body, rim = POINTER
        if (i, j) in body:
            return 255, 255, 255, 255
        return (0, 0, 0, 255) if (i, j) in rim else (0, 0, 0, 0)
    if kind == "bar":
        # A steel-blue band with a bright line along its inner edge, fading away from the edge
        # of the screen it stands at.
        # The header's line stands a sixth of the band above its foot, so that the headings the
        # screens set just below the band (centred 109 units down) stand clear of it; the band
        # ends at its line.
        top = style[1] == "top"
        edge = 1.0 - v if top else v
        rule = h - 19 if top else 2
        if top and j > rule + 1:
            return 0, 0, 0, 0
        line = abs(rule - j) <= 1
        shade = 0.85 + 0.15 * math.sin(u * math.pi)
        if line:
            return int(170 * shade), int(200 * shade), int(220 * shade), 230
        return int(40 * shade), int(56 * shade), int(72 * shade), int(40 + 180 * edge)
    if kind == "lettering":
        # The game's name over a plate (the badge, with a rim) or a soft band (the logo).
        cell, plate = style[1], style[2]
        if letter_at(i, j, w, h, cell):
            return 235, 240, 245, 255
        if plate:
            if i < 2 or i >= w - 2 or j < 2 or j >= h - 2:
                return 200, 215, 225, 255
            return int(30 + 30 * (1 - v)), int(44 + 30 * (1 - v)), int(60 + 30 * (1 - v)), 235
        k = abs(v - 0.5) * 2
        return 20, 30, 44, int(150 * (1 - k * k))
    if kind == "corner":
        # Two bright strokes along the corner's two edges, fading along them.
        a, b = (i, j) if style[1] == "top-left" else (w - 1 - i, h - 1 - j)
        if (a < 4 and b < h - 8) or (b < 4 and a < w - 8):
            return 220, 230, 240, int(255 * (1.0 - 0.7 * max(a, b) / w))
        return 0, 0, 0, 0
    raise ValueError(kind)


def paint_atlas(frames=None, painter=None):
    """The atlas of the frames: the HUD's with its painters, unless others are given."""
    texels = [[(0, 0, 0, 0)] * ATLAS_WIDTH for _ in range(ATLAS_HEIGHT)]
    taken = []
    for name, x, y, w, h, style in frames or HUD_FRAMES:
        if x < 0 or y < 0 or x + w > ATLAS_WIDTH or y + h > ATLAS_HEIGHT:
            raise ValueError(f"{name} leaves the atlas")
        for other, ox, oy, ow, oh in taken:
            if x < ox + ow and ox < x + w and y < oy + oh and oy < y + h and (ox, oy, ow, oh) != (x, y, w, h):
                raise ValueError(f"{name} overlaps {other}")
        taken.append((name, x, y, w, h))
        if painter:
            for j in range(h):
                for i in range(w):
                    texels[y + j][x + i] = painter(style, i, j, w, h)
            continue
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


def valley_texel(x, y, u, v, sky_top, sky_bottom, hills, accent, seed, sparks):
    """The valley at (u, v) of a picture (texel x, y): the sky's colour by row, layered ridges in
    flat shades before it, darker in front, and a few sparks of ash in the sky."""
    colour = [sky_top[c] + (sky_bottom[c] - sky_top[c]) * v for c in range(3)]
    for layer, (height, shade) in enumerate(hills):
        ridge = height + 0.06 * math.sin(u * (7 + 3 * layer) + seed + layer) + \
            0.03 * math.sin(u * (23 + 5 * layer) + 2 * seed)
        if v > ridge:
            colour = [c * shade for c in sky_bottom]
    n = math.sin(x * 12.9898 + y * 78.233 + seed) * 43758.5453
    if v < 0.5 and (n - math.floor(n)) > sparks:
        colour = accent
    return tuple(int(clamp(c / 255) * 255) for c in colour)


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
            row.append(valley_texel(x, y, u, v, sky_top, sky_bottom, hills, accent, seed, 0.997))
        texels.append(row)
    return texels


def scene_picture(width, height, sky_top, sky_bottom, hills, accent, seed, sparks=0.997):
    """A full picture of the valley, opaque."""
    return [[valley_texel(x, y, (x + 0.5) / width, (y + 0.5) / height, sky_top, sky_bottom, hills, accent, seed,
                          sparks) + (255,) for x in range(width)] for y in range(height)]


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


# ---- The scroll lists' arrows and indicators --------------------------------------------------

def list_arrow(up, double):
    """One or two chevrons pointing up or down."""
    texels = [[(0, 0, 0, 0)] * 32 for _ in range(32)]
    for tip in ((6, 16) if double else (10,)):
        for row in range(11):
            for x in range(32):
                if abs(x + 0.5 - 16) <= row * 0.9:
                    y = tip + row
                    texels[y if up else 31 - y][x] = (255, 255, 255, 255)
    return texels


def more_indicator(up):
    """Three dots above or below the middle of the square."""
    texels = [[(0, 0, 0, 0)] * 32 for _ in range(32)]
    for cx in (8, 16, 24):
        for y in range(32):
            for x in range(32):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - (20 if up else 12)) ** 2 <= 6.0:
                    texels[y][x] = (255, 255, 255, 255)
    return texels


def write_argb_dds(path, texels):
    """One level of A8R8G8B8."""
    height, width = len(texels), len(texels[0])
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x8  # caps, height, width, pixel format, pitch
    header = struct.pack("<4s7I", b"DDS ", 124, flags, height, width, width * 4, 0, 0)
    header += b"\0" * 44
    header += struct.pack("<8I", 32, 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    header += struct.pack("<5I", 0x1000, 0, 0, 0, 0)
    data = bytearray(header)
    for row in texels:
        for r, g, b, a in row:
            data += bytes((b, g, r, a))
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(bytes(data))


def main():
    data = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "data"
    ui = data / "ArtAssets" / "Globals" / "UserInterface"
    write_tga(ui / "ui01.tga", paint_atlas(UI_FRAMES, paint_ui))
    write_tga(ui / "hud" / "hud.tga", paint_atlas())
    for up in (True, False):
        way = "up" if up else "down"
        write_argb_dds(ui / f"ui_arrow_{way}.dds", list_arrow(up, False))
        write_argb_dds(ui / f"ui_dblarrow_{way}.dds", list_arrow(up, True))
        write_argb_dds(ui / f"ui_more_{way}.dds", more_indicator(up))
    # The menus' loading picture, the front end's backdrop and the sample level's picture.
    write_dxt1(ui / "load01.dds",
               loading_picture((20, 24, 40), (70, 60, 70), [(0.72, 0.5), (0.82, 0.3)], (230, 170, 80), 1.0))
    write_dxt1(ui / "bdrop_generic.dds",
               loading_picture((10, 14, 30), (40, 50, 70), [(0.8, 0.45)], (120, 170, 230), 2.0))
    write_dxt1(ui / "bdrop_score.dds",
               loading_picture((30, 20, 16), (80, 56, 40), [(0.78, 0.45)], (240, 190, 110), 4.0))
    write_dxt1(ui / "lang_english" / "loading" / "commandship_loading.dds",
               loading_picture((6, 8, 22), (34, 44, 84), [(0.62, 0.5), (0.8, 0.3)], (170, 190, 255), 13.0))
    write_dxt1(ui / "lang_english" / "loading" / "cinderholt_loading.dds",
               loading_picture((40, 20, 18), (150, 80, 50), [(0.6, 0.55), (0.7, 0.35), (0.85, 0.2)],
                               (255, 150, 60), 3.0))
    # The level lists' preview of the sample level: the ash-lit valley at dusk.
    preview = loading_picture((60, 30, 26), (170, 100, 60), [(0.55, 0.6), (0.68, 0.4), (0.82, 0.22)],
                              (255, 180, 90), 5.0)
    write_tga(ui / "cinderholt_preview.tga", [[texel + (255,) for texel in row] for row in preview])
    # The sample level's briefing picture behind the whole briefing, and its three outcomes behind
    # the mission's end: won at dawn, lost under smoke, recalled at night. 1024 x 768, shown whole.
    write_tga(ui / "levels" / "cinderholt_briefing.tga",
              scene_picture(1024, 768, (26, 16, 20), (120, 64, 44), [(0.58, 0.5), (0.7, 0.3), (0.86, 0.16)],
                            (255, 140, 60), 6.0))
    write_tga(ui / "cinderholt_won.tga",
              scene_picture(1024, 768, (90, 120, 170), (250, 190, 120), [(0.62, 0.55), (0.78, 0.35)],
                            (255, 240, 200), 7.0, 1.0))
    write_tga(ui / "cinderholt_lost.tga",
              scene_picture(1024, 768, (40, 36, 34), (96, 70, 60), [(0.55, 0.45), (0.72, 0.25)],
                            (255, 90, 40), 8.0))
    write_tga(ui / "cinderholt_recalled.tga",
              scene_picture(1024, 768, (8, 10, 24), (30, 36, 70), [(0.6, 0.5), (0.8, 0.3)],
                            (200, 210, 255), 9.0))
    # The command ship's preview: the hull's lamps over the valley at night.
    ship = loading_picture((8, 10, 26), (40, 50, 90), [(0.6, 0.5), (0.78, 0.3)], (170, 190, 255), 12.0)
    write_tga(ui / "commandship_preview.tga", [[texel + (255,) for texel in row] for row in ship])
    # The command ship's briefing picture: the ship's hull against the night high over the valley.
    write_tga(ui / "levels" / "commandship_briefing.tga",
              scene_picture(1024, 768, (6, 8, 22), (34, 44, 84), [(0.6, 0.5), (0.76, 0.32)],
                            (170, 190, 255), 11.0))
    # The command ship's three outcomes behind its mission's end: the pod away over the valley at
    # dawn, the deck dark and burning, the bridge's cold light of a recall.
    write_tga(ui / "commandship_won.tga",
              scene_picture(1024, 768, (60, 80, 140), (220, 170, 130), [(0.64, 0.5), (0.8, 0.32)],
                            (255, 230, 200), 14.0, 1.0))
    write_tga(ui / "commandship_lost.tga",
              scene_picture(1024, 768, (30, 24, 30), (90, 50, 44), [(0.6, 0.45), (0.76, 0.28)],
                            (255, 100, 50), 15.0))
    write_tga(ui / "commandship_recalled.tga",
              scene_picture(1024, 768, (6, 8, 22), (28, 34, 64), [(0.62, 0.5), (0.8, 0.3)],
                            (190, 200, 255), 16.0))
    # The extra picture Cinderholt's campaign completion unlocks: the square before the ash fell.
    # Shown over the whole screen as the backdrops are, from the top three quarters of its
    # texture: 256 x 192 of picture over a black quarter.
    sketch = scene_picture(256, 192, (120, 150, 190), (220, 200, 160), [(0.65, 0.6), (0.8, 0.4)],
                           (255, 255, 255), 10.0, 1.0)
    write_tga(ui / "extras" / "cinderholt_sketch.tga", sketch + [[(0, 0, 0, 255)] * 256 for _ in range(64)])
    # The credits' cards: dawn, noon and dusk over the valley, a pale band across each with two
    # lines of the credits on it.
    for n, (top, bottom, accent) in enumerate([((60, 70, 110), (230, 170, 130), (255, 230, 200)),
                                               ((90, 140, 200), (200, 220, 230), (255, 255, 255)),
                                               ((40, 24, 40), (190, 90, 60), (255, 160, 90))], start=1):
        write_tga(ui / "credits" / f"credits{n}.tga",
                  credits_card(top, bottom, accent, 11.0 + n, CREDIT_LINES[n - 1]))


def credits_card(sky_top, sky_bottom, accent, seed, lines):
    """A 512 x 512 card: the valley in the top 384 rows under a band of light with the card's two
    lines across it, black below."""
    cell = 3
    # The band runs over rows 138 to 192: two lines of 7 cells with a cell between, centred.
    top = 138 + (54 - 15 * cell) // 2
    placed = [((512 - (len(line) * 6 - 1) * cell) // 2, top + k * 8 * cell, line) for k, line in enumerate(lines)]
    texels = []
    for y in range(512):
        if y >= 384:
            texels.append([(0, 0, 0, 255)] * 512)
            continue
        row = []
        for x in range(512):
            u, v = (x + 0.5) / 512, (y + 0.5) / 384
            colour = valley_texel(x, y, u, v, sky_top, sky_bottom, [(0.7, 0.5), (0.85, 0.3)], accent, seed, 1.0)
            if 0.36 < v < 0.5:
                colour = tuple(int(c + (255 - c) * 0.55) for c in colour)
                if any(credit_letter_at(x, y, line, left, line_top, cell) for left, line_top, line in placed):
                    colour = tuple(int(c * 0.15) for c in sky_top)
            row.append(colour + (255,))
        texels.append(row)
    return texels


if __name__ == "__main__":
    main()
