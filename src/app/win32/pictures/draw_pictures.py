#!/usr/bin/env python3
"""Draws the button pictures and the program's icon of the Windows program as .ico files.

The pictures are simple shapes drawn pixel by pixel, so they need no drawing program and
stay the same on every run: `python3 draw_pictures.py OUTDIR` writes the files kept beside it.
"""
import sys
from pathlib import Path

# the picture drawing shared by the Windows programs lives with their window toolkit
sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "win32"))
from picture import TRANSPARENT, Picture, ico  # noqa: E402

GREEN = (46, 140, 52, 255)
RED = (200, 40, 40, 255)
NAVY = (20, 50, 130, 255)
BLUE = (50, 110, 200, 255)
YELLOW = (240, 190, 60, 255)
DARK_YELLOW = (190, 140, 30, 255)
WHITE = (255, 255, 255, 255)
GREY = (120, 120, 120, 255)
LIGHT_GREY = (170, 170, 170, 255)
DARK = (60, 60, 60, 255)


def plus(p, cx, cy, arm, thickness, colour):
    half = thickness // 2
    p.rect(cx - arm, cy - half, cx + arm, cy - half + thickness - 1, colour)
    p.rect(cx - half, cy - arm, cx - half + thickness - 1, cy + arm, colour)


def page(p, left, top, right, bottom, lines=True):
    p.rect(left, top, right, bottom, WHITE)
    p.frame(left, top, right, bottom, GREY)
    if lines:
        for y in range(top + 3, bottom - 1, 2):
            p.rect(left + 2, y, right - 2, y, LIGHT_GREY)


def add():
    p = Picture(16)
    plus(p, 7, 7, 6, 4, GREEN)
    return [p]


def edit():
    p = Picture(16)
    p.line(3, 12, 12, 3, DARK_YELLOW, 4.2)
    p.line(3.5, 11.5, 11.5, 3.5, YELLOW, 2.4)
    p.line(1, 14, 3, 12, DARK, 2.2)
    p.line(12, 3, 14, 1, RED, 3.2)
    return [p]


def open_folder():
    p = Picture(16)
    p.rect(1, 3, 6, 5, DARK_YELLOW)
    p.rect(1, 5, 14, 13, YELLOW)
    p.frame(1, 5, 14, 13, DARK_YELLOW)
    return [p]


def cross(colour=RED):
    p = Picture(16)
    p.line(3, 3, 12, 12, colour, 3.0)
    p.line(12, 3, 3, 12, colour, 3.0)
    return [p]


def declaration():
    p = Picture(16)
    page(p, 2, 1, 12, 14)
    p.rect(2, 1, 12, 3, BLUE)
    return [p]


def supplement():
    p = declaration()[0]
    p.rect(7, 7, 15, 15, TRANSPARENT)
    plus(p, 11, 11, 4, 3, GREEN)
    return [p]


def close():
    p = Picture(16)
    p.disc(7.5, 7.5, 7, RED)
    p.rect(4, 6, 11, 9, WHITE)
    return [p]


def check():
    p = Picture(16)
    p.line(2, 8, 6, 12, GREEN, 3.0)
    p.line(6, 12, 13, 3, GREEN, 3.0)
    return [p]


def program(sizes=(32, 16)):
    """The program's icon at each size, drawn on a 32-pixel grid scaled to it."""
    pictures = []
    for n in sizes:
        p = Picture(n)
        s = n / 32
        page(p, round(4 * s), round(1 * s), round(26 * s), round(30 * s), lines=n >= 32)
        p.rect(round(4 * s), round(1 * s), round(26 * s), round(7 * s), NAVY)
        p.disc(24 * s, 24 * s, 7 * s, GREEN)
        plus(p, round(24 * s), round(24 * s), max(2, round(4 * s)), max(1, round(2 * s)), WHITE)
        pictures.append(p)
    return pictures


PICTURES = {
    "add": add, "edit": edit, "open": open_folder, "clear": cross, "declaration": declaration,
    "supplement": supplement, "close": close, "ok": check, "program": program,
}

if __name__ == "__main__":
    out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent)
    for name, draw in PICTURES.items():
        (out / f"{name}.ico").write_bytes(ico(draw()))
