#!/usr/bin/env python3
"""Writes the level table (assets/Table/LevelTable_LevelDatas_a.json): which world and
level template each level number plays, and the bus skin offered after it.
The order is the order of difficulty; the offered skins walk through the seventeen
buses a new player does not own (indices 1..17 into VehicleConfig.PlayerBuses; 0 is
the starting bus), so each is offered at least once."""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))

# (world, template number) in play order
LEVELS = [("World_01", 1), ("World_02", 2), ("World_02", 3)] + \
         [("World_03", n) for n in range(4, 13)] + \
         [("World_04", n) for n in range(13, 22)] + \
         [("World_05", n) for n in range(22, 31)]
SKINS = 18


def main():
    rows = []
    for i, (world, num) in enumerate(LEVELS):
        rows.append({"LevelID": i + 1, "World": world, "Num": num, "RewardCarSkin": 1 + i % (SKINS - 1)})
    path = os.path.join(ROOT, "assets", "Table", "LevelTable_LevelDatas_a.json")
    with open(path, "w") as f:
        f.write('{\n  "LevelDatas": [\n')
        f.write(",\n".join("    " + json.dumps(r) for r in rows))
        f.write("\n  ]\n}\n")
    print("table: %d levels" % len(rows))


if __name__ == "__main__":
    main()
