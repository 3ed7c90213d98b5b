#!/usr/bin/env python3
"""Draws the editor toolbar's own pictures as PNG files (standard library only).

Bitmaps are 16 x 16 on the transparent key colour RGB(252, 0, 255), as the
toolbar's buttons expect. Run from this folder: python3 make_pictures.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../..", "scripts"))
from pngwrite import write_png  # noqa: E402

KEY = (252, 0, 255, 255)
INK = (30, 30, 30, 255)
BLUE = (40, 70, 140, 255)

LETTERS = {
    "BOLD": [
        "................",
        "................",
        "...########.....",
        "....###..###....",
        "....###..###....",
        "....###..###....",
        "....#######.....",
        "....###...###...",
        "....###...###...",
        "....###...###...",
        "....###...###...",
        "...#########....",
        "................",
        "................",
        "................",
        "................",
    ],
    "ITALIC": [
        "................",
        "................",
        "......######....",
        "........##......",
        "........##......",
        ".......##.......",
        ".......##.......",
        "......##........",
        "......##........",
        ".....##.........",
        ".....##.........",
        "...######.......",
        "................",
        "................",
        "................",
        "................",
    ],
    "UNDERLINE": [
        "................",
        "................",
        "...###...###....",
        "....#.....#.....",
        "....#.....#.....",
        "....#.....#.....",
        "....#.....#.....",
        "....#.....#.....",
        "....#.....#.....",
        ".....#...#......",
        "......###.......",
        "................",
        "..###########...",
        "................",
        "................",
        "................",
    ],
}


def lines(starts_and_lengths):
    """Text lines of a justify picture: (first column, length) per line."""
    rows = [[KEY] * 16 for _ in range(16)]
    for n, (start, length) in enumerate(starts_and_lengths):
        y = 2 + 2 * n
        for x in range(start, start + length):
            rows[y][x] = BLUE
    return rows


JUSTIFY = {
    "JUSTIFY_LEFT": [(1, 14), (1, 9), (1, 12), (1, 7), (1, 14), (1, 10)],
    "JUSTIFY_CENTER": [(1, 14), (4, 8), (2, 12), (5, 6), (1, 14), (3, 10)],
    "JUSTIFY_RIGHT": [(1, 14), (6, 9), (3, 12), (8, 7), (1, 14), (5, 10)],
    "JUSTIFY_FULL": [(1, 14), (1, 14), (1, 14), (1, 14), (1, 14), (1, 9)],
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    os.makedirs(os.path.join(here, "bitmaps"), exist_ok=True)
    for name, mask in LETTERS.items():
        px = [[INK if ch == "#" else KEY for ch in row] for row in mask]
        write_png(os.path.join(here, "bitmaps", "IDB_VELLAMOR_DHTML_" + name + ".png"), px)
    for name, rows in JUSTIFY.items():
        write_png(os.path.join(here, "bitmaps", "IDB_VELLAMOR_DHTML_" + name + ".png"), lines(rows))


if __name__ == "__main__":
    main()
