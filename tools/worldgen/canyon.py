#!/usr/bin/env python3
"""Writes the desert canyon (assets/scenes/World_05.json) and its levels 22 to 30.

A desert highway with an adobe village, a gorge crossed by two bridges without
rails, a rim road with the drop a few metres off the lane, and a mesa the bus
climbs by a ramp and leaves by a descent. Falling into the gorge is falling into
the world's fall zone. Routes keep 1.8 m right of the centre line (narrow roads).
Run: python3 tools/worldgen/canyon.py (deterministic).
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(__file__))
from kit import (GROUND_LAYER, ROAD_TOP, Level, Surface, bank, box, camera_stop, check_levels, cyl, environment,
                 fall_zone, fillet_path, ground_collider, group, lane_route, level_template, mesh, obj,
                 pedestrian_figure, pedestrians, ramp_object, resample, right_of, sea, shade, sphere, write_world)

rnd = random.Random(5)
LANE = 1.8
GORGE = (100.0, 116.0)          # the gorge between these z
X0, X1, Z0, Z1 = -300.0, 300.0, -120.0, 330.0
MESA = (60.0, 150.0, 170.0, 250.0, 5.0)  # x0, x1, z0, z1, top height

C = {
    "sand": "#B58C60", "sand2": "#AB8458", "road": "#5B5651", "dash": "#E2B93B", "edge": "#EDE6D6",
    "rock": "#B5653A", "rock2": "#9C5530", "rock3": "#C98A5A", "rockDark": "#7A4128", "adobe": "#C98F62",
    "adobe2": "#D9A878", "adobe3": "#B87A50", "beam": "#6B4A2F", "cactus": "#5E7F45", "glass": "#3F4A52",
    "steel": "#6E6A66", "plank": "#8A6A48",
}

# name: (x0, x1, z0, z1, y) flat road pieces; ramps separately
ROADS = {
    "Highway": (-4.5, 4.5, -120, 250, 0.0),
    "CrossRoad": (-130, 130, 35.5, 44.5, 0.0),
    "RimRoad": (-130, 130, 88, 96, 0.0),
    "MesaRoad": (85.75, 94.25, 44.5, 118, 0.0),
    "MesaTopRoad": (85.75, 94.25, 170, 244, MESA[4]),
    "MesaTopWest": (60, 85.75, 236, 244, MESA[4]),
    "DropFoot": (4.5, 10, 236, 244, 0.0),
    "WestTrail": (-94, -86, -60, 35.5, 0.0),
    "VillageLane": (-134, -126, -60, 35.5, 0.0),
    "SouthLane": (-134, -86, -60, -52, 0.0),
}
RAMPS = {
    "MesaRamp": Surface(85.75, 94.25, 118, 170, ROAD_TOP, MESA[4] + ROAD_TOP, "z"),
    "MesaDrop": Surface(60, 10, 236, 244, MESA[4] + ROAD_TOP, ROAD_TOP, "x"),
}


def surfaces():
    out = []
    for (x0, x1, z0, z1, y) in ROADS.values():
        out.append(Surface(x0, x1, z0, z1, y + ROAD_TOP))
    out += list(RAMPS.values())
    g0, g1 = GORGE
    out += [Surface(X0, X1, Z0, g0, 0.0), Surface(X0, X1, g1, Z1, 0.0)]
    mx0, mx1, mz0, mz1, h = MESA
    out.append(Surface(mx0, mx1, mz0, mz1, h))
    return out


def roads_and_markings():
    roads, marks = [], []
    for n, (x0, x1, z0, z1, y) in ROADS.items():
        roads.append(obj(n, [(x0 + x1) / 2, y + ROAD_TOP - 0.1, (z0 + z1) / 2], layer=GROUND_LAYER,
                         comps=[mesh("Box", [x1 - x0, 0.2, z1 - z0], C["road"], shadows=False),
                                {"type": "BoxCollider", "size": [x1 - x0, 0.2, z1 - z0]}]))
        along_x = (x1 - x0) > (z1 - z0)
        top = y + ROAD_TOP + 0.006
        if along_x:
            cz = (z0 + z1) / 2
            t = x0 + 3
            while t < x1 - 3:
                if not (-8 < t < 8) and not (82 < t < 98) and not (-98 < t < -82):
                    marks.append(box("Dash", [t, top, cz], [3, 0.02, 0.16], C["dash"], shadows=False))
                t += 8
            for sgn in (-1, 1):
                marks.append(box("EdgeLine", [(x0 + x1) / 2, top, cz + sgn * ((z1 - z0) / 2 - 0.35)],
                                 [x1 - x0 - 1, 0.02, 0.14], C["edge"], shadows=False))
        else:
            cx = (x0 + x1) / 2
            t = z0 + 3
            while t < z1 - 3:
                if not (32 < t < 48) and not (84 < t < 100) and not (232 < t < 248) and not (
                        n == "MesaRoad" and GORGE[0] - 2 < t < GORGE[1] + 2):
                    marks.append(box("Dash", [cx, top, t], [0.16, 0.02, 3], C["dash"], shadows=False))
                t += 8
            for sgn in (-1, 1):
                marks.append(box("EdgeLine", [cx + sgn * ((x1 - x0) / 2 - 0.35), top, (z0 + z1) / 2],
                                 [0.14, 0.02, z1 - z0 - 1], C["edge"], shadows=False))
    ramps = [ramp_object("MesaRamp", RAMPS["MesaRamp"], 8.5, C["road"], stripe=C["dash"], fill=C["rock3"]),
             ramp_object("MesaDrop", RAMPS["MesaDrop"], 8.0, C["road"], stripe=C["dash"], fill=C["rock3"])]
    return group("Roads", roads + ramps), group("Markings", marks)


def land():
    g0, g1 = GORGE
    ground = ground_collider("Ground", [(X0, X1, Z0, g0), (X0, X1, g1, Z1)])
    ground["children"] = [
        box("DesertSouth", [(X0 + X1) / 2, -0.5, (Z0 + g0) / 2], [X1 - X0, 1.0, g0 - Z0], C["sand"], shadows=False),
        box("DesertNorth", [(X0 + X1) / 2, -0.5, (g1 + Z1) / 2], [X1 - X0, 1.0, Z1 - g1], C["sand"], shadows=False),
    ]
    gorge = []
    for z, sgn in ((g0, 1), (g1, -1)):
        gorge.append(box("GorgeWall", [(X0 + X1) / 2, -14, z - sgn * 1.5], [X1 - X0, 28, 3], C["rock2"], shadows=False))
        gorge.append(box("Strata", [(X0 + X1) / 2, -5, z + sgn * 0.02], [X1 - X0, 2.2, 0.04], C["rockDark"],
                         shadows=False))
        gorge.append(box("Strata2", [(X0 + X1) / 2, -11, z + sgn * 0.02], [X1 - X0, 3.0, 0.04], C["rock3"],
                         shadows=False))
        gorge.append(box("RimEdge", [(X0 + X1) / 2, 0.002, z - sgn * 0.4], [X1 - X0, 0.02, 0.8], C["rock3"],
                         shadows=False))
    gorge.append(box("River", [(X0 + X1) / 2, -27, (g0 + g1) / 2], [X1 - X0, 0.2, g1 - g0], "#4F7F86", shadows=False))
    # boulders fallen into the gorge
    for i in range(10):
        x = -250 + i * 52 + rnd.uniform(-10, 10)
        gorge.append(sphere("Boulder", [x, -26, (g0 + g1) / 2 + rnd.uniform(-4, 4)], rnd.uniform(3, 6), C["rock2"],
                            scale_y=0.6))
    return [ground, group("Gorge", gorge)]


def bridges():
    kids = []
    g0, g1 = GORGE
    # the highway bridge: a steel deck on two girders and a pier in the gorge
    kids.append(box("HighwayGirders", [0, -0.9, (g0 + g1) / 2], [7.5, 1.6, g1 - g0 + 3], C["steel"], shadows=False))
    kids.append(box("HighwayPier", [0, -14, (g0 + g1) / 2], [3, 26, 3], C["rock3"], shadows=False))
    # the mesa bridge: planks over timber trestles, no rails at all
    kids.append(box("MesaBridgeBeams", [90, -0.7, (g0 + g1) / 2], [7.6, 1.2, g1 - g0 + 3], C["beam"], shadows=False))
    for k in range(-3, 4):
        kids.append(box("Plank", [90, ROAD_TOP + 0.012, (g0 + g1) / 2 + k * 2.2], [8.4, 0.02, 0.12], "#4E3A28",
                        shadows=False))
    for z in (g0 + 5, g1 - 5):
        kids.append(box("Trestle", [90, -12, z], [6, 22, 1.2], C["beam"], shadows=False))
    return group("Bridges", kids)


def mesa():
    x0, x1, z0, z1, h = MESA
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    kids = [box("Band_%d" % i, [0, -h / 2 + y, 0], [x1 - x0 + 0.1, 0.8, z1 - z0 + 0.1], c, shadows=False)
            for i, (y, c) in enumerate(((1.2, C["rock2"]), (3.0, C["rock3"])))]
    kids.append(box("TopSoil", [0, h / 2 + 0.004, 0], [x1 - x0 - 0.2, 0.02, z1 - z0 - 0.2], C["sand2"], shadows=False))
    m = obj("Mesa", [cx, h / 2, cz], layer=GROUND_LAYER,
            comps=[mesh("Box", [x1 - x0, h, z1 - z0], C["rock"]), {"type": "BoxCollider", "size": [x1 - x0, h, z1 - z0]}],
            children=kids)
    # a lookout on the mesa top with a flag
    look = group("Lookout", [
        box("Deck", [0, 0.3, 0], [6, 0.6, 6], C["plank"], collider=True),
        box("Pole", [2.4, 4, 2.4], [0.15, 7, 0.15], C["steel"]),
        box("Flag", [3.3, 6.8, 2.4], [1.8, 1.1, 0.04], "#C23B2F"),
    ], pos=[125, h, 205])
    return [m, look]


def buttes():
    """Far rock towers round the playable land: the skyline of the place."""
    kids = []
    spots = [(-220, 280, 60, 45), (-260, 60, 40, 38), (-210, -90, 55, 30), (230, -80, 48, 34), (260, 120, 70, 50),
             (200, 290, 50, 42), (-40, 310, 80, 36), (120, 320, 40, 28), (-150, 200, 30, 24), (180, 10, 26, 20)]
    for i, (x, z, w, h) in enumerate(spots):
        kids.append(box("Butte_%d" % i, [x, h / 2, z], [w, h, w * 0.8], C["rock"], collider=True, children=[
            box("Cap", [0, h / 2 + 0.6, 0], [w * 0.92, 1.2, w * 0.75], C["rock2"]),
            box("Band", [0, h * 0.1, 0], [w + 0.1, h * 0.12, w * 0.8 + 0.1], C["rock3"], shadows=False),
            box("Skirt", [0, -h / 2 + 2, 0], [w * 1.25, 4, w], C["rock3"])]))
    return group("Buttes", kids)


def cactus(name, x, z, h):
    arms = [box("ArmL", [-0.7, h * 0.05, 0], [0.9, 0.35, 0.35], C["cactus"]),
            box("ArmLUp", [-1.05, h * 0.2, 0], [0.35, 1.3, 0.35], C["cactus"])]
    if rnd.random() < 0.6:
        arms += [box("ArmR", [0.6, -h * 0.1, 0], [0.8, 0.35, 0.35], C["cactus"]),
                 box("ArmRUp", [0.9, h * 0.05, 0], [0.35, 1.1, 0.35], C["cactus"])]
    return cyl(name, [x, h / 2, z], 0.5, h, C["cactus"], collider=True, children=arms)


def on_any_road(x, z, margin):
    for (x0, x1, z0, z1, _) in ROADS.values():
        if x0 - margin <= x <= x1 + margin and z0 - margin <= z <= z1 + margin:
            return True
    for s in RAMPS.values():
        if s.contains(x, z, margin):
            return True
    return False


def desert_props():
    kids = []
    n = 0
    mx0, mx1, mz0, mz1, _ = MESA
    g0, g1 = GORGE
    for i in range(170):
        x, z = rnd.uniform(-200, 200), rnd.uniform(-110, 300)
        if on_any_road(x, z, 9) or (g0 - 6 < z < g1 + 6) or (mx0 - 4 < x < mx1 + 4 and mz0 - 4 < z < mz1 + 4):
            continue
        if -150 < x < -70 and -70 < z < 45:
            continue  # the village
        if rnd.random() < 0.55:
            kids.append(cactus("Cactus_%d" % n, x, z, rnd.uniform(2.2, 4.0)))
        else:
            s = rnd.uniform(1.2, 3.2)
            kids.append(obj("Rock_%d" % n, [x, s * 0.25, z], [0, rnd.uniform(0, 90), 0], comps=[
                mesh("RoundedBox", [s * 1.4, s * 0.8, s], rnd.choice([C["rock"], C["rock2"], C["rock3"]])),
                {"type": "BoxCollider", "size": [round(s * 1.2, 3), round(s * 0.7, 3), round(s * 0.9, 3)]}]))
        n += 1
    # telegraph poles along the highway and the cross road: the lamps of the desert
    k = 0
    for z in range(-110, 250, 30):
        if g0 - 4 < z < g1 + 4 or 30 < z < 50 or 84 < z < 100:
            continue
        kids.append(pole("Pole_%d" % k, -7.5, z))
        k += 1
    for x in range(-120, 131, 32):
        if -10 < x < 10 or 80 < x < 100:
            continue
        kids.append(pole("Pole_%d" % k, x, 48.5))
        k += 1
    return group("DesertProps", kids)


def pole(name, x, z):
    return cyl(name, [x, 4, z], 0.28, 8, C["beam"], collider=True, children=[
        box("Bar", [0, 3.4, 0], [1.8, 0.14, 0.14], C["beam"]),
        box("Lamp", [0.7, 3.2, 0], [0.3, 0.25, 0.3], "#FFE6A8", shadows=False,
            comps=[camera_stop("Box", [0.3, 0.25, 0.3])])])


def adobe(name, cx, cz, w, d, h, col):
    kids = [box("Parapet", [0, h / 2 + 0.3, 0], [w + 0.1, 0.6, d + 0.1], shade(col, 0.92)),
            box("Door", [0, -h / 2 + 1.1, d / 2 + 0.03], [1.1, 2.2, 0.06], C["beam"], shadows=False),
            box("Window", [w * 0.28, 0.3, d / 2 + 0.03], [0.9, 0.9, 0.06], C["glass"], shadows=False),
            box("Window2", [-w * 0.28, 0.3, d / 2 + 0.03], [0.9, 0.9, 0.06], C["glass"], shadows=False)]
    for k in range(4):
        kids.append(box("Viga", [-w / 2 + 0.8 + k * (w - 1.6) / 3, h / 2 - 0.4, d / 2 + 0.3], [0.2, 0.2, 0.8],
                        C["beam"]))
    return box(name, [cx, h / 2, cz], [w, h, d], col, collider=True, children=kids)


def village():
    kids = []
    spots = [(-110, -40, 10, 8, 4.5), (-110, -20, 9, 9, 5.2), (-110, 0, 12, 8, 4.2), (-110, 20, 8, 8, 6.0),
             (-150, -40, 10, 9, 4.6), (-150, -15, 9, 8, 5.0), (-150, 10, 11, 9, 4.4),
             (-72, -40, 9, 8, 4.6), (-72, -18, 8, 9, 5.5), (-72, 5, 10, 8, 4.2), (-72, 22, 8, 8, 4.8)]
    for i, (x, z, w, d, h) in enumerate(spots):
        kids.append(adobe("Adobe_%d" % i, x, z, w, d, h, rnd.choice([C["adobe"], C["adobe2"], C["adobe3"]])))
    # the mission church with its bell tower
    kids.append(box("Mission", [-40, 5, 62], [16, 10, 22], "#E6D3B3", collider=True, children=[
        box("Bell", [0, 7, -11.5], [6, 6, 1.5], "#E6D3B3", children=[
            box("Arch", [0, 0.5, -0.77], [1.6, 2.2, 0.04], "#3A2E24", shadows=False)]),
        box("Door", [0, -3.6, -11.03], [2.4, 2.8, 0.06], C["beam"], shadows=False)]))
    # a gas station on the highway
    kids.append(group("GasStation", [
        box("Canopy", [0, 5, 0], [10, 0.5, 8], "#E8E4DA"),
        box("CanopyStripe", [0, 5, 0], [10.06, 0.2, 8.06], "#C23B2F", shadows=False),
        box("PillarA", [-3.5, 2.4, 0], [0.4, 4.8, 0.4], "#E8E4DA", collider=True),
        box("PillarB", [3.5, 2.4, 0], [0.4, 4.8, 0.4], "#E8E4DA", collider=True),
        box("Pump", [0, 0.8, 0], [0.8, 1.6, 0.6], "#C23B2F", collider=True),
        box("Shop", [0, 2, 9], [12, 4, 6], C["adobe2"], collider=True, children=[
            box("Window", [0, 0.3, -3.03], [8, 1.6, 0.06], C["glass"], shadows=False)]),
    ], pos=[-20, 0, 12]))
    kids.append(cyl("WaterTower", [25, 9, 12], 5, 4, C["steel"], collider=True, children=[
        cyl("Leg", [0, -5, 0], 0.8, 10, C["steel"]), cyl("Cap", [0, 2.3, 0], 5.4, 0.6, shade(C["steel"], 0.8))]))
    kids.append(pedestrian_figure("Attendant", -21.5, 0, 10.8, 180, "#C23B2F", "#3D4A66"))
    return group("Village", kids)


def walkers():
    paths = [((-100, -44), (-100, 30), 0.0, 0.8), ((-80, -50), (-80, 30), 0.0, 0.8), ((-124, -45), (-124, 30), 0.0, 0.8),
             ((-120, -49), (-95, -49), 0.0, 0.8), ((-60, 50), (-20, 50), 0.0, 0.8), ((-12, 5), (-12, 28), 0.0, 0.8),
             ((10, 52), (70, 52), 0.0, 0.8), ((70, 215), (80, 230), 5.0, 0.8), ((110, 200), (140, 200), 5.0, 0.8)]
    return pedestrians(paths)


def traffic():
    """Pickups on the village loop (west trail, village lane, south lane, cross road's end)."""
    corners = [(-90 - LANE, -56 + LANE), (-90 - LANE, 40 - LANE), (-130 + LANE, 40 - LANE), (-130 + LANE, -56 + LANE)]
    closed = corners + [corners[0], corners[1]]
    dense = fillet_path(closed, 6.0)[1:]
    loop = resample(dense, 3.0)
    while len(loop) > 2 and math.hypot(loop[-1][0] - loop[0][0], loop[-1][1] - loop[0][1]) < 2.0:
        loop.pop()
    pts = [[round(x, 3), ROAD_TOP, round(z, 3)] for (x, z) in loop]
    length = sum(math.hypot(loop[i][0] - loop[i - 1][0], loop[i][1] - loop[i - 1][1]) for i in range(1, len(loop)))
    kids = [obj("TruckLoop", comps=[{"type": "Spline", "points": pts, "closed": True}])]
    vehicles = []
    for i, col in enumerate(["#C23B2F", "#E8E4DA", "#3F6E8C"]):
        name = "Pickup_%d" % i
        kids.append(obj(name, pts[0], comps=[
            {"type": "PathFollower", "spline": "Traffic/TruckLoop", "speed": 6.0, "startPosition": round(length * i / 3, 2),
             "loop": True},
            {"type": "Rigidbody", "isKinematic": True, "mass": 2000},
            {"type": "BoxCollider", "center": [0, 0.9, 0], "size": [2.0, 1.8, 5.2]}], children=[
            box("Body", [0, 0.7, 0], [2.0, 0.8, 5.2], col, static=False),
            box("Cab", [0, 1.45, 0.9], [1.9, 0.8, 2.0], shade(col, 0.9), static=False),
            box("Glass", [0, 1.5, 1.92], [1.7, 0.55, 0.04], C["glass"], static=False, shadows=False),
            box("Wheels", [0, 0.38, 0], [2.06, 0.76, 3.4], "#1E1F21", static=False, shadows=False)]))
        vehicles.append("Traffic/" + name)
    return obj("Traffic", comps=[{"type": "TrafficController", "radius": 160, "vehicles": vehicles}],
               children=kids), [loop]


def route(nodes):
    return lane_route(nodes, LANE, 12.0)


LEVELS = [
    Level(22, route([(0, 52), (0, 172)]), gate_width=8, note="the highway bridge over the gorge"),
    Level(23, route([(-60, 40), (0, 40), (0, 92), (72, 92)]), gate_width=7, note="the rim road beside the drop"),
    Level(24, route([(90, 52), (90, 232)]), gate_width=8, note="over the trestle bridge and up onto the mesa"),
    Level(25, route([(90, 60), (90, 240), (14, 240)]), gate_width=7, note="up the mesa and down its descent"),
    Level(26, route([(60, 40), (90, 40), (90, 92), (-60, 92)]), gate_width=7, stops=[75],
          gates=[(120, 4.2, "barrier"), (160, 4.0, "bollards")], note="stop and gates on the rim"),
    Level(27, route([(120, 40), (0, 40), (0, 200)]), gate_width=8, stops=[60], gates=[(150, 4.0, "barrier")],
          note="stop, gate, bridge"),
    Level(28, route([(90, 50), (90, 240), (0, 240), (0, 140)]), gate_width=8, gates=[(220, 4.0, "bollards")],
          note="the mesa loop back to the gorge"),
    Level(29, route([(80, 92), (0, 92), (0, 40), (90, 40), (90, 240), (14, 240)]), gate_width=7,
          gates=[(40, 4.0, "barrier"), (80, 3.9, "bollards")], stops=[230], note="rim, bridge, mesa, descent"),
    Level(30, route([(0, -50), (0, 40), (90, 40), (90, 240), (0, 240), (0, 60)]), gate_width=8, stops=[50, 420],
          gates=[(115, 3.9, "barrier"), (330, 3.9, "bollards")], note="the grand tour"),
]


def world():
    objects = environment(sky=[0.74, 0.66, 0.55], ground=[0.45, 0.36, 0.27], fog=[0.93, 0.83, 0.68],
                          fog_start=70, fog_end=340, sun_rot=[58, 35, 0], sun_color=[1.0, 0.93, 0.8],
                          intensity=1.0, shadow_strength=0.72)
    objects += land()
    roads, marks = roads_and_markings()
    objects += [roads, marks, bridges()] + mesa() + [buttes(), desert_props(), village(), walkers()]
    traffic_obj, loops = traffic()
    objects.append(traffic_obj)
    zone = fall_zone(y=-14)
    objects.append(zone)
    objects += the_sea(zone)
    return {"objects": objects}, loops


def the_sea(zone):
    """The plateau ends in cliffs down to the sea the river runs into, at the river's level."""
    g0, g1 = GORGE
    level = -27.0
    # stop just short of the gorge's faces, so the gorge walls alone draw them
    return [sea(zone, level, ((X0 + X1) / 2, (Z0 + Z1) / 2)), group("Cliffs", [
        bank("CliffSouth", X0, X1, Z0, g0 - 0.05, -1.0, level - 1, C["rock2"]),
        bank("CliffNorth", X0, X1, g1 + 0.05, Z1, -1.0, level - 1, C["rock2"])])]


def main():
    doc, loops = world()
    surf = surfaces()
    templates = {lv.num: level_template(lv, surf) for lv in LEVELS}
    problems = check_levels("World_05", doc, LEVELS, templates, surf, loops)
    for p in problems:
        print(p)
    write_world("World_05", doc, LEVELS, templates)
    return 1 if problems else 0


if __name__ == "__main__":
    raise SystemExit(main())
