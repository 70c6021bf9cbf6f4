#!/usr/bin/env python3
"""Draws the pictures of the hall and the result screens (faces, lock, star,
chevron, video camera) as anti-aliased signed-distance shapes.

Run from anywhere: python3 make_pictures.py (writes the PNGs next to this file).
Icons are white on transparency, so an Image colour tints them; the faces are
drawn in their own colours.
"""
import math
import os
import struct
import zlib

SIZE = 128
HERE = os.path.dirname(os.path.abspath(__file__))


def png(name, px):
    raw = b"".join(b"\x00" + bytes(row) for row in px)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    with open(os.path.join(HERE, name + ".png"), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


# Shapes: functions (x, y) -> signed distance in pixels (negative inside).
def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1) * min(rx, ry)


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
    """A stroke of width w along the circle from angle a0 to a1 (degrees, y down)."""
    def f(x, y):
        a = math.degrees(math.atan2(y - cy, x - cx))
        lo, hi = min(a0, a1), max(a0, a1)
        if lo <= a <= hi:
            return abs(math.hypot(x - cx, y - cy) - r) - w / 2
        ends = [(cx + r * math.cos(math.radians(t)), cy + r * math.sin(math.radians(t))) for t in (a0, a1)]
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - w / 2
    return f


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


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def render(layers):
    """layers: (shape, (r, g, b, a)) drawn in order, source-over."""
    px = []
    for j in range(SIZE):
        row = []
        for i in range(SIZE):
            x, y = i + 0.5, j + 0.5
            r = g = b = a = 0.0
            for shape, (cr, cg, cb, ca) in layers:
                cov = max(0.0, min(1.0, 0.5 - shape(x, y))) * ca
                if cov <= 0:
                    continue
                na = cov + a * (1 - cov)
                r = (cr * cov + r * a * (1 - cov)) / na
                g = (cg * cov + g * a * (1 - cov)) / na
                b = (cb * cov + b * a * (1 - cov)) / na
                a = na
            row += [int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5), int(a * 255 + 0.5)]
        px.append(row)
    return px


WHITE = (1, 1, 1, 1)
FACE = (1.0, 0.80, 0.18, 1)
FACE_SAD = (0.98, 0.74, 0.24, 1)
RIM = (0.85, 0.52, 0.05, 1)
INK = (0.36, 0.20, 0.07, 1)
TONGUE = (0.93, 0.33, 0.38, 1)
TEAR = (0.35, 0.70, 1.0, 1)
CHEEK = (1.0, 0.55, 0.45, 0.55)


def face(colour):
    return [(circle(64, 64, 60), RIM), (circle(64, 62, 56), colour)]


def happy_eyes():
    return [(arc(44, 54, 11, 7, -170, -10), INK), (arc(84, 54, 11, 7, -170, -10), INK)]


def main():
    # Happy faces for the success screen.
    png("face_happy", render(face(FACE) + happy_eyes() + [
        (arc(64, 70, 28, 8, 20, 160), INK),
        (circle(32, 76, 8), CHEEK), (circle(96, 76, 8), CHEEK)]))
    png("face_grin", render(face(FACE) + happy_eyes() + [
        (subtract(circle(64, 72, 30), box(64, 52, 40, 20)), INK),
        (subtract(ellipse(64, 94, 14, 8), subtract(box(64, 80, 40, 30), circle(64, 72, 30))), TONGUE)]))
    png("face_wink", render(face(FACE) + [
        (ellipse(44, 52, 7, 10), INK), (arc(84, 56, 11, 7, -170, -10), INK),
        (arc(64, 68, 28, 8, 25, 155), INK),
        (circle(32, 76, 8), CHEEK), (circle(96, 76, 8), CHEEK)]))
    # Sad faces for the failure screen.
    png("face_sad", render(face(FACE_SAD) + [
        (ellipse(44, 54, 7, 10), INK), (ellipse(84, 54, 7, 10), INK),
        (capsule(30, 44, 50, 36, 3.5), INK), (capsule(98, 44, 78, 36, 3.5), INK),
        (arc(64, 104, 24, 8, -145, -35), INK)]))
    png("face_cry", render(face(FACE_SAD) + [
        (arc(44, 58, 10, 7, 15, 165), INK), (arc(84, 58, 10, 7, 15, 165), INK),
        (arc(64, 106, 22, 8, -145, -35), INK),
        (union(circle(40, 86, 8), polygon([(33, 83), (47, 83), (40, 68)])), TEAR)]))
    png("face_dizzy", render(face(FACE_SAD) + [
        (capsule(36, 44, 52, 60, 3.5), INK), (capsule(52, 44, 36, 60, 3.5), INK),
        (capsule(76, 44, 92, 60, 3.5), INK), (capsule(92, 44, 76, 60, 3.5), INK),
        (ellipse(64, 90, 12, 10), INK)]))

    # Tinted icons.
    png("lock", render([
        (subtract(box(64, 50, 26, 30, 26), box(64, 56, 15, 30, 15)), WHITE),
        (subtract(box(64, 82, 38, 30, 9), union(circle(64, 76, 8), box(64, 88, 3.5, 10))), WHITE),
    ]))
    png("star", render([(polygon([
        (64 + 58 * math.cos(math.radians(-90 + 36 * k)) * (1 if k % 2 == 0 else 0.45),
         68 + 58 * math.sin(math.radians(-90 + 36 * k)) * (1 if k % 2 == 0 else 0.45)) for k in range(10)]), WHITE)]))
    png("chevron", render([(union(capsule(48, 24, 84, 64, 11), capsule(84, 64, 48, 104, 11)), WHITE)]))
    png("video", render([
        (subtract(box(50, 64, 40, 30, 10), polygon([(40, 48), (40, 80), (66, 64)])), WHITE),
        (polygon([(92, 64), (122, 40), (122, 88)]), WHITE),
    ]))
    png("tick", render([(union(capsule(30, 66, 54, 90, 10), capsule(54, 90, 100, 38, 10)), WHITE)]))
    gear_teeth = []
    for k in range(8):
        a = math.radians(45 * k)
        ca, sa = math.cos(a), math.sin(a)
        # A tooth: a rounded box along the ray at angle a.
        gear_teeth.append((lambda ca, sa: (lambda x, y: box(0, 0, 13, 10, 3)(
            (x - 64) * ca + (y - 64) * sa - 46, -(x - 64) * sa + (y - 64) * ca)))(ca, sa))
    png("gear", render([(subtract(union(circle(64, 64, 40), *gear_teeth), circle(64, 64, 17)), WHITE)]))
    png("heart", render([(union(circle(44, 48, 26), circle(84, 48, 26),
                                 polygon([(18.6, 58.5), (64, 110), (109.4, 58.5), (64, 46)])), WHITE)]))
    png("pause", render([(box(46, 64, 12, 38, 6), WHITE), (box(82, 64, 12, 38, 6), WHITE)]))


if __name__ == "__main__":
    main()
