#!/usr/bin/env python3
"""Draws the HUD's icons: white shapes on transparency, tinted by the Image colour.

Run from anywhere: python3 make_icons.py (writes the PNGs next to this file).
Shapes are signed distance fields, so edges are anti-aliased at any size.
"""
import math
import os
import struct
import zlib

SIZE = 128


def png(path, px):
    raw = b"".join(b"\x00" + bytes(row) for row in px)
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, w):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - w / 2


def capsule(ax, ay, bx, by, r):
    def f(x, y):
        pax, pay, bax, bay = x - ax, y - ay, bx - ax, by - ay
        h = max(0.0, min(1.0, (pax * bax + pay * bay) / (bax * bax + bay * bay)))
        return math.hypot(pax - bax * h, pay - bay * h) - r
    return f


def rrect(cx, cy, w, h, r):
    def f(x, y):
        qx, qy = abs(x - cx) - w / 2 + r, abs(y - cy) - h / 2 + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return f


def poly(pts):
    def f(x, y):
        d = float("inf")
        inside = False
        n = len(pts)
        for i in range(n):
            ax, ay = pts[i]
            bx, by = pts[(i + 1) % n]
            pax, pay, bax, bay = x - ax, y - ay, bx - ax, by - ay
            h = max(0.0, min(1.0, (pax * bax + pay * bay) / (bax * bax + bay * bay)))
            d = min(d, math.hypot(pax - bax * h, pay - bay * h))
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                inside = not inside
        return -d if inside else d
    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def cut(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def arc(cx, cy, r, w, start_deg, end_deg):
    # A ring limited to the angles [start, end] (degrees, y down, clockwise), round caps.
    a0, a1 = math.radians(start_deg), math.radians(end_deg)
    e0 = (cx + r * math.cos(a0), cy + r * math.sin(a0))
    e1 = (cx + r * math.cos(a1), cy + r * math.sin(a1))
    def f(x, y):
        a = math.atan2(y - cy, x - cx)
        a = a if a >= a0 else a + 2 * math.pi
        if a0 <= a <= a1:
            return abs(math.hypot(x - cx, y - cy) - r) - w / 2
        return min(math.hypot(x - e0[0], y - e0[1]), math.hypot(x - e1[0], y - e1[1])) - w / 2
    return f


def render(sdf):
    rows = []
    for j in range(SIZE):
        row = []
        for i in range(SIZE):
            # 2x2 supersampling on top of the distance ramp.
            acc = 0.0
            for sx, sy in ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75)):
                d = sdf(i + sx, j + sy)
                acc += max(0.0, min(1.0, 0.5 - d))
            a = int(round(acc / 4 * 255))
            row += [255, 255, 255, a]
        rows.append(row)
    return rows


def gear():
    teeth = [rrect(64, 64, 22, 108, 5)]
    def rotated(f, deg):
        c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
        return lambda x, y: f(64 + (x - 64) * c - (y - 64) * s, 64 + (x - 64) * s + (y - 64) * c)
    parts = [rotated(teeth[0], a) for a in (0, 45, 90, 135)]
    return cut(union(circle(64, 64, 40), *parts), circle(64, 64, 17))


def wheel():
    return union(ring(64, 64, 44, 12), circle(64, 64, 12), capsule(22, 70, 106, 70, 6), capsule(64, 70, 64, 106, 6))


def hand():
    finger = capsule(58, 22, 58, 70, 11)
    palm = rrect(68, 88, 50, 44, 14)
    knuckles = union(capsule(72, 62, 72, 72, 9), capsule(84, 66, 84, 76, 8))
    thumb = capsule(40, 72, 52, 92, 9)
    return union(finger, palm, knuckles, thumb)


ICONS = {
    "back": union(capsule(40, 64, 90, 64, 9), capsule(40, 64, 64, 40, 9), capsule(40, 64, 64, 88, 9)),
    "reset": union(arc(64, 66, 34, 14, -50, 230), poly([(69, 26), (102, 27), (76, 58)])),
    "view_follow": cut(union(rrect(56, 68, 76, 56, 12), poly([(90, 56), (114, 44), (114, 92), (90, 80)])),
                       circle(56, 68, 14)),
    "view_cab": wheel(),
    "expand": union(capsule(30, 30, 56, 56, 7), poly([(22, 22), (58, 22), (22, 58)]),
                    capsule(98, 98, 72, 72, 7), poly([(106, 106), (70, 106), (106, 70)])),
    "map": union(poly([(18, 34), (46, 24), (46, 96), (18, 106)]), poly([(52, 24), (76, 34), (76, 106), (52, 96)]),
                 poly([(82, 34), (110, 24), (110, 96), (82, 106)])),
    "settings": gear(),
    "skin": poly([(40, 22), (88, 22), (116, 44), (102, 62), (90, 54), (90, 108), (38, 108), (38, 54), (26, 62), (12, 44)]),
    "pause": union(rrect(46, 64, 22, 72, 6), rrect(82, 64, 22, 72, 6)),
    "video": cut(rrect(64, 64, 100, 76, 16), poly([(52, 44), (84, 64), (52, 84)])),
    "close": union(capsule(36, 36, 92, 92, 9), capsule(92, 36, 36, 92, 9)),
    "tick": union(capsule(28, 66, 52, 90, 10), capsule(52, 90, 100, 38, 10)),
    "arrow_down": union(capsule(64, 18, 64, 80, 10), poly([(30, 70), (98, 70), (64, 112)])),
    "hand": hand(),
    # A phone lying on its side under an arrow turning it: "turn your device".
    "rotate": union(cut(rrect(64, 84, 88, 46, 9), rrect(64, 84, 72, 32, 3)), circle(102, 84, 3),
                    arc(64, 64, 44, 9, 200, 320), poly([(92, 18), (104, 42), (80, 40)])),
    # A pennant on a pole, for the finish on the map.
    "flag": union(capsule(34, 18, 34, 112, 7), poly([(38, 18), (106, 40), (38, 66)])),
}

if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, sdf in ICONS.items():
        png(os.path.join(here, name + ".png"), render(sdf))
        print(name)
