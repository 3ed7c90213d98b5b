#!/usr/bin/env python3
"""Draws the HTML field toolbar's own pictures as PNG files (standard library only).

The pictures the editor's widgets already carry (bold, italic, underline and the
four alignments) are not drawn again. Bitmaps are 16 x 16 on the transparent key
colour RGB(252, 0, 255), as the toolbar's buttons expect. Run from this folder:
python3 make_html_pictures.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../..", "scripts"))
from pngwrite import write_png  # noqa: E402

COLOURS = {
    ".": (252, 0, 255, 255),
    "#": (30, 30, 30, 255),
    "b": (40, 70, 140, 255),
    "r": (200, 30, 30, 255),
    "y": (240, 200, 40, 255),
    "g": (40, 140, 60, 255),
    "w": (255, 255, 255, 255),
    "s": (150, 150, 150, 255),
}

SIZE = 16
BLANK = "." * SIZE

# The "x" of the two script buttons and the small "2" set above or below it.
LETTER_X = [
    "#....#..........",
    "##..##..........",
    ".#..#...........",
    "..##............",
    "..##............",
    ".#..#...........",
    "##..##..........",
    "#....#..........",
]
SMALL_TWO = [
    "..........bbb...",
    ".............b..",
    "...........bb...",
    "..........b.....",
    "..........bbbb..",
]

# The pictures from the top; the rows left below each are blank.
PICTURES = {
    "SUPERSCRIPT": SMALL_TWO + [BLANK] + LETTER_X,
    "SUBSCRIPT": [BLANK, BLANK] + LETTER_X + SMALL_TWO,
    "IMAGE": [
        "................",
        ".##############.",
        ".#wwwwwwwwwwww#.",
        ".#wwwwwwwwyyww#.",
        ".#wwwwwwwwyyww#.",
        ".#wwwwwwwwwwww#.",
        ".#wwwwgwwwwwww#.",
        ".#wwwgggwwwwww#.",
        ".#wwgggggwwgww#.",
        ".#wgggggggggg.#.",
        ".#ggggggggggggg.",
        ".#gggggggggggg#.",
        ".##############.",
    ],
    "LINK": [
        "................",
        "................",
        "................",
        "................",
        "..bbbb....bbbb..",
        ".b....b..b....b.",
        "b......bb......b",
        "b....bbbbbb....b",
        "b......bb......b",
        ".b....b..b....b.",
        "..bbbb....bbbb..",
    ],
    "ANCHOR": [
        "................",
        ".......##.......",
        "......#..#......",
        ".......##.......",
        ".......##.......",
        ".....######.....",
        ".......##.......",
        ".......##.......",
        ".......##.......",
        ".#.....##.....#.",
        ".##....##....##.",
        "..##...##...##..",
        "...##..##..##...",
        ".....######.....",
    ],
    "HR": [
        "................",
        "................",
        "..ssssssssss....",
        "................",
        "..ssssssss......",
        "................",
        "................",
        "################",
        "################",
        "................",
        "................",
        "..ssssssssss....",
        "................",
        "..ssssssss......",
    ],
    "TABLER": [
        "................",
        "################",
        "#bbbbb#bbbb#bbb#",
        "################",
        "#wwwww#wwww#www#",
        "#wwwww#wwww#www#",
        "################",
        "#wwwww#wwww#www#",
        "#wwwww#wwww#www#",
        "################",
        "#wwwww#wwww#www#",
        "#wwwww#wwww#www#",
        "################",
    ],
    "OL": [
        "................",
        "..b.............",
        ".bb...#########.",
        "..b.............",
        "..b.............",
        ".bbb............",
        "................",
        ".bb.............",
        "...b..#########.",
        "..b.............",
        ".b..............",
        ".bbb............",
    ],
    "UL": [
        "................",
        "................",
        ".bb.............",
        ".bb...#########.",
        "................",
        "................",
        ".bb.............",
        ".bb...#########.",
        "................",
        "................",
        ".bb.............",
        ".bb...#########.",
    ],
    "FORE_COLOR": [
        "................",
        "......###.......",
        ".....#...#......",
        ".....#...#......",
        "....#.....#.....",
        "....#######.....",
        "...#.......#....",
        "...#.......#....",
        "..###.....###...",
        "................",
        "................",
        "..rrrrrrrrrrrr..",
        "..rrrrrrrrrrrr..",
        "..rrrrrrrrrrrr..",
    ],
    "BACK_COLOR": [
        "................",
        "..yyyyyyyyyyyy..",
        "..yyyy###yyyyy..",
        "..yyy#yyy#yyyy..",
        "..yyy#yyy#yyyy..",
        "..yy#yyyyy#yyy..",
        "..yy#######yyy..",
        "..y#yyyyyyy#yy..",
        "..y#yyyyyyy#yy..",
        "..###yyyyy###y..",
        "..yyyyyyyyyyyy..",
    ],
    "CLEAR": [
        "................",
        "...######.......",
        "...##..###......",
        "...##...##......",
        "...##..###......",
        "...######.......",
        "...##..##.......",
        "...##...##......",
        "...##....##.....",
        "................",
        ".........r...r..",
        "..........r.r...",
        "...........r....",
        "..........r.r...",
        ".........r...r..",
    ],
    "NOTAGS": [
        "................",
        "....######......",
        "...#wwwwww#.....",
        "...#w####w#.....",
        "...#wwwwww#.....",
        "...#w####w#.....",
        "...#wwwwww#.....",
        "...#w###ww#.....",
        "...#wwwwww#.....",
        "...#w####w#.....",
        "...#wwwwww#.....",
        "...########.....",
    ],
    "INSERT_SYMBOL": [
        "................",
        ".....#####......",
        "....##...##.....",
        "...##.....##....",
        "...##.....##....",
        "...##.....##....",
        "...##.....##....",
        "....##...##.....",
        ".....#...#......",
        "..###.....###...",
    ],
    "MEDIABLOCK": [
        "................",
        ".##############.",
        ".#bbbbbbbbbbbb#.",
        ".#bbbbwbbbbbbb#.",
        ".#bbbbwwbbbbbb#.",
        ".#bbbbwwwbbbbb#.",
        ".#bbbbwwwwbbbb#.",
        ".#bbbbwwwbbbbb#.",
        ".#bbbbwwbbbbbb#.",
        ".#bbbbwbbbbbbb#.",
        ".#bbbbbbbbbbbb#.",
        ".##############.",
    ],
    "SOURCE": [
        "................",
        "................",
        "................",
        "...b.......b....",
        "..b.......b.....",
        ".b.......b......",
        "b.......b.......",
        ".b.....b.....b..",
        "..b...b.....b...",
        "...b.b.......b..",
        "....b.........b.",
        "..............b.",
    ],
}


# The mark a named anchor shows in the edited page: 18 x 18 on a transparent
# background (the page draws it, not the toolbar).
ANCHOR_MARK = [
    "..................",
    "........##........",
    ".......#..#.......",
    ".......#..#.......",
    "........##........",
    "........bb........",
    "......bbbbbb......",
    "........bb........",
    "........bb........",
    "........bb........",
    "........bb........",
    ".b......bb......b.",
    ".bb.....bb.....bb.",
    "..bb....bb....bb..",
    "...bb...bb...bb...",
    "....bbb.bb.bbb....",
    "......bbbbbb......",
    "..................",
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    os.makedirs(os.path.join(here, "bitmaps"), exist_ok=True)
    assert len(ANCHOR_MARK) == 18 and all(len(row) == 18 for row in ANCHOR_MARK)
    clear = dict(COLOURS, **{".": (0, 0, 0, 0)})
    write_png(os.path.join(here, "bitmaps", "anchor.png"), [[clear[ch] for ch in row] for row in ANCHOR_MARK])
    for name, mask in PICTURES.items():
        mask = mask + [BLANK] * (SIZE - len(mask))
        assert len(mask) == SIZE and all(len(row) == SIZE for row in mask), name
        px = [[COLOURS[ch] for ch in row] for row in mask]
        write_png(os.path.join(here, "bitmaps", "IDB_VELLAMOR_DHTML_" + name + ".png"), px)


if __name__ == "__main__":
    main()
