#!/usr/bin/env python3
"""Writes the skin buses Bus_03 .. Bus_18 next to this file.

Each bus starts from Bus_01 (its behaviour, lamps, wheels, camera rig and cab) and
changes what a player tells apart at a glance: body and livery colours, the livery
pattern, what sits on the roof, and the proportions (length, height, width). The
wheelbase stays at +-3 m and every bus fits the vehicle's 12 m chassis box, so all
of them drive like Bus_01. Run it again after changing a style below.
"""
import copy
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
BASE_LENGTH = 11.8
BASE_TOP = 2.3      # top of Bus_01's body, metres above the bus origin
BOTTOM = -0.4       # bottom of every body
GLASS = "#24384C"

STYLES = [
    # name, body, livery colour, livery, roof, length, height, width, sign colour
    ("Bus_03", "#D8322B", "#F4F1E8", "belt", "ac", 11.8, 2.7, 2.5, "#FFD23F"),
    ("Bus_04", "#C41E2A", "#F2E3B3", "band", "deck", 11.2, 4.1, 2.5, "#FF9A1F"),
    ("Bus_05", "#F7A800", "#1A1A1A", "dual", "none", 10.6, 2.6, 2.45, "#1A1A1A"),
    ("Bus_06", "#3FA34D", "#F4F6F7", "skirt", "solar", 11.8, 2.8, 2.5, "#B6F07A"),
    ("Bus_07", "#1F5FBF", "#FFFFFF", "band", "beacon", 12.2, 2.4, 2.55, "#FFB000"),
    ("Bus_08", "#4B2A7B", "#FF4FD8", "belt", "sign", 11.8, 2.7, 2.5, "#FF4FD8"),
    ("Bus_09", "#1E1E22", "#FFD000", "checker", "ac", 11.2, 2.7, 2.5, "#FFD000"),
    ("Bus_10", "#9FE3F0", "#FFFFFF", "band", "pod", 11.8, 2.9, 2.5, "#2A7BD8"),
    ("Bus_11", "#F06A1D", "#FFE7C2", "skirt", "dome", 12.0, 3.0, 2.55, "#FFFFFF"),
    ("Bus_12", "#F58FB8", "#8FE3C8", "skirt", "rack", 10.8, 2.7, 2.45, "#8FE3C8"),
    ("Bus_13", "#D9C38A", "#6B4A2B", "belt", "rack", 10.6, 2.9, 2.5, "#6B4A2B"),
    ("Bus_14", "#1B2A4A", "#E2B441", "dual", "sign", 12.2, 2.9, 2.55, "#E2B441"),
    ("Bus_15", "#A6E22E", "#1A1A1A", "nose", "ac", 11.2, 2.6, 2.4, "#1A1A1A"),
    ("Bus_16", "#E03A1E", "#C9CED3", "skirt", "ladder", 11.8, 2.8, 2.5, "#C9CED3"),
    ("Bus_17", "#A9B0B8", "#2B3138", "band", "pod", 12.2, 3.1, 2.55, "#7FD1FF"),
    ("Bus_18", "#FAFAFA", "#E63946", "rainbow", "none", 11.8, 2.7, 2.5, "#2A9D8F"),
]


def box(name, pos, size, color, primitive="Box", shadows=True, rotation=None):
    o = {"name": name, "position": [round(v, 3) for v in pos]}
    if rotation:
        o["rotation"] = rotation
    c = {"type": "MeshRenderer", "primitive": primitive, "size": [round(v, 3) for v in size], "color": color}
    if not shadows:
        c["castShadows"] = False
    o["components"] = [c]
    return o


def find(obj, name):
    for c in obj.get("children", []):
        if c.get("name") == name:
            return c
    raise KeyError(name)


def shift(obj, dx=0.0, dy=0.0, dz=0.0):
    p = obj.get("position", [0, 0, 0])
    obj["position"] = [round(p[0] + dx, 3), round(p[1] + dy, 3), round(p[2] + dz, 3)]


def mesh(obj):
    return obj["components"][0]


def build(base, style):
    name, body, livery_colour, livery, roof, length, height, width, sign = style
    bus = copy.deepcopy(base)
    bus["name"] = name
    top = BOTTOM + height
    dz = length / 2 - BASE_LENGTH / 2    # front pieces move by +dz, rear pieces by -dz
    dy = top - BASE_TOP                  # pieces tied to the roof line
    half = width / 2

    b = find(bus, "Body")
    b["position"] = [0, round(BOTTOM + height / 2, 3), 0]
    mesh(b)["size"] = [width, height, length]
    mesh(b)["color"] = body

    for child in bus["children"]:
        z = child.get("position", [0, 0, 0])[2]
        n = child["name"]
        if n in ("Body", "Stripe", "Windows", "RoofUnit", "Cab", "BusCamera", "CameraTarget",
                 "BackwardCameraTarget", "EngineAudio") or n.startswith("Wheel"):
            continue
        if z > 3.5:
            shift(child, dz=dz)
        elif z < -3.5:
            shift(child, dz=-dz)
    for child in find(bus, "Cab")["children"]:
        shift(child, dz=dz)
    cap = find(find(bus, "BusCamera"), "CapCM")
    shift(cap, dz=dz)

    for n in ("Door", "Door2"):
        d = find(bus, n)
        d["position"][0] = round(-(half + 0.015), 3)
    for n, sx in (("IndicatorLeft", 1), ("IndicatorRight", -1)):
        find(bus, n)["position"][0] = round(sx * (half - 0.05), 3)

    # The glass: one band of side windows, two on a double-decker.
    w = find(bus, "Windows")
    if roof == "deck":
        w["position"] = [0, 1.4, -0.3 + 0]
        mesh(w)["size"] = [width + 0.04, 0.95, length - 1.8]
        upper = box("WindowsUpper", [0, top - 0.85, 0], [width + 0.04, 0.9, length - 0.6], GLASS, shadows=False)
        bus["children"].append(upper)
        front_upper = box("WindshieldUpper", [0, top - 0.85, length / 2 + 0.01], [width - 0.3, 0.9, 0.08],
                          GLASS, shadows=False)
        bus["children"].append(front_upper)
    else:
        w["position"] = [0, round(top - 0.8, 3), -0.3]
        mesh(w)["size"] = [width + 0.04, 1.0, length - 1.8]
    mesh(w)["color"] = GLASS

    sign_obj = find(bus, "RouteSign")
    mesh(sign_obj)["color"] = sign
    if roof != "deck":
        shift(sign_obj, dy=dy)
        shift(find(bus, "RearWindow"), dy=dy)
    else:
        sign_obj["position"][1] = 2.05

    # Livery.
    s = find(bus, "Stripe")
    mesh(s)["size"] = [width + 0.03, 0.28, length - 0.5]
    mesh(s)["color"] = livery_colour
    if livery == "skirt":
        s["position"] = [0, -0.05, 0]
        mesh(s)["size"] = [width + 0.03, 0.7, length + 0.05]
    elif livery == "band":
        s["position"] = [0, round(top - 0.15, 3), 0]
        mesh(s)["size"] = [width + 0.03, 0.32, length + 0.02]
        if roof == "deck":
            bus["children"].append(box("BandLower", [0, 0.55, 0], [width + 0.03, 0.3, length + 0.02], livery_colour))
    elif livery == "dual":
        s["position"] = [0, 0.35, 0]
        mesh(s)["size"] = [width + 0.03, 0.14, length - 0.3]
        bus["children"].append(box("Stripe2", [0, 0.6, 0], [width + 0.03, 0.14, length - 0.3], livery_colour,
                                   shadows=False))
    elif livery == "nose":
        s["position"] = [0, -0.05, 0]
        mesh(s)["size"] = [width + 0.03, 0.6, length + 0.05]
        bus["children"].append(box("Nose", [0, 0.35, length / 2 - 0.15], [width + 0.04, 1.3, 0.45], livery_colour,
                                   primitive="RoundedBox"))
    elif livery == "checker":
        s["position"] = [0, 0.45, 0]
        mesh(s)["size"] = [width + 0.02, 0.36, length - 0.5]
        mesh(s)["color"] = body
        cells = 14
        cell = (length - 0.6) / cells
        for i in range(cells):
            z = -length / 2 + 0.3 + cell * (i + 0.5)
            for row, y in enumerate((0.36, 0.54)):
                if (i + row) % 2 == 0:
                    bus["children"].append(box("Check%d_%d" % (i, row), [0, y, z],
                                               [width + 0.035, 0.18, cell], livery_colour, shadows=False))
    elif livery == "rainbow":
        s["position"] = [0, 0.15, 0]
        for i, c in enumerate(("#E63946", "#F4A261", "#E9C46A", "#2A9D8F", "#457B9D")):
            if i == 0:
                mesh(s)["color"] = c
                mesh(s)["size"] = [width + 0.03, 0.13, length - 0.4]
                continue
            bus["children"].append(box("Rainbow%d" % i, [0, 0.15 + 0.13 * i, 0], [width + 0.03, 0.13, length - 0.4],
                                       c, shadows=False))
    else:  # belt
        s["position"] = [0, 0.45, 0]

    # Roof.
    r = find(bus, "RoofUnit")
    r["position"] = [0, round(top + 0.1, 3), -1.5]
    if roof == "ac":
        mesh(r)["size"] = [1.7, 0.35, 3.2]
    elif roof == "pod":
        mesh(r)["size"] = [width - 0.5, 0.42, length * 0.55]
        r["position"] = [0, round(top + 0.14, 3), -0.6]
    elif roof == "solar":
        mesh(r)["size"] = [width - 0.3, 0.12, length * 0.6]
        mesh(r)["color"] = "#1C2A44"
        mesh(r)["primitive"] = "Box"
        r["position"] = [0, round(top + 0.06, 3), -0.5]
        for i in range(4):
            bus["children"].append(box("SolarFrame%d" % i, [0, top + 0.13, -0.5 - length * 0.3 + length * 0.2 * i],
                                       [width - 0.28, 0.03, 0.06], "#C9CED3", shadows=False))
    elif roof == "beacon":
        mesh(r)["size"] = [1.5, 0.25, 2.4]
        for i, x in enumerate((-0.7, 0.7)):
            bus["children"].append(box("Beacon%d" % i, [x, top + 0.2, length / 2 - 1.0], [0.3, 0.3, 0.3], sign,
                                       primitive="Cylinder", shadows=False))
    elif roof == "sign":
        mesh(r)["size"] = [0.12, 0.7, 3.6]
        mesh(r)["color"] = sign
        mesh(r)["primitive"] = "Box"
        r["position"] = [0, round(top + 0.4, 3), -0.8]
        bus["children"].append(box("SignFoot", [0, top + 0.05, -0.8], [0.5, 0.1, 3.8], "#2A2C30"))
    elif roof == "rack":
        mesh(r)["size"] = [width - 0.3, 0.06, length * 0.5]
        mesh(r)["color"] = "#2A2C30"
        mesh(r)["primitive"] = "Box"
        r["position"] = [0, round(top + 0.25, 3), -0.8]
        for i, x in enumerate((-(half - 0.2), half - 0.2)):
            bus["children"].append(box("RackRail%d" % i, [x, top + 0.2, -0.8], [0.08, 0.2, length * 0.5], "#2A2C30"))
        for i in range(3):
            bus["children"].append(box("Luggage%d" % i, [(-0.5, 0.4, -0.1)[i], top + 0.5,
                                                        -0.8 + (-1.8, 0.2, 1.9)[i]],
                                       [(0.9, 0.8, 0.7)[i], 0.45, 1.1],
                                       ("#8C5A2B", "#3D6FB6", "#C8452E")[i], primitive="RoundedBox"))
    elif roof == "ladder":
        mesh(r)["size"] = [0.9, 0.08, length * 0.7]
        mesh(r)["color"] = "#C9CED3"
        mesh(r)["primitive"] = "Box"
        r["position"] = [0, round(top + 0.3, 3), -0.3]
        for i, x in enumerate((-0.45, 0.45)):
            bus["children"].append(box("LadderRail%d" % i, [x, top + 0.3, -0.3], [0.08, 0.14, length * 0.7],
                                       "#C9CED3"))
        for i in range(9):
            bus["children"].append(box("LadderRung%d" % i, [0, top + 0.32, -0.3 - length * 0.33 + length * 0.0825 * i],
                                       [0.9, 0.06, 0.08], "#C9CED3", shadows=False))
    elif roof == "dome":
        mesh(r)["size"] = [width - 0.2, 0.55, length * 0.7]
        mesh(r)["color"] = "#5E8FB3"
        r["position"] = [0, round(top + 0.05, 3), -0.3]
    elif roof == "deck":
        mesh(r)["size"] = [1.4, 0.2, 2.4]
    else:  # none: a flush roof hatch only
        mesh(r)["size"] = [0.9, 0.08, 0.9]
        mesh(r)["primitive"] = "Box"
        r["position"] = [0, round(top + 0.04, 3), -1.0]
    if roof in ("ac", "pod", "deck", "beacon"):
        mesh(r)["color"] = "#DADADA"

    for n in ("WheelFL", "WheelFR", "WheelRL", "WheelRR"):
        wheel = find(bus, n)
        wheel["components"][0]["vehicle"] = name
    return bus


def main():
    with open(os.path.join(HERE, "Bus_01.json")) as f:
        base = json.load(f)
    for style in STYLES:
        bus = build(base, style)
        with open(os.path.join(HERE, style[0] + ".json"), "w") as f:
            json.dump(bus, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
