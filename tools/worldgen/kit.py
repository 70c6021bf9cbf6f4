"""Shared pieces of the world generators: scene-format object helpers, route
geometry (filleted corners, roundabout loops, ramps), the level template writer
and the checks every route must pass before a world ships.

Axes: y is up; a bus with yaw 0 faces +z and its right-hand side is -x.
Traffic keeps to the right, so a lane centre lies to the right of its road's centre.
"""
import json
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

ROAD_TOP = 0.02      # asphalt stands 2 cm proud of the ground
ROUTE_LIFT = 0.03    # the route ribbon floats 3 cm over whatever it lies on
GROUND_LAYER = 8     # drivable surfaces (CarConfig.PlaneLayer)
BUS_HALF = 1.28      # half the bus's width, mirrors included


def r3(v):
    return [round(float(x), 3) for x in v]


# --- scene objects --------------------------------------------------------------------------------

def obj(name, pos=None, rot=None, comps=None, children=None, layer=None, active=None):
    o = {"name": name}
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = r3(pos)
    if rot is not None and any(abs(a) > 1e-9 for a in rot):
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


def box(name, pos, size, color, collider=False, rot=None, shadows=True, static=True, children=None, layer=None,
        comps=None):
    comps = [mesh("Box", size, color, shadows, static)] + (comps or [])
    if collider:
        comps.append({"type": "BoxCollider", "size": r3(size)})
    return obj(name, pos, rot, comps, children, layer)


def cyl(name, pos, diameter, height, color, collider=False, shadows=True, static=True, children=None):
    comps = [mesh("Cylinder", [diameter, height, diameter], color, shadows, static)]
    if collider:
        comps.append({"type": "CapsuleCollider", "radius": round(diameter / 2, 3), "height": round(height, 3)})
    return obj(name, pos, None, comps, children)


def sphere(name, pos, d, color, shadows=True, static=True, scale_y=1.0, comps=None):
    return obj(name, pos, None, [mesh("Sphere", [d, d * scale_y, d], color, shadows, static)] + (comps or []))


def group(name, children, pos=None, comps=None, rot=None):
    return obj(name, pos, rot, comps, children)


def shade(hexcol, f):
    r, g, b = int(hexcol[1:3], 16), int(hexcol[3:5], 16), int(hexcol[5:7], 16)
    c = lambda v: max(0, min(255, int(v * f)))
    return "#%02X%02X%02X" % (c(r), c(g), c(b))


def ground_collider(name, rects, y=0.0, friction=0.9):
    """One mesh collider of flat quads (x0, x1, z0, z1) at height y."""
    verts, idx = [], []
    for (x0, x1, z0, z1) in rects:
        b = len(verts)
        verts += [[x0, y, z0], [x1, y, z0], [x1, y, z1], [x0, y, z1]]
        idx += [b, b + 2, b + 1, b, b + 3, b + 2]
    return obj(name, layer=GROUND_LAYER, comps=[{"type": "MeshCollider", "vertices": [r3(v) for v in verts],
                                                   "indices": idx, "friction": friction}])


def environment(sky, ground, fog, fog_start, fog_end, sun_rot, sun_color, intensity=1.1, shadow_strength=0.65):
    return [
        obj("Environment", comps=[{"type": "SceneLighting", "settings": {
            "ambientSky": sky + [1], "ambientGround": ground + [1], "fog": True, "fogColor": fog + [1],
            "fogStart": fog_start, "fogEnd": fog_end}}]),
        obj("Sun", rot=sun_rot, comps=[{"type": "Light", "color": sun_color + [1], "intensity": intensity,
                                       "shadows": True, "shadowStrength": shadow_strength,
                                       "shadowDistance": 70}]),
    ]


FALL_ZONE_HEIGHT = 20
SEA_COLOUR = "#1D5B74"


def fall_zone(y=-16, size=2400):
    return obj("FallZone", [0, y, 0], comps=[
        {"type": "BoxCollider", "isTrigger": True, "size": [size, FALL_ZONE_HEIGHT, size]},
        {"type": "FallZone"}, {"type": "BusFallZone"}])


def fall_zone_top(zone):
    return zone["position"][1] + FALL_ZONE_HEIGHT / 2


def sea(zone, y, centre=(0, 0), size=1400):
    """Open water all round a world, so a bus that leaves the land drops towards water
    rather than an empty sky. It lies below the top of the world's fall zone: the bus
    is counted fallen before it reaches the water, and has no collider to land on."""
    if y >= fall_zone_top(zone):
        raise ValueError("the sea at %.1f m must lie below the fall zone's top (%.1f m)" % (y, fall_zone_top(zone)))
    return obj("Sea", [centre[0], y, centre[1]], comps=[mesh("Plane", [size, 1, size], SEA_COLOUR, shadows=False)])


def bank(name, x0, x1, z0, z1, top, bottom, color):
    """The land's sides down into the sea (drawn only: the fall zone is what a bus meets)."""
    return box(name, [(x0 + x1) / 2, (top + bottom) / 2, (z0 + z1) / 2], [x1 - x0, top - bottom, z1 - z0], color,
               shadows=False)


def camera_stop(shape, size):
    """A collider only rays and sweeps find: the follow camera keeps out of it (a tree's
    crown, a lamp's head over the road) while the bus and traffic pass through it."""
    if shape == "Sphere":
        return {"type": "SphereCollider", "radius": round(size / 2, 3), "queryOnly": True}
    return {"type": "BoxCollider", "size": r3(size), "queryOnly": True}


def pedestrian_figure(name, x, y, z, yaw, shirt, trousers, skin="#D9A77E", hair="#3A2A1E"):
    """A standing person (1.75 m); no collider, so a figure never stops the bus."""
    return obj(name, [x, y, z], [0, yaw, 0], children=[
        box("Legs", [0, 0.45, 0], [0.34, 0.9, 0.22], trousers, static=False),
        box("Torso", [0, 1.2, 0], [0.46, 0.62, 0.26], shirt, static=False),
        sphere("Head", [0, 1.62, 0], 0.26, skin, static=False),
        box("Hair", [0, 1.72, -0.02], [0.24, 0.08, 0.24], hair, static=False, shadows=False),
    ])


# --- route geometry -------------------------------------------------------------------------------

def norm(v):
    l = math.hypot(v[0], v[1])
    return (v[0] / l, v[1] / l)


def fillet_path(corners, radius):
    """Straight legs between corner points, each interior corner rounded with `radius`
    (a number, or a list with one radius per interior corner)."""
    pts = [corners[0]]
    for i in range(1, len(corners) - 1):
        rad = radius[i - 1] if isinstance(radius, (list, tuple)) else radius
        p0, p1, p2 = corners[i - 1], corners[i], corners[i + 1]
        din = norm((p1[0] - p0[0], p1[1] - p0[1]))
        dout = norm((p2[0] - p1[0], p2[1] - p1[1]))
        turn = math.acos(max(-1.0, min(1.0, din[0] * dout[0] + din[1] * dout[1])))
        if turn < 1e-3 or rad <= 0:
            pts.append(p1)
            continue
        t = rad * math.tan(turn / 2)
        a = (p1[0] - din[0] * t, p1[1] - din[1] * t)
        b = (p1[0] + dout[0] * t, p1[1] + dout[1] * t)
        cross = din[0] * dout[1] - din[1] * dout[0]
        n = (-din[1], din[0]) if cross > 0 else (din[1], -din[0])
        c = (a[0] + n[0] * rad, a[1] + n[1] * rad)
        pts.append(a)
        a0 = math.atan2(a[1] - c[1], a[0] - c[0])
        a1 = math.atan2(b[1] - c[1], b[0] - c[0])
        da = a1 - a0
        while da > math.pi:
            da -= 2 * math.pi
        while da < -math.pi:
            da += 2 * math.pi
        steps = max(6, int(abs(da) * rad / 1.0))
        for s in range(1, steps):
            ang = a0 + da * s / steps
            pts.append((c[0] + rad * math.cos(ang), c[1] + rad * math.sin(ang)))
        pts.append(b)
    pts.append(corners[-1])
    return pts


def arc_points(centre, radius, a0, a1, step=1.0):
    """Points on a circle from angle a0 to a1 (radians, either direction)."""
    n = max(2, int(abs(a1 - a0) * radius / step))
    return [(centre[0] + radius * math.cos(a0 + (a1 - a0) * i / n),
             centre[1] + radius * math.sin(a0 + (a1 - a0) * i / n)) for i in range(n + 1)]


def smooth(pts, passes=2):
    """Chaikin corner cutting, ends kept: softens the joins of straight legs and arcs."""
    for _ in range(passes):
        out = [pts[0]]
        for i in range(len(pts) - 1):
            a, b = pts[i], pts[i + 1]
            out.append((0.75 * a[0] + 0.25 * b[0], 0.75 * a[1] + 0.25 * b[1]))
            out.append((0.25 * a[0] + 0.75 * b[0], 0.25 * a[1] + 0.75 * b[1]))
        out.append(pts[-1])
        pts = out
    return pts


def resample(pts, spacing):
    out = [pts[0]]
    carry = 0.0
    for i in range(1, len(pts)):
        a, b = pts[i - 1], pts[i]
        seg = math.hypot(b[0] - a[0], b[1] - a[1])
        if seg < 1e-9:
            continue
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


def point_at(pts, dist):
    """(x, z, heading unit vector) at `dist` metres along a polyline."""
    acc = 0.0
    for i in range(1, len(pts)):
        a, b = pts[i - 1], pts[i]
        seg = math.hypot(b[0] - a[0], b[1] - a[1])
        if seg > 1e-9 and acc + seg >= dist:
            f = (dist - acc) / seg
            return (a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, norm((b[0] - a[0], b[1] - a[1])))
        acc += seg
    a, b = pts[-2], pts[-1]
    return (b[0], b[1], norm((b[0] - a[0], b[1] - a[1])))


def yaw_of(d):
    return math.degrees(math.atan2(d[0], d[1]))


def right_of(d):
    return (-d[1], d[0])


# --- drivable surfaces (for heights and the on-ground check) --------------------------------------

class Surface:
    """A drivable rectangle; its height is flat or a linear ramp along x or z."""

    def __init__(self, x0, x1, z0, z1, y0=0.0, y1=None, axis=None):
        self.x0, self.x1, self.z0, self.z1 = min(x0, x1), max(x0, x1), min(z0, z1), max(z0, z1)
        self.y0, self.y1, self.axis = y0, (y0 if y1 is None else y1), axis
        self.ends = (x0, x1) if axis == "x" else (z0, z1)

    def contains(self, x, z, margin=0.0):
        return self.x0 - margin <= x <= self.x1 + margin and self.z0 - margin <= z <= self.z1 + margin

    def height(self, x, z):
        if self.axis is None or self.y0 == self.y1:
            return self.y0
        t = x if self.axis == "x" else z
        a, b = self.ends
        f = max(0.0, min(1.0, (t - a) / (b - a)))
        return self.y0 + (self.y1 - self.y0) * f


def surface_height(surfaces, x, z):
    hs = [s.height(x, z) for s in surfaces if s.contains(x, z)]
    return max(hs) if hs else None


def ramp_object(name, s, width, color, thickness=0.6, stripe=None, fill=None):
    """A sloped slab whose top runs from height y0 at the surface's first end to y1 at
    the other (a pitched box with its collider), on stepped earth so it never floats."""
    a, b = s.ends
    run = b - a
    rise = s.y1 - s.y0
    length = math.hypot(run, rise)
    ang = math.degrees(math.atan(rise / run))
    mid_t = (a + b) / 2
    mid_y = (s.y0 + s.y1) / 2 - (thickness / 2) * math.cos(math.radians(ang))
    off = (thickness / 2) * math.sin(math.radians(ang))
    kids = []
    if s.axis == "z":
        cx = (s.x0 + s.x1) / 2
        pos = [cx, mid_y, mid_t + off]
        size = [width, thickness, length]
        rot = [-ang, 0, 0]
        if stripe:
            kids.append(box("Stripe", [0, thickness / 2 + 0.006, 0], [0.18, 0.02, length - 1], stripe, shadows=False))
    else:
        cz = (s.z0 + s.z1) / 2
        pos = [mid_t + off, mid_y, cz]
        size = [length, thickness, width]
        rot = [0, 0, ang]
        if stripe:
            kids.append(box("Stripe", [0, thickness / 2 + 0.006, 0], [length - 1, 0.02, 0.18], stripe, shadows=False))
    slab = obj(name, pos, rot, layer=GROUND_LAYER, comps=[mesh("Box", size, color, shadows=False),
                                                          {"type": "BoxCollider", "size": r3(size)}], children=kids)
    earth = []
    if fill:
        lo, hi = min(a, b), max(a, b)
        t = lo
        k = 0
        while t < hi - 0.01:
            seg = min(3.0, hi - t)
            top = s.height(*((t + seg / 2, cz) if s.axis == "x" else (cx, t + seg / 2))) - 0.35
            if top > 0.05:
                if s.axis == "x":
                    earth.append(box("Earth_%d" % k, [t + seg / 2, top / 2, cz], [seg + 0.02, top, width + 0.4], fill,
                                     shadows=False))
                else:
                    earth.append(box("Earth_%d" % k, [cx, top / 2, t + seg / 2], [width + 0.4, top, seg + 0.02], fill,
                                     shadows=False))
            t += seg
            k += 1
    return group(name + "Ramp", [slab] + earth)


# --- level templates ------------------------------------------------------------------------------

class Level:
    """One level: a route (dense polyline in x, z), its finish and its set pieces."""

    def __init__(self, num, dense, gate_width=9.0, stops=(), gates=(), bay=None, note=""):
        self.num = num
        self.dense = dense
        self.gate_width = gate_width
        self.stops = list(stops)    # distances along the route
        self.gates = list(gates)    # (distance along the route, clear width, style)
        self.bay = bay              # (distance along the route, side +1 right / -1 left)
        self.note = note

    def length(self):
        return path_length(self.dense)


def finish_gate(x, y, z, heading, width):
    half = width / 2
    return obj("EndPoint", [x, y, z], [0, yaw_of(heading) - 90, 0],
               comps=[{"type": "BoxCollider", "isTrigger": True, "center": [0, 2, 0], "size": [4, 4, width - 1]},
                      {"type": "FinishPoint", "Arrow": "./Arrow"}],
               children=[
                   obj("FinishLine", [0, 0.035, 0], comps=[mesh("Box", [1.2, 0.02, width - 0.6], "#F4F4F0",
                                                                shadows=False, static=False)]),
                   obj("PostLeft", [0, 2.5, -(half + 0.4)], comps=[mesh("Cylinder", [0.3, 5, 0.3], "#E8E8E8",
                                                                        static=False)]),
                   obj("PostRight", [0, 2.5, half + 0.4], comps=[mesh("Cylinder", [0.3, 5, 0.3], "#E8E8E8",
                                                                      static=False)]),
                   obj("Banner", [0, 4.6, 0], comps=[mesh("Box", [0.2, 0.9, width + 1.4], "#2FA84F", static=False)]),
                   obj("Arrow", [0, 7.2, 0], children=[
                       obj("Head", [0, 0, 0], [45, 0, 0], comps=[mesh("Box", [0.4, 1.6, 1.6], "#FFD23F",
                                                                      static=False)]),
                       obj("Shaft", [0, 1.3, 0], comps=[mesh("Box", [0.4, 1.6, 0.7], "#FFD23F", static=False)]),
                   ]),
               ])


def bus_stop(name, x, y, z, heading, kerb_offset):
    """A stop trigger over the lane with its painted box, and a shelter on the kerb side."""
    yaw = yaw_of(heading)
    return obj(name, [x, y, z], [0, yaw, 0], comps=[
        {"type": "BoxCollider", "isTrigger": True, "center": [0, 1.5, 0], "size": [3.6, 3, 2]},
        {"type": "BusStop"}], children=[
        box("StopBox", [0, 0.012, 0], [3.0, 0.02, 14.0], "#E9C23A", shadows=False, static=False),
        box("StopBoxInner", [0, 0.016, 0], [2.6, 0.02, 13.6], "#3A3D42", shadows=False, static=False),
        box("StopWord", [0, 0.02, -2.0], [1.6, 0.02, 0.5], "#E9C23A", shadows=False, static=False),
        group("Shelter", [
            box("Roof", [0, 2.6, 0], [1.8, 0.12, 5], "#2E6FA8", static=False),
            box("Back", [-0.8, 1.3, 0], [0.08, 2.5, 5], "#A8C8E0", static=False, shadows=False),
            box("Bench", [-0.4, 0.45, 0], [0.5, 0.1, 3.2], "#8A6A48", static=False),
            box("Sign", [0.6, 2.2, 2.7], [0.06, 0.8, 0.8], "#2E6FA8", static=False),
            box("SignPole", [0.6, 1.1, 2.7], [0.1, 2.2, 0.1], "#50555C", static=False),
        ], pos=[-kerb_offset, 0.0, 0]),
    ])


def gate_pair(name, x, y, z, heading, clear, style):
    """Two obstacles either side of the lane leaving `clear` metres between them."""
    yaw = yaw_of(heading)
    kids = []
    if style == "barrier":  # striped road blocks
        for s in (-1, 1):
            kids.append(box("Block_%d" % (s > 0), [s * (clear / 2 + 1.0), 0.5, 0], [2.0, 1.0, 0.7], "#D9D6CC",
                            collider=True, static=False, children=[
                                box("Stripe", [0, 0.15, 0], [1.4, 0.25, 0.72], "#C23B2F", static=False,
                                    shadows=False)]))
    else:  # cones and bollards
        for s in (-1, 1):
            kids.append(cyl("Bollard_%d" % (s > 0), [s * (clear / 2 + 0.25), 0.55, 0], 0.5, 1.1, "#F08A24",
                            collider=True, static=False, children=[
                                cyl("Band", [0, 0.2, 0], 0.52, 0.18, "#F4F4F0", static=False, shadows=False)]))
            for k in (1, 2):
                kids.append(cyl("Cone", [s * (clear / 2 + 0.25 + 0.9 * k), 0.35, 0], 0.45, 0.7, "#F08A24",
                                collider=True, static=False))
    kids.append(box("Line", [0, 0.012, 0], [clear, 0.02, 0.3], "#F4F4F0", shadows=False, static=False))
    return obj(name, [x, y, z], [0, yaw, 0], children=kids)


def parking_bay(name, x, y, z, heading, side, offset=9.0):
    """A reversing bay beside the route (side +1 right, -1 left), painted lines and cones
    at its back: an optional test of skill, the level finishes without it."""
    r = right_of(heading)
    cx, cz = x + r[0] * side * offset, z + r[1] * side * offset
    away = -side  # local -x is the right-hand side
    kids = [
        box("BayFloor", [0, 0.011, 0], [13.0, 0.02, 3.6], "#4A4E55", shadows=False, static=False),
        box("LineA", [0, 0.016, -1.9], [13.0, 0.02, 0.15], "#F4F4F0", shadows=False, static=False),
        box("LineB", [0, 0.016, 1.9], [13.0, 0.02, 0.15], "#F4F4F0", shadows=False, static=False),
        box("Back", [away * 6.4, 0.016, 0], [0.15, 0.02, 3.95], "#E9C23A", shadows=False, static=False),
        box("Sign", [away * 7.4, 2.0, 0], [0.06, 0.7, 0.7], "#2E6FA8", static=False, children=[
            box("P", [0.04, 0, 0], [0.02, 0.45, 0.3], "#F4F4F0", static=False, shadows=False)]),
        box("SignPole", [away * 7.4, 0.9, 0], [0.1, 1.8, 0.1], "#50555C", static=False),
    ]
    for k, dz in enumerate((-1.5, 1.5)):
        kids.append(cyl("Cone_%d" % k, [away * 6.9, 0.35, dz], 0.45, 0.7, "#F08A24", collider=True, static=False))
    return obj(name, [cx, y, cz], [0, yaw_of(heading), 0], children=kids)


def route_arrows(dense, y_at, spacing=45.0):
    """Big arrows painted on the road: one soon after the start, then every `spacing`
    metres and one before each bend, so the way ahead is readable from the cab."""
    L = path_length(dense)
    marks = [12.0]
    d = 12.0 + spacing
    while d < L - 20:
        marks.append(d)
        d += spacing
    # before a bend: where the heading starts to swing within the next 10 m
    pts = resample(dense, 2.0)
    for i in range(5, len(pts) - 5):
        a = norm((pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1]))
        b = norm((pts[i + 5][0] - pts[i + 4][0], pts[i + 5][1] - pts[i + 4][1]))
        if a[0] * b[0] + a[1] * b[1] < 0.9:
            at = max(0.0, i * 2.0 - 6.0)
            if all(abs(at - m) > 18 for m in marks) and at < L - 15:
                marks.append(at)
    kids = []
    for k, m in enumerate(sorted(marks)):
        x, z, h = point_at(dense, m)
        kids.append(obj("Arrow_%d" % k, [x, y_at(x, z) + ROAD_TOP + 0.07, z], [0, yaw_of(h) - 90, 0], comps=[
            {"type": "MeshRenderer", "primitive": "Plane", "size": [6, 1, 2.2], "material": "materials/route_arrow",
             "castShadows": False},
            {"type": "BoxCollider", "size": [6, 3, 2.6], "isTrigger": True},
            {"type": "Arrow"}]))
    return obj("RouteArrows", children=kids)


def pedestrians(paths):
    """Walkers on closed sidewalk loops (out along one line, back along another)."""
    kids = []
    for i, (a, b, y, off) in enumerate(paths):
        ax, az = a
        bx, bz = b
        d = norm((bx - ax, bz - az))
        n = (-d[1] * off, d[0] * off)
        L = math.hypot(bx - ax, bz - az)
        k = max(2, int(L / 20))
        out = [(ax + (bx - ax) * j / k, az + (bz - az) * j / k) for j in range(k + 1)]
        back = [(p[0] + n[0], p[1] + n[1]) for p in reversed(out)]
        pts = [[round(x, 3), y, round(z, 3)] for (x, z) in out + back]
        kids.append(obj("Walk_%d" % i, comps=[{"type": "Spline", "points": pts, "closed": True},
                                             {"type": "PedestriansPath"}]))
    return obj("Pedestrians", comps=[{"type": "PedestriansManager", "Config": "Props/PedestriansConfig"}],
               children=kids)


def level_template(level, surfaces, start_height=1.2):
    name = "Level_%03d" % level.num
    dense = level.dense
    pts = resample(dense, 3.0)

    def y_at(x, z):
        h = surface_height(surfaces, x, z)
        return 0.0 if h is None else h

    sx, sz = dense[0]
    d0 = norm((dense[1][0] - sx, dense[1][1] - sz))
    start = obj("StartPos", [sx, y_at(sx, sz) + start_height, sz], [0, yaw_of(d0), 0], children=[
        obj("Marker", [0, -start_height + ROAD_TOP + 0.02, 0],
            comps=[mesh("Cylinder", [2.4, 0.04, 2.4], "#FFD23F", shadows=False, static=False)]),
        obj("MarkerNose", [0, -start_height + ROAD_TOP + 0.03, 1.6], [0, 45, 0],
            comps=[mesh("Box", [0.7, 0.04, 0.7], "#FFD23F", shadows=False, static=False)]),
    ])
    route = obj("Route", comps=[
        {"type": "Spline", "points": [[round(x, 3), round(y_at(x, z) + ROAD_TOP + ROUTE_LIFT - 0.02, 3),
                                       round(z, 3)] for (x, z) in pts]},
        {"type": "MeshRenderer", "material": "materials/world_route", "castShadows": False},
        {"type": "PathMesh", "width": 3, "uvTile": 5, "sampleSpacing": 1},
        {"type": "SplineArrow"},
    ])
    # the finish stands a few metres before the route's end, so the bus meets it square
    L = level.length()
    fx, fz, fd = point_at(dense, L - 3.0)
    children = [start, route, route_arrows(dense, y_at), finish_gate(fx, y_at(fx, fz), fz, fd, level.gate_width)]
    for i, d in enumerate(level.stops):
        x, z, h = point_at(dense, d)
        children.append(bus_stop("BusStop_%d" % i, x, y_at(x, z), z, h, 4.2))
    for i, (d, clear, style) in enumerate(level.gates):
        x, z, h = point_at(dense, d)
        children.append(gate_pair("Gate_%d" % i, x, y_at(x, z), z, h, clear, style))
    if level.bay:
        d, side = level.bay
        x, z, h = point_at(dense, d)
        children.append(parking_bay("ReverseBay", x, y_at(x, z), z, h, side))
    return {
        "name": name,
        "components": [{"type": "Level", "StartPos": name + "/StartPos", "EndPoints": name + "/EndPoint",
                        "Spline": name + "/Route", "PathMesh": name + "/Route", "PathWidth": 3, "UvTile": 5}],
        "children": children,
    }


# --- checks ---------------------------------------------------------------------------------------

def collect_footprints(o, origin=(0, 0, 0), yaw=0.0, out=None, tag=""):
    """Horizontal footprints (name, x0, x1, z0, z1, top) of every solid collider that is
    not a drivable surface. Objects may be turned about y by multiples of 90 degrees or,
    for small gate pieces, any angle (their footprint is then a bounding square)."""
    if out is None:
        out = []
    p = o.get("position", [0, 0, 0])
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    # local (x, z) turned by the parent's yaw (a yaw of psi maps local +z to (sin psi, cos psi))
    wx = origin[0] + p[0] * c + p[2] * s
    wz = origin[2] - p[0] * s + p[2] * c
    pos = (wx, origin[1] + p[1], wz)
    rot = o.get("rotation", [0, 0, 0])
    here_yaw = yaw + rot[1]
    for comp in o.get("components", []):
        t = comp["type"]
        if t not in ("BoxCollider", "CapsuleCollider") or comp.get("isTrigger"):
            continue
        if o.get("layer") == GROUND_LAYER:
            continue
        if t == "BoxCollider":
            sx, sy, sz = comp["size"]
            cc = comp.get("center", [0, 0, 0])
            k = abs(math.cos(math.radians(here_yaw)))
            m = abs(math.sin(math.radians(here_yaw)))
            ex = (sx * k + sz * m) / 2
            ez = (sx * m + sz * k) / 2
            out.append((tag + o["name"], pos[0] + cc[0] - ex, pos[0] + cc[0] + ex, pos[2] + cc[2] - ez,
                        pos[2] + cc[2] + ez, pos[1] + cc[1] + sy / 2))
        else:
            rr = comp["radius"]
            out.append((tag + o["name"], pos[0] - rr, pos[0] + rr, pos[2] - rr, pos[2] + rr,
                        pos[1] + comp["height"] / 2))
    for ch in o.get("children", []):
        collect_footprints(ch, pos, here_yaw, out, tag)
    return out


def low_kerbs(o, out=None):
    """Raised drivable-layer pieces (sidewalks, islands' kerbs) a bus should not climb."""
    if out is None:
        out = []
    p = o.get("position", [0, 0, 0])
    if o.get("layer") == GROUND_LAYER and not o.get("rotation"):
        for comp in o.get("components", []):
            if comp["type"] == "BoxCollider" and p[1] + comp["size"][1] / 2 > 0.1 and p[1] < 0.5:
                sx, _, sz = comp["size"]
                out.append((o["name"], p[0] - sx / 2, p[0] + sx / 2, p[2] - sz / 2, p[2] + sz / 2, 0.15))
    for ch in o.get("children", []):
        low_kerbs(ch, out)
    return out


def check_levels(world_name, world_doc, levels, templates, surfaces, traffic_paths=(), gate_margin=0.3):
    """Every route: on a drivable surface with land around it, clear of solid objects
    (kerbs by a hand's breadth, tall things by more), of traffic, and through its gates."""
    problems = []
    boxes = []
    for o in world_doc["objects"]:
        if o["name"] == "Traffic":
            continue
        collect_footprints(o, out=boxes)
        low_kerbs(o, boxes)
    for lv in levels:
        tpl = templates[lv.num]
        own = []
        for ch in tpl["children"]:
            if ch["name"].startswith("Gate_") or ch["name"] == "ReverseBay":
                collect_footprints(ch, out=own, tag="gate:" if ch["name"].startswith("Gate_") else "bay:")
        tag = "Level_%03d" % lv.num
        pts = resample(lv.dense, 1.0)
        bad = set()
        for (x, z) in pts:
            ring = [(x + 2.2 * math.cos(a * math.pi / 4), z + 2.2 * math.sin(a * math.pi / 4)) for a in range(8)]
            if any(surface_height(surfaces, rx, rz) is None for (rx, rz) in ring) and "ground" not in bad:
                bad.add("ground")
                problems.append("%s: route at (%.1f, %.1f) has no ground within 2.2 m" % (tag, x, z))
            for (name, x0, x1, z0, z1, top) in boxes + own:
                if name.startswith("gate:") or name.startswith("GateTower"):
                    m = BUS_HALF + gate_margin
                elif top < 0.6:
                    m = BUS_HALF + 0.4
                else:
                    m = BUS_HALF + 1.2
                if x0 - m <= x <= x1 + m and z0 - m <= z <= z1 + m and name not in bad:
                    bad.add(name)
                    problems.append("%s: '%s' too close to the route at (%.1f, %.1f)" % (tag, name, x, z))
            for tp in traffic_paths:
                if any(math.hypot(x - q[0], z - q[1]) < 4.5 for q in tp) and "traffic" not in bad:
                    bad.add("traffic")
                    problems.append("%s: traffic loop crosses the route at (%.1f, %.1f)" % (tag, x, z))
        # a route must not fold back on itself within the autopilot's lookahead
        for i in range(len(pts) - 30):
            for j in range(i + 30, len(pts), 3):
                if math.hypot(pts[i][0] - pts[j][0], pts[i][1] - pts[j][1]) < 8 and "self" not in bad:
                    bad.add("self")
                    problems.append("%s: route passes within 8 m of itself at (%.1f, %.1f)" % (tag, *pts[i]))
    return ["%s: %s" % (world_name, p) for p in problems]


def write(path, doc):
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def write_world(name, doc, levels, templates):
    write(os.path.join(ASSETS, "scenes", name + ".json"), doc)
    for lv in levels:
        write(os.path.join(ASSETS, "Level", "Level_%03d.json" % lv.num), templates[lv.num])
        print("%s Level_%03d: route %.0f m %s" % (name, lv.num, lv.length(), lv.note))


def lane_route(nodes, lane, radius, rings=(), ring_radius=13.5):
    """A route along axis-aligned roads through `nodes` (road-centre points: start,
    junctions, end), keeping `lane` metres right of each centre line. Corners are
    rounded with `radius`; at a junction listed in `rings` the route goes round the
    roundabout instead, with the island on its left."""
    def heading(a, b):
        return norm((b[0] - a[0], b[1] - a[1]))

    legs = [heading(nodes[i], nodes[i + 1]) for i in range(len(nodes) - 1)]
    r0 = right_of(legs[0])
    corners = [(nodes[0][0] + r0[0] * lane, nodes[0][1] + r0[1] * lane)]
    radii = []
    for j in range(1, len(nodes) - 1):
        c = nodes[j]
        din, dout = legs[j - 1], legs[j]
        rin, rout = right_of(din), right_of(dout)
        if tuple(map(float, c)) in [tuple(map(float, r)) for r in rings]:
            t = math.sqrt(ring_radius ** 2 - lane ** 2)
            pin = (c[0] - din[0] * t + rin[0] * lane, c[1] - din[1] * t + rin[1] * lane)
            pout = (c[0] + dout[0] * t + rout[0] * lane, c[1] + dout[1] * t + rout[1] * lane)
            a0 = math.atan2(pin[1] - c[1], pin[0] - c[0])
            a1 = math.atan2(pout[1] - c[1], pout[0] - c[0])
            while a1 >= a0:
                a1 -= 2 * math.pi
            n = max(2, int(math.ceil((a0 - a1) / math.radians(24))))
            corners.append(pin)
            radii.append(4.0)
            for k in range(1, n):
                a = a0 - (a0 - a1) * k / n
                corners.append((c[0] + ring_radius * math.cos(a), c[1] + ring_radius * math.sin(a)))
                radii.append(ring_radius * 0.9)
            corners.append(pout)
            radii.append(4.0)
        elif abs(din[0] * dout[0] + din[1] * dout[1]) > 0.99:
            continue  # straight over the junction
        else:
            # where the incoming and outgoing lane lines cross
            if abs(din[0]) < 1e-6:
                corners.append((c[0] + rin[0] * lane, c[1] + rout[1] * lane))
            else:
                corners.append((c[0] + rout[0] * lane, c[1] + rin[1] * lane))
            radii.append(radius)
    rl = right_of(legs[-1])
    corners.append((nodes[-1][0] + rl[0] * lane, nodes[-1][1] + rl[1] * lane))
    return fillet_path(corners, radii)


def roundabout(name, c, island, outer, asphalt, kerb, grass, centre_piece=None):
    """A round junction: an asphalt disc a centimetre over the crossing roads (so the two
    never fight for the same depth), a kerbed grass island with a collider, ring lines."""
    x, z = c
    kids = [obj("Disc", [x, ROAD_TOP - 0.09, z], comps=[mesh("Cylinder", [outer * 2, 0.2, outer * 2], asphalt,
                                                              shadows=False)]),
            obj("RingLine", [x, ROAD_TOP + 0.016, z], comps=[mesh("Cylinder", [island * 2 + 1.4, 0.02, island * 2 + 1.4],
                                                                  "#E8E8E0", shadows=False)]),
            obj("RingLineGap", [x, ROAD_TOP + 0.02, z], comps=[mesh("Cylinder", [island * 2 + 1.0, 0.02,
                                                                             island * 2 + 1.0], asphalt,
                                                                    shadows=False)]),
            obj("Island", [x, 0.15, z], comps=[mesh("Cylinder", [island * 2, 0.3, island * 2], kerb),
                                               {"type": "BoxCollider", "size": [island * 1.38, 0.3, island * 1.38]}],
                children=[obj("Grass", [0, 0.16, 0], comps=[mesh("Cylinder", [island * 2 - 0.6, 0.04,
                                                                             island * 2 - 0.6], grass,
                                                                    shadows=False)])])]
    if centre_piece:
        kids.append(centre_piece)
    return group(name, kids)
