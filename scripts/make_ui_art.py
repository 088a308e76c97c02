#!/usr/bin/env python3
"""Paints the user interface's atlases into the sample installation's user-interface folder.

Usage: make_ui_art.py [<user-interface folder>]   (default: data/ArtAssets/Globals/UserInterface)

Each atlas is a table of pieces: the texel rectangle (left, top, width, height) the code reads and
the painter that fills it. Everything outside the pieces stays transparent. Pictures are written as
32-bit run-length packed TGA files, rows top first, and the same on every run.

ui01.tga (1024 x 512), the menus' atlas:
- (0, 0, 16, 16) opaque white: the flat colour of backdrops, dialog frames, text fields, carets,
  list panels and selection bars (they take (1, 1, 14, 14), (2, 2, 4, 4) and (2, 2, 8, 8));
- (1, 33, 30, 30) the row frame behind selectors and binding rows; (33, 1, 30, 30) and
  (33, 33, 30, 30) the selectors' left and right arrows;
- (256, 0, 32, 32) the pointer, its tip at the centre of the square (where the pointer is);
- (0, 64, 1024, 111) and (0, 175, 1024, 75) the screens' header and footer bars;
- (0, 320, 254, 62) the badge in the upper left corner of the screens;
- (512, 256, 64, 64) and (576, 256, 64, 64) the dialogs' top-left and bottom-right corners;
- (0, 384, 512, 118) the game's logo.

Small pictures of their own, taken whole: the scroll list's arrows and more-indicators
(ui_arrow_up.dds, ui_arrow_down.dds, ui_dblarrow_up.dds, ui_dblarrow_down.dds, ui_more_up.dds,
ui_more_down.dds, 32 x 32 A8R8G8B8) and the dialogs' backdrop, bdrop_generic.dds (128 x 128, its
top three quarters stretched over the screen), and the score screens' bdrop_score.dds.

The build never runs this script; its output is committed. Run it again after changing it.
"""

import math
import struct
import sys
from pathlib import Path

WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


class Picture:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.texels = [CLEAR] * (width * height)

    def put(self, x, y, texel):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.texels[y * self.width + x] = texel

    def get(self, x, y):
        return self.texels[y * self.width + x]


def clamp(v):
    return max(0, min(255, int(round(v))))


# ---- Painters: each fills its rectangle (left, top, width, height) of a picture ---------------

def fill_white(picture, left, top, width, height):
    for y in range(top, top + height):
        for x in range(left, left + width):
            picture.put(x, y, WHITE)


def row_frame(picture, left, top, width, height):
    # A panel with a bright rim; the widgets tint it.
    for y in range(height):
        for x in range(width):
            rim = x in (0, width - 1) or y in (0, height - 1)
            picture.put(left + x, top + y, (255, 255, 255, 255 if rim else 170))


def arrow(direction):
    def paint(picture, left, top, width, height):
        # A filled triangle pointing left or right, antialiased by coverage of 4 x 4 samples.
        for y in range(height):
            for x in range(width):
                covered = 0
                for sy in range(4):
                    for sx in range(4):
                        u = (x + (sx + 0.5) / 4) / width
                        v = (y + (sy + 0.5) / 4) / height
                        if direction == "right":
                            u = 1.0 - u
                        # The tip at u 0.2, the base at u 0.8, half the height wide at the base.
                        if 0.2 <= u <= 0.8 and abs(v - 0.5) <= (u - 0.2) / 0.6 * 0.35:
                            covered += 1
                if covered:
                    picture.put(left + x, top + y, (255, 255, 255, clamp(255 * covered / 16)))
    return paint


def pointer(picture, left, top, width, height):
    # An arrow whose tip is the square's centre, pointing up and to the left: a black outline
    # around a white body, so that it shows over light and dark alike.
    cx, cy = width // 2, height // 2
    body = set()
    for row in range(12):
        for x in range(cx, cx + int(row * 0.7) + 1):
            body.add((x, cy + row))
    # The tail: a bar down and to the right from the middle of the head.
    for t in range(4):
        for w in range(3):
            body.add((cx + 3 + t // 2 + w, cy + 12 + t))
    outline = set()
    for (x, y) in body:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if (x + dx, y + dy) not in body:
                    outline.add((x + dx, y + dy))
    for (x, y) in outline:
        if 0 <= x < width and 0 <= y < height:
            picture.put(left + x, top + y, (0, 0, 0, 255))
    for (x, y) in body:
        picture.put(left + x, top + y, WHITE)


def bar(fade_down):
    def paint(picture, left, top, width, height):
        # A steel-blue band with a bright line along its inner edge, fading out away from the
        # screen's edge.
        for y in range(height):
            k = y / (height - 1)
            edge = 1.0 - k if fade_down else k  # 1 at the screen's edge
            line = abs((height - 3 if fade_down else 2) - y) <= 1
            for x in range(width):
                shade = 0.85 + 0.15 * math.sin(x / width * math.pi)
                if line:
                    texel = (clamp(170 * shade), clamp(200 * shade), clamp(220 * shade), 230)
                else:
                    texel = (clamp(40 * shade), clamp(56 * shade), clamp(72 * shade), clamp(40 + 180 * edge))
                picture.put(left + x, top + y, texel)
    return paint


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


def lettering(picture, left, top, word, cell, colour):
    for i, letter in enumerate(word):
        for row, bits in enumerate(GLYPHS[letter]):
            for col, bit in enumerate(bits):
                if bit == "#":
                    for y in range(cell):
                        for x in range(cell):
                            picture.put(left + (i * 6 + col) * cell + x, top + row * cell + y, colour)


def badge(picture, left, top, width, height):
    # A plate with a rim and the game's name.
    for y in range(height):
        for x in range(width):
            rim = x < 2 or x >= width - 2 or y < 2 or y >= height - 2
            k = y / (height - 1)
            texel = (200, 215, 225, 255) if rim else (clamp(30 + 30 * (1 - k)), clamp(44 + 30 * (1 - k)),
                                                     clamp(60 + 30 * (1 - k)), 235)
            picture.put(left + x, top + y, texel)
    word = "TOLVENAR"
    cell = 4
    text_width = (len(word) * 6 - 1) * cell
    lettering(picture, left + (width - text_width) // 2, top + (height - 7 * cell) // 2, word, cell,
              (235, 240, 245, 255))


def corner(which):
    def paint(picture, left, top, width, height):
        # Two bright strokes along the two edges of the corner, thinning out along them.
        for y in range(height):
            for x in range(width):
                u, v = (x, y) if which == "top-left" else (width - 1 - x, height - 1 - y)
                if (u < 4 and v < height - 8) or (v < 4 and u < width - 8):
                    far = max(u, v) / width
                    picture.put(left + x, top + y, (220, 230, 240, clamp(255 * (1.0 - 0.7 * far))))
    return paint


def logo(picture, left, top, width, height):
    # The game's name in large blocks over a soft band.
    for y in range(height):
        for x in range(width):
            k = abs(y - height / 2) / (height / 2)
            picture.put(left + x, top + y, (20, 30, 44, clamp(150 * (1 - k * k))))
    word = "TOLVENAR"
    cell = 10
    text_width = (len(word) * 6 - 1) * cell
    lettering(picture, left + (width - text_width) // 2, top + (height - 7 * cell) // 2, word, cell,
              (230, 236, 242, 255))


# ---- The atlases ---------------------------------------------------------------------------------

UI_ATLAS = (1024, 512, [
    ((0, 0, 16, 16), fill_white),
    ((1, 33, 30, 30), row_frame),
    ((33, 1, 30, 30), arrow("left")),
    ((33, 33, 30, 30), arrow("right")),
    ((256, 0, 32, 32), pointer),
    ((0, 64, 1024, 111), bar(fade_down=True)),
    ((0, 175, 1024, 75), bar(fade_down=False)),
    ((0, 320, 254, 62), badge),
    ((512, 256, 64, 64), corner("top-left")),
    ((576, 256, 64, 64), corner("bottom-right")),
    ((0, 384, 512, 118), logo),
])

ATLASES = {
    "ui01.tga": UI_ATLAS,
}


# ---- Small pictures ------------------------------------------------------------------------------

def list_arrow(up, double):
    picture = Picture(32, 32)
    tips = (6, 16) if double else (10,)
    for tip in tips:
        for y in range(11):
            half = y * 0.9
            for x in range(32):
                if abs(x + 0.5 - 16) <= half:
                    row = tip + y
                    picture.put(x, row if up else 31 - row, WHITE)
    return picture


def more_indicator(up):
    picture = Picture(32, 32)
    for i, cx in enumerate((8, 16, 24)):
        for y in range(32):
            for x in range(32):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - (20 if up else 12)) ** 2 <= 6.0:
                    picture.put(x, y, WHITE)
    return picture


def backdrop(score):
    # A dark gradient, stretched over the screen; the score screens' one warmer. The top three
    # quarters are shown.
    picture = Picture(128, 128)
    for y in range(128):
        k = min(y, 95) / 95
        base = (34, 26, 22) if score else (18, 24, 34)
        texel = tuple(clamp(c * (1.3 - 0.6 * k)) for c in base) + (255,)
        for x in range(128):
            picture.texels[y * 128 + x] = texel
    return picture


PICTURES = {
    "ui_arrow_up.dds": lambda: list_arrow(True, False),
    "ui_arrow_down.dds": lambda: list_arrow(False, False),
    "ui_dblarrow_up.dds": lambda: list_arrow(True, True),
    "ui_dblarrow_down.dds": lambda: list_arrow(False, True),
    "ui_more_up.dds": lambda: more_indicator(True),
    "ui_more_down.dds": lambda: more_indicator(False),
    "bdrop_generic.dds": lambda: backdrop(False),
    "bdrop_score.dds": lambda: backdrop(True),
}


# ---- Files ---------------------------------------------------------------------------------------

def tga(picture):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 10, 0, 0, 0, 0, 0, picture.width, picture.height, 32, 0x28)
    out = bytearray(header)
    for y in range(picture.height):
        row = picture.texels[y * picture.width:(y + 1) * picture.width]
        x = 0
        while x < len(row):
            run = 1
            while x + run < len(row) and run < 128 and row[x + run] == row[x]:
                run += 1
            if run > 1:
                r, g, b, a = row[x]
                out += bytes((0x80 | (run - 1), b, g, r, a))
                x += run
            else:
                start = x
                while x < len(row) and x - start < 128 and (x + 1 >= len(row) or row[x + 1] != row[x]):
                    x += 1
                out.append(x - start - 1)
                for r, g, b, a in row[start:x]:
                    out += bytes((b, g, r, a))
    return bytes(out)


def dds(picture):
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x8
    header = struct.pack("<4s7I", b"DDS ", 124, flags, picture.height, picture.width, picture.width * 4, 0, 0)
    header += b"\0" * 44
    header += struct.pack("<8I", 32, 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    header += struct.pack("<5I", 0x1000, 0, 0, 0, 0)
    out = bytearray(header)
    for r, g, b, a in picture.texels:
        out += bytes((b, g, r, a))
    return bytes(out)


def main():
    root = Path(__file__).resolve().parent.parent
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "data/ArtAssets/Globals/UserInterface"
    for name, (width, height, pieces) in ATLASES.items():
        picture = Picture(width, height)
        for (left, top, w, h), paint in pieces:
            paint(picture, left, top, w, h)
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(tga(picture))
    for name, make in PICTURES.items():
        (folder / name).write_bytes(dds(make()))


if __name__ == "__main__":
    main()
