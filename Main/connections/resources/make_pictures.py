#!/usr/bin/env python3
"""Draws the connection list's button pictures as PNG files (standard library only).

11 x 11 on the transparent key colour RGB(252, 0, 255), as XButton expects.
Run from this folder: python3 make_pictures.py
"""
import os
import struct
import zlib
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../..", "scripts"))
from pngwrite import write_png  # noqa: E402

KEY = (252, 0, 255, 255)


def from_mask(mask, colours):
    """mask: rows of characters; '.' is the key colour, others index colours."""
    return [[KEY if ch == "." else colours[ch] for ch in row] for row in mask]


SCREEN = {"s": (40, 70, 140, 255), "w": (235, 240, 248, 255)}

BITMAPS = {
    # A small screen with a green plus: a new connection.
    "IDB_MAIN_CONN_NEW": (
        [
            "sssssss....",
            "swwwwws....",
            "swwwwws....",
            "swwwwws.g..",
            "sssssss.g..",
            "...s...ggg.",
            ".sssss..g..",
            "........g..",
            "...........",
            "...........",
            "...........",
        ],
        dict(SCREEN, g=(40, 140, 50, 255)),
    ),
    # The screen with a pencil: edit the connection.
    "IDB_MAIN_CONN_EDIT": (
        [
            "sssssss....",
            "swwwwws....",
            "swwwwws..y.",
            "swwwwws.yyy",
            "sssssssyyy.",
            "...s..yyy..",
            ".sssssyy...",
            ".....k.....",
            "...........",
            "...........",
            "...........",
        ],
        dict(SCREEN, y=(220, 170, 40, 255), k=(60, 60, 60, 255)),
    ),
    # The screen with a red cross: delete the connection.
    "IDB_MAIN_CONN_DELETE": (
        [
            "sssssss....",
            "swwwwws....",
            "swwwwws....",
            "swwwwwsr.r.",
            "sssssss.r..",
            "...s...r.r.",
            ".sssss.....",
            "...........",
            "...........",
            "...........",
            "...........",
        ],
        dict(SCREEN, r=(190, 40, 40, 255)),
    ),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    os.makedirs(os.path.join(here, "bitmaps"), exist_ok=True)
    for name, (mask, colours) in BITMAPS.items():
        write_png(os.path.join(here, "bitmaps", name + ".png"), from_mask(mask, colours))


if __name__ == "__main__":
    main()
