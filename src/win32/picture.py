"""Pictures drawn pixel by pixel, written as 32-bit .ico and .bmp files for the Windows programs
and as .png files for the Linux desktop's icons and the Qt windows.

Shared by the draw_pictures.py scripts of the programs; no drawing program needed, and the
same files on every run.
"""
import math
import struct
import zlib

TRANSPARENT = (0, 0, 0, 0)


class Picture:
    def __init__(self, width, height=None):
        self.width = width
        self.height = height or width
        self.pixels = [[TRANSPARENT] * self.width for _ in range(self.height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, left, top, right, bottom, colour):
        """Fills the rectangle, right and bottom included."""
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                self.put(x, y, colour)

    def frame(self, left, top, right, bottom, colour):
        self.rect(left, top, right, top, colour)
        self.rect(left, bottom, right, bottom, colour)
        self.rect(left, top, left, bottom, colour)
        self.rect(right, top, right, bottom, colour)

    def line(self, x0, y0, x1, y1, colour, width=1.0):
        """Every pixel whose centre lies within width / 2 of the segment."""
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy
        for y in range(int(min(y0, y1) - width), int(max(y0, y1) + width) + 1):
            for x in range(int(min(x0, x1) - width), int(max(x0, x1) + width) + 1):
                t = 0 if length2 == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
                if math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2:
                    self.put(x, y, colour)

    def disc(self, cx, cy, radius, colour):
        for y in range(int(cy - radius) - 1, int(cy + radius) + 2):
            for x in range(int(cx - radius) - 1, int(cx + radius) + 2):
                if math.hypot(x - cx, y - cy) <= radius:
                    self.put(x, y, colour)

    def bgra_bottom_up(self):
        return b"".join(bytes((b, g, r, a)) for row in reversed(self.pixels) for (r, g, b, a) in row)

    def bmp(self):
        """A 32-bit BMP file, rows bottom-up, alpha in the fourth byte."""
        bits = self.bgra_bottom_up()
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 32, 0, len(bits), 3780, 3780, 0, 0)
        head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(bits), 0, 0, 14 + len(info))
        return head + info + bits

    def png(self):
        """An 8-bit RGBA PNG file, rows top-down, each row unfiltered."""

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        rows = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in self.pixels)
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
                + chunk(b"IEND", b""))

    def ico_image(self):
        """A 32-bit icon image: header, colours bottom-up, then the mask of the transparent pixels."""
        n = self.width
        header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
        mask_row = ((n + 31) // 32) * 4
        mask = b""
        for row in reversed(self.pixels):
            bits = bytearray(mask_row)
            for x, (_, _, _, a) in enumerate(row):
                if a == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bytes(bits)
        return header + self.bgra_bottom_up() + mask


def ico(pictures):
    head = struct.pack("<HHH", 0, 1, len(pictures))
    images = [p.ico_image() for p in pictures]
    offset = 6 + 16 * len(pictures)
    entries = b""
    for picture, image in zip(pictures, images):
        side = picture.width % 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return head + entries + b"".join(images)
