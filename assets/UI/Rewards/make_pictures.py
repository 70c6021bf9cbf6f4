#!/usr/bin/env python3
"""Draws the pictures of the wallet, the reward screens and the settings (coin,
switches, sound and vibration icons) as anti-aliased signed-distance shapes.

Run from anywhere: python3 make_pictures.py (writes the PNGs next to this file).
Each picture is a stack of coloured layers, drawn in its own colours.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(name, w, h, px):
    raw = b"".join(b"\x00" + bytes(row) for row in px)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    with open(os.path.join(HERE, name + ".png"), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def box(cx, cy, hw, hh, r=0.0):
    def f(x, y):
        qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return f


def capsule(ax, ay, bx, by, r):
    def f(x, y):
        pax, pay, bax, bay = x - ax, y - ay, bx - ax, by - ay
        h = max(0.0, min(1.0, (pax * bax + pay * bay) / (bax * bax + bay * bay)))
        return math.hypot(pax - bax * h, pay - bay * h) - r
    return f


def arc(cx, cy, r, w, a0, a1):
    def f(x, y):
        a = math.degrees(math.atan2(y - cy, x - cx))
        if a0 <= a <= a1:
            return abs(math.hypot(x - cx, y - cy) - r) - w / 2
        p0 = (cx + r * math.cos(math.radians(a0)), cy + r * math.sin(math.radians(a0)))
        p1 = (cx + r * math.cos(math.radians(a1)), cy + r * math.sin(math.radians(a1)))
        return min(math.hypot(x - p0[0], y - p0[1]), math.hypot(x - p1[0], y - p1[1])) - w / 2
    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def polygon(points):
    def f(x, y):
        d = float("inf")
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            pax, pay, bax, bay = x - ax, y - ay, bx - ax, by - ay
            h = max(0.0, min(1.0, (pax * bax + pay * bay) / (bax * bax + bay * bay)))
            d = min(d, math.hypot(pax - bax * h, pay - bay * h))
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                inside = not inside
        return -d if inside else d
    return f


def draw(name, w, h, layers):
    """layers: list of (shape, (r, g, b, a)) from bottom to top."""
    px = []
    for j in range(h):
        row = []
        for i in range(w):
            x, y = i + 0.5, j + 0.5
            r = g = b = a = 0.0
            for shape, (cr, cg, cb, ca) in layers:
                cov = max(0.0, min(1.0, 0.5 - shape(x, y))) * ca / 255.0
                if cov <= 0:
                    continue
                na = cov + a * (1 - cov)
                r = (cr * cov + r * a * (1 - cov)) / na
                g = (cg * cov + g * a * (1 - cov)) / na
                b = (cb * cov + b * a * (1 - cov)) / na
                a = na
            row += [int(r + 0.5), int(g + 0.5), int(b + 0.5), int(a * 255 + 0.5)]
        px.append(row)
    png(name, w, h, px)


GOLD_DARK = (196, 120, 10, 255)
GOLD = (255, 196, 40, 255)
GOLD_LIGHT = (255, 226, 120, 255)
WHITE = (255, 255, 255, 255)
GREEN = (76, 217, 100, 255)
GREY = (170, 178, 190, 255)
INK = (46, 58, 80, 255)
RED = (235, 77, 61, 255)


def star(cx, cy, ro, ri):
    pts = []
    for k in range(10):
        a = math.radians(-90 + k * 36)
        r = ro if k % 2 == 0 else ri
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts)


def coin():
    s = 96
    draw("coin", s, s, [
        (circle(48, 50, 44), GOLD_DARK),
        (circle(48, 46, 44), GOLD),
        (arc(48, 46, 34, 5, -180, 180), GOLD_LIGHT),
        (star(48, 47, 20, 9), GOLD_DARK),
        (star(48, 45, 20, 9), GOLD_LIGHT),
        (capsule(26, 24, 34, 18, 4), (255, 245, 200, 200)),
    ])


def switch(on):
    w, h = 128, 72
    track = box(64, 36, 60, 32, 32)
    knob_x = 92 if on else 36
    draw("switch_on" if on else "switch_off", w, h, [
        (track, GREEN if on else GREY),
        (circle(knob_x, 39, 26), (0, 0, 0, 50)),
        (circle(knob_x, 36, 26), WHITE),
    ])


def speaker(on):
    s = 96
    body = union(box(26, 48, 10, 13, 2), polygon([(30, 36), (52, 18), (52, 78), (30, 60)]))
    layers = [(body, WHITE)]
    if on:
        layers += [(arc(52, 48, 16, 6, -45, 45), WHITE), (arc(52, 48, 30, 6, -45, 45), WHITE)]
    else:
        layers += [(capsule(62, 34, 84, 62, 4), WHITE), (capsule(84, 34, 62, 62, 4), WHITE)]
    draw("sound_on" if on else "sound_off", s, s, layers)


def vibrate(on):
    s = 96
    phone = subtract(box(48, 48, 18, 30, 6), box(48, 46, 12, 22, 2))
    layers = [(phone, WHITE), (circle(48, 72, 3), WHITE)]
    if on:
        for side in (-1, 1):
            x0 = 48 + side * 26
            x1 = 48 + side * 34
            layers += [(capsule(x0, 30, x1, 38, 3), WHITE), (capsule(x1, 38, x0, 48, 3), WHITE),
                       (capsule(x0, 48, x1, 58, 3), WHITE), (capsule(x1, 58, x0, 66, 3), WHITE)]
    else:
        layers += [(capsule(18, 20, 78, 80, 4), WHITE)]
    draw("vibrate_on" if on else "vibrate_off", s, s, layers)


if __name__ == "__main__":
    coin()
    for v in (True, False):
        switch(v)
        speaker(v)
        vibrate(v)
