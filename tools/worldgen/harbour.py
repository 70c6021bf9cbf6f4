#!/usr/bin/env python3
"""Writes the harbour world (assets/scenes/World_02.json) and its two levels
(assets/Level/Level_002.json, Level_003.json).

The harbour is hundreds of boxes placed by rule (container rows, crane frames,
kerbs with gaps at junctions), and the level routes must follow the road lanes
exactly, so both come from one table of roads here instead of hand-edited JSON.
Run from anywhere: python3 tools/worldgen/harbour.py. Output is deterministic.

Axes: y is up; a bus with yaw 0 faces +z and its right-hand side is -x.
Traffic keeps to the right; a lane centre is 2.5 m right of its road's centre line.
"""
import json
import math
import os
import random

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

ROAD_TOP = 0.02  # asphalt stands 2 cm proud of the concrete apron
ROUTE_Y = 0.03
WATER_Y = -1.6
LAND_DEPTH = 5.0
LANE = 2.5
TURN_RADIUS = 16.0  # route corners; the bus turns on about 12 m

C = {
    "apron": "#A29E95",
    "quayWall": "#5F5C57",
    "fender": "#1E1F21",
    "edgeLine": "#E3B82F",
    "asphalt": "#34373C",
    "patch": "#383B40",
    "dashYellow": "#E2B93B",
    "lineWhite": "#E6E4DC",
    "kerb": "#C4C0B6",
    "water": "#1D5B74",
    "bollard": "#2B2D30",
    "bollardCap": "#E0B52E",
    "steelRed": "#C1382D",
    "steelBlue": "#2C69B0",
    "white": "#ECECE6",
    "machinery": "#D8D8D0",
    "hull": "#1F2B45",
    "hullRed": "#962B23",
    "deck": "#6B6F73",
    "cladding": "#7F8E9A",
    "claddingRoof": "#59626A",
    "brick": "#8E4D3A",
    "brickRoof": "#4E5257",
    "door": "#3D434A",
    "glass": "#36566E",
    "tank": "#DCDAD2",
    "pipe": "#8C8F93",
    "fence": "#6F7A72",
    "yellowSteel": "#E1A624",
    "barrier": "#D9D6CC",
    "barrierStripe": "#C23B2F",
}

CONTAINER_COLOURS = ["#B3342B", "#2B5EA7", "#D9822B", "#3B8A57", "#E3C23A", "#7D3B8C", "#D6D6D0", "#2A8C8C",
                     "#7A4A2E", "#C24F6A", "#4F5D6B", "#E06A2A"]

rnd = random.Random(20240502)


def r3(v):
    return [round(float(x), 3) for x in v]


# --- object helpers -------------------------------------------------------------------------------

def obj(name, pos=None, rot=None, comps=None, children=None, layer=None):
    o = {"name": name}
    if pos is not None:
        o["position"] = r3(pos)
    if rot is not None:
        o["rotation"] = r3(rot)
    if layer is not None:
        o["layer"] = layer
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def mesh(primitive, size, color, shadows=True, static=True):
    m = {"type": "MeshRenderer", "primitive": primitive, "size": r3(size), "color": color}
    if not shadows:
        m["castShadows"] = False
    if static:
        m["isStatic"] = True
    return m


def box(name, pos, size, color, collider=False, rot=None, shadows=True, static=True, children=None, layer=None):
    comps = [mesh("Box", size, color, shadows, static)]
    if collider:
        comps.append({"type": "BoxCollider", "size": r3(size)})
    return obj(name, pos, rot, comps, children, layer)


def cyl(name, pos, diameter, height, color, collider=False, shadows=True, children=None):
    comps = [mesh("Cylinder", [diameter, height, diameter], color, shadows)]
    if collider:
        comps.append({"type": "CapsuleCollider", "radius": round(diameter / 2, 3), "height": round(height, 3)})
    return obj(name, pos, None, comps, children)


def group(name, children, pos=None, comps=None):
    return obj(name, pos, None, comps, children)


def strut(name, a, b, thick, color):
    """A thin box from point a to point b (both in the parent's space)."""
    d = [b[i] - a[i] for i in range(3)]
    length = math.sqrt(sum(x * x for x in d))
    mid = [(a[i] + b[i]) / 2 for i in range(3)]
    yaw = math.degrees(math.atan2(d[0], d[2]))
    pitch = -math.degrees(math.asin(d[1] / length))
    return box(name, mid, [thick, thick, length], color, rot=[pitch, yaw, 0])


# --- the road table -------------------------------------------------------------------------------

# name: (x0, x1, z0, z1, axis of travel)
ROADS = {
    "QuayRoad": (-160, 160, 15, 25, "x"),
    "YardRoad": (-5, 5, -200, 15, "z"),
    "BackRoad": (-160, 160, -50, -40, "x"),
    "WestRoad": (-95, -85, -40, 15, "z"),
    "EastRoad": (90, 100, -40, 15, "z"),
    "PierARoad": (-62, -52, 25, 148, "z"),
    "PierBRoad": (43, 53, 25, 120, "z"),
}

LAND = [  # x0, x1, z0, z1 (top at y = 0)
    ("Quayside", -160, 160, -200, 40),
    ("PierA", -64, -38, 40, 150),
    ("PierB", 36, 60, 40, 125),
]


def road_centre(name):
    x0, x1, z0, z1, axis = ROADS[name]
    return ((x0 + x1) / 2, (z0 + z1) / 2)


def inside_any(x, z, rects, margin=0.0):
    return any(x0 - margin <= x <= x1 + margin and z0 - margin <= z <= z1 + margin for (x0, x1, z0, z1) in rects)


def road_rects():
    return [(x0, x1, z0, z1) for (x0, x1, z0, z1, _) in ROADS.values()]


# --- routes: polylines with filleted corners, resampled evenly ----------------------------------

def fillet_path(corners, radius):
    """Straight legs between corner points, each interior corner rounded with `radius`.
    Returns a dense list of (x, z) and the list of arcs (centre, radius) for checks."""
    pts = [corners[0]]
    arcs = []
    for i in range(1, len(corners) - 1):
        p0, p1, p2 = corners[i - 1], corners[i], corners[i + 1]
        din = norm((p1[0] - p0[0], p1[1] - p0[1]))
        dout = norm((p2[0] - p1[0], p2[1] - p1[1]))
        turn = math.acos(max(-1.0, min(1.0, din[0] * dout[0] + din[1] * dout[1])))
        t = radius * math.tan(turn / 2)
        a = (p1[0] - din[0] * t, p1[1] - din[1] * t)
        b = (p1[0] + dout[0] * t, p1[1] + dout[1] * t)
        cross = din[0] * dout[1] - din[1] * dout[0]
        # Centre lies on the inside of the turn, perpendicular to the incoming leg.
        n = (-din[1], din[0]) if cross > 0 else (din[1], -din[0])
        c = (a[0] + n[0] * radius, a[1] + n[1] * radius)
        arcs.append((c, radius))
        pts.append(a)
        a0 = math.atan2(a[1] - c[1], a[0] - c[0])
        a1 = math.atan2(b[1] - c[1], b[0] - c[0])
        da = a1 - a0
        while da > math.pi:
            da -= 2 * math.pi
        while da < -math.pi:
            da += 2 * math.pi
        steps = 24
        for s in range(1, steps):
            ang = a0 + da * s / steps
            pts.append((c[0] + radius * math.cos(ang), c[1] + radius * math.sin(ang)))
        pts.append(b)
    pts.append(corners[-1])
    return pts, arcs


def norm(v):
    l = math.hypot(v[0], v[1])
    return (v[0] / l, v[1] / l)


def resample(pts, spacing):
    out = [pts[0]]
    carry = 0.0
    for i in range(1, len(pts)):
        a, b = pts[i - 1], pts[i]
        seg = math.hypot(b[0] - a[0], b[1] - a[1])
        d = spacing - carry
        while d <= seg:
            f = d / seg
            out.append((a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f))
            d += spacing
        carry = seg - (d - spacing)
    if math.hypot(out[-1][0] - pts[-1][0], out[-1][1] - pts[-1][1]) > spacing * 0.3:
        out.append(pts[-1])
    else:
        out[-1] = pts[-1]
    return out


def path_length(pts):
    return sum(math.hypot(pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1]) for i in range(1, len(pts)))


def off_road_corner_patches(dense, half_width):
    """Boxes of asphalt where a rounded route corner leaves the road rectangles."""
    rects = road_rects()
    pts = []
    for i in range(1, len(dense)):
        a, b = dense[i - 1], dense[i]
        d = norm((b[0] - a[0], b[1] - a[1]))
        n = (-d[1], d[0])
        for s in (-half_width, 0, half_width):
            p = (b[0] + n[0] * s, b[1] + n[1] * s)
            if not inside_any(p[0], p[1], rects):
                pts.append(p)
    if not pts:
        return []
    # One patch per cluster of off-road points (corners are far apart).
    clusters = []
    for p in pts:
        for cl in clusters:
            if any(math.hypot(p[0] - q[0], p[1] - q[1]) < 12 for q in cl):
                cl.append(p)
                break
        else:
            clusters.append([p])
    patches = []
    for cl in clusters:
        x0 = min(p[0] for p in cl) - 1.5
        x1 = max(p[0] for p in cl) + 1.5
        z0 = min(p[1] for p in cl) - 1.5
        z1 = max(p[1] for p in cl) + 1.5
        patches.append((x0, x1, z0, z1))
    return patches


# --- world pieces -------------------------------------------------------------------------------

def environment():
    return [
        obj("Environment", comps=[{"type": "SceneLighting", "settings": {
            "ambientSky": [0.55, 0.61, 0.7, 1], "ambientGround": [0.33, 0.34, 0.36, 1],
            "fog": True, "fogColor": [0.66, 0.71, 0.76, 1], "fogStart": 60, "fogEnd": 270}}]),
        obj("Sun", rot=[36, 62, 0], comps=[{"type": "Light", "color": [1, 0.88, 0.74, 1], "intensity": 1.1,
                                           "shadows": True, "shadowStrength": 0.65, "shadowDistance": 70}]),
    ]


def land_and_water():
    kids = []
    verts, idx = [], []
    for name, x0, x1, z0, z1 in LAND:
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        w, d = x1 - x0, z1 - z0
        kids.append(box(name, [cx, -LAND_DEPTH / 2, cz], [w, LAND_DEPTH, d], C["apron"], shadows=False))
        # Darker wet wall below a pale coping band, on the faces that meet the water.
        kids.append(box(name + "Wall", [cx, -LAND_DEPTH / 2 - 0.2, cz], [w + 0.06, LAND_DEPTH - 0.4, d + 0.06],
                        C["quayWall"], shadows=False))
        base = len(verts)
        verts += [[x0, 0, z0], [x1, 0, z0], [x1, 0, z1], [x0, 0, z1]]
        idx += [base, base + 2, base + 1, base, base + 3, base + 2]
    ground = obj("Ground", layer=8, comps=[{"type": "MeshCollider", "vertices": verts, "indices": idx,
                                            "friction": 0.9}], children=kids)
    water = obj("Water", [0, WATER_Y, 60], comps=[mesh("Plane", [1400, 1, 1400], C["water"], shadows=False)])
    return [ground, water]


def quay_edges():
    """Yellow safety line, black fenders and mooring bollards along every edge that meets water."""
    kids = []
    # (x0, z0, x1, z1, inward normal) of each water edge
    edges = [
        (-160, 40, -64, 40, (0, -1)), (-38, 40, 36, 40, (0, -1)), (60, 40, 160, 40, (0, -1)),
        (-64, 40, -64, 150, (1, 0)), (-38, 40, -38, 150, (-1, 0)), (-64, 150, -38, 150, (0, -1)),
        (36, 40, 36, 125, (1, 0)), (60, 40, 60, 125, (-1, 0)), (36, 125, 60, 125, (0, -1)),
    ]
    n_b = 0
    for (x0, z0, x1, z1, (nx, nz)) in edges:
        length = math.hypot(x1 - x0, z1 - z0)
        along_x = abs(x1 - x0) > 0
        cx, cz = (x0 + x1) / 2 + nx * 0.9, (z0 + z1) / 2 + nz * 0.9
        size = [length, 0.02, 0.25] if along_x else [0.25, 0.02, length]
        kids.append(box("EdgeLine", [cx, 0.011, cz], size, C["edgeLine"], shadows=False))
        steps = int(length // 9)
        for s in range(steps):
            f = (s + 0.5) / steps
            px, pz = x0 + (x1 - x0) * f, z0 + (z1 - z0) * f
            fs = [1.6, 1.4, 0.5] if along_x else [0.5, 1.4, 1.6]
            kids.append(box("Fender", [px - nx * 0.25, -0.9, pz - nz * 0.25], fs, C["fender"], shadows=False))
        # Pier A's west side runs beside the second level's route: left open, so a bus
        # that strays off the lane goes over the edge instead of stopping on a bollard.
        steps = 0 if (x0, x1) == (-64, -64) else int(length // 18)
        for s in range(steps):
            f = (s + 0.5) / steps
            px, pz = x0 + (x1 - x0) * f + nx * 0.45, z0 + (z1 - z0) * f + nz * 0.45
            kids.append(cyl("Bollard_%d" % n_b, [px, 0.35, pz], 0.5, 0.7, C["bollard"], collider=True,
                            children=[cyl("Cap", [0, 0.38, 0], 0.62, 0.08, C["bollardCap"])]))
            n_b += 1
    return group("QuayEdges", kids)


def roads_and_markings(route_patches):
    roads, marks = [], []
    for name, (x0, x1, z0, z1, axis) in ROADS.items():
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        w, d = x1 - x0, z1 - z0
        roads.append(obj(name, [cx, ROAD_TOP - 0.1, cz], layer=8,
                         comps=[mesh("Box", [w, 0.2, d], C["asphalt"], shadows=False),
                                {"type": "BoxCollider", "size": [w, 0.2, d]}]))
    for i, (x0, x1, z0, z1) in enumerate(route_patches):
        roads.append(obj("CornerApron_%d" % i, [(x0 + x1) / 2, ROAD_TOP - 0.1 - 0.002, (z0 + z1) / 2], layer=8,
                         comps=[mesh("Box", [x1 - x0, 0.2, z1 - z0], C["patch"], shadows=False),
                                {"type": "BoxCollider", "size": [round(x1 - x0, 3), 0.2, round(z1 - z0, 3)]}]))
    # Yellow centre dashes, skipping the junction squares.
    for name, (x0, x1, z0, z1, axis) in ROADS.items():
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        others = [(a, b, c, d) for n, (a, b, c, d, _) in ROADS.items() if n != name]
        if axis == "x":
            x = x0 + 3
            while x < x1 - 3:
                if not inside_any(x, cz, others, 2.5):
                    marks.append(box("Dash", [x, ROAD_TOP + 0.005, cz], [3, 0.02, 0.18], C["dashYellow"],
                                     shadows=False))
                x += 7
        else:
            z = z0 + 3
            while z < z1 - 3:
                if not inside_any(cx, z, others, 2.5):
                    marks.append(box("Dash", [cx, ROAD_TOP + 0.005, z], [0.18, 0.02, 3], C["dashYellow"],
                                     shadows=False))
                z += 7
    # Zebra crossing where the yard road meets the back road (outside the routes' turns).
    for k in range(7):
        marks.append(box("Zebra", [-3.3 + k * 1.1, ROAD_TOP + 0.006, -34], [0.55, 0.02, 3], C["lineWhite"],
                         shadows=False))
    return group("Roads", roads), group("Markings", marks)


KERB_GAP = 18.0


def kerbs():
    """Low kerbs with colliders along the landward road sides, open around every junction."""
    kids = []
    runs = [
        # road, side (-1 low side / +1 high side)
        ("QuayRoad", -1),
        ("BackRoad", -1), ("BackRoad", 1),
        ("YardRoad", -1), ("YardRoad", 1),
        ("WestRoad", -1), ("WestRoad", 1),
        ("EastRoad", -1), ("EastRoad", 1),
    ]
    for name, side in runs:
        x0, x1, z0, z1, axis = ROADS[name]
        others = [(a, b, c, d) for n, (a, b, c, d, _) in ROADS.items() if n != name]
        if axis == "x":
            line = z0 - 0.2 if side < 0 else z1 + 0.2
            lo, hi = x0, x1
        else:
            line = x0 - 0.2 if side < 0 else x1 + 0.2
            lo, hi = z0, z1
        # Walk along the side in 1 m steps and keep the stretches far from crossing roads.
        start = None
        t = lo
        while t <= hi:
            px, pz = (t, line) if axis == "x" else (line, t)
            ok = not inside_any(px, pz, others, KERB_GAP)
            if ok and start is None:
                start = t
            if (not ok or t + 1 > hi) and start is not None:
                end = t if ok else t - 1
                if end - start >= 4:
                    c = (start + end) / 2
                    if axis == "x":
                        kids.append(box("Kerb", [c, 0.0, line], [end - start, 0.3, 0.4], C["kerb"], collider=True,
                                        shadows=False))
                    else:
                        kids.append(box("Kerb", [line, 0.0, c], [0.4, 0.3, end - start], C["kerb"], collider=True,
                                        shadows=False))
                start = None
            t += 1
    return group("Kerbs", kids)


def container(name, pos, colour, length=12.2, rot=None):
    return box(name, pos, [2.44, 2.59, length], colour, rot=rot)


def shade(hexcol, f):
    r, g, b = int(hexcol[1:3], 16), int(hexcol[3:5], 16), int(hexcol[5:7], 16)
    return "#%02X%02X%02X" % (int(r * f), int(g * f), int(b * f))


def container_block(name, x0, x1, z0, z1, rows_along_x, max_tiers, fill=0.85):
    """Stacks of 40-foot containers in rows; one collider per stack, one box per container."""
    kids = []
    n = 0
    if rows_along_x:
        # containers lie along x; rows step in z
        z = z0 + 1.4
        while z + 1.2 <= z1:
            x = x0 + 6.2
            while x + 6.1 <= x1:
                if rnd.random() < fill:
                    tiers = rnd.randint(1, max_tiers)
                    stack = []
                    for t in range(tiers):
                        stack.append(container("Box", [0, 1.295 + 2.59 * t, 0], rnd.choice(CONTAINER_COLOURS),
                                               rot=[0, 90, 0]))
                    h = 2.59 * tiers
                    kids.append(obj("Stack_%d" % n, [x, 0, z], comps=[
                        {"type": "BoxCollider", "center": [0, round(h / 2, 3), 0], "size": [12.2, round(h, 3), 2.44]}],
                        children=stack))
                    n += 1
                x += 12.8
            z += 2.8 if (n % 2) else 3.0
    else:
        x = x0 + 1.4
        while x + 1.2 <= x1:
            z = z0 + 6.2
            while z + 6.1 <= z1:
                if rnd.random() < fill:
                    tiers = rnd.randint(1, max_tiers)
                    stack = [container("Box", [0, 1.295 + 2.59 * t, 0], rnd.choice(CONTAINER_COLOURS))
                             for t in range(tiers)]
                    h = 2.59 * tiers
                    kids.append(obj("Stack_%d" % n, [x, 0, z], comps=[
                        {"type": "BoxCollider", "center": [0, round(h / 2, 3), 0], "size": [2.44, round(h, 3), 12.2]}],
                        children=stack))
                    n += 1
                z += 12.8
            x += 2.8
    return group(name, kids)


def sts_crane(name, base, boom_dir, colour, span=11.0, gauge=15.0, outreach=46.0):
    """A ship-to-shore gantry crane. boom_dir is the unit direction over the water (x or z).
    Legs stand `span` apart across the quay and `gauge` apart along it."""
    bx, bz = boom_dir
    ax, az = -bz, bx  # along the quay

    def P(u, y, v):  # u toward the water, v along the quay
        return [base[0] + bx * u + ax * v, y, base[1] + bz * u + az * v]

    def S(su, sy, sv):  # box size in world axes
        return [abs(bx) * su + abs(ax) * sv, sy, abs(bz) * su + abs(az) * sv]

    kids = []
    leg_h = 26.0
    for i, (u, v) in enumerate([(-span / 2, -gauge / 2), (span / 2, -gauge / 2), (-span / 2, gauge / 2),
                                (span / 2, gauge / 2)]):
        kids.append(box("Leg_%d" % i, P(u, leg_h / 2, v), S(1.3, leg_h, 1.3), colour, collider=True))
        kids.append(box("Bogie_%d" % i, P(u, 0.6, v), S(1.8, 1.2, 3.6), C["machinery"], collider=True))
    for v in (-gauge / 2, gauge / 2):
        kids.append(box("Sill", P(0, 11, v), S(span, 1.2, 1.1), colour))
        kids.append(box("Portal", P(0, leg_h, v), S(span + 1.3, 1.6, 1.4), colour))
    kids.append(box("CrossBeam", P(span / 2, leg_h, 0), S(1.4, 1.4, gauge), colour))
    kids.append(box("CrossBeamBack", P(-span / 2, leg_h, 0), S(1.4, 1.4, gauge), colour))
    back = -span / 2 - 14
    tip = span / 2 + outreach
    boom_len = tip - back
    kids.append(box("Boom", P((tip + back) / 2, leg_h + 2.2, -1.3), S(boom_len, 1.8, 1.0), C["white"]))
    kids.append(box("Boom2", P((tip + back) / 2, leg_h + 2.2, 1.3), S(boom_len, 1.8, 1.0), C["white"]))
    kids.append(box("Trolley", P(span / 2 + 18, leg_h + 1.0, 0), S(4.5, 1.6, 3.6), C["machinery"]))
    kids.append(box("Hoist", P(span / 2 + 18, leg_h - 8, 0), S(0.15, 16, 0.15), C["fender"], shadows=False))
    kids.append(box("Spreader", P(span / 2 + 18, leg_h - 16.3, 0), S(2.6, 0.6, 12.4), C["yellowSteel"]))
    kids.append(box("MachineHouse", P(back + 5, leg_h + 5.0, 0), S(9, 4.4, 5.6), C["machinery"]))
    kids.append(box("Cab", P(span / 2 + 2, leg_h - 1.6, -2.4), S(2.4, 2.2, 2.0), C["glass"]))
    apex = P(-span / 2 + 1.5, leg_h + 20, 0)
    for v in (-gauge / 2, gauge / 2):
        kids.append(strut("AFrame", P(-span / 2, leg_h + 0.8, v * 0.35), apex, 0.9, colour))
        kids.append(strut("AFrameFront", P(span / 2, leg_h + 0.8, v * 0.35), apex, 0.9, colour))
    kids.append(strut("Forestay", apex, P(tip - 2, leg_h + 3, 0), 0.35, C["white"]))
    kids.append(strut("Forestay2", apex, P(span / 2 + 20, leg_h + 3, 0), 0.35, C["white"]))
    kids.append(strut("Backstay", apex, P(back + 1, leg_h + 3, 0), 0.35, C["white"]))
    return group(name, kids)


def ship(name, x0, x1, z0, z1, along_z, funnel_colour, superstructure_at_high_end=True, deck_rows=True):
    """A moored container ship: hull, red boot-top, bridge house and deck cargo."""
    kids = []
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    w, d = x1 - x0, z1 - z0
    hull_top = 3.5
    hull_h = hull_top - (WATER_Y - 0.5)
    kids.append(box("Hull", [cx, hull_top - hull_h / 2, cz], [w, hull_h, d], C["hull"]))
    kids.append(box("BootTop", [cx, WATER_Y + 0.3, cz], [w + 0.08, 0.9, d + 0.08], C["hullRed"], shadows=False))
    kids.append(box("Deck", [cx, hull_top + 0.05, cz], [w - 0.6, 0.1, d - 0.6], C["deck"], shadows=False))
    # bow: a narrower wedge block so the outline reads as a ship
    length = d if along_z else w
    beam = w if along_z else d
    sign = -1 if superstructure_at_high_end else 1
    bow_c = (cz + sign * (length / 2 + 3)) if along_z else (cx + sign * (length / 2 + 3))
    if along_z:
        kids.append(box("Bow", [cx, hull_top - hull_h / 2 + 0.4, bow_c], [beam * 0.62, hull_h - 0.8, 6], C["hull"]))
        kids.append(box("BowTip", [cx, hull_top - hull_h / 2 + 0.9, bow_c + sign * 4], [beam * 0.28, hull_h - 1.8, 3],
                        C["hull"]))
    else:
        kids.append(box("Bow", [bow_c, hull_top - hull_h / 2 + 0.4, cz], [6, hull_h - 0.8, beam * 0.62], C["hull"]))
        kids.append(box("BowTip", [bow_c + sign * 4, hull_top - hull_h / 2 + 0.9, cz], [3, hull_h - 1.8, beam * 0.28],
                        C["hull"]))
    house_off = -sign * (length / 2 - 7)
    hx, hz = (cx, cz + house_off) if along_z else (cx + house_off, cz)
    hs = [beam - 2, 12, 8] if along_z else [8, 12, beam - 2]
    kids.append(box("BridgeHouse", [hx, hull_top + 6, hz], hs, C["white"], children=[
        box("BridgeWindows", [0, 4.2, 0], [hs[0] + 0.06, 1.1, hs[2] + 0.06], C["glass"], shadows=False),
        box("Wing", [0, 5.0, 0], [hs[0] + 3 if along_z else hs[0], 0.4, hs[2] if along_z else hs[2] + 3],
            C["white"])]))
    # the funnel stands just forward of the bridge house
    fx, fz = (hx, hz + sign * 6.5) if along_z else (hx + sign * 6.5, hz)
    kids.append(box("Funnel", [fx, hull_top + 9, fz], [3.2, 8, 3.2], funnel_colour, children=[
        box("FunnelTop", [0, 3.6, 0], [3.3, 0.8, 3.3], C["fender"], shadows=False)]))
    if deck_rows:
        # cargo: bays of containers across the deck, leaving the bridge end free
        start = -length / 2 + 4 if superstructure_at_high_end else -length / 2 + 18
        end = length / 2 - 18 if superstructure_at_high_end else length / 2 - 4
        t = start
        while t + 6.1 <= end:
            tiers = rnd.randint(1, 3)
            across = int((beam - 2) // 2.5)
            for a in range(across):
                off = -((across - 1) * 2.5) / 2 + a * 2.5
                h = tiers if rnd.random() < 0.7 else max(1, tiers - 1)
                for k in range(h):
                    col = rnd.choice(CONTAINER_COLOURS)
                    y = hull_top + 0.1 + 1.295 + 2.59 * k
                    if along_z:
                        kids.append(box("Cargo", [cx + off, y, cz + t + 3.05], [2.44, 2.59, 6.06], col))
                    else:
                        kids.append(box("Cargo", [cx + t + 3.05, y, cz + off], [6.06, 2.59, 2.44], col))
            t += 6.5
    return group(name, kids)


def warehouse(name, x0, x1, z0, z1, h, wall, roof, ridge_along_z, doors=3):
    x0, x1, z0, z1 = min(x0, x1), max(x0, x1), min(z0, z1), max(z0, z1)
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    w, d = x1 - x0, z1 - z0
    kids = []
    span = w if ridge_along_z else d
    pitch = 12.0
    rise = math.tan(math.radians(pitch)) * span / 2
    slope = (span / 2) / math.cos(math.radians(pitch)) + 0.6
    length = (d if ridge_along_z else w) + 0.8
    for s in (-1, 1):
        if ridge_along_z:
            kids.append(box("Roof", [s * span / 4, h / 2 + rise / 2 + 0.1, 0], [slope, 0.35, length], roof,
                            rot=[0, 0, -s * pitch]))
        else:
            kids.append(box("Roof", [0, h / 2 + rise / 2 + 0.1, s * span / 4], [length, 0.35, slope], roof,
                            rot=[s * pitch, 0, 0]))
    # gable infill so the roof does not float
    if ridge_along_z:
        kids.append(box("Gable", [0, h / 2 + rise / 3, 0], [span * 0.55, rise * 0.66, d - 0.1], wall))
    else:
        kids.append(box("Gable", [0, h / 2 + rise / 3, 0], [w - 0.1, rise * 0.66, span * 0.55], wall))
    kids.append(box("Band", [0, h / 2 - 1.2, 0], [w + 0.05, 0.5, d + 0.05], shade(wall, 0.75), shadows=False))
    for i in range(doors):
        f = (i + 0.5) / doors - 0.5
        if ridge_along_z:
            kids.append(box("Door", [f * w * 0.9, -h / 2 + 2.6, 0], [4.2, 5.2, d + 0.08], C["door"], shadows=False))
        else:
            kids.append(box("Door", [0, -h / 2 + 2.6, f * d * 0.9], [w + 0.08, 5.2, 4.2], C["door"], shadows=False))
    return box(name, [cx, h / 2, cz], [w, h, d], wall, collider=True, children=kids)


def office(name, cx, cz, w, d, floors, wall):
    h = floors * 3.4
    kids = []
    for f in range(floors):
        kids.append(box("Windows", [0, -h / 2 + 1.9 + f * 3.4, 0], [w + 0.06, 1.5, d + 0.06], C["glass"],
                        shadows=False))
    kids.append(box("Roof", [0, h / 2 + 0.3, 0], [w + 0.4, 0.6, d + 0.4], shade(wall, 0.7)))
    kids.append(box("RoofPlant", [w * 0.2, h / 2 + 1.4, -d * 0.15], [w * 0.3, 1.6, d * 0.3], C["machinery"]))
    return box(name, [cx, h / 2, cz], [w, h, d], wall, collider=True, children=kids)


def tank(name, cx, cz, diameter, h):
    return cyl(name, [cx, h / 2, cz], diameter, h, C["tank"], collider=True, children=[
        cyl("Band", [0, h / 2 - 1.0, 0], diameter + 0.06, 0.6, C["steelRed"], shadows=False),
        cyl("Roof", [0, h / 2 + 0.25, 0], diameter * 0.96, 0.5, shade(C["tank"], 0.85)),
        box("Stair", [diameter / 2 + 0.3, 0, 0], [0.5, h, 1.0], C["pipe"])])


def light_mast(name, x, z, h=22):
    return cyl(name, [x, h / 2, z], 0.5, h, C["pipe"], collider=True, children=[
        box("Head", [0, h / 2 + 0.4, 0], [3.2, 0.5, 1.2], C["pipe"]),
        box("Lamps", [0, h / 2 + 0.05, 0], [3.0, 0.25, 1.0], "#FFF2C0", shadows=False)])


def rtg(name, cx, cz, along_x, colour):
    """A rubber-tyred yard gantry straddling a container row (frame only, no boom)."""
    kids = []
    span, gauge, h = 12.0, 7.0, 18.0
    for i, (a, b) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        px, pz = (b * gauge / 2, a * span / 2) if along_x else (a * span / 2, b * gauge / 2)
        kids.append(box("Leg_%d" % i, [px, h / 2, pz], [0.9, h, 0.9], colour, collider=True))
        kids.append(box("Tyres_%d" % i, [px, 0.6, pz], [1.4, 1.2, 2.2] if not along_x else [2.2, 1.2, 1.4],
                        C["fender"]))
    if along_x:
        for s in (-1, 1):
            kids.append(box("Girder", [0, h, s * span / 2], [gauge + 0.9, 1.2, 1.0], colour))
        kids.append(box("TopBeam", [-gauge / 2, h + 0.2, 0], [1.0, 1.4, span + 0.9], colour))
        kids.append(box("TopBeam2", [gauge / 2, h + 0.2, 0], [1.0, 1.4, span + 0.9], colour))
        kids.append(box("Trolley", [0, h + 0.9, 1.5], [gauge, 1.6, 3.0], C["machinery"]))
    else:
        for s in (-1, 1):
            kids.append(box("Girder", [s * span / 2, h, 0], [1.0, 1.2, gauge + 0.9], colour))
        kids.append(box("TopBeam", [0, h + 0.2, -gauge / 2], [span + 0.9, 1.4, 1.0], colour))
        kids.append(box("TopBeam2", [0, h + 0.2, gauge / 2], [span + 0.9, 1.4, 1.0], colour))
        kids.append(box("Trolley", [1.5, h + 0.9, 0], [3.0, 1.6, gauge], C["machinery"]))
    return group(name, kids, pos=[cx, 0, cz])


def fence(name, x0, z0, x1, z1, gaps=()):
    """A 2 m mesh fence from (x0,z0) to (x1,z1), open over the `gaps` (t0, t1) in metres along it."""
    length = math.hypot(x1 - x0, z1 - z0)
    dx, dz = (x1 - x0) / length, (z1 - z0) / length
    kids = []
    pieces = []
    cuts = sorted(gaps)
    cur = 0.0
    for g0, g1 in cuts:
        if g0 > cur:
            pieces.append((cur, g0))
        cur = max(cur, g1)
    if cur < length:
        pieces.append((cur, length))
    for a, b in pieces:
        if b - a < 1:
            continue
        m = (a + b) / 2
        size = [b - a, 2.0, 0.08] if abs(dx) > abs(dz) else [0.08, 2.0, b - a]
        kids.append(box("Mesh", [x0 + dx * m, 1.0, z0 + dz * m], size, C["fence"], collider=True, shadows=False))
        p = a
        while p <= b + 0.01:
            kids.append(box("Post", [x0 + dx * p, 1.05, z0 + dz * p], [0.12, 2.1, 0.12], C["pipe"], shadows=False))
            p += 6
    return group(name, kids)


def lighthouse(name, x, z):
    kids = []
    h = 16
    for i in range(4):
        kids.append(cyl("Stripe", [0, -h / 2 + 2 + i * 4, 0], 3.06, 2.0, C["steelRed"], shadows=False))
    kids.append(cyl("Gallery", [0, h / 2 + 0.2, 0], 4.0, 0.4, C["fender"]))
    kids.append(cyl("Lantern", [0, h / 2 + 1.6, 0], 2.2, 2.4, "#FFF0B0"))
    kids.append(cyl("Cap", [0, h / 2 + 3.2, 0], 2.6, 0.8, C["steelRed"]))
    return cyl(name, [x, h / 2, z], 3.0, h, C["white"], collider=True, children=kids)


def buoy(name, x, z, colour):
    return cyl(name, [x, WATER_Y + 0.6, z], 1.2, 1.6, colour, children=[
        box("Mark", [0, 1.3, 0], [0.4, 1.2, 0.4], colour)])


def tug(name, x, z):
    return group(name, [
        box("Hull", [0, WATER_Y + 0.6, 0], [5, 2.2, 14], C["steelRed"]),
        box("Rail", [0, WATER_Y + 1.8, 0], [5.1, 0.3, 14.1], C["fender"], shadows=False),
        box("House", [0, WATER_Y + 3.2, -1], [3.6, 2.6, 5], C["white"],
            children=[box("Windows", [0, 0.6, 0], [3.66, 0.7, 5.06], C["glass"], shadows=False)]),
        box("Stack", [0, WATER_Y + 5.2, -2.6], [1.2, 1.8, 1.2], C["fender"]),
    ], pos=[x, 0, z])


def ferry(name, x0, x1, z0, z1):
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    w, d = x1 - x0, z1 - z0
    return group(name, [
        box("Hull", [cx, 0.5, cz], [w, 4.2, d], C["white"]),
        box("Stripe", [cx, 1.6, cz], [w + 0.06, 0.8, d + 0.06], "#2456A0", shadows=False),
        box("BootTop", [cx, WATER_Y + 0.3, cz], [w + 0.08, 0.9, d + 0.08], C["hullRed"], shadows=False),
        box("Deck2", [cx, 4.4, cz - 2], [w - 1.5, 3.6, d - 14], C["white"], children=[
            box("Windows", [0, 0.4, 0], [w - 1.44, 1.2, d - 13.94], C["glass"], shadows=False)]),
        box("Bridge", [cx, 7.6, cz + d / 2 - 14], [w - 3, 2.8, 6], C["white"], children=[
            box("Windows", [0, 0.3, 0], [w - 2.94, 1.0, 6.06], C["glass"], shadows=False)]),
        box("Funnel", [cx, 9.6, cz - d / 4], [2.6, 4.0, 3.6], "#2456A0"),
    ])


def gatehouse(name, x, z):
    return group(name, [
        box("Booth", [0, 1.5, 0], [3.0, 3.0, 4.0], C["white"], collider=True, children=[
            box("Windows", [0, 0.4, 0], [3.06, 1.1, 4.06], C["glass"], shadows=False),
            box("Roof", [0, 1.7, 0], [3.8, 0.3, 4.8], C["steelBlue"])]),
        box("BarrierPost", [-2.0, 0.55, 2.5], [0.4, 1.1, 0.4], C["yellowSteel"]),
        # raised arm: the gate stands open
        box("BarrierArm", [-2.0, 3.3, 2.5], [0.14, 5.0, 0.14], C["barrierStripe"], shadows=False),
    ], pos=[x, 0, z])


def trailer(name, x, z, yaw, colour):
    """A parked container chassis with its box: one collider for the whole rig."""
    body = [
        box("Chassis", [0, 0.8, 0], [2.4, 0.4, 12.4], C["fender"]),
        box("Legs", [0, 0.3, 3.5], [2.0, 0.6, 0.3], C["pipe"], shadows=False),
        box("Wheels", [0, 0.5, -4.6], [2.5, 1.0, 2.4], C["fender"], shadows=False),
        box("Container", [0, 2.3, 0], [2.44, 2.59, 12.2], colour),
    ]
    return obj(name, [x, 0, z], [0, yaw, 0], comps=[
        {"type": "BoxCollider", "center": [0, 1.8, 0], "size": [2.5, 3.6, 12.4]}], children=body)


def car(name, x, z, yaw, colour):
    return obj(name, [x, 0, z], [0, yaw, 0], comps=[
        {"type": "BoxCollider", "center": [0, 0.75, 0], "size": [1.8, 1.5, 4.3]}], children=[
        box("Body", [0, 0.65, 0], [1.8, 0.8, 4.3], colour),
        box("Cabin", [0, 1.3, -0.2], [1.6, 0.6, 2.2], C["glass"]),
    ])


def parking(name, x0, z0, bays, bay_w, bay_d, along_x, vehicles):
    """Painted bays in a row; `vehicles` maps a bay index to a parked object maker."""
    kids = []
    for b in range(bays + 1):
        if along_x:
            kids.append(box("BayLine", [x0 + b * bay_w, 0.011, z0 + bay_d / 2], [0.15, 0.02, bay_d], C["lineWhite"],
                            shadows=False))
        else:
            kids.append(box("BayLine", [x0 + bay_d / 2, 0.011, z0 + b * bay_w], [bay_d, 0.02, 0.15], C["lineWhite"],
                            shadows=False))
    for b, make in vehicles.items():
        if along_x:
            kids.append(make("Parked_%d" % b, x0 + (b + 0.5) * bay_w, z0 + bay_d / 2, 0))
        else:
            kids.append(make("Parked_%d" % b, x0 + bay_d / 2, z0 + (b + 0.5) * bay_w, 90))
    return group(name, kids)


def jersey_row(name, x0, x1, z, n):
    kids = []
    for i in range(n):
        f = (i + 0.5) / n
        x = x0 + (x1 - x0) * f
        kids.append(box("Block", [x, 0.45, z], [2.0, 0.9, 0.6], C["barrier"], collider=True, children=[
            box("Stripe", [0, 0.2, 0], [1.2, 0.2, 0.62], C["barrierStripe"], shadows=False)]))
    return group(name, kids)


# --- traffic --------------------------------------------------------------------------------------

def traffic():
    """Trucks on a loop round the east container yard, in the right-hand lanes.
    The loop keeps clear of both level routes (they use the west side of the harbour)."""
    corners = [(0, -45), (95, -45), (95, 20), (0, 20)]
    n = len(corners)
    # lane corners: offset each road centre line to its right
    segs = []
    for i in range(n):
        a, b = corners[i], corners[(i + 1) % n]
        d = norm((b[0] - a[0], b[1] - a[1]))
        r = (-d[1], d[0])
        segs.append(((a[0] + r[0] * LANE, a[1] + r[1] * LANE), (b[0] + r[0] * LANE, b[1] + r[1] * LANE)))
    lane_corners = []
    for i in range(n):
        (a0, a1), (b0, b1) = segs[i - 1], segs[i]
        # intersection of consecutive lanes (axis-aligned)
        if abs(a1[0] - a0[0]) < 1e-6:
            lane_corners.append((a0[0], b0[1]))
        else:
            lane_corners.append((b0[0], a0[1]))
    closed = lane_corners + [lane_corners[0], lane_corners[1]]
    dense, _ = fillet_path(closed, 9.0)
    # drop the repeated start so the closed spline does not double back
    dense = dense[1:]
    loop = resample(dense, 4.0)
    # the fillet list begins and ends on the first corner's rounding; trim the overlap
    first = loop[0]
    while len(loop) > 2 and math.hypot(loop[-1][0] - first[0], loop[-1][1] - first[1]) < 3.0:
        loop.pop()
    pts = [[round(x, 3), ROAD_TOP, round(z, 3)] for (x, z) in loop]
    length = path_length(loop + [loop[0]])
    kids = [obj("TruckLoop", comps=[{"type": "Spline", "points": pts, "closed": True}])]
    vehicles = []
    specs = [("#C8342A", "#2B5EA7", 6.5), ("#2D6E9E", "#D9822B", 6.5), ("#E0E0DA", "#3B8A57", 6.5),
             ("#F0B429", None, 6.5)]
    for i, (cab, box_col, speed) in enumerate(specs):
        name = "Truck_%d" % i
        start = round(length * i / len(specs), 2)
        body = [
            box("Cab", [0, 1.75, 5.2], [2.5, 2.7, 2.4], cab, static=False),
            box("Windscreen", [0, 2.4, 6.42], [2.2, 0.9, 0.06], C["glass"], static=False, shadows=False),
            box("Chassis", [0, 0.75, -0.6], [2.3, 0.5, 10.6], C["fender"], static=False),
            box("WheelsFront", [0, 0.5, 4.8], [2.6, 1.0, 1.0], C["fender"], static=False, shadows=False),
            box("WheelsRear", [0, 0.5, -4.2], [2.6, 1.0, 2.4], C["fender"], static=False, shadows=False),
        ]
        if box_col:
            body.append(box("Container", [0, 2.35, -0.9], [2.44, 2.59, 8.6], box_col, static=False))
        else:
            body[0] = box("Cab", [0, 1.75, 4.4], [2.5, 2.7, 4.0], cab, static=False)
            body.append(box("Load", [0, 1.9, -1.6], [2.4, 1.8, 6.0], "#8A6A48", static=False))
        kids.append(obj(name, [pts[0][0], pts[0][1], pts[0][2]], comps=[
            {"type": "PathFollower", "spline": "Traffic/TruckLoop", "speed": speed, "startPosition": start,
             "loop": True},
            {"type": "Rigidbody", "isKinematic": True, "mass": 9000},
            {"type": "BoxCollider", "center": [0, 2.0, 0.2], "size": [2.6, 3.2, 13.0]}], children=body))
        vehicles.append("Traffic/" + name)
    return obj("Traffic", comps=[{"type": "TrafficController", "radius": 150, "vehicles": vehicles}], children=kids)


# --- levels ---------------------------------------------------------------------------------------

def lane(road, heading):
    """Lane centre coordinate (x for roads along z, z for roads along x) for a travel heading."""
    cx, cz = road_centre(road)
    r = (-heading[1], heading[0])
    return (cx + r[0] * LANE, cz + r[1] * LANE)


LEVELS = {
    # Quay road eastbound, right onto pier A, up the pier with the unguarded edge on the right.
    2: {
        "corners": [(-115, lane("QuayRoad", (1, 0))[1]), (lane("PierARoad", (0, 1))[0], lane("QuayRoad", (1, 0))[1]),
                    (lane("PierARoad", (0, 1))[0], 141)],
        "finish": (road_centre("PierARoad")[0], 138, 90),  # gate yaw 90: across a road along z
        "gateWidth": 10,
    },
    # From the yard: right onto the back road, left up the west road, left along the quay to the cranes.
    3: {
        "corners": [(lane("YardRoad", (0, 1))[0], -92), (lane("YardRoad", (0, 1))[0], lane("BackRoad", (-1, 0))[1]),
                    (lane("WestRoad", (0, 1))[0], lane("BackRoad", (-1, 0))[1]),
                    (lane("WestRoad", (0, 1))[0], lane("QuayRoad", (1, 0))[1]),
                    (-18, lane("QuayRoad", (1, 0))[1])],
        "finish": (-20, road_centre("QuayRoad")[1], 0),
        "gateWidth": 10,
    },
}


def level_route(num):
    spec = LEVELS[num]
    dense, arcs = fillet_path(spec["corners"], TURN_RADIUS)
    return dense, arcs


def level_template(num):
    spec = LEVELS[num]
    name = "Level_%03d" % num
    dense, _ = level_route(num)
    pts = resample(dense, 3.0)
    sx, sz = spec["corners"][0]
    nx, nz = spec["corners"][1]
    yaw = math.degrees(math.atan2(nx - sx, nz - sz))
    start = obj("StartPos", [sx, 1.2, sz], [0, yaw, 0], children=[
        obj("Marker", [0, -1.16, 0], comps=[mesh("Cylinder", [2.4, 0.04, 2.4], "#FFD23F", shadows=False, static=False)]),
        obj("MarkerNose", [0, -1.15, 1.6], [0, 45, 0],
            comps=[mesh("Box", [0.7, 0.04, 0.7], "#FFD23F", shadows=False, static=False)]),
    ])
    route = obj("Route", comps=[
        {"type": "Spline", "points": [[round(x, 3), ROUTE_Y, round(z, 3)] for (x, z) in pts]},
        {"type": "MeshRenderer", "material": "materials/world_route", "castShadows": False},
        {"type": "PathMesh", "width": 3, "uvTile": 5, "sampleSpacing": 1},
    ])
    fx, fz, gate_yaw = spec["finish"]
    half = spec["gateWidth"] / 2
    # The gate's local x runs along the route, as in the first level's gate.
    end = obj("EndPoint", [fx, 0, fz], [0, gate_yaw, 0],
              comps=[{"type": "BoxCollider", "isTrigger": True, "center": [0, 2, 0],
                      "size": [4, 4, spec["gateWidth"] - 1]},
                     {"type": "FinishPoint", "Arrow": "./Arrow"}],
              children=[
                  obj("FinishLine", [0, 0.035, 0], comps=[mesh("Box", [1.2, 0.02, spec["gateWidth"] - 0.6], "#F4F4F0",
                                                               shadows=False, static=False)]),
                  obj("PostLeft", [0, 2.5, -(half + 0.4)], comps=[mesh("Cylinder", [0.3, 5, 0.3], "#E8E8E8",
                                                                       static=False)]),
                  obj("PostRight", [0, 2.5, half + 0.4], comps=[mesh("Cylinder", [0.3, 5, 0.3], "#E8E8E8",
                                                                     static=False)]),
                  obj("Banner", [0, 4.6, 0], comps=[mesh("Box", [0.2, 0.9, spec["gateWidth"] + 1.4], "#2FA84F",
                                                         static=False)]),
                  obj("Arrow", [0, 7.2, 0], children=[
                      obj("Head", [0, 0, 0], [45, 0, 0], comps=[mesh("Box", [0.4, 1.6, 1.6], "#FFD23F", static=False)]),
                      obj("Shaft", [0, 1.3, 0], comps=[mesh("Box", [0.4, 1.6, 0.7], "#FFD23F", static=False)]),
                  ]),
              ])
    return {
        "name": name,
        "components": [{"type": "Level", "StartPos": name + "/StartPos", "EndPoints": name + "/EndPoint",
                        "Spline": name + "/Route", "PathMesh": name + "/Route", "PathWidth": 3, "UvTile": 5}],
        "children": [start, route, end],
    }


# --- world assembly -------------------------------------------------------------------------------

def world():
    patches = []
    for num in LEVELS:
        dense, _ = level_route(num)
        patches += off_road_corner_patches(dense, 2.2)
    objects = environment() + land_and_water()
    roads, marks = roads_and_markings(patches)
    objects += [roads, marks, kerbs(), quay_edges()]

    cranes = [
        sts_crane("QuayCrane_0", (-12, 33), (0, 1), C["steelRed"]),
        sts_crane("QuayCrane_1", (12, 33), (0, 1), C["steelRed"]),
        sts_crane("PierCrane_0", (-45, 82), (1, 0), C["steelBlue"], span=10.0, outreach=38),
        sts_crane("PierCrane_1", (-45, 116), (1, 0), C["steelBlue"], span=10.0, outreach=38),
    ]
    objects.append(group("Cranes", cranes))

    ships = [
        ship("Feeder", -30, 30, 44, 58, along_z=False, funnel_colour="#D9822B"),
        ship("Freighter", -35.5, -14, 56, 142, along_z=True, funnel_colour="#C1382D"),
        ferry("Ferry", 62.5, 75, 58, 112),
        tug("Tug", -100, 48),
        buoy("Buoy_0", -10, 120, C["steelRed"]),
        buoy("Buoy_1", 20, 118, "#2F8C4A"),
        buoy("Buoy_2", -80, 175, C["steelRed"]),
        buoy("Buoy_3", 90, 160, "#2F8C4A"),
    ]
    objects.append(group("Vessels", ships))

    yards = [
        # east yard, between the yard road and the east road
        container_block("EastYard", 14, 80, -34, 4, rows_along_x=True, max_tiers=4),
        # west yard: kept back from the west road's junctions the third level turns through
        container_block("WestYard", -74, -14, -30, 2, rows_along_x=True, max_tiers=3),
        # on pier A, under the cranes and clear of the pier road
        container_block("PierAStacks", -49, -39.5, 90, 110, rows_along_x=False, max_tiers=2, fill=0.9),
        container_block("PierAStacks2", -49, -39.5, 124, 146, rows_along_x=False, max_tiers=2, fill=0.9),
        # apron behind the second level's start, so the first view is of open water
        container_block("WestApron", -158, -122, 28.5, 37, rows_along_x=True, max_tiers=2),
        rtg("YardGantry_0", 40, -16.5, along_x=True, colour=C["yellowSteel"]),
        rtg("YardGantry_1", -40, -12, along_x=True, colour=C["yellowSteel"]),
    ]
    objects.append(group("ContainerYards", yards))

    buildings = [
        warehouse("Shed_0", 15, 60, -75, -110, 11, C["cladding"], C["claddingRoof"], ridge_along_z=False),
        warehouse("Shed_1", 15, 60, -125, -165, 11, C["cladding"], C["claddingRoof"], ridge_along_z=False),
        warehouse("Shed_2", -62, -26, -80, -120, 10, C["brick"], C["brickRoof"], ridge_along_z=True),
        warehouse("Shed_3", -62, -26, -135, -175, 10, C["brick"], C["brickRoof"], ridge_along_z=True),
        warehouse("Shed_4", -150, -106, -32, 4, 12, C["brick"], C["brickRoof"], ridge_along_z=False, doors=4),
        warehouse("Shed_5", -150, -106, -62, -98, 9, C["cladding"], C["claddingRoof"], ridge_along_z=False),
        warehouse("Shed_6", 75, 140, -62, -100, 13, "#9AA39C", C["claddingRoof"], ridge_along_z=False, doors=5),
        warehouse("Terminal", 37, 42, 52, 84, 6, "#D6D2C4", "#3E6F8E", ridge_along_z=False, doors=2),
        office("PortOffice", -95, -75, 18, 14, 5, "#CFC8B8"),
        office("Customs", 110, -18, 14, 20, 3, "#BFC7CC"),
        office("ControlTower", 25, -62, 8, 8, 8, "#E2E0D8"),
    ]
    objects.append(group("Buildings", buildings))

    props = [
        tank("Tank_0", 125, -5, 16, 13), tank("Tank_1", 147, -5, 16, 13), tank("Tank_2", 125, -28, 14, 11),
        tank("Tank_3", 145, -28, 12, 10),
        lighthouse("Lighthouse", 56.5, 121),
        gatehouse("GateHouse", 9, -112),
        jersey_row("PierAEnd", -63, -53, 147.2, 5),
        jersey_row("PierBEnd", 44, 52, 121.5, 4),
    ]
    # truck park behind the back road, clear of the third level's first corner
    props.append(parking("TruckPark", -62, -77, 8, 4.0, 14, along_x=True, vehicles={
        b: (lambda n, x, z, yaw, c=rnd.choice(CONTAINER_COLOURS): trailer(n, x, z, yaw, c))
        for b in (0, 1, 3, 4, 5, 7)}))
    props.append(parking("StaffParking", 9, -78, 7, 2.6, 5.5, along_x=True, vehicles={
        b: (lambda n, x, z, yaw, c=col: car(n, x, z, yaw, c))
        for b, col in ((0, "#B8C2CC"), (1, "#2E4A7A"), (3, "#9B2C2C"), (4, "#E6E6E0"), (6, "#3A3D42"))}))
    for i, (x, z) in enumerate([(-140, 32), (-110, 32), (-30, 32), (28, 32), (75, 32), (110, 32), (145, 32),
                                (8, -30), (86, -12), (-80, -14), (10, -140), (-10, -140)]):
        props.append(light_mast("LightMast_%d" % i, x, z))
    props.append(fence("YardFenceEast", 10, 10.5, 85, 10.5, gaps=[(28, 38)]))
    props.append(fence("YardFenceWest", -80, 8.5, -10, 8.5, gaps=[(30, 40)]))
    objects.append(group("Props", props))

    objects.append(traffic())
    objects.append(obj("FallZone", [0, -16, 40], comps=[
        {"type": "BoxCollider", "isTrigger": True, "size": [2000, 20, 2000]},
        {"type": "FallZone"}, {"type": "BusFallZone"}]))
    return {"objects": objects}


def check_routes():
    """The routes' own safety rule: 3 m of land on every side of the lane centre."""
    problems = []
    for num in LEVELS:
        dense, _ = level_route(num)
        pts = resample(dense, 1.0)
        land = [(x0, x1, z0, z1) for (_, x0, x1, z0, z1) in LAND]
        ring = [(3 * math.cos(a * math.pi / 4), 3 * math.sin(a * math.pi / 4)) for a in range(8)]
        for (x, z) in pts:
            if not all(inside_any(x + dx, z + dz, land) for (dx, dz) in ring):
                problems.append("Level_%03d: route at (%.1f, %.1f) is within 3 m of the water" % (num, x, z))
                break
    return problems


def collect_footprints(o, origin=(0, 0, 0), out=None):
    """Horizontal footprints of every collider, for the route clearance check."""
    if out is None:
        out = []
    p = o.get("position", [0, 0, 0])
    pos = (origin[0] + p[0], origin[1] + p[1], origin[2] + p[2])
    rot = o.get("rotation", [0, 0, 0])
    for c in o.get("components", []):
        t = c["type"]
        if t in ("BoxCollider", "CapsuleCollider") and not c.get("isTrigger") and o.get("layer") != 8:
            if t == "BoxCollider":
                sx, sy, sz = c["size"]
                cc = c.get("center", [0, 0, 0])
                if abs(rot[1]) in (90, 270):
                    sx, sz = sz, sx
                out.append((o["name"], pos[0] + cc[0] - sx / 2, pos[0] + cc[0] + sx / 2, pos[2] + cc[2] - sz / 2,
                            pos[2] + cc[2] + sz / 2, pos[1] + cc[1] + sy / 2))
            else:
                rr = c["radius"]
                out.append((o["name"], pos[0] - rr, pos[0] + rr, pos[2] - rr, pos[2] + rr, pos[1] + c["height"] / 2))
    for ch in o.get("children", []):
        collect_footprints(ch, pos, out)
    return out


def check_clearance(world_doc):
    problems = []
    boxes = []
    for o in world_doc["objects"]:
        if o["name"] == "Traffic":
            continue
        collect_footprints(o, out=boxes)
    for num in LEVELS:
        dense, _ = level_route(num)
        pts = resample(dense, 1.0)
        for (x, z) in pts:
            for (name, x0, x1, z0, z1, top) in boxes:
                # half the bus's width plus a hand's breadth from a kerb, more from anything tall
                m = 1.6 if top < 0.3 else 3.0
                if x0 - m <= x <= x1 + m and z0 - m <= z <= z1 + m:
                    problems.append("Level_%03d: '%s' too close to the route at (%.1f, %.1f)" % (num, name, x, z))
                    break
    return sorted(set(problems))


def write(path, doc):
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)


def main():
    w = world()
    problems = check_routes() + check_clearance(w)
    for p in problems:
        print("harbour: " + p)
    write(os.path.join(ASSETS, "scenes", "World_02.json"), w)
    for num in LEVELS:
        write(os.path.join(ASSETS, "Level", "Level_%03d.json" % num), level_template(num))
        dense, _ = level_route(num)
        print("Level_%03d: route %.0f m" % (num, path_length(dense)))
    return 1 if problems else 0


if __name__ == "__main__":
    raise SystemExit(main())
