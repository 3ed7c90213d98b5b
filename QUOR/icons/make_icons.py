#!/usr/bin/env python3
"""Draws the host program's pictures as PNG files (standard library only).

- toolbar/<key>.png: the 16 x 16 buttons of the "Standard" toolbar, named by
  the translation key of their command;
- quor-<size>.png: the program icon (window, task bar, desktop entry).

Shapes are filled with 4 x 4 samples per pixel for smooth edges.
Run from this folder: python3 make_icons.py
"""
import math
import os
import struct
import zlib
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../..", "scripts"))
from pngwrite import write_png  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

OUTLINE = (70, 70, 78, 255)
PAPER = (255, 255, 255, 255)
FOLD = (206, 210, 218, 255)
TEXT = (150, 156, 168, 255)
GREEN = (38, 150, 62, 255)
BLUE = (44, 108, 190, 255)
DARK_BLUE = (24, 66, 130, 255)
RED = (196, 48, 48, 255)
STEEL = (98, 104, 116, 255)
FOLDER = (238, 192, 78, 255)
FOLDER_EDGE = (160, 112, 30, 255)
BROWN = (168, 116, 62, 255)
BROWN_EDGE = (110, 72, 34, 255)
WHITE = (255, 255, 255, 255)


# ---------------------------------------------------------------- shapes
# Each shape answers inside(x, y) and a bounding box (x0, y0, x1, y1) in
# drawing units.

class Poly:
    def __init__(self, points):
        self.p = points
        xs = [x for x, _ in points]
        ys = [y for _, y in points]
        self.box = (min(xs), min(ys), max(xs), max(ys))

    def inside(self, x, y):
        c = False
        p = self.p
        j = len(p) - 1
        for i in range(len(p)):
            xi, yi = p[i]
            xj, yj = p[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                c = not c
            j = i
        return c


def Rect(x0, y0, x1, y1):
    return Poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


class Circle:
    def __init__(self, cx, cy, r, inner=0.0):
        self.c = (cx, cy, r * r, inner * inner)
        self.box = (cx - r, cy - r, cx + r, cy + r)

    def inside(self, x, y):
        cx, cy, r2, i2 = self.c
        d = (x - cx) ** 2 + (y - cy) ** 2
        return i2 <= d <= r2


class Ellipse:
    def __init__(self, cx, cy, a, b, inner=0.0):
        self.c = (cx, cy, a, b, inner)
        self.box = (cx - a, cy - b, cx + a, cy + b)

    def inside(self, x, y):
        cx, cy, a, b, inner = self.c
        d = ((x - cx) / a) ** 2 + ((y - cy) / b) ** 2
        return inner ** 2 <= d <= 1.0


class Seg:
    """A line of width w with round ends."""

    def __init__(self, x0, y0, x1, y1, w):
        self.s = (x0, y0, x1, y1, (w / 2) ** 2)
        r = w / 2
        self.box = (min(x0, x1) - r, min(y0, y1) - r, max(x0, x1) + r, max(y0, y1) + r)

    def inside(self, x, y):
        x0, y0, x1, y1, r2 = self.s
        dx, dy = x1 - x0, y1 - y0
        t = ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy or 1)
        t = max(0.0, min(1.0, t))
        return (x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2 <= r2


class RRect:
    def __init__(self, x0, y0, x1, y1, r):
        self.r = (x0, y0, x1, y1, r)
        self.box = (x0, y0, x1, y1)

    def inside(self, x, y):
        x0, y0, x1, y1, r = self.r
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


class Both:
    def __init__(self, a, b):
        self.a, self.b = a, b
        self.box = a.box

    def inside(self, x, y):
        return self.a.inside(x, y) and self.b.inside(x, y)


class Without:
    def __init__(self, a, b):
        self.a, self.b = a, b
        self.box = a.box

    def inside(self, x, y):
        return self.a.inside(x, y) and not self.b.inside(x, y)


class Any:
    def __init__(self, *shapes):
        self.s = shapes
        self.box = (min(s.box[0] for s in shapes), min(s.box[1] for s in shapes),
                    max(s.box[2] for s in shapes), max(s.box[3] for s in shapes))

    def inside(self, x, y):
        return any(s.inside(x, y) for s in self.s)


# ---------------------------------------------------------------- canvas

class Canvas:
    def __init__(self, size, units, samples=4):
        self.n = size
        self.k = size / units
        self.s = samples
        self.px = [[(0, 0, 0, 0) for _ in range(size)] for _ in range(size)]

    def fill(self, shape, colour):
        x0, y0, x1, y1 = shape.box
        k, s, n = self.k, self.s, self.n
        for py in range(max(0, int(y0 * k) - 1), min(n, int(y1 * k) + 2)):
            for px in range(max(0, int(x0 * k) - 1), min(n, int(x1 * k) + 2)):
                hits = 0
                for i in range(s):
                    for j in range(s):
                        if shape.inside((px + (j + 0.5) / s) / k, (py + (i + 0.5) / s) / k):
                            hits += 1
                if hits:
                    c = colour((px + 0.5) / k, (py + 0.5) / k) if callable(colour) else colour
                    self.blend(px, py, c, hits / (s * s))

    def blend(self, x, y, c, cover):
        r, g, b, a = c
        a = a / 255 * cover
        dr, dg, db, da = self.px[y][x]
        da = da / 255
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        mix = lambda s, d: round((s * a + d * da * (1 - a)) / oa)
        self.px[y][x] = (mix(r, dr), mix(g, dg), mix(b, db), round(oa * 255))

    def mirrored(self):
        self.px = [list(reversed(row)) for row in self.px]
        return self


# ---------------------------------------------------------------- parts of buttons

def page(c, l=2, t=1, r=14, b=15, fold=4, band=None):
    c.fill(Poly([(l, t), (r - fold, t), (r, t + fold), (r, b), (l, b)]), OUTLINE)
    c.fill(Poly([(l + 1, t + 1), (r - fold - 0.4, t + 1), (r - 1, t + fold + 0.4), (r - 1, b - 1), (l + 1, b - 1)]), PAPER)
    c.fill(Poly([(r - fold, t + 1), (r - fold, t + fold), (r - 1, t + fold)]), FOLD)
    c.fill(Rect(r - fold - 1, t, r - fold, t + fold + 1), OUTLINE)
    c.fill(Rect(r - fold - 1, t + fold, r, t + fold + 1), OUTLINE)
    if band:
        c.fill(Rect(l + 2, t + 2, r - fold - 1, t + 4), band)


def text_lines(c, l, r, rows):
    for y in rows:
        c.fill(Rect(l, y, r, y + 1), TEXT)


def plus(c, cx=12, cy=12, colour=GREEN):
    c.fill(Any(Rect(cx - 4, cy - 2, cx + 4, cy + 2), Rect(cx - 2, cy - 4, cx + 2, cy + 4)), WHITE)
    c.fill(Any(Rect(cx - 3, cy - 1, cx + 3, cy + 1), Rect(cx - 1, cy - 3, cx + 1, cy + 3)), colour)


def folder(c, l=1, t=3, r=15, b=14):
    c.fill(Poly([(l, t), (l + 5, t), (l + 6.5, t + 2), (r, t + 2), (r, b), (l, b)]), FOLDER_EDGE)
    c.fill(Poly([(l + 1, t + 1), (l + 4.6, t + 1), (l + 6, t + 3), (r - 1, t + 3), (r - 1, b - 1), (l + 1, b - 1)]), FOLDER)
    c.fill(Rect(l + 1, t + 3, r - 1, t + 4), (250, 222, 140, 255))


def gear(c, cx, cy, r):
    teeth = []
    for k in range(8):
        a = k * math.pi / 4
        dx, dy = math.cos(a), math.sin(a)
        px, py = -dy, dx
        w, o = r * 0.28, r * 1.25
        teeth.append(Poly([(cx + dx * 0.6 * r + px * w, cy + dy * 0.6 * r + py * w),
                           (cx + dx * o + px * w, cy + dy * o + py * w),
                           (cx + dx * o - px * w, cy + dy * o - py * w),
                           (cx + dx * 0.6 * r - px * w, cy + dy * 0.6 * r - py * w)]))
    body = Without(Any(Circle(cx, cy, r), *teeth), Circle(cx, cy, r * 0.42))
    c.fill(body, STEEL)


def arrow_back(c):
    """The undo arrow: a half ring with its head at the left, pointing down."""
    ring = Circle(9, 10.5, 5.6, 3.4)
    upper = Both(ring, Rect(0, 0, 16, 10.5))
    right = Both(ring, Rect(9, 0, 16, 13))
    c.fill(Any(upper, right), BLUE)
    c.fill(Poly([(0.8, 9.2), (7.2, 9.2), (4.0, 13.8)]), BLUE)


# ---------------------------------------------------------------- buttons

def b_document_insert(c):
    page(c, r=13)
    text_lines(c, 4, 9, (5, 7))
    plus(c)


def b_folder_insert(c):
    folder(c, t=2, b=13)
    plus(c)


def b_document_insert_type(c):
    page(c, r=13, band=BLUE)
    text_lines(c, 4, 9, (7,))
    plus(c)


def b_cut(c):
    c.fill(Seg(6.2, 10.2, 11.2, 1.5, 1.7), STEEL)
    c.fill(Seg(9.8, 10.2, 4.8, 1.5, 1.7), STEEL)
    c.fill(Circle(8, 7.6, 0.8), WHITE)
    c.fill(Circle(5, 12.3, 2.9, 1.5), RED)
    c.fill(Circle(11, 12.3, 2.9, 1.5), RED)


def b_copy(c):
    page(c, l=1, t=1, r=10, b=11, fold=3)
    text_lines(c, 3, 6, (4, 6))
    page(c, l=6, t=5, r=15, b=15, fold=3)
    text_lines(c, 8, 11, (9, 11, 13))


def b_paste(c):
    c.fill(RRect(1, 2, 12, 15, 1.2), BROWN_EDGE)
    c.fill(RRect(2, 3, 11, 14, 0.6), BROWN)
    c.fill(RRect(4, 1, 9, 4.5, 0.8), STEEL)
    c.fill(Rect(5, 2, 8, 3), (200, 204, 212, 255))
    page(c, l=7, t=6, r=15, b=16, fold=3)
    text_lines(c, 9, 12, (10, 12))


def b_undo(c):
    arrow_back(c)


def b_redo(c):
    arrow_back(c)
    c.mirrored()


def b_document_publish(c):
    c.fill(Circle(8, 8, 7.2), DARK_BLUE)
    c.fill(Circle(8, 8, 6.2), BLUE)
    globe = Circle(8, 8, 6.2)
    light = (196, 222, 250, 255)
    c.fill(Ellipse(8, 8, 3.0, 6.2, 0.72), light)
    c.fill(Both(Rect(0, 7.5, 16, 8.5), globe), light)
    c.fill(Both(Any(Rect(0, 4.3, 16, 5.1), Rect(0, 10.9, 16, 11.7)), globe), light)
    c.fill(Rect(7.5, 1.8, 8.5, 14.2), light)


def b_document_properties(c):
    page(c, r=13)
    text_lines(c, 4, 9, (5, 7, 9))
    gear(c, 11.5, 11.5, 3.3)


def b_edit(c):
    c.fill(Poly([(2.2, 11.0), (10.6, 2.6), (13.4, 5.4), (5.0, 13.8)]), (150, 100, 20, 255))
    c.fill(Poly([(3.0, 11.0), (10.6, 3.4), (12.6, 5.4), (5.0, 13.0)]), (246, 196, 60, 255))
    c.fill(Poly([(10.6, 2.6), (12.0, 1.2), (14.8, 4.0), (13.4, 5.4)]), (222, 110, 130, 255))
    c.fill(Poly([(2.2, 11.0), (5.0, 13.8), (0.8, 15.2)]), (236, 210, 160, 255))
    c.fill(Poly([(1.3, 13.4), (2.6, 14.7), (0.8, 15.2)]), OUTLINE)


def b_document_move(c):
    folder(c, t=3, b=14)
    c.fill(Any(Rect(2, 7, 8, 11), Poly([(7, 4), (12.5, 9), (7, 14)])), WHITE)
    c.fill(Any(Rect(3, 8, 8.5, 10), Poly([(8, 5.6), (11.2, 9), (8, 12.4)])), BLUE)


def b_Main_system_logs(c):
    page(c, l=2, r=14)
    for y in (5, 8, 11):
        c.fill(Rect(4, y - 1, 6, y + 1), BLUE)
        c.fill(Rect(7, y - 0.5, 12, y + 0.5), TEXT)


def b_about(c):
    c.fill(Circle(8, 8, 7.2), DARK_BLUE)
    c.fill(Circle(8, 8, 6.2), BLUE)
    c.fill(Circle(8, 4.6, 1.25), WHITE)
    c.fill(RRect(6.9, 6.6, 9.1, 12.6, 0.5), WHITE)


BUTTONS = [b_document_insert, b_folder_insert, b_document_insert_type, b_cut, b_copy, b_paste,
           b_undo, b_redo, b_document_publish, b_document_properties, b_edit, b_document_move,
           b_Main_system_logs, b_about]


# ---------------------------------------------------------------- program icon

def program_icon(size):
    c = Canvas(size, 1.0, 4 if size <= 64 else 2)
    top, bottom = (60, 132, 212), (22, 70, 150)

    def gradient(x, y):
        t = min(1.0, max(0.0, y))
        return tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,)

    c.fill(RRect(0.04, 0.04, 0.96, 0.96, 0.2), gradient)
    c.fill(Circle(0.47, 0.46, 0.285, 0.175), WHITE)
    c.fill(Seg(0.55, 0.58, 0.74, 0.77, 0.13), WHITE)
    return c


def main():
    out = os.path.join(HERE, "toolbar")
    os.makedirs(out, exist_ok=True)
    for draw in BUTTONS:
        c = Canvas(16, 16)
        draw(c)
        write_png(os.path.join(out, draw.__name__[2:] + ".png"), c.px)
    for size in (16, 24, 32, 48, 64, 128, 256):
        write_png(os.path.join(HERE, "quor-%d.png" % size), program_icon(size).px)


if __name__ == "__main__":
    main()
