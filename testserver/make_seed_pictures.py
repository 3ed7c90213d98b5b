#!/usr/bin/env python3
"""Draws the pictures of the image records in seed.xml and writes them there as base64 PNG text.

Each record gets a 48 x 48 and a 16 x 16 picture in its fields image48x48 and image16x16:
a filled square of the record's colour with a light frame, so a test can tell the
records apart by the colour of the middle pixel.
Run from this folder after changing a picture: python3 make_seed_pictures.py
"""
import base64
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scripts"))
from pngwrite import png_bytes  # noqa: E402

FRAME = (240, 240, 240, 255)
# image record id -> colour of its pictures
RECORDS = {
    "1020": (40, 110, 200, 255),  # Section picture: blue
    "1021": (60, 160, 80, 255),   # Article picture: green
}


# plain files of the Gallery folder's picture column -> colour of their disc
FILES = {
    "/pictures/red.png": (200, 40, 40, 255),
    "/pictures/green.png": (40, 160, 60, 255),
    "/pictures/blue.png": (40, 90, 210, 255),
    "/pictures/slow.png": (240, 140, 20, 255),
}


def disc(size, colour):
    centre = (size - 1) / 2
    radius = size / 2 - 1.5
    clear = (255, 255, 255, 0)
    return [
        [colour if ((x - centre) ** 2 + (y - centre) ** 2) ** 0.5 <= radius else clear for x in range(size)]
        for y in range(size)
    ]


def picture(size, colour):
    edge = max(1, size // 16)
    return [
        [FRAME if min(x, y, size - 1 - x, size - 1 - y) < edge else colour for x in range(size)]
        for y in range(size)
    ]


def main():
    path = os.path.join(HERE, "seed.xml")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for record, colour in RECORDS.items():
        fields = {
            name: base64.b64encode(png_bytes(picture(size, colour))).decode("ascii")
            for name, size in (("image48x48", 48), ("image16x16", 16))
        }
        start = text.index("<document><_id>%s</_id>" % record)
        end = text.index("</document>", start)
        body = text[start:end]
        for name, value in fields.items():
            body = re.sub(r"<%s>[^<]*</%s>" % (name, name), "<%s>%s</%s>" % (name, value, name), body)
        text = text[:start] + body + text[end:]
    for file_path, colour in FILES.items():
        value = base64.b64encode(png_bytes(disc(16, colour))).decode("ascii")
        text = re.sub(r'(<file path="%s"[^>]*>)[^<]*(</file>)' % re.escape(file_path), r"\g<1>%s\g<2>" % value, text)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
