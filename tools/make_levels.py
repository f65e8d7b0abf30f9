#!/usr/bin/env python3
"""Writes the authored levels, assets/Levels/LevelNNN.json, from the compact tables below.

A level is a straight track along +z. The player starts at z = 0 on her first carrier; free
carriers walk ahead of her, each with a speed and a wallet; pits in the ground swallow the
carriers that walk into them (their probes enter the pit's ground volume); collectibles refill
the wallets of carriers that walk through them. The finish line ends the ride, the rider walks
on to the staircase and climbs it while her money is paid out.

Run from the repository root:  python3 tools/make_levels.py
"""
import json
import os
import sys

TRACK_HALF_WIDTH = 6.0
STAIR_RISE, STAIR_RUN, STAIR_WIDTH, STAIR_COUNT = 0.4, 0.8, 4.0, 10
MULTIPLIERS = ["x1.0", "x1.1", "x1.2", "x1.3", "x1.4", "x1.5", "x1.6", "x1.7", "x2.0", "x2.0"]
LAYER_DEFAULT, LAYER_VOLUMES, LAYER_PICKUP, LAYER_GROUND_VOLUME = 0, 12, 15, 16

# Each level: finish z, carriers (z, x, speed, wallet), pits (z0, z1, x0, x1), collectibles (z, x).
# Carriers come every `gap` units so that one is always within reach (1 to 10 units ahead);
# later levels use wider lanes, faster carriers, thinner wallets and more pits.
def carriers(first, last, gap, lanes, speeds, wallets):
    out, z, i = [], first, 0
    while z <= last:
        out.append((z, lanes[i % len(lanes)], speeds[i % len(speeds)], wallets[i % len(wallets)]))
        z += gap
        i += 1
    return out


LEVELS = [
    {"finish": 70, "ground": (0.45, 0.70, 0.90),
     "carriers": carriers(10, 66, 7, [0.0, 2.0, -2.0, 1.0], [3.0], [10, 12, 14]),
     "pits": [], "collectibles": [(24, 2.0), (44, 1.0)]},
    {"finish": 90, "ground": (0.55, 0.80, 0.55),
     "carriers": carriers(10, 86, 7, [1.5, -2.5, 2.5, -1.5, 3.0], [3.0, 3.5], [10, 12, 13]),
     "pits": [(52, 58, -6.0, -4.0)], "collectibles": [(22, -2.5), (42, -1.5), (62, -2.0)]},
    {"finish": 110, "ground": (0.95, 0.66, 0.45),
     "carriers": carriers(10, 106, 7, [-2.0, 3.0, -3.5, 2.0, -1.0, 3.5], [3.5, 4.0, 3.0], [9, 11, 12]),
     "pits": [(40, 46, 4.0, 6.0), (66, 72, -6.0, -4.5)], "collectibles": [(30, -3.5), (58, 3.5), (86, -2.0)]},
    {"finish": 130, "ground": (0.74, 0.58, 0.88),
     "carriers": carriers(10, 126, 6.5, [2.5, -3.0, 3.5, -2.0, 1.0, -4.0, 3.0], [4.0, 4.5, 3.5], [8, 10, 11]),
     "pits": [(30, 36, -6.0, -4.5), (56, 62, 4.5, 6.0), (84, 90, 4.5, 6.0)],
     "collectibles": [(22, -3.0), (48, 1.0), (74, -1.0), (100, 1.5)]},
    {"finish": 150, "ground": (0.95, 0.76, 0.38),
     "carriers": carriers(10, 146, 6.5, [-3.0, 3.5, -4.0, 2.5, -1.5, 4.0, -3.5, 2.0], [4.5, 5.0, 4.0], [8, 9, 10]),
     "pits": [(22, 28, 4.5, 6.0), (46, 52, -6.0, -4.5), (70, 76, 4.5, 6.0), (94, 100, -6.0, -4.5)],
     "collectibles": [(29, -4.0), (53, -3.5), (77, -4.5), (101, 4.5), (117, 1.0)]},
]


def renderer(mesh, color, material="lit", shadow=False):
    fields = {"Mesh": mesh, "Color": list(color) + [1.0] if len(color) == 3 else list(color), "Material": material}
    if shadow:
        fields["CastShadow"] = True
    return {"type": "MeshRenderer", "fields": fields}


def box_object(name, center, size, color=None, trigger=False, tag=None, layer=None, material="lit", solid=True):
    """A box: an optional visual child scaled to the size, and a collider of that size."""
    obj = {"name": name, "position": [round(v, 3) for v in center]}
    if tag:
        obj["tag"] = tag
    if layer is not None:
        obj["layer"] = layer
    comps = []
    if solid or trigger:
        comps.append({"type": "BoxCollider", "fields": {"Size": [round(v, 3) for v in size], "IsTrigger": trigger}})
    obj["components"] = comps
    if color is not None:
        obj["children"] = [{"name": "Mesh", "scale": [round(v, 3) for v in size], "components": [renderer("box", color, material)]}]
    return obj


def ground_segments(level):
    """Ground boxes covering the track, leaving the pits open."""
    end = level["finish"] + 40
    cuts = sorted({-10.0, float(end)} | {float(p[0]) for p in level["pits"]} | {float(p[1]) for p in level["pits"]})
    out = []
    for z0, z1 in zip(cuts, cuts[1:]):
        holes = sorted((p[2], p[3]) for p in level["pits"] if p[0] <= z0 and p[1] >= z1)
        x = -TRACK_HALF_WIDTH
        for hx0, hx1 in holes + [(TRACK_HALF_WIDTH, TRACK_HALF_WIDTH)]:
            if hx0 > x:
                out.append((z0, z1, x, hx0))
            x = max(x, hx1)
    return out


def level_json(number, level):
    finish = level["finish"]
    stairs_start = finish + 12
    children = [{"name": "StartPoint", "position": [0, 0, 0]}]
    # Meadow on both sides of the track, drawn only (the track's own boxes carry the colliders).
    length = finish + 80
    children.append({"name": "Meadow", "position": [0, -0.06, length / 2 - 20], "scale": [160, 0.02, length + 60],
                     "components": [renderer("box", (0.48, 0.74, 0.42), "lit")]})
    for i, (z0, z1, x0, x1) in enumerate(ground_segments(level)):
        children.append(box_object(f"Ground{i}", ((x0 + x1) / 2, -0.5, (z0 + z1) / 2), (x1 - x0, 1.0, z1 - z0),
                                   color=level["ground"], layer=LAYER_DEFAULT))
    for i, (z0, z1, x0, x1) in enumerate(level["pits"]):
        children.append({"name": f"Pit{i}", "layer": LAYER_GROUND_VOLUME, "position": [(x0 + x1) / 2, 0.5, (z0 + z1) / 2],
                         "components": [{"type": "BoxCollider", "fields": {"Size": [x1 - x0, 1.0, z1 - z0], "IsTrigger": True}},
                                        {"type": "GroundCheck"}]})
    # Missing a carrier means falling onto the ground or into a pit: both kill.
    children.append(box_object("Fall", (0, -4.35, (finish + 30) / 2), (TRACK_HALF_WIDTH * 2 + 8, 9.3, finish + 60),
                               trigger=True, tag="EndingTrigger", layer=LAYER_VOLUMES, solid=False))
    for i, (z, x, speed, wallet) in enumerate(level["carriers"]):
        children.append({"template": "templates/CarrierNPC", "name": f"Carrier{i + 1}", "position": [x, 0, z],
                         "overrides": [{"path": "", "component": "NPCController", "fields": {"m_Speed": speed}},
                                       {"path": "", "component": "NPCManager", "fields": {"m_TotalMoney": wallet}}]})
    for i, (z, x) in enumerate(level["collectibles"]):
        children.append({"template": "templates/Collectible", "name": f"Collectible{i + 1}", "position": [x, 0, z]})
    finish_line = box_object("Finish", (0, 2.0, finish), (TRACK_HALF_WIDTH * 2, 4.0, 1.0), trigger=True, tag="Finish",
                             layer=LAYER_VOLUMES, solid=False)
    finish_line["children"] = [
        {"name": "Line", "position": [0, -1.99, 0], "scale": [TRACK_HALF_WIDTH * 2, 0.02, 1.0],
         "components": [renderer("box", (1, 1, 1), "unlit")]},
        {"name": "PoleL", "position": [-TRACK_HALF_WIDTH, 0.5, 0], "scale": [0.25, 5.0, 0.25], "components": [renderer("cylinder", (0.95, 0.3, 0.3))]},
        {"name": "PoleR", "position": [TRACK_HALF_WIDTH, 0.5, 0], "scale": [0.25, 5.0, 0.25], "components": [renderer("cylinder", (0.95, 0.3, 0.3))]},
        {"name": "Banner", "position": [0, 2.8, 0], "scale": [TRACK_HALF_WIDTH * 2, 0.8, 0.1], "components": [renderer("box", (0.95, 0.3, 0.3))]},
        {"name": "Label", "position": [0, 2.8, -0.1], "components": [
            {"type": "TextMesh", "fields": {"Text": "FINISH", "FontSize": 0.6, "Color": [1, 1, 1, 1], "Bold": True, "Billboard": False}}]},
    ]
    children.append(finish_line)
    children.append(box_object("StairsStart", (0, 2.0, stairs_start), (TRACK_HALF_WIDTH * 2, 4.0, 0.5), trigger=True,
                               tag="StairsStart", layer=LAYER_VOLUMES, solid=False))
    # Stairs sized to the rider's climb: stair k's front edge is 0.2 + 0.8 k beyond where she stops.
    stairs = {"name": "Stairs", "children": []}
    base = stairs_start - 0.25 - 0.35 + 0.2
    for k in range(STAIR_COUNT):
        top = STAIR_RISE * (k + 1)
        z_front = base + STAIR_RUN * k
        colour = (0.98, 0.72 - 0.04 * k, 0.30 + 0.05 * k)
        stair = box_object(f"Stair{k}", (0, top / 2, z_front + STAIR_RUN / 2), (STAIR_WIDTH, top, STAIR_RUN), color=colour,
                           layer=LAYER_DEFAULT, solid=False)
        stair["children"].append({"name": "Label", "position": [0, top / 2 + 0.02, -STAIR_RUN / 2 + 0.05], "components": [
            {"type": "TextMesh", "fields": {"Text": MULTIPLIERS[k], "FontSize": 0.3, "Color": [1, 1, 1, 1], "Bold": True, "Billboard": False}}]})
        stairs["children"].append(stair)
    children.append(stairs)
    return {
        "name": f"Level{number:03d}",
        "components": [{"type": "Level", "fields": {
            "StartPoint": "StartPoint", "Stairs": [f"Stairs/Stair{k}/Mesh" for k in range(STAIR_COUNT)]}}],
        "children": children,
    }


def dump(value, indent=0):
    """JSON with one object per line where it helps and short arrays kept on one line."""
    pad = "  " * indent
    if isinstance(value, dict):
        inner = ", ".join(f"{json.dumps(k)}: {dump(v, indent + 1)}" for k, v in value.items())
        if len(inner) < 110 and "\n" not in inner:
            return "{" + inner + "}"
        items = [f'{pad}  {json.dumps(k)}: {dump(v, indent + 1)}' for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        inner = ", ".join(dump(v, indent + 1) for v in value)
        if len(inner) < 110 and "\n" not in inner:
            return "[" + inner + "]"
        return "[\n" + ",\n".join(pad + "  " + dump(v, indent + 1) for v in value) + "\n" + pad + "]"
    if isinstance(value, float):
        return json.dumps(round(value, 4))
    return json.dumps(value)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Levels")
    os.makedirs(root, exist_ok=True)
    for n, level in enumerate(LEVELS, start=1):
        path = os.path.join(root, f"Level{n:03d}.json")
        with open(path, "w") as f:
            f.write(dump(level_json(n, level)) + "\n")
        print(f"wrote {os.path.relpath(path)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
