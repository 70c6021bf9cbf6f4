#!/usr/bin/env python3
"""Draws the route-guidance textures: white chevrons on transparency, tinted by
the material colour. Arrows point towards +U (right in the image), the direction
the route arrows scroll, so they read "drive this way".

Run from anywhere: python3 make_textures.py (writes the PNGs next to this file).
"""
import math
import os
import struct
import zlib


def png(path, w, h, px):
    raw = b"".join(b"\x00" + bytes(row) for row in px)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def chevron(u, v, thickness, spread):
    """Signed distance (in texture units) to a chevron '>' centred in the tile."""
    # The two arms meet at (0.72, 0.5) and open back to the left.
    x = 0.72 - u
    y = abs(v - 0.5)
    # Distance to the arm line through the tip with slope `spread`.
    n = math.hypot(1.0, spread)
    d = abs(x * spread - y) / n - thickness
    # Cut the arms off behind the tip and at the tile's edge.
    return max(d, -x, y - 0.42)


def draw(name, w, h, thickness, spread, softness=1.5):
    px = []
    for j in range(h):
        row = []
        v = (j + 0.5) / h
        for i in range(w):
            u = (i + 0.5) / w
            d = chevron(u, v, thickness, spread)
            a = max(0.0, min(1.0, 0.5 - d * w / softness))
            row += [255, 255, 255, int(255 * a)]
        px.append(row)
    png(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), w, h, px)


draw("route_arrow.png", 128, 128, 0.075, 1.2)
draw("route_chevrons.png", 64, 64, 0.09, 1.0)
