#!/usr/bin/env python3
"""Renders the icon zembra.svg as PNG files, one for each size the desktop
and the window use.

The drawing is made of rectangles on a 32-unit grid. Each rectangle edge is
moved to the nearest pixel edge of the size being drawn (a rectangle never
becomes thinner than one pixel), so every size is sharp, with no blurred
half-covered pixels, and neighbouring shapes stay aligned. Only the subset
of SVG that zembra.svg uses is read: <rect> with x, y, width, height, fill.

Run after changing zembra.svg:  python3 dist/icons/make_icons.py
Writes zembra-16.png ... zembra-256.png beside this script (or into the
folder given as the first argument).
"""

import pathlib
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)
SVG = "{http://www.w3.org/2000/svg}"


def read_rects(path):
    root = ET.parse(path).getroot()
    grid = [float(v) for v in root.get("viewBox").split()]
    if grid[0] != 0 or grid[1] != 0 or grid[2] != grid[3]:
        raise SystemExit(f"{path}: the viewBox must be a square at 0 0")
    rects = []
    for rect in root.iter(SVG + "rect"):
        x, y, w, h = (float(rect.get(k)) for k in ("x", "y", "width", "height"))
        fill = rect.get("fill").lstrip("#")
        rects.append((x, y, x + w, y + h, bytes.fromhex(fill)))
    return grid[2], rects


def snap(a, b, scale, size):
    """The pixel span [a', b') of the design span [a, b) at this scale."""
    lo, hi = int(a * scale + 0.5), int(b * scale + 0.5)
    if hi == lo:  # thinner than half a pixel: keep one pixel
        if hi < size:
            hi += 1
        else:
            lo -= 1
    return lo, hi


def render(grid, rects, size):
    scale = size / grid
    rows = [bytearray(3 * size) for _ in range(size)]
    for x0, y0, x1, y1, colour in rects:
        left, right = snap(x0, x1, scale, size)
        top, bottom = snap(y0, y1, scale, size)
        for y in range(top, bottom):
            rows[y][3 * left:3 * right] = colour * (right - left)
    return rows


def png(rows, size):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))
    raw = b"".join(b"\0" + bytes(row) for row in rows)  # filter: none
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    here = pathlib.Path(__file__).resolve().parent
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else here
    grid, rects = read_rects(here / "zembra.svg")
    for size in SIZES:
        (out / f"zembra-{size}.png").write_bytes(png(render(grid, rects, size), size))


if __name__ == "__main__":
    main()
