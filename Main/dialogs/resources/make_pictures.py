#!/usr/bin/env python3
"""Draws the type chooser's default picture as a PNG file (standard library only).

IDB_MAIN_DEFAULT_IMAGE: 48 x 48, a sheet of paper with a turned corner and a small
landscape on it, the picture a type shows when it has no picture of its own.
Run from this folder: python3 make_pictures.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../..", "scripts"))
from pngwrite import write_png  # noqa: E402

SIZE = 48
CLEAR = (0, 0, 0, 0)
EDGE = (90, 100, 120, 255)
PAPER = (250, 250, 252, 255)
FOLD = (205, 212, 225, 255)
SKY = (150, 190, 235, 255)
HILL = (80, 150, 90, 255)
SUN = (240, 190, 40, 255)


def default_image():
    left, right, top, bottom, corner = 8, 39, 3, 44, 10
    px = [[CLEAR] * SIZE for _ in range(SIZE)]
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            # The turned corner cuts the top right of the sheet.
            if x - (right - corner) > y - top:
                continue
            on_edge = x in (left, right) or y in (top, bottom) or x - (right - corner) == y - top
            px[y][x] = EDGE if on_edge else PAPER
    for y in range(top, top + corner + 1):
        for x in range(right - corner, right + 1):
            if x - (right - corner) <= y - top and y == top + corner or x == right - corner and y >= top:
                px[y][x] = EDGE
            elif x - (right - corner) < y - top:
                px[y][x] = FOLD
    # The landscape: sky, sun and a hill.
    for y in range(20, 38):
        for x in range(13, 35):
            px[y][x] = SKY
            if (x - 28) ** 2 + (y - 25) ** 2 <= 9:
                px[y][x] = SUN
            if (x - 20) ** 2 // 2 + (y - 40) ** 2 <= 80:
                px[y][x] = HILL
    return px


if __name__ == "__main__":
    write_png(os.path.join(HERE, "bitmaps", "IDB_MAIN_DEFAULT_IMAGE.png"), default_image())
