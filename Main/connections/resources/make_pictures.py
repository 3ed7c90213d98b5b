#!/usr/bin/env python3
"""Draws the connection list's button pictures as PNG files (standard library only).

11 x 11 on the transparent key colour RGB(252, 0, 255), as XButton expects.
Run from this folder: python3 make_pictures.py
"""
import os
import struct
import zlib

KEY = (252, 0, 255, 255)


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
