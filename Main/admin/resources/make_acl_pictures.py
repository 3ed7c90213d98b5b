#!/usr/bin/env python3
"""Draws the folder access page's four folder pictures as 16 x 16 PNG files
with an alpha channel (standard library only).

A yellow folder; the mark in its lower right corner tells the folder's state:
  NO_ACCESS  grey folder with a red bar: inherits, nothing above grants a right
  NONE       plain folder: inherits the rights of a folder above
  SELF       folder with a green dot: rights of its own, for this folder only
  SUB        folder with a green arrow down: its own rights, passed to the folders below
Run from this folder: python3 make_acl_pictures.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../..", "scripts"))
from pngwrite import write_png  # noqa: E402

CLEAR = (0, 0, 0, 0)

FOLDER = [
    "................",
    "................",
    ".ooooo..........",
    "oyyyyyo.........",
    "oyyyyyyoooooooo.",
    "oyyyyyyyyyyyyyyo",
    "oyyyyyyyyyyyyyyo",
    "oyyyyyyyyyyyyyyo",
    "oyyyyyyyyyyyyyyo",
    "oyyyyyyyyyyyyyyo",
    "oyyyyyyyyyyyyyyo",
    "oyyyyyyyyyyyyyyo",
    "oyyyyyyyyyyyyyyo",
    "oyyyyyyyyyyyyyyo",
    ".oooooooooooooo.",
    "................",
]

MARKS = {
    "NO_ACCESS": [
        "..........",
        "..........",
        "..rrrrrr..",
        "..rrrrrr..",
        "..........",
    ],
    "NONE": [],
    "SELF": [
        "...ggg....",
        "..ggggg...",
        "..ggggg...",
        "..ggggg...",
        "...ggg....",
    ],
    "SUB": [
        "...gggg...",
        "...gggg...",
        ".gggggggg.",
        "..gggggg..",
        "....gg....",
    ],
}

COLOURS = {
    "o": (150, 110, 20, 255),
    "y": (250, 208, 90, 255),
    "r": (200, 30, 30, 255),
    "g": (30, 150, 50, 255),
}
GREY = {"o": (110, 110, 110, 255), "y": (200, 200, 200, 255)}


def picture(name):
    colours = dict(COLOURS, **GREY) if name == "NO_ACCESS" else COLOURS
    rows = [[CLEAR if ch == "." else colours[ch] for ch in row] for row in FOLDER]
    for y, row in enumerate(MARKS[name]):
        for x, ch in enumerate(row):
            if ch != ".":
                rows[9 + y][6 + x] = COLOURS[ch]
    return rows


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bitmaps")
    for name in MARKS:
        write_png(os.path.join(out, "IDB_MAIN_ACLTREE_%s.png" % name), picture(name))
