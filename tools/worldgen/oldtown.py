#!/usr/bin/env python3
"""Writes the old town (assets/scenes/World_03.json) and its levels 4 to 12.

Narrow cobbled one-way streets between tall terraced houses, a town wall with a
gate the bus just fits through, a market square with a fountain, and a canal
whose quay streets have an open edge. Routes run on the street centres (one-way
streets) with 12 m corners; the houses leave the block corners open for them.
Run: python3 tools/worldgen/oldtown.py (deterministic).
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from kit import (Level, bank, box, check_levels, cyl, environment, fall_zone, fillet_path, ground_collider, group,
                 level_template, obj, pedestrians, resample, sea, shade, write_world)
from town import Town

W = 7.0
CANAL = (81.5, 96.5)  # water between these z
GATE_Z = -20.0
GATE_CLEAR = 5.2
X0, X1, Z0, Z1 = -135.0, 140.0, -70.0, 185.0

SPEC = {
    "xroads": [("SouthStreet", 0, W, -103.5, 108.5), ("MarketStreet", 50, W, -103.5, 108.5),
               ("CanalSouth", 78, W, -103.5, 108.5), ("CanalNorth", 100, W, -103.5, 108.5),
               ("NorthStreet", 150, W, -103.5, 108.5)],
    "zroads": [("WestLane", -100, W, -3.5, 153.5), ("GuildLane", -45, W, -3.5, 153.5),
               ("HighStreet", 0, 8.0, Z0, 153.5), ("ChurchLane", 50, W, -3.5, 153.5),
               ("EastLane", 105, W, -3.5, 153.5)],
    "asphalt": "#6E655C", "dash": "#E8E2D0", "zebra": "#ECE6D6", "dash_min_width": 8,
    "pavement": "#B9AC93", "kerb": "#8F8474", "sidewalk": 1.6, "corner_cut": 6.5,
    "walls": ["#D9A45B", "#C8674A", "#E3C68E", "#B9C4A0", "#E6D8C3", "#D98C6A", "#A8B8C8", "#E0B7A0", "#C9A27A"],
    "roofs": ["#9C4A2F", "#8A3F2A", "#7B4A3A", "#A65A3A"],
    "glass": "#3C4A58", "chimney": "#6E4B3C", "door": "#4A3426",
    "awnings": ["#B8352B", "#2F6B4F", "#D9A23A", "#2E5C8C"],
    "house_depth": (7.5, 9.5), "house_height": (9, 17), "house_width": (5.5, 9),
    "lamp_pole": "#2D2F33", "lamp_light": "#FFE6A8", "lamp_height": 4.6, "lamp_step": 22,
    "leaf": "#4F7A3A", "leaves": ["#4F7A3A", "#5D8540", "#466E35"], "trunk": "#5E4430", "lawn": "#6F8F4A",
    "hedge": "#3F6A34", "square": "#C9B99A",
    "cars": ["#8C2A25", "#2E4A7A", "#D8D4C8", "#3A3D42", "#6B7F4A"],
    "shirts": ["#B8352B", "#2E5C8C", "#E0C050", "#EDEDE6", "#5A7F4A", "#7A4A8C"],
    "trousers": ["#2B2D33", "#3D4A66", "#5A4636", "#6B6B6B"],
    "people_per_block": 3,
    "default_style": "terrace",
    "block_styles": {(0, 2): "none", (1, 2): "none", (2, 2): "none", (3, 2): "none", (1, 3): "square",
                     (0, 3): "park"},
    "zebras": [("HighStreet", 44), ("HighStreet", 8), ("MarketStreet", -8)],
}


def outer_blocks():
    xs = [-103.5 + 0, -48.5, -41.5, -4.0, 4.0, 46.5, 53.5, 101.5, 108.5]
    cols = [(-125, -103.5), (-96.5, -48.5), (-41.5, -4.0), (4.0, 46.5), (53.5, 101.5), (108.5, 128)]
    del xs
    out = {}
    for i, (a, b) in enumerate(cols):
        out[(10 + i, 0)] = (a, b, -18.5, -3.5)
        out[(10 + i, 1)] = (a, b, 153.5, 172)
    rows = [(3.5, 46.5), (53.5, 74.5), (103.5, 146.5)]
    for j, (c, d) in enumerate(rows):
        out[(20, j)] = (-125, -103.5, c, d)
        out[(21, j)] = (108.5, 128, c, d)
    return out


SPEC["extra_blocks"] = outer_blocks()
SPEC["land"] = [(X0, X1, Z0, CANAL[0]), (X0, X1, CANAL[1], Z1)]


def town_wall():
    kids = []
    stone = "#A39580"
    dark = shade(stone, 0.8)
    half = GATE_CLEAR / 2
    for (a, b) in ((X0 + 8, -half - 4), (half + 4, X1 - 10)):
        kids.append(box("Wall", [(a + b) / 2, 3.5, GATE_Z], [b - a, 7, 2.0], stone, collider=True, children=[
            box("Walk", [0, 3.6, 0], [b - a, 0.3, 2.4], dark)]))
        n = int((b - a) / 3)
        for k in range(n):
            kids.append(box("Merlon", [a + 1.5 + k * 3, 7.7, GATE_Z + 0.7], [1.4, 1.0, 0.6], stone))
    for sgn in (-1, 1):
        kids.append(box("GateTower_%d" % (sgn > 0), [sgn * (half + 2), 5.5, GATE_Z], [4, 11, 5], stone, collider=True,
                        children=[box("Cap", [0, 5.8, 0], [4.6, 0.6, 5.6], dark),
                                  box("Roof", [0, 7.3, 0], [3.2, 2.4, 3.8], "#8A3F2A"),
                                  box("Slit", [-sgn * 2.01, 1.5, 0], [0.04, 1.6, 0.4], "#2A2622", shadows=False)]))
    kids.append(box("Arch", [0, 8.4, GATE_Z], [GATE_CLEAR + 0.2, 3.2, 4.4], stone, children=[
        box("Keystone", [0, -1.2, -2.21], [1.0, 0.9, 0.04], dark, shadows=False),
        box("Crest", [0, 0.3, -2.22], [1.6, 1.2, 0.04], "#B8352B", shadows=False)]))
    # towers on the corners of the wall
    for i, x in enumerate((X0 + 8, X1 - 10)):
        kids.append(cyl("CornerTower_%d" % i, [x, 6, GATE_Z], 7, 12, stone, collider=True, children=[
            cyl("Roof", [0, 7.2, 0], 7.6, 2.4, "#8A3F2A")]))
    return group("TownWall", kids)


def canal():
    z0, z1 = CANAL
    cx = (X0 + X1) / 2
    kids = [box("Water", [cx, -1.45, (z0 + z1) / 2], [X1 - X0, 0.1, z1 - z0], "#3C6E78", shadows=False),
            box("QuayWallS", [cx, -1.3, z0 + 0.3], [X1 - X0, 2.6, 0.6], "#8A7E6C", shadows=False),
            box("QuayWallN", [cx, -1.3, z1 - 0.3], [X1 - X0, 2.6, 0.6], "#8A7E6C", shadows=False)]
    # coping stones and a yellow edge line on both quays; mooring posts at the water
    for z, sgn in ((z0, -1), (z1, 1)):
        kids.append(box("Edge", [cx, 0.025, z + sgn * 0.5], [X1 - X0, 0.02, 0.2], "#E2B93B", shadows=False))
    boats = [(-70, 89, "#2F6B4F"), (22, 86.5, "#8C2A25"), (80, 91, "#2E4A7A"), (-125, 88, "#D9A23A")]
    for i, (x, z, col) in enumerate(boats):
        kids.append(group("Boat_%d" % i, [
            box("Hull", [0, -1.1, 0], [7, 0.9, 2.2], col),
            box("Deck", [0, -0.62, 0], [6.4, 0.06, 1.8], "#8A6A48", shadows=False),
            box("Cabin", [-1.0, -0.2, 0], [2.2, 0.9, 1.5], "#EDEDE6")], pos=[x, 0, z]))
    # bridges where the lanes cross the water: stone decks, low parapets, an arch below
    for (n, xc, w, _, _) in SPEC["zroads"]:
        kids.append(box("BridgeDeck_" + n, [xc, -0.45, (z0 + z1) / 2], [w + 1.0, 0.9, z1 - z0 + 0.4], "#9A8B74",
                        shadows=False))
        kids.append(box("BridgeArch_" + n, [xc, -1.2, (z0 + z1) / 2], [w + 0.6, 0.6, z1 - z0 - 6], "#7D705E",
                        shadows=False))
        for sgn in (-1, 1):
            kids.append(box("Parapet", [xc + sgn * (w / 2 + 0.25), 0.3, (z0 + z1) / 2], [0.5, 0.6, z1 - z0 - 5],
                            "#B3A58E", collider=True))
    return group("Canal", kids)


def outside_the_wall():
    """Meadow south of the wall: a few trees, a haystack, the road in."""
    kids = []
    spots = [(-60, -45), (-30, -55), (25, -48), (55, -40), (90, -58), (-95, -35), (120, -45), (-120, -60)]
    t = Town(SPEC, 31)
    for i, (x, z) in enumerate(spots):
        kids.append(t.tree("FieldTree_%d" % i, x, z, 1.3))
    kids.append(cyl("Haystack", [40, 1.1, -60], 3.2, 2.2, "#D8B860", collider=True))
    return group("Fields", kids)


def traffic():
    """Two cars circling the north-east block; no level drives those streets."""
    lane = 1.75
    corners = [(50 + lane, 100 - lane), (105 - lane, 100 - lane), (105 - lane, 150 + lane), (50 + lane, 150 + lane)]
    # clockwise seen from above keeps the cars on the right-hand side of the street
    corners = [corners[0], corners[3], corners[2], corners[1]]
    corners = [(50 - lane, 100 + lane), (50 - lane, 150 - lane), (105 + lane, 150 - lane), (105 + lane, 100 + lane)]
    closed = corners + [corners[0], corners[1]]
    dense = fillet_path(closed, 7.0)[1:]
    loop = resample(dense, 3.0)
    while len(loop) > 2 and math.hypot(loop[-1][0] - loop[0][0], loop[-1][1] - loop[0][1]) < 2.0:
        loop.pop()
    pts = [[round(x, 3), 0.02, round(z, 3)] for (x, z) in loop]
    length = sum(math.hypot(loop[i][0] - loop[i - 1][0], loop[i][1] - loop[i - 1][1]) for i in range(1, len(loop)))
    kids = [obj("CarLoop", comps=[{"type": "Spline", "points": pts, "closed": True}])]
    vehicles = []
    for i, col in enumerate(["#8C2A25", "#2E4A7A", "#D9A23A"]):
        name = "TrafficCar_%d" % i
        kids.append(obj(name, pts[0], comps=[
            {"type": "PathFollower", "spline": "Traffic/CarLoop", "speed": 5.5, "startPosition": round(length * i / 3, 2),
             "loop": True},
            {"type": "Rigidbody", "isKinematic": True, "mass": 1200},
            {"type": "BoxCollider", "center": [0, 0.75, 0], "size": [1.8, 1.5, 4.3]}], children=[
            box("Body", [0, 0.6, 0], [1.8, 0.7, 4.3], col, static=False),
            box("Cabin", [0, 1.2, -0.2], [1.6, 0.55, 2.3], "#3C4A58", static=False),
            box("Wheels", [0, 0.3, 0], [1.86, 0.6, 3.0], "#1E1F21", static=False, shadows=False)]))
        vehicles.append("Traffic/" + name)
    return obj("Traffic", comps=[{"type": "TrafficController", "radius": 150, "vehicles": vehicles}],
               children=kids), [loop]


# --- levels -------------------------------------------------------------------------------------

def route(corners, radius=12.0):
    return fillet_path(corners, radius)


LEVELS = [
    Level(4, route([(0, 8), (0, 50), (-36, 50)]), gate_width=7, note="first turn"),
    Level(5, route([(-100, 8), (-100, 50), (-45, 50), (-45, 128)]), gate_width=7, note="left, right, over the canal"),
    Level(6, route([(-92, 0), (0, 0), (0, 42)]), gate_width=8, stops=[45], note="bus stop"),
    Level(7, route([(0, -52), (0, 50), (40, 50)]), gate_width=7, note="through the town gate"),
    Level(8, route([(-100, 12), (-100, 78), (42, 78)]), gate_width=7, stops=[100],
          note="canal quay, open water on the left"),
    Level(9, route([(-100, 108), (-100, 150), (0, 150), (0, 108)]), gate_width=8,
          gates=[(62, 4.4, "barrier"), (100, 4.2, "bollards")], note="narrow gates"),
    Level(10, route([(0, -52), (0, 0), (-100, 0), (-100, 150), (-52, 150)]), gate_width=7, stops=[150],
          note="gate, stop, bridge"),
    Level(11, route([(105, 8), (105, 78), (-45, 78), (-45, 0), (-90, 0)]), gate_width=8, stops=[30],
          gates=[(110, 4.2, "bollards"), (175, 4.0, "barrier")], note="quay with the water on the right, gates"),
    Level(12, route([(0, -52), (0, 50), (-45, 50), (-45, 150), (-100, 150), (-100, 0), (-60, 0)]),
          gate_width=8, stops=[225], gates=[(345, 4.0, "bollards")], note="across the whole town"),
]


def world(town):
    objects = environment(sky=[0.7, 0.66, 0.6], ground=[0.44, 0.39, 0.32], fog=[0.86, 0.76, 0.62],
                          fog_start=60, fog_end=250, sun_rot=[44, 124, 0], sun_color=[1.0, 0.84, 0.62],
                          intensity=1.15, shadow_strength=0.7)
    z0, z1 = CANAL
    land = [(X0, X1, Z0, z0), (X0, X1, z1, Z1)]
    ground = ground_collider("Ground", land)
    ground["children"] = [
        box("Meadow", [(X0 + X1) / 2, -0.5, (Z0 + GATE_Z) / 2], [X1 - X0, 1.0, GATE_Z - Z0], "#7E9A55", shadows=False),
        box("TownFloor", [(X0 + X1) / 2, -0.5, (GATE_Z + z0) / 2], [X1 - X0, 1.0, z0 - GATE_Z], "#9C8F7A",
            shadows=False),
        box("TownFloorNorth", [(X0 + X1) / 2, -0.5, (z1 + Z1) / 2], [X1 - X0, 1.0, Z1 - z1], "#9C8F7A",
            shadows=False),
    ]
    objects.append(ground)
    roads, marks = town.roads_and_markings()
    blocks, walks, props = town.build_blocks()
    traffic_obj, loops = traffic()
    objects += [roads, marks, walks, blocks, props, town_wall(), canal(), outside_the_wall()]
    # the church on the square's south-east corner, with its tower as the landmark
    objects.append(box("Church", [26, 7, 125], [22, 14, 30], "#D8CDB8", collider=True, children=[
        box("Nave", [0, 9, 0], [14, 4, 31], "#7B4A3A"),
        box("Tower", [0, 8, -17], [7, 30, 7], "#D0C4AC", children=[
            box("Clock", [0, 10, -3.52], [2.6, 2.6, 0.06], "#F2EEE2", shadows=False),
            box("Spire", [0, 17, 0], [4, 4, 4], "#5E6B6E"),
            box("SpireTop", [0, 20, 0], [2, 2.4, 2], "#5E6B6E")]),
        box("Windows", [0, 2, 0], [22.06, 5, 24], "#3C4A58", shadows=False)]))
    objects.append(pedestrians(town.walks))
    objects.append(traffic_obj)
    zone = fall_zone()
    objects.append(zone)
    objects += the_sea(zone)
    return {"objects": objects}, loops


def the_sea(zone):
    """The town stands on a walled island: stone banks from the streets down into the
    sea, the canal held above it by its bed."""
    z0, z1 = CANAL
    level = -8.0
    stone = "#8A7E6C"
    return [sea(zone, level, ((X0 + X1) / 2, (Z0 + Z1) / 2)), group("Banks", [
        bank("BankSouth", X0, X1, Z0, z0, -1.0, level - 1, stone),
        bank("CanalBed", X0, X1, z0, z1, -1.5, level - 1, shade(stone, 0.8)),
        bank("BankNorth", X0, X1, z1, Z1, -1.0, level - 1, stone)])]


def main():
    town = Town(SPEC, 3)
    # the church stands where the square's east blocks would be
    town.keep_out.append((4.0, 46.5, 103.5, 146.5))
    surfaces = town.surfaces()
    doc, loops = world(town)
    templates = {lv.num: level_template(lv, surfaces) for lv in LEVELS}
    problems = check_levels("World_03", doc, LEVELS, templates, surfaces, loops)
    for p in problems:
        print(p)
    write_world("World_03", doc, LEVELS, templates)
    return 1 if problems else 0


if __name__ == "__main__":
    raise SystemExit(main())
