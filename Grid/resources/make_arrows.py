#!/usr/bin/env python3
"""Draws the grid's two sort arrows (11 x 11, transparent around a grey
triangle) as PNG files, standard library only.
Run from this folder: python3 make_arrows.py
"""
import os
import struct
import zlib
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../..", "scripts"))
from pngwrite import write_png  # noqa: E402

SIZE = 11
INK = (96, 96, 96, 255)
CLEAR = (0, 0, 0, 0)


def triangle(pointing_up):
    pixels = [[CLEAR for _ in range(SIZE)] for _ in range(SIZE)]
    # Five rows, 1 to 9 pixels wide, centred, in rows 3 to 7.
    for i in range(5):
        y = 3 + i if pointing_up else 7 - i
        half = i
        for x in range(5 - half, 5 + half + 1):
            pixels[y][x] = INK
    return pixels


os.makedirs("bitmaps", exist_ok=True)
write_png("bitmaps/GRID_IDB_ARROW_UP.png", triangle(True))
write_png("bitmaps/GRID_IDB_ARROW_DOWN.png", triangle(False))
