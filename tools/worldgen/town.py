"""A street-grid town from a table: roads along x and z, the blocks between them
filled by style (terraced houses, detached houses with gardens, a square, a park,
a car park), sidewalks that stop short of the junctions so a bus can round the
corner, lamps, trees, markings, parked cars and standing people. The old town
and the suburb are two tables over this one builder."""
import math
import random

from kit import (GROUND_LAYER, ROAD_TOP, Surface, box, camera_stop, cyl, group, mesh, obj, pedestrian_figure, shade,
                 sphere)


class Town:
    def __init__(self, spec, seed):
        self.s = spec
        self.rnd = random.Random(seed)
        self.xroads = spec["xroads"]  # (name, z centre, width, x0, x1)
        self.zroads = spec["zroads"]  # (name, x centre, width, z0, z1)
        self.keep_out = []            # rectangles the fill must leave empty (routes' set pieces)
        self.walks = []               # pedestrian loops: (from (x, z), to (x, z), height, width)

    # --- geometry ---------------------------------------------------------------------------------
    def road_rects(self):
        out = []
        for (n, zc, w, x0, x1) in self.xroads:
            out.append((n, x0, x1, zc - w / 2, zc + w / 2, "x"))
        for (n, xc, w, z0, z1) in self.zroads:
            out.append((n, xc - w / 2, xc + w / 2, z0, z1, "z"))
        return out

    def on_road(self, x, z, margin=0.0):
        return any(x0 - margin <= x <= x1 + margin and z0 - margin <= z <= z1 + margin
                   for (_, x0, x1, z0, z1, _) in self.road_rects())

    def blocks(self):
        """Rectangles between neighbouring roads (inner edges), with their grid index."""
        xs = sorted(self.zroads, key=lambda r: r[1])
        zs = sorted(self.xroads, key=lambda r: r[1])
        out = {}
        for i in range(len(xs) - 1):
            for j in range(len(zs) - 1):
                x0 = xs[i][1] + xs[i][2] / 2
                x1 = xs[i + 1][1] - xs[i + 1][2] / 2
                z0 = zs[j][1] + zs[j][2] / 2
                z1 = zs[j + 1][1] - zs[j + 1][2] / 2
                out[(i, j)] = (x0, x1, z0, z1)
        return out

    def blocked(self, x0, x1, z0, z1, pad=0.0):
        return any(not (x1 + pad < a or x0 - pad > b or z1 + pad < c or z0 - pad > d)
                   for (a, b, c, d) in self.keep_out)

    # --- pieces -----------------------------------------------------------------------------------
    def roads_and_markings(self):
        s = self.s
        roads, marks = [], []
        for (n, x0, x1, z0, z1, axis) in self.road_rects():
            roads.append(obj(n, [(x0 + x1) / 2, ROAD_TOP - 0.1, (z0 + z1) / 2], layer=GROUND_LAYER,
                             comps=[mesh("Box", [x1 - x0, 0.2, z1 - z0], s["asphalt"], shadows=False),
                                    {"type": "BoxCollider", "size": [x1 - x0, 0.2, z1 - z0]}]))
        rects = self.road_rects()
        for (n, x0, x1, z0, z1, axis) in rects:
            others = [(a, b, c, d) for (m, a, b, c, d, _) in rects if m != n]
            width = (z1 - z0) if axis == "x" else (x1 - x0)
            if width < s.get("dash_min_width", 8):
                continue
            cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
            lo, hi = (x0, x1) if axis == "x" else (z0, z1)
            t = lo + 4
            while t < hi - 4:
                px, pz = (t, cz) if axis == "x" else (cx, t)
                near_zebra = any(zr == n and abs(zt - t) < 4 for (zr, zt) in s.get("zebras", []))
                near_ring = any(math.hypot(px - rx, pz - rz) < rr + 1 for (rx, rz, rr) in s.get("no_dash_circles", []))
                if not near_zebra and not near_ring and not any(
                        a - 3 <= px <= b + 3 and c - 3 <= pz <= d + 3 for (a, b, c, d) in others):
                    size = [3, 0.02, 0.16] if axis == "x" else [0.16, 0.02, 3]
                    marks.append(box("Dash", [px, ROAD_TOP + 0.006, pz], size, s["dash"], shadows=False))
                t += 7
        # zebra crossings a few metres back from the chosen junctions
        for (road, t) in s.get("zebras", []):
            for (n, x0, x1, z0, z1, axis) in rects:
                if n != road:
                    continue
                width = (z1 - z0) if axis == "x" else (x1 - x0)
                k = int(width / 1.1) - 1
                for i in range(k):
                    off = -width / 2 + 1.0 + i * 1.1
                    if axis == "x":
                        marks.append(box("Zebra", [t, ROAD_TOP + 0.007, (z0 + z1) / 2 + off], [3, 0.02, 0.55],
                                         s["zebra"], shadows=False))
                    else:
                        marks.append(box("Zebra", [(x0 + x1) / 2 + off, ROAD_TOP + 0.007, t], [0.55, 0.02, 3],
                                         s["zebra"], shadows=False))
        return group("Roads", roads), group("Markings", marks)

    def sidewalks(self, block, cut, skip=""):
        """Four raised strips round a block, stopped `cut` metres short of each corner."""
        s = self.s
        w = s["sidewalk"]
        x0, x1, z0, z1 = block
        out = []
        h = 0.15
        strips = [
            ("s", x0 + cut, x1 - cut, z0, z0 + w), ("n", x0 + cut, x1 - cut, z1 - w, z1),
            ("w", x0, x0 + w, z0 + cut, z1 - cut), ("e", x1 - w, x1, z0 + cut, z1 - cut),
        ]
        for (side, a, b, c, d) in strips:
            if side in skip:
                continue
            if b - a < 2 or d - c < 2:
                continue
            out.append(obj("Sidewalk", [(a + b) / 2, h / 2, (c + d) / 2], layer=GROUND_LAYER,
                           comps=[mesh("Box", [b - a, h, d - c], s["pavement"], shadows=False),
                                  {"type": "BoxCollider", "size": [round(b - a, 3), h, round(d - c, 3)]}]))
            # a darker kerb stone along the street side
            if d - c < b - a:
                kz = c + 0.1 if abs(c - z0) < 1e-6 else d - 0.1
                out.append(box("KerbStone", [(a + b) / 2, h / 2 + 0.01, kz], [b - a, h, 0.2], s["kerb"],
                               shadows=False))
            else:
                kx = a + 0.1 if abs(a - x0) < 1e-6 else b - 0.1
                out.append(box("KerbStone", [kx, h / 2 + 0.01, (c + d) / 2], [0.2, h, d - c], s["kerb"],
                               shadows=False))
        return out

    def lamp(self, name, x, z, facing):
        s = self.s
        h = s.get("lamp_height", 5.0)
        fx, fz = facing
        return cyl(name, [x, h / 2, z], 0.18, h, s["lamp_pole"], collider=True, children=[
            box("Arm", [fx * 0.5, h / 2, fz * 0.5], [0.12 + abs(fx) * 1.0, 0.12, 0.12 + abs(fz) * 1.0],
                s["lamp_pole"]),
            box("Lantern", [fx * 0.95, h / 2 - 0.25, fz * 0.95], [0.45, 0.4, 0.45], s["lamp_pole"], children=[
                box("Glass", [0, -0.06, 0], [0.48, 0.22, 0.48], s["lamp_light"], shadows=False)],
                comps=[camera_stop("Box", [0.48, 0.4, 0.48])]),
        ])

    def tree(self, name, x, z, scale=1.0, kind=None):
        s = self.s
        kind = kind or s.get("tree", "round")
        trunk_h = 2.2 * scale
        if kind == "pine":
            kids = [obj("Crown", [0, trunk_h * 0.5 + 1.6 * scale, 0],
                        comps=[mesh("Cylinder", [3.2 * scale, 3.2 * scale, 3.2 * scale], s["leaf"]),
                               camera_stop("Box", [3.2 * scale, 3.2 * scale, 3.2 * scale])]),
                    obj("Crown2", [0, trunk_h * 0.5 + 3.4 * scale, 0],
                        comps=[mesh("Cylinder", [2.2 * scale, 2.6 * scale, 2.2 * scale], shade(s["leaf"], 1.1)),
                               camera_stop("Box", [2.2 * scale, 2.6 * scale, 2.2 * scale])]),
                    obj("Tip", [0, trunk_h * 0.5 + 4.9 * scale, 0],
                        comps=[mesh("Cylinder", [1.1 * scale, 1.8 * scale, 1.1 * scale], shade(s["leaf"], 1.2)),
                               camera_stop("Box", [1.1 * scale, 1.8 * scale, 1.1 * scale])])]
        else:
            leaf = self.rnd.choice(s.get("leaves", [s["leaf"]]))
            # the crowns stop the camera, not the bus: a street tree's crown hangs over the kerb
            kids = [sphere("Crown", [0, trunk_h * 0.5 + 1.5 * scale, 0], 3.6 * scale, leaf,
                           comps=[camera_stop("Sphere", 3.6 * scale)]),
                    sphere("Crown2", [0.6 * scale, trunk_h * 0.5 + 2.4 * scale, 0.3 * scale], 2.4 * scale,
                           shade(leaf, 1.12), comps=[camera_stop("Sphere", 2.4 * scale)])]
        return cyl(name, [x, trunk_h / 2, z], 0.34 * scale, trunk_h, s["trunk"], collider=True, children=kids)

    def terrace_house(self, name, x0, x1, z0, z1, face, h):
        """A town house filling the rectangle, front on side `face` ('n','s','e','w')."""
        s = self.s
        r = self.rnd
        w, d = x1 - x0, z1 - z0
        wall = r.choice(s["walls"])
        roof = r.choice(s["roofs"])
        kids = []
        floors = max(2, int(h / 3.2))
        along_x = face in ("n", "s")
        for f in range(1, floors):
            y = -h / 2 + f * 3.2 + 1.2
            kids.append(box("Windows", [0, y, 0], [w + 0.06, 1.3, d + 0.06], s["glass"], shadows=False))
        # the shop floor: a darker band with a door or shop window
        kids.append(box("ShopFront", [0, -h / 2 + 1.4, 0], [w + 0.04, 2.6, d + 0.04], shade(wall, 0.7),
                        shadows=False))
        if s.get("awnings") and r.random() < 0.5:
            aw = r.choice(s["awnings"])
            if along_x:
                dz = (d / 2 + 0.6) * (1 if face == "n" else -1)
                kids.append(box("Awning", [0, -h / 2 + 3.0, dz], [w * 0.8, 0.12, 1.2], aw, rot=[8 * (1 if face == "n" else -1), 0, 0]))
            else:
                dx = (w / 2 + 0.6) * (1 if face == "e" else -1)
                kids.append(box("Awning", [dx, -h / 2 + 3.0, 0], [1.2, 0.12, d * 0.8], aw, rot=[0, 0, -8 * (1 if face == "e" else -1)]))
        style = s.get("roof_style", "pitched")
        if style == "pitched":
            span = d if along_x else w
            length = w if along_x else d
            rise = span * 0.32
            pitch = math.degrees(math.atan2(rise, span / 2))
            slope = math.hypot(rise, span / 2) + 0.3
            for sg in (-1, 1):
                if along_x:
                    kids.append(box("Roof", [0, h / 2 + rise / 2, sg * span / 4], [length + 0.3, 0.25, slope], roof,
                                    rot=[sg * pitch, 0, 0]))
                else:
                    kids.append(box("Roof", [sg * span / 4, h / 2 + rise / 2, 0], [slope, 0.25, length + 0.3], roof,
                                    rot=[0, 0, -sg * pitch]))
            gable = [length - 0.1, rise * 0.9, span * 0.5] if along_x else [span * 0.5, rise * 0.9, length - 0.1]
            kids.append(box("Gable", [0, h / 2 + rise * 0.4, 0], gable, wall))
            if r.random() < 0.45:
                kids.append(box("Chimney", [w * 0.25, h / 2 + rise * 0.8, d * 0.2], [0.7, 1.6, 0.7], s["chimney"]))
        else:
            kids.append(box("Parapet", [0, h / 2 + 0.35, 0], [w + 0.2, 0.7, d + 0.2], shade(wall, 0.85)))
            if s.get("snow_roofs"):
                kids.append(box("Snow", [0, h / 2 + 0.72, 0], [w + 0.1, 0.06, d + 0.1], "#F4F6F8", shadows=False))
        return box(name, [(x0 + x1) / 2, h / 2, (z0 + z1) / 2], [w, h, d], wall, collider=True, children=kids)

    def detached_house(self, name, cx, cz, face):
        """A family house with a pitched roof, a door facing the street and a garage."""
        s = self.s
        r = self.rnd
        w, d, h = r.uniform(8, 10.5), r.uniform(7, 9), r.uniform(5.2, 6.4)
        if face in ("e", "w"):
            w, d = d, w
        wall = r.choice(s["walls"])
        roof = r.choice(s["roofs"])
        along_x = face in ("n", "s")
        span = d if along_x else w
        length = w if along_x else d
        rise = span * 0.38
        pitch = math.degrees(math.atan2(rise, span / 2))
        slope = math.hypot(rise, span / 2) + 0.5
        kids = [box("Windows", [0, 0.5, 0], [w + 0.06, 1.1, d + 0.06], s["glass"], shadows=False),
                box("Plinth", [0, -h / 2 + 0.3, 0], [w + 0.08, 0.6, d + 0.08], shade(wall, 0.65), shadows=False)]
        for sg in (-1, 1):
            if along_x:
                kids.append(box("Roof", [0, h / 2 + rise / 2, sg * span / 4], [length + 0.6, 0.25, slope], roof,
                                rot=[sg * pitch, 0, 0]))
            else:
                kids.append(box("Roof", [sg * span / 4, h / 2 + rise / 2, 0], [slope, 0.25, length + 0.6], roof,
                                rot=[0, 0, -sg * pitch]))
        gable = [length - 0.1, rise * 0.9, span * 0.5] if along_x else [span * 0.5, rise * 0.9, length - 0.1]
        kids.append(box("Gable", [0, h / 2 + rise * 0.4, 0], gable, wall))
        fx = {"e": 1, "w": -1}.get(face, 0)
        fz = {"n": 1, "s": -1}.get(face, 0)
        kids.append(box("Door", [fx * (w / 2 + 0.03), -h / 2 + 1.1, fz * (d / 2 + 0.03)],
                        [0.1 if fx else 1.1, 2.2, 1.1 if fx else 0.1], s["door"], shadows=False))
        return box(name, [cx, h / 2, cz], [w, h, d], wall, collider=True, children=kids)

    def parked_car(self, name, x, z, yaw):
        r = self.rnd
        col = r.choice(self.s["cars"])
        return obj(name, [x, 0, z], [0, yaw, 0], comps=[
            {"type": "BoxCollider", "center": [0, 0.75, 0], "size": [1.8, 1.5, 4.3]}], children=[
            box("Body", [0, 0.6, 0], [1.8, 0.7, 4.3], col),
            box("Cabin", [0, 1.2, -0.2], [1.6, 0.55, 2.3], shade(col, 0.9), children=[
                box("Glass", [0, 0.02, 0], [1.64, 0.38, 2.34], self.s["glass"], shadows=False)]),
            box("Wheels", [0, 0.3, 0], [1.86, 0.6, 3.0], "#1E1F21", shadows=False),
        ])

    def people(self, prefix, spots):
        s = self.s
        out = []
        for i, (x, y, z, yaw) in enumerate(spots):
            out.append(pedestrian_figure("%s_%d" % (prefix, i), x, y, z, yaw, self.rnd.choice(s["shirts"]),
                                         self.rnd.choice(s["trousers"])))
        return out

    # --- block fills --------------------------------------------------------------------------------
    def fill_terrace(self, key, blk, cut):
        """Town houses shoulder to shoulder round the block's edge, behind the sidewalk."""
        s = self.s
        x0, x1, z0, z1 = blk
        sw = s["sidewalk"]
        depth = s.get("house_depth", (9, 12))
        hmin, hmax = s.get("house_height", (8, 16))
        out = []
        n = 0
        ix0, ix1, iz0, iz1 = x0 + sw, x1 - sw, z0 + sw, z1 - sw
        c = cut + 0.5
        sides = [("s", ix0 + c, ix1 - c), ("n", ix0 + c, ix1 - c), ("w", iz0 + c, iz1 - c), ("e", iz0 + c, iz1 - c)]
        for face, lo, hi in sides:
            t = lo
            while t < hi - 3:
                wdt = min(self.rnd.uniform(*s.get("house_width", (6, 10))), hi - t)
                dep = self.rnd.uniform(*depth)
                h = self.rnd.uniform(hmin, hmax)
                if face == "s":
                    r = (t, t + wdt, iz0, iz0 + dep)
                elif face == "n":
                    r = (t, t + wdt, iz1 - dep, iz1)
                elif face == "w":
                    r = (ix0, ix0 + dep, t, t + wdt)
                else:
                    r = (ix1 - dep, ix1, t, t + wdt)
                # east and west rows stop where the north and south rows already stand
                if face in ("w", "e"):
                    lo_z, hi_z = iz0 + depth[1], iz1 - depth[1]
                    r = (r[0], r[1], max(r[2], lo_z), min(r[3], hi_z))
                if r[1] - r[0] > 3 and r[3] - r[2] > 3 and not self.blocked(*r, pad=1.0):
                    out.append(self.terrace_house("House_%d_%d_%d" % (key[0], key[1], n), *r, face, h))
                    n += 1
                t += wdt
        # a courtyard tree when the block is deep enough
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        if (ix1 - ix0) > 2 * depth[1] + 6 and (iz1 - iz0) > 2 * depth[1] + 6:
            out.append(self.tree("YardTree_%d_%d" % key, cx, cz, 1.1))
        return out

    def fill_houses(self, key, blk, cut, faces=("s", "n")):
        """Detached houses on plots facing the streets, lawns, hedges and garden trees."""
        s = self.s
        x0, x1, z0, z1 = blk
        sw = s["sidewalk"]
        out = [box("Lawn_%d_%d" % key, [(x0 + x1) / 2, 0.01, (z0 + z1) / 2], [x1 - x0 - 2 * sw, 0.02, z1 - z0 - 2 * sw],
                   s["lawn"], shadows=False)]
        n = 0
        plot = s.get("plot", 16)
        setback = s.get("setback", 9)
        for face in faces:
            along_x = face in ("s", "n")
            lo = (x0 if along_x else z0) + sw + cut + plot / 2
            hi = (x1 if along_x else z1) - sw - cut - plot / 2 + 0.1
            t = lo
            while t < hi:
                depth = {"s": z0 + sw + setback, "n": z1 - sw - setback, "w": x0 + sw + setback,
                         "e": x1 - sw - setback}[face]
                edge = {"s": z0 + sw, "n": z1 - sw, "w": x0 + sw, "e": x1 - sw}[face]
                inward = 1 if face in ("s", "w") else -1
                cx, cz = (t, depth) if along_x else (depth, t)
                fp = (cx - 6, cx + 6, cz - 6, cz + 6)
                if not self.blocked(*fp):
                    out.append(self.detached_house("Home_%d_%d_%d" % (key[0], key[1], n), cx, cz, face))
                    tp = edge + inward * 2.2
                    if self.rnd.random() < 0.7:
                        tx, tz = (t + plot * 0.3, tp) if along_x else (tp, t + plot * 0.3)
                        out.append(self.tree("GardenTree_%d_%d_%d" % (key[0], key[1], n), tx, tz,
                                             self.rnd.uniform(0.8, 1.1)))
                    hp = edge + inward * 0.6
                    if along_x:
                        out.append(box("Hedge", [t - plot * 0.12, 0.5, hp], [plot * 0.45, 1.0, 0.8], s["hedge"],
                                       collider=True))
                    else:
                        out.append(box("Hedge", [hp, 0.5, t - plot * 0.12], [0.8, 1.0, plot * 0.45], s["hedge"],
                                       collider=True))
                    n += 1
                t += plot
        return out

    def fill_square(self, key, blk, cut):
        s = self.s
        x0, x1, z0, z1 = blk
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        sw = s["sidewalk"]
        out = [box("Square_%d_%d" % key, [cx, 0.012, cz], [x1 - x0 - 2 * sw, 0.02, z1 - z0 - 2 * sw], s["square"],
                   shadows=False)]
        # paving pattern
        for k in range(-2, 3):
            out.append(box("Paving", [cx + k * (x1 - x0) / 6, 0.026, cz], [0.3, 0.02, z1 - z0 - 2], s["kerb"],
                           shadows=False))
        out.append(cyl("Fountain", [cx, 0.55, cz], 8, 0.8, shade(s["square"], 0.75), collider=True, children=[
            cyl("Water", [0, 0.38, 0], 7.2, 0.06, "#4E8FB0", shadows=False),
            cyl("Column", [0, 1.6, 0], 0.9, 3.2, shade(s["square"], 0.85)),
            cyl("Bowl", [0, 3.1, 0], 2.6, 0.4, shade(s["square"], 0.8))]))
        for i, (dx, dz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
            out.append(self.tree("SquareTree_%d" % i, cx + dx * (x1 - x0) * 0.33, cz + dz * (z1 - z0) * 0.33, 1.0))
            out.append(self.lamp("SquareLamp_%d" % i, cx + dx * 7, cz + dz * 7, (0, 0)))
        # market stalls along one side
        for i in range(4):
            sx = x0 + 8 + i * ((x1 - x0 - 16) / 3)
            col = self.rnd.choice(s.get("awnings", ["#C23B2F"]))
            out.append(group("Stall_%d" % i, [
                box("Table", [0, 0.85, 0], [3.0, 0.9, 1.6], "#8A6A48", collider=True),
                box("Canopy", [0, 2.5, 0], [3.4, 0.15, 2.2], col),
                box("PoleL", [-1.5, 1.6, 0.9], [0.08, 1.8, 0.08], "#50555C"),
                box("PoleR", [1.5, 1.6, 0.9], [0.08, 1.8, 0.08], "#50555C"),
            ], pos=[sx, 0.0, z1 - 7]))
        # shoppers standing at the stalls
        out += self.people("Shopper", [(x0 + 8 + i * ((x1 - x0 - 16) / 3) + 0.6, 0.0, z1 - 8.6, 0) for i in range(4)])
        return out

    def fill_park(self, key, blk, cut):
        s = self.s
        x0, x1, z0, z1 = blk
        sw = s["sidewalk"]
        out = [box("Park_%d_%d" % key, [(x0 + x1) / 2, 0.01, (z0 + z1) / 2], [x1 - x0 - 2 * sw, 0.02, z1 - z0 - 2 * sw],
                   s["lawn"], shadows=False)]
        n = 0
        x = x0 + sw + 5
        while x < x1 - sw - 4:
            z = z0 + sw + 5
            while z < z1 - sw - 4:
                if self.rnd.random() < 0.55:
                    jx, jz = self.rnd.uniform(-2, 2), self.rnd.uniform(-2, 2)
                    out.append(self.tree("ParkTree_%d_%d_%d" % (key[0], key[1], n), x + jx, z + jz,
                                         self.rnd.uniform(0.9, 1.3)))
                    n += 1
                z += 9
            x += 9
        return out

    def fill_lot(self, key, blk, cut):
        """A car park: painted bays in rows, some cars."""
        s = self.s
        x0, x1, z0, z1 = blk
        sw = s["sidewalk"]
        out = [obj("Lot_%d_%d" % key, [(x0 + x1) / 2, ROAD_TOP - 0.1, (z0 + z1) / 2], layer=GROUND_LAYER,
                   comps=[mesh("Box", [x1 - x0 - 2 * sw, 0.2, z1 - z0 - 2 * sw], shade(s["asphalt"], 1.12),
                               shadows=False),
                          {"type": "BoxCollider", "size": [x1 - x0 - 2 * sw, 0.2, z1 - z0 - 2 * sw]}])]
        rows = [z0 + sw + 8, z1 - sw - 8]
        n = 0
        for rz in rows:
            x = x0 + sw + 6
            while x < x1 - sw - 6:
                out.append(box("BayLine", [x, ROAD_TOP + 0.006, rz], [0.15, 0.02, 5.5], "#F4F4F0", shadows=False))
                if self.rnd.random() < 0.55 and not self.blocked(x, x + 3, rz - 3, rz + 3):
                    out.append(self.parked_car("LotCar_%d_%d_%d" % (key[0], key[1], n), x + 1.4, rz,
                                               self.rnd.choice((0, 180))))
                    n += 1
                x += 2.8
        return out

    # --- street furniture ---------------------------------------------------------------------------
    def street_props(self, blk, key, cut, lamps=True, trees=False, people=0):
        s = self.s
        x0, x1, z0, z1 = blk
        sw = s["sidewalk"]
        out = []
        step = s.get("lamp_step", 24)
        n = 0
        for face in ("s", "n", "w", "e"):
            if face in ("s", "n"):
                lo, hi = x0 + cut + 3, x1 - cut - 3
                line = z0 + sw - 0.45 if face == "s" else z1 - sw + 0.45
            else:
                lo, hi = z0 + cut + 3, z1 - cut - 3
                line = x0 + sw - 0.45 if face == "w" else x1 - sw + 0.45
            facing = {"s": (0, -1), "n": (0, 1), "w": (-1, 0), "e": (1, 0)}[face]
            t = lo
            k = 0
            while t <= hi:
                px, pz = (t, line) if face in ("s", "n") else (line, t)
                if not self.blocked(px - 0.5, px + 0.5, pz - 0.5, pz + 0.5, pad=2.0):
                    if lamps and k % 2 == 0:
                        out.append(self.lamp("Lamp_%d_%d_%d" % (key[0], key[1], n), px, pz, facing))
                    elif trees:
                        out.append(self.tree("StreetTree_%d_%d_%d" % (key[0], key[1], n), px, pz, 0.8))
                    n += 1
                k += 1
                t += step / 2
        for i in range(people):
            face = self.rnd.choice("snwe")
            if face in "sn":
                t0 = self.rnd.uniform(x0 + cut + 1, (x0 + x1) / 2)
                t1 = min(x1 - cut - 1, t0 + self.rnd.uniform(20, 45))
                pz = z0 + sw * 0.3 if face == "s" else z1 - sw * 0.3
                a, b = (t0, pz), (t1, pz)
            else:
                t0 = self.rnd.uniform(z0 + cut + 1, (z0 + z1) / 2)
                t1 = min(z1 - cut - 1, t0 + self.rnd.uniform(20, 45))
                px = x0 + sw * 0.3 if face == "w" else x1 - sw * 0.3
                a, b = (px, t0), (px, t1)
            if math.hypot(b[0] - a[0], b[1] - a[1]) > 8:
                inward = {"s": 1, "n": -1, "w": 1, "e": -1}[face]
                # the return leg lies a little further from the kerb
                off = sw * 0.28 * inward * (1 if face in "sn" else -1)
                self.walks.append((a, b, 0.15, off))
        return out

    def build_blocks(self):
        s = self.s
        cut = s["corner_cut"]
        styles = s["block_styles"]
        fills = {"terrace": self.fill_terrace, "houses": self.fill_houses, "square": self.fill_square,
                 "park": self.fill_park, "lot": self.fill_lot}
        for f in "snwe":
            fills["houses_" + f] = (lambda k, b, c, f=f: self.fill_houses(k, b, c, faces=(f,)))
        blocks, walks, props = [], [], []
        items = sorted(self.blocks().items()) + sorted(s.get("extra_blocks", {}).items())
        for key, blk in items:
            style = styles.get(key, s["default_style"])
            if style == "none":
                continue
            walks += self.sidewalks(blk, cut, s.get("open_sides", {}).get(key, ""))
            blocks += fills[style](key, blk, cut)
            if style != "square":
                props += self.street_props(blk, key, cut, lamps=True, trees=(style in ("houses", "park")),
                                           people=s.get("people_per_block", 3))
        return group("Blocks", blocks), group("Sidewalks", walks), group("StreetProps", props)

    def surfaces(self):
        out = [Surface(x0, x1, z0, z1, ROAD_TOP) for (_, x0, x1, z0, z1, _) in self.road_rects()]
        for (x0, x1, z0, z1) in self.s["land"]:
            out.append(Surface(x0, x1, z0, z1, 0.0))
        return out
