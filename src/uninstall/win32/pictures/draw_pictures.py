#!/usr/bin/env python3
"""Draws the uninstaller's pictures for its Windows windows.

Simple shapes drawn pixel by pixel, so they need no drawing program and come out the same on
every run: `python3 draw_pictures.py OUTDIR [NAME...]` writes the named files, all by default,
and `python3 draw_pictures.py --png OUTDIR` the same pictures as .png files for the Qt windows.
The build draws side.bmp, the large one, and the .png files; the small ones are kept beside this script.

- side.bmp: the 181 x 342 picture at the left edge of the welcome and the final window
- wait.bmp: the 35 x 36 picture beside the progress window's wait message
- next.ico, cancel.ico: the 16 x 16 button glyphs (the disabled look is made from them)
- program.ico: the uninstaller's own icon, 32 and 16 pixels
The .bmp files are 32-bit with alpha; the program lays them on its window's colour.
"""
import math
import sys
from pathlib import Path

# the picture drawing shared by the Windows programs lives with their window toolkit
sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "win32"))
from picture import TRANSPARENT, Picture, ico  # noqa: E402

WHITE = (255, 255, 255, 255)
PAPER = (250, 250, 246, 255)
GREY = (120, 120, 120, 255)
LIGHT_GREY = (185, 190, 200, 255)
NAVY = (20, 50, 130, 255)
RED = (200, 40, 40, 255)
GREEN = (46, 140, 52, 255)
SAND = (225, 185, 90, 255)
DARK_SAND = (160, 120, 40, 255)


def document(p, left, top, right, bottom, lines=True):
    """A sheet with its top right corner folded."""
    fold = max(2, (right - left) // 4)
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            if x - (right - fold) <= y - top:
                p.put(x, y, PAPER)
    p.line(left, top, right - fold, top, GREY)
    p.line(right - fold, top, right, top + fold, GREY)
    p.line(right, top + fold, right, bottom, GREY)
    p.line(left, bottom, right, bottom, GREY)
    p.line(left, top, left, bottom, GREY)
    p.line(right - fold, top, right - fold, top + fold, GREY)
    p.line(right - fold, top + fold, right, top + fold, GREY)
    if lines:
        step = max(2, (bottom - top) // 9)
        for i, y in enumerate(range(top + fold + step, bottom - step // 2, step)):
            end = right - (right - left) // 5 if i % 3 != 2 else left + (right - left) // 2
            p.rect(left + (right - left) // 6, y, end, y + max(0, step // 3 - 1), LIGHT_GREY)


def minus_badge(p, cx, cy, radius):
    p.disc(cx, cy, radius + max(1, radius / 6), WHITE)
    p.disc(cx, cy, radius, RED)
    half = max(1, round(radius / 6))
    p.rect(round(cx - radius * 0.55), round(cy) - half, round(cx + radius * 0.55), round(cy) + half - 1, WHITE)


def side():
    """A navy band that lightens downwards, a document being taken away."""
    p = Picture(181, 342)
    for y in range(p.height):
        t = y / (p.height - 1)
        colour = (round(20 + 60 * t), round(50 + 90 * t), round(130 + 90 * t), 255)
        p.rect(0, y, p.width - 1, y, colour)
    # faint rings behind the document
    for radius in (120, 95, 70):
        for angle in range(0, 3600):
            a = math.radians(angle / 10)
            p.put(round(90 + radius * math.cos(a)), round(150 + radius * math.sin(a)), (255, 255, 255, 255)
                  if radius == 70 else (150, 175, 220, 255))
    document(p, 45, 80, 130, 210)
    minus_badge(p, 125, 205, 24)
    return p


def wait():
    """An hourglass on a document."""
    p = Picture(35, 36)
    document(p, 2, 1, 26, 33)
    p.rect(17, 14, 33, 15, DARK_SAND)
    p.rect(17, 34, 33, 35, DARK_SAND)
    for y in range(16, 34):
        half = abs(y - 24.5) * 0.75 + 1
        p.rect(round(25 - half), y, round(25 + half), y, WHITE)
        if y < 22 or y > 28:
            inner = half - 1.5
            if (y < 22 and y > 17) or y > 29:
                p.rect(round(25 - inner), y, round(25 + inner), y, SAND)
        p.put(round(25 - half), y, DARK_SAND)
        p.put(round(25 + half), y, DARK_SAND)
    p.rect(25, 22, 25, 30, SAND)
    return p


def next_arrow():
    p = Picture(16)
    p.rect(2, 6, 9, 9, GREEN)
    for i in range(7):
        p.rect(9 + i, 1 + i, 9 + i, 14 - i, GREEN)
    return [p]


def cancel():
    p = Picture(16)
    p.line(3, 3, 12, 12, RED, 3.0)
    p.line(12, 3, 3, 12, RED, 3.0)
    return [p]


def program():
    pictures = []
    for n in (32, 16):
        p = Picture(n)
        s = n / 32
        document(p, round(3 * s), round(1 * s), round(24 * s), round(30 * s), lines=n >= 32)
        p.rect(round(3 * s), round(1 * s), round(17 * s), round(5 * s), NAVY)
        minus_badge(p, 23 * s, 23 * s, 7.5 * s)
        pictures.append(p)
    return pictures


PICTURES = {
    "side.bmp": lambda: side().bmp(),
    "wait.bmp": lambda: wait().bmp(),
    "next.ico": lambda: ico(next_arrow()),
    "cancel.ico": lambda: ico(cancel()),
    "program.ico": lambda: ico(program()),
}

if __name__ == "__main__":
    arguments = sys.argv[1:]
    if arguments[:1] == ["--png"]:
        out = Path(arguments[1])
        for name, picture in (("side", side()), ("wait", wait()), ("next", next_arrow()[0]), ("cancel", cancel()[0])):
            (out / (name + ".png")).write_bytes(picture.png())
        sys.exit(0)
    out = Path(arguments[0] if arguments else Path(__file__).parent)
    names = arguments[1:] or list(PICTURES)
    unknown = [name for name in names if name not in PICTURES]
    if unknown:
        sys.exit(f"draw_pictures.py: no picture named {', '.join(unknown)}; there are {', '.join(PICTURES)}")
    for name in names:
        (out / name).write_bytes(PICTURES[name]())
