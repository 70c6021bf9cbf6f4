#!/usr/bin/env python3
"""Writes the suburb (assets/scenes/World_04.json) and its levels 13 to 21.

Wide two-lane avenues with white dashes, roundabouts at three junctions, family
houses behind lawns and hedges, tree-lined parks, a school car park with a
reversing bay beside the route, and cars circling the southern service loop
where no level drives. Routes keep to the right-hand lane.
Run: python3 tools/worldgen/suburb.py (deterministic).
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from kit import (Level, bank, box, check_levels, cyl, environment, fall_zone, fillet_path, ground_collider, group,
                 lane_route, level_template, obj, pedestrians, point_at, resample, right_of, roundabout, shade,
                 sea, sphere, write_world)
from town import Town

W = 10.0
LANE = 2.5
X0, X1, Z0, Z1 = -170.0, 170.0, -100.0, 200.0
RINGS = [(-40, 80), (40, 80), (40, 0)]
RING_ISLAND, RING_OUTER = 8.0, 20.0

SPEC = {
    "xroads": [("Avenue", -70, W, -125, 125), ("ServiceRoad", -25, W, -125, 125), ("ParkRoad", 0, W, -125, 125),
               ("SchoolRoad", 80, W, -125, 125), ("HillRoad", 160, W, -125, 125)],
    "zroads": [("WestDrive", -120, W, -75, 165), ("ElmDrive", -40, W, -75, 165), ("OakDrive", 40, W, -75, 165),
               ("EastDrive", 120, W, -75, 165)],
    "asphalt": "#3F4247", "dash": "#ECECE4", "zebra": "#F0F0EA", "dash_min_width": 8,
    "pavement": "#C9C6BE", "kerb": "#9E9B94", "sidewalk": 2.5, "corner_cut": 16.0,
    "walls": ["#F2EBDD", "#E6D3B3", "#C9D6DF", "#F0E1C8", "#D8C7B5", "#E8E4DA", "#C7D1B8", "#F3D9C9"],
    "roofs": ["#5A4A42", "#7A3B30", "#3E4752", "#6B5B4B", "#4A5560"],
    "glass": "#3F566B", "chimney": "#6E5B4C", "door": "#7A4A2E",
    "lamp_pole": "#5C6168", "lamp_light": "#FFF4D0", "lamp_height": 6.0, "lamp_step": 30,
    "leaf": "#4E8A3A", "leaves": ["#4E8A3A", "#5E9A44", "#3F7A35", "#6FA04A"], "trunk": "#6B4A2F",
    "lawn": "#78A958", "hedge": "#3D6E33", "square": "#C9C6BE",
    "cars": ["#B8C2CC", "#2E4A7A", "#9B2C2C", "#E6E6E0", "#3A3D42", "#D9A23A", "#4F7F5A"],
    "shirts": ["#D94F3A", "#3A78C2", "#F2C84B", "#F4F4EE", "#6AA85A", "#9A5AC2"],
    "trousers": ["#2B2D33", "#3D4A66", "#6B5B4B", "#8A8A8A"],
    "plot": 17, "setback": 9.5, "people_per_block": 3, "tree": "round",
    "default_style": "houses",
    "block_styles": {(0, 0): "park", (1, 0): "park", (2, 0): "park", (0, 1): "park", (1, 1): "park",
                     (2, 1): "park", (1, 2): "lot", (2, 3): "park"},
    "open_sides": {(1, 2): "s"},
    "no_dash_circles": [(x, z, RING_OUTER) for (x, z) in RINGS],
    "zebras": [("ElmDrive", 40), ("OakDrive", 120), ("SchoolRoad", 0), ("ParkRoad", -80)],
}


def outer_blocks():
    out = {}
    cols = [(-165, -125), (-115, -45), (-35, 35), (45, 115), (125, 165)]
    for i, (a, b) in enumerate(cols):
        out[(30 + i, 0)] = (a, b, 165, 195)
        SPEC["block_styles"][(30 + i, 0)] = "houses_s"
    rows = [(5, 75), (85, 155)]
    for j, (c, d) in enumerate(rows):
        out[(40, j)] = (-165, -125, c, d)
        SPEC["block_styles"][(40, j)] = "houses_e"
        out[(41, j)] = (125, 165, c, d)
        SPEC["block_styles"][(41, j)] = "houses_w"
    return out


def traffic():
    """Cars round the southern service loop (the avenue and the service road)."""
    corners = [(-120, -70), (120, -70), (120, -25), (-120, -25)]
    # lane corners, cars on the right-hand side going round
    segs = []
    n = len(corners)
    for i in range(n):
        a, b = corners[i], corners[(i + 1) % n]
        d = ((b[0] - a[0]) / math.hypot(b[0] - a[0], b[1] - a[1]), (b[1] - a[1]) / math.hypot(b[0] - a[0], b[1] - a[1]))
        r = right_of(d)
        segs.append(((a[0] + r[0] * LANE, a[1] + r[1] * LANE), d))
    lane_corners = []
    for i in range(n):
        (pa, da), (pb, db) = segs[i - 1], segs[i]
        lane_corners.append((pa[0], pb[1]) if abs(da[0]) < 1e-6 else (pb[0], pa[1]))
    closed = lane_corners + [lane_corners[0], lane_corners[1]]
    dense = fillet_path(closed, 9.0)[1:]
    loop = resample(dense, 3.0)
    while len(loop) > 2 and math.hypot(loop[-1][0] - loop[0][0], loop[-1][1] - loop[0][1]) < 2.0:
        loop.pop()
    pts = [[round(x, 3), 0.02, round(z, 3)] for (x, z) in loop]
    length = sum(math.hypot(loop[i][0] - loop[i - 1][0], loop[i][1] - loop[i - 1][1]) for i in range(1, len(loop)))
    kids = [obj("CarLoop", comps=[{"type": "Spline", "points": pts, "closed": True}])]
    vehicles = []
    for i, col in enumerate(["#B8C2CC", "#9B2C2C", "#2E4A7A", "#E6E6E0", "#D9A23A", "#3A3D42"]):
        name = "TrafficCar_%d" % i
        kids.append(obj(name, pts[0], comps=[
            {"type": "PathFollower", "spline": "Traffic/CarLoop", "speed": 8.0, "startPosition": round(length * i / 6, 2),
             "loop": True},
            {"type": "Rigidbody", "isKinematic": True, "mass": 1300},
            {"type": "BoxCollider", "center": [0, 0.75, 0], "size": [1.8, 1.5, 4.4]}], children=[
            box("Body", [0, 0.6, 0], [1.8, 0.7, 4.4], col, static=False),
            box("Cabin", [0, 1.2, -0.2], [1.6, 0.55, 2.4], "#3F566B", static=False),
            box("Wheels", [0, 0.3, 0], [1.86, 0.6, 3.0], "#1E1F21", static=False, shadows=False)]))
        vehicles.append("Traffic/" + name)
    return obj("Traffic", comps=[{"type": "TrafficController", "radius": 160, "vehicles": vehicles}],
               children=kids), [loop]


def school():
    """The school behind its car park: a long two-storey block with a gym hall."""
    return box("School", [8, 4.5, 140], [44, 9, 22], "#D9C9A8", collider=True, children=[
        box("Windows", [0, 0.2, 0], [44.06, 1.6, 22.06], "#3F566B", shadows=False),
        box("Windows2", [0, 3.3, 0], [44.06, 1.6, 22.06], "#3F566B", shadows=False),
        box("Roof", [0, 4.8, 0], [45, 0.6, 23], "#5A4A42"),
        box("Entrance", [0, -2.5, -11.2], [8, 4, 0.6], "#2E6FA8"),
        box("Gym", [-31, 1.5, 0], [14, 12, 20], "#C9B68E", collider=True),
    ])


def sports_field():
    x, z = 0, -47
    return group("SportsField", [
        box("Pitch", [x, 0.012, z], [56, 0.02, 26], "#5E9A44", shadows=False),
        box("LineMid", [x, 0.024, z], [0.15, 0.02, 26], "#F4F4EE", shadows=False),
        box("GoalW", [x - 27, 1.0, z], [0.15, 2.0, 6], "#F4F4EE", collider=True),
        box("GoalE", [x + 27, 1.0, z], [0.15, 2.0, 6], "#F4F4EE", collider=True),
    ])


def ring_pieces():
    kids = []
    for i, c in enumerate(RINGS):
        piece = [
            cyl("Plinth", [c[0], 0.9, c[1]], 2.2, 1.2, "#B9B4AA", children=[
                sphere("Globe", [0, 1.3, 0], 1.6, ["#D94F3A", "#3A78C2", "#F2C84B"][i])]),
        ]
        for k in range(6):
            a = k * math.pi / 3
            piece.append(sphere("Shrub", [c[0] + 5.2 * math.cos(a), 0.65, c[1] + 5.2 * math.sin(a)], 1.6, "#3D6E33"))
        kids.append(roundabout("Roundabout_%d" % i, c, RING_ISLAND, RING_OUTER, SPEC["asphalt"], "#B9B4AA", "#6FA04A",
                               group("CentrePiece", piece)))
    return group("Roundabouts", kids)


def bay_at(nodes, dist, side):
    dense = lane_route(nodes, LANE, 14.0, RINGS, 13.5)
    x, z, h = point_at(dense, dist)
    r = right_of(h)
    return (x + r[0] * side * 9.0, z + r[1] * side * 9.0)


def route(nodes):
    return lane_route(nodes, LANE, 14.0, RINGS, 13.5)


BAY_NODES = [(-110, 80), (-40, 80), (30, 80)]
BAY_DIST = 105.0

LEVELS = [
    Level(13, route([(-40, 12), (-40, 80), (-40, 150)]), note="straight over a roundabout"),
    Level(14, route([(-40, 150), (-40, 80), (-110, 80)]), note="left at the roundabout"),
    Level(15, route([(-120, 8), (-120, 80), (-40, 80), (-40, 10)]), stops=[40],
          note="stop, turn, right at the roundabout"),
    Level(16, route(BAY_NODES), bay=(BAY_DIST, 1), note="the school car park's reversing bay"),
    Level(17, route([(120, 10), (120, 160), (52, 160)]), gates=[(45, 4.4, "barrier"), (85, 4.2, "barrier"),
                                                              (125, 4.0, "bollards")], note="roadworks gates"),
    Level(18, route([(40, -14), (40, 0), (40, 80), (-18, 80)]), note="two roundabouts"),
    Level(19, route([(120, 150), (120, 80), (40, 80), (40, 0), (-28, 0)]), stops=[30],
          gates=[(100, 4.2, "bollards"), (125, 4.0, "barrier")], note="stop, gates, two roundabouts"),
    Level(20, route([(-120, 150), (-120, 80), (-40, 80), (40, 80), (40, 0), (120, 0), (120, 60)]), stops=[330],
          gates=[(40, 4.0, "bollards")], note="three roundabouts"),
    Level(21, route([(-120, 10), (-120, 160), (40, 160), (40, 80), (-40, 80), (-40, 0), (28, 0)]), stops=[60, 300],
          gates=[(200, 4.0, "barrier"), (235, 3.9, "bollards")], bay=None, note="the long round"),
]


def world(town):
    objects = environment(sky=[0.56, 0.66, 0.8], ground=[0.34, 0.38, 0.3], fog=[0.74, 0.84, 0.93],
                          fog_start=80, fog_end=300, sun_rot=[52, -30, 0], sun_color=[1.0, 0.97, 0.9],
                          intensity=1.1, shadow_strength=0.6)
    ground = ground_collider("Ground", [(X0, X1, Z0, Z1)])
    ground["children"] = [box("Grass", [(X0 + X1) / 2, -0.5, (Z0 + Z1) / 2], [X1 - X0, 1.0, Z1 - Z0], "#86B062",
                              shadows=False)]
    objects.append(ground)
    roads, marks = town.roads_and_markings()
    blocks, walks, props = town.build_blocks()
    traffic_obj, loops = traffic()
    objects += [roads, marks, ring_pieces(), walks, blocks, props, school(), sports_field()]
    objects.append(pedestrians(town.walks))
    objects.append(traffic_obj)
    zone = fall_zone()
    objects.append(zone)
    # the suburb lies on the coast: earth banks down into the sea on every side
    level = -8.0
    objects += [sea(zone, level, ((X0 + X1) / 2, (Z0 + Z1) / 2)),
                bank("Bank", X0, X1, Z0, Z1, -1.0, level - 1, "#6B5A45")]
    return {"objects": objects}, loops


def main():
    town = Town(SPEC, 4)
    town.s["extra_blocks"] = outer_blocks()
    town.s["land"] = [(X0, X1, Z0, Z1)]
    bx, bz = bay_at(BAY_NODES, BAY_DIST, 1)
    town.keep_out.append((bx - 3, bx + 3, bz - 8, bz + 8))
    town.keep_out.append((-31, 31, 129, 151))  # the school
    surfaces = town.surfaces()
    doc, loops = world(town)
    templates = {lv.num: level_template(lv, surfaces) for lv in LEVELS}
    problems = check_levels("World_04", doc, LEVELS, templates, surfaces, loops)
    for p in problems:
        print(p)
    write_world("World_04", doc, LEVELS, templates)
    return 1 if problems else 0


if __name__ == "__main__":
    raise SystemExit(main())
