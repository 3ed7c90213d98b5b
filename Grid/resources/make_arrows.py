#!/usr/bin/env python3
"""Draws the grid's two sort arrows (11 x 11, transparent around a grey
triangle) as PNG files, standard library only.
Run from this folder: python3 make_arrows.py
"""
import os
import struct
import zlib

SIZE = 11
INK = (96, 96, 96, 255)
CLEAR = (0, 0, 0, 0)


def write_png(path, pixels):
    h = len(pixels)
    w = len(pixels[0])
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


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
