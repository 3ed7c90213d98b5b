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
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
