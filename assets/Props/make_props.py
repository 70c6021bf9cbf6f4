#!/usr/bin/env python3
"""Writes the route-guidance and street-life assets and places them in the shipped
levels and worlds.

  python3 assets/Props/make_props.py

Templates: Props/Pedestrian_01..04 (a figure on a path follower with an invisible
visibility probe beside the figure), Props/PedestriansConfig, Props/Flag, their
animations, and the arrow materials. Placement is idempotent: each level gets a
"RouteArrows" child (road arrows at the start, inside each bend and before the
finish) and a SplineArrow on its route ribbon; each world gets a "Pedestrians"
root (a PedestriansManager over walking paths on its pavements) and a
"StreetLife" root (flags that start their sway at random points). Run it again
after regenerating a level or world. Levels without a Route are skipped.

By default it places into World_01, World_02 and Level_001..003; name others to
place there too:  python3 assets/Props/make_props.py World_03 Level_004 Level_005
"""
import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # assets/


def write(rel, doc):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def mesh(primitive, size, color=None, material=None, shadows=True, pos=None, rot=None, name=None):
    c = {"type": "MeshRenderer", "primitive": primitive, "size": size}
    if color:
        c["color"] = color
    if material:
        c["material"] = material
    if not shadows:
        c["castShadows"] = False
    o = {"name": name or primitive, "components": [c]}
    if pos:
        o["position"] = pos
    if rot:
        o["rotation"] = rot
    return o


# --- materials ---------------------------------------------------------------
# Road arrows are lit so they sit in the scene's light and shadow, and may dither.
write("materials/route_arrow.json", {
    "texture": "Props/Textures/route_arrow", "color": "#FFE45C", "blend": "alpha",
    "lit": True, "receiveShadows": False, "emission": [0.55, 0.45, 0.08, 0],
    "mainTexST": [2, 1, 0, 0], "renderQueue": 2620})
# The route ribbon: a translucent band whose chevrons the SplineArrow scrolls.
write("materials/world_route.json", {
    "texture": "Props/Textures/route_chevrons", "color": [0.25, 0.85, 0.35, 0.8], "blend": "alpha",
    "lit": False, "receiveShadows": False, "renderQueue": 2600})
# What a visibility probe draws: nothing a player can see.
write("materials/probe_invisible.json", {
    "color": [0, 0, 0, 0], "blend": "alpha", "lit": False, "receiveShadows": False, "fog": False,
    "renderQueue": 2590})

# --- animations --------------------------------------------------------------
write("Props/Anim/Walk_Bob.json", {"name": "Walk_Bob", "wrap": "loop", "curves": [
    {"path": "", "property": "localPosition.y", "keys": [[0, 0], [0.25, 0.06], [0.5, 0], [0.75, 0.06], [1.0, 0]]},
    {"path": "", "property": "localEulerAngles.z", "keys": [[0, -2], [0.5, 2], [1.0, -2]]}]})
write("Props/Anim/Walk.json", {"layers": [{"name": "Base", "default": "Walk",
                                           "states": [{"name": "Walk", "clip": "Props/Anim/Walk_Bob"}]}]})
write("Props/Anim/Flag_Sway.json", {"name": "Flag_Sway", "wrap": "loop", "curves": [
    {"path": "Cloth", "property": "localEulerAngles.y", "keys": [[0, -14], [1.1, 12], [2.2, -14]]}]})
write("Props/Anim/Flag.json", {"layers": [{"name": "Base", "default": "Sway",
                                           "states": [{"name": "Sway", "clip": "Props/Anim/Flag_Sway"}]}]})

# --- pedestrians -------------------------------------------------------------
FIGURES = [
    # shirt, trousers, skin, hair, walking speed m/s, start metres along the path
    ("#D9534F", "#2E3A59", "#F1C27D", "#3B2A1A", 1.3, 0.0),
    ("#3C8DBC", "#444444", "#C68642", "#111111", 1.1, 7.0),
    ("#F0AD4E", "#5B4636", "#E0AC69", "#8D5524", 1.45, 14.0),
    ("#5CB85C", "#1F2D3D", "#8D5524", "#222222", 1.2, 21.0),
]
names = []
for i, (shirt, legs, skin, hair, speed, start) in enumerate(FIGURES, 1):
    name = f"Pedestrian_{i:02d}"
    names.append("Props/" + name)
    visual = {"name": "Visual", "components": [
        {"type": "Animator", "controller": "Props/Anim/Walk"},
        {"type": "AnimStartRandom", "Anim": ".", "animName": "Walk"}],
        "children": [
            mesh("Box", [0.34, 0.86, 0.24], legs, pos=[0, 0.43, 0], name="Legs"),
            mesh("Capsule", [0.5, 0.8, 0.32], shirt, pos=[0, 1.2, 0], name="Body"),
            mesh("Sphere", [0.26, 0.26, 0.26], skin, pos=[0, 1.7, 0], name="Head"),
            mesh("Sphere", [0.27, 0.12, 0.27], hair, pos=[0, 1.79, -0.02], name="Hair"),
            mesh("Box", [0.3, 0.34, 0.14], "#555555", pos=[0, 1.22, -0.22], name="Bag")]}
    write(f"Props/{name}.json", {
        "name": name,
        "components": [
            {"type": "PathFollower", "speed": speed, "startPosition": start, "loop": True, "orient": True},
            {"type": "Pedestrian", "PedestrianBound": "./Bound", "Visual": "./Visual", "Follower": "."}],
        "children": [
            {"name": "Bound", "position": [0, 0.95, 0], "components": [
                {"type": "MeshRenderer", "primitive": "Box", "size": [0.8, 1.9, 0.8],
                 "material": "materials/probe_invisible", "castShadows": False},
                {"type": "PedestrianBound", "Pedestrian": ".."}]},
            visual]})
write("Props/PedestriansConfig.json", {"Pedestrians": names})

write("Props/Flag.json", {
    "name": "Flag",
    "components": [{"type": "Animator", "controller": "Props/Anim/Flag"},
                   {"type": "AnimStartRandom", "Anim": ".", "animName": "Sway"}],
    "children": [
        mesh("Cylinder", [0.14, 7, 0.14], "#C8C8C8", pos=[0, 3.5, 0], name="Pole"),
        {"name": "Cloth", "position": [0, 6.2, 0], "children": [
            mesh("Box", [0.04, 1.1, 1.7], "#2E86DE", pos=[0, 0, 0.9], name="Banner")]}]})


def loop_path(name, a, b, y, half=0.5):
    """A thin closed loop along segment a-b (x, z), walked out on one side and back on the other."""
    ax, az = a
    bx, bz = b
    dx, dz = bx - ax, bz - az
    n = math.hypot(dx, dz)
    ox, oz = -dz / n * half, dx / n * half
    pts = [[ax + ox, y, az + oz], [bx + ox, y, bz + oz], [bx - ox, y, bz - oz], [ax - ox, y, az - oz]]
    # Extra points along the long sides keep the smooth curve on the pavement.
    def along(p, q, k):
        return [[p[0] + (q[0] - p[0]) * t / k, y, p[2] + (q[2] - p[2]) * t / k] for t in range(k)]
    k = max(1, int(n // 20))
    pts = along(pts[0], pts[1], k) + along(pts[1], pts[2], 1) + along(pts[2], pts[3], k) + along(pts[3], pts[0], 1)
    return {"name": name, "components": [{"type": "Spline", "points": [[round(v, 3) for v in p] for p in pts],
                                          "closed": True},
                                         {"type": "PedestriansPath"}]}


def rect_path(name, cx, cz, w, d, y):
    pts = [[cx - w / 2, y, cz - d / 2], [cx + w / 2, y, cz - d / 2], [cx + w / 2, y, cz + d / 2],
           [cx - w / 2, y, cz + d / 2]]
    return {"name": name, "components": [{"type": "Spline", "points": pts, "closed": True},
                                         {"type": "PedestriansPath"}]}


WORLDS = {
    # Town: pavements 3 m wide beside each street, their tops at 0.15.
    "World_01": {
        "paths": [
            loop_path("MainEast", (5.5, 14), (5.5, 88), 0.15),
            loop_path("MainEastNorth", (5.5, 112), (5.5, 225), 0.15),
            loop_path("MainWest", (-5.5, 24), (-5.5, 89), 0.15),
            loop_path("MainWestNorth", (-5.5, 112), (-5.5, 168), 0.15),
            loop_path("CrossSouth", (-12, 94.5), (-120, 94.5), 0.15),
            loop_path("CrossNorth", (-12, 105.5), (-120, 105.5), 0.15),
            loop_path("CrossEastSouth", (12, 94.5), (125, 94.5), 0.15),
            loop_path("NorthStreetSouth", (-12, 174.5), (-115, 174.5), 0.15),
            rect_path("PlazaLoop", 27, 46, 24, 38, 0.15),
            rect_path("PondLoop", -46, 138, 22, 18, 0.05),
        ],
        "flags": [(12.5, 24.5), (41.5, 24.5), (12.5, 67.5), (41.5, 67.5), (-16, 111), (-30, 111)],
    },
    # Harbour: the ground's top is at 0; walkways between the roads and the quay edges.
    "World_02": {
        "paths": [
            loop_path("QuayWalkWest", (-140, 30), (-66, 30), 0.0),
            loop_path("QuayWalkEast", (-34, 30), (140, 30), 0.0),
            loop_path("BackRoadNorth", (-140, -36.5), (140, -36.5), 0.0),
            loop_path("BackRoadSouth", (-140, -53.5), (-12, -53.5), 0.0),
            loop_path("YardWalkEast", (7.8, -62), (7.8, -190), 0.0),
            loop_path("PierAWalk", (-45, 45), (-45, 140), 0.0),
            loop_path("PierBWalk", (57, 45), (57, 118), 0.0),
        ],
        "flags": [(-20, 34), (-10, 34), (0, 34), (10, 34), (20, 34)],
    },
}

EXTRA = sys.argv[1:]
for world, spec in WORLDS.items():
    if world not in ("World_01", "World_02") and world not in EXTRA:
        continue
    path = os.path.join(ROOT, "scenes", world + ".json")
    if not os.path.exists(path):
        continue
    doc = json.load(open(path))
    objs = [o for o in doc["objects"] if o.get("name") not in ("Pedestrians", "StreetLife")]
    objs.append({"name": "Pedestrians",
                 "components": [{"type": "PedestriansManager", "Config": "Props/PedestriansConfig"}],
                 "children": spec["paths"]})
    objs.append({"name": "StreetLife", "children": [
        {"name": f"Flag_{i}", "template": "Props/Flag", "position": [x, 0.15 if world == "World_01" else 0, z]}
        for i, (x, z) in enumerate(spec["flags"])]})
    doc["objects"] = objs
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


# --- road arrows in the levels -------------------------------------------------
def route_of(level):
    for c in level.get("children", []):
        for comp in c.get("components", []):
            if comp.get("type") == "Spline":
                return c, comp
    return None, None


def sample(points, step=1.0):
    """Polyline resampled every `step` metres (the route is a smooth curve through
    its points; a polyline is close enough to place arrows on)."""
    out = [points[0]]
    for p, q in zip(points, points[1:]):
        n = math.hypot(q[0] - p[0], q[2] - p[2])
        k = max(1, int(n / step))
        for t in range(1, k + 1):
            out.append([p[0] + (q[0] - p[0]) * t / k, p[1], p[2] + (q[2] - p[2]) * t / k])
    return out


def heading(a, b):
    return math.atan2(b[0] - a[0], b[2] - a[2])


def arrow(name, p, q):
    # The arrow plane's U (texture x) runs along its local +x; turn that onto the
    # route direction p -> q.
    dx, dz = q[0] - p[0], q[2] - p[2]
    yaw = math.degrees(math.atan2(-dz, dx))
    return {"name": name, "position": [round(p[0], 3), round(p[1] + 0.06, 3), round(p[2], 3)],
            "rotation": [0, round(yaw, 2), 0],
            "components": [
                {"type": "MeshRenderer", "primitive": "Plane", "size": [6, 1, 2.2],
                 "material": "materials/route_arrow", "castShadows": False},
                {"type": "BoxCollider", "size": [6, 3, 2.6], "isTrigger": True},
                {"type": "Arrow"}]}


level_dir = os.path.join(ROOT, "Level")
for fname in sorted(os.listdir(level_dir)):
    if fname[:-5] not in ("Level_001", "Level_002", "Level_003") and fname[:-5] not in EXTRA:
        continue
    path = os.path.join(level_dir, fname)
    level = json.load(open(path))
    route, spline = route_of(level)
    if not route or len(spline.get("points", [])) < 2:
        continue
    if not any(c.get("type") == "SplineArrow" for c in route["components"]):
        route["components"].append({"type": "SplineArrow"})
    pts = sample(spline["points"])
    n = len(pts)
    spots = []
    if n > 14:
        spots.append(10)  # in front of the bus at the start
    # Bends: where the heading 6 m on differs from here by more than 25 degrees;
    # one arrow at the middle of each bend.
    i = 12
    while i < n - 8:
        turn = heading(pts[i], pts[i + 3]) - heading(pts[i - 3], pts[i])
        turn = (turn + math.pi) % (2 * math.pi) - math.pi
        if abs(turn) > math.radians(12):
            j = i
            while j < n - 8:
                t2 = heading(pts[j], pts[j + 3]) - heading(pts[j - 3], pts[j])
                t2 = (t2 + math.pi) % (2 * math.pi) - math.pi
                if abs(t2) <= math.radians(12):
                    break
                j += 1
            spots.append((i + j) // 2)
            i = j + 10
        else:
            i += 1
    if n > 40:
        spots.append(n - 18)  # before the finish
    spots = sorted(set(s for s in spots if 3 <= s < n - 3))
    kept = []
    for s in spots:
        if not kept or s - kept[-1] >= 12:
            kept.append(s)
    arrows = [arrow(f"Arrow_{k}", pts[s], pts[s + 2]) for k, s in enumerate(kept)]
    level["children"] = [c for c in level["children"] if c.get("name") != "RouteArrows"]
    level["children"].append({"name": "RouteArrows", "children": arrows})
    with open(path, "w") as f:
        json.dump(level, f, indent=1)
        f.write("\n")
    print(f"{fname}: {len(arrows)} road arrow(s)")
