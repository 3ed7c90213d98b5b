#!/usr/bin/env python3
"""Draws the library's own small pictures as PNG files (standard library only).

Bitmaps are 11 x 11 on the transparent key colour RGB(252, 0, 255), as the
owner-drawn buttons expect; icons are 32 x 32 with an alpha channel.
Run from this folder: python3 make_pictures.py
"""
import math
import os
import struct
import zlib
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../..", "scripts"))
from pngwrite import write_png  # noqa: E402

KEY = (252, 0, 255, 255)


def canvas(w, h, fill):
    return [[fill for _ in range(w)] for _ in range(h)]


def from_mask(mask, colours):
    """mask: rows of characters; '.' is the key colour, others index colours."""
    return [[KEY if ch == "." else colours[ch] for ch in row] for row in mask]


BITMAPS = {
    "IDB_OK": (
        [
            "...........",
            "..........g",
            ".........gg",
            "........gg.",
            ".g.....gg..",
            ".gg...gg...",
            "..gg.gg....",
            "...ggg.....",
            "....g......",
            "...........",
            "...........",
        ],
        {"g": (40, 140, 50, 255)},
    ),
    "IDB_CANCEL": (
        [
            "...........",
            ".rr.....rr.",
            "..rr...rr..",
            "...rr.rr...",
            "....rrr....",
            "....rrr....",
            "...rr.rr...",
            "..rr...rr..",
            ".rr.....rr.",
            "...........",
            "...........",
        ],
        {"r": (190, 40, 40, 255)},
    ),
    "IDB_SAVE": (
        [
            "bbbbbbbbbb.",
            "bwwwwwwwwbb",
            "bwwwwwwwwbb",
            "bwwwwwwwwbb",
            "bbbbbbbbbbb",
            "bbbbbbbbbbb",
            "bbgggggggbb",
            "bbgbbbbggbb",
            "bbgbbbbggbb",
            "bbgggggggbb",
            "bbbbbbbbbbb",
        ],
        {"b": (40, 70, 140, 255), "w": (245, 245, 245, 255), "g": (170, 180, 195, 255)},
    ),
    "IDB_ADD": (
        [
            "...........",
            "....ggg....",
            "....ggg....",
            "....ggg....",
            ".ggggggggg.",
            ".ggggggggg.",
            ".ggggggggg.",
            "....ggg....",
            "....ggg....",
            "....ggg....",
            "...........",
        ],
        {"g": (40, 140, 50, 255)},
    ),
    "IDB_DELETE": (
        [
            "...........",
            "...........",
            "...........",
            "...........",
            ".rrrrrrrrr.",
            ".rrrrrrrrr.",
            ".rrrrrrrrr.",
            "...........",
            "...........",
            "...........",
            "...........",
        ],
        {"r": (190, 40, 40, 255)},
    ),
}

GLYPHS = {
    "i": ["..##..", "..##..", "......", ".###..", "..##..", "..##..", "..##..", "..##..", ".####."],
    "!": ["..##..", "..##..", "..##..", "..##..", "..##..", "..##..", "......", "..##..", "..##.."],
    "?": [".####.", "##..##", "....##", "...##.", "..##..", "..##..", "......", "..##..", "..##.."],
    "x": ["##...##", ".##.##.", "..###..", "..###..", ".##.##.", "##...##"],
}


def disc(size, colour):
    px = canvas(size, size, (0, 0, 0, 0))
    c = (size - 1) / 2
    r = size / 2 - 1
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - c, y - c)
            if d <= r:
                px[y][x] = colour
            elif d <= r + 1:
                a = int(255 * (r + 1 - d))
                px[y][x] = colour[:3] + (a,)
    return px


def triangle(size, colour):
    px = canvas(size, size, (0, 0, 0, 0))
    for y in range(2, size - 1):
        half = (y - 2) * (size / 2 - 1) / (size - 3)
        for x in range(size):
            if abs(x - (size - 1) / 2) <= half:
                px[y][x] = colour
    return px


def stamp(px, glyph, colour, scale, top):
    gh = len(glyph)
    gw = len(glyph[0])
    left = (len(px[0]) - gw * scale) // 2
    top = top if top is not None else (len(px) - gh * scale) // 2
    for gy, row in enumerate(glyph):
        for gx, ch in enumerate(row):
            if ch == "#":
                for dy in range(scale):
                    for dx in range(scale):
                        px[top + gy * scale + dy][left + gx * scale + dx] = colour
    return px


def icons():
    white = (255, 255, 255, 255)
    return {
        "IDI_INFORMATION": stamp(disc(32, (40, 100, 200, 255)), GLYPHS["i"], white, 2, None),
        "IDI_QUESTION": stamp(disc(32, (40, 100, 200, 255)), GLYPHS["?"], white, 2, None),
        "IDI_ERROR": stamp(disc(32, (200, 40, 40, 255)), GLYPHS["x"], white, 2, None),
        "IDI_WARNING": stamp(triangle(32, (235, 190, 30, 255)), GLYPHS["!"], (40, 40, 40, 255), 2, 10),
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    os.makedirs(os.path.join(here, "bitmaps"), exist_ok=True)
    os.makedirs(os.path.join(here, "icons"), exist_ok=True)
    for name, (mask, colours) in BITMAPS.items():
        write_png(os.path.join(here, "bitmaps", name + ".png"), from_mask(mask, colours))
    for name, px in icons().items():
        write_png(os.path.join(here, "icons", name + ".png"), px)


if __name__ == "__main__":
    main()
