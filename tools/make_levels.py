#!/usr/bin/env python3
"""Writes the authored levels, assets/Levels/LevelNNN.json and assets/LevelInfo.json, from the
designer's table tools/levels.toml and the track colours of assets/GameplayStyles.json.

A level is a straight track along +z. The rider starts at z = 0 on her first carrier; the other
carriers walk ahead of her (or come from behind, when faster than she rides), each with a speed
and a wallet. Pits are holes in the floor whose ground volume swallows the carriers that walk into
them. Collectibles refill the wallets of the carriers that walk through them. The finish line
ends the ride; the rider walks on to the nine-stair staircase and climbs it while her money is
paid out. The track's floor holds ragdolls but not the rider's body, so a missed jump falls
through it into the kill volume under the track.

Run from anywhere:  python3 tools/make_levels.py      (--check: exit 1 if the files are stale)
"""
import argparse
import json
import os
import sys
import time
import tomllib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
TABLE = os.path.join(ROOT, "tools", "levels.toml")
STYLES = os.path.join(ROOT, "assets", "GameplayStyles.json")
LEVELS_DIR = os.path.join(ROOT, "assets", "Levels")
LEVEL_INFO = os.path.join(ROOT, "assets", "LevelInfo.json")

# Physics layers (src/shared/game_layers.h).
LAYER_DEFAULT, LAYER_GROUND, LAYER_VOLUMES, LAYER_GROUND_VOLUME = 0, 8, 12, 16

FLOOR_THICKNESS = 1.0
# The kill volume's top sits this far below the floor's top (y = 0): well clear of the carriers'
# boxes, which stand on the floor, so the volume never pairs with them in the broadphase.
KILL_CLEARANCE = 0.25
KILL_DEPTH = 12.0
STAIR_RISE, STAIR_RUN, STAIR_WIDTH = 0.4, 0.8, 4.0
MULTIPLIERS = ["x1.0", "x1.1", "x1.2", "x1.3", "x1.4", "x1.5", "x1.6", "x1.7", "x2.0"]
PICKUP_SPACING = 1.4   # metres between the collectibles of one row
PROBE_RADIUS = 0.15    # a carrier's ground probe: he falls once it is over a hole
BEHIND = 60.0          # floor laid behind the start, for carriers that come from behind
STAIRS_AFTER_FINISH = 20.0  # metres from the finish line to the trigger at the foot of the stairs

# Readability of the track under the HUD: the money figure, the aim dots (green over a carrier,
# grey otherwise) and the warning sign are drawn over it. WCAG contrast ratios, base colours.
MONEY_COLOR, DOT_GREEN, DOT_GREY, WARNING_COLOR = (1, 0.86, 0.25), (0, 1, 0), (0.5, 0.5, 0.5), (1, 0.25, 0.2)
MIN_CONTRAST = {"money figure": (MONEY_COLOR, 3.0), "green dots": (DOT_GREEN, 3.0),
                "grey dots": (DOT_GREY, 1.5), "warning sign": (WARNING_COLOR, 1.5)}


class TableError(Exception):
    pass


def luminance(rgb):
    def lin(c):
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(c) for c in rgb[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def load_colors(path):
    with open(path) as f:
        styles = json.load(f)
    colors = styles.get("LevelColors")
    if not isinstance(colors, list) or not colors:
        raise TableError(f"{path}: LevelColors: a non-empty list of [r, g, b, a] colours is needed")
    for i, c in enumerate(colors):
        if not (isinstance(c, list) and len(c) in (3, 4) and all(isinstance(v, (int, float)) and 0 <= v <= 1 for v in c)):
            raise TableError(f"{path}: LevelColors[{i}]: {c!r} is not [r, g, b(, a)] with values from 0 to 1")
        for what, (other, least) in MIN_CONTRAST.items():
            ratio = contrast(c, other)
            if ratio < least:
                raise TableError(f"{path}: LevelColors[{i}]: contrast {ratio:.2f} with the {what} is below {least}")
    return colors


# ---- the table -------------------------------------------------------------------------------

def number(value, where, lo=None, hi=None):
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise TableError(f"{where}: {value!r} is not a number")
    if (lo is not None and value < lo) or (hi is not None and value > hi):
        raise TableError(f"{where}: {value} lies outside [{lo}, {hi}]")
    return float(value)


def rows(level, key, width, where):
    out = []
    for i, row in enumerate(level.get(key, [])):
        if not isinstance(row, list) or len(row) != width:
            raise TableError(f"{where}.{key}[{i}]: a row of {width} numbers is needed, not {row!r}")
        out.append([number(v, f"{where}.{key}[{i}][{j}]") for j, v in enumerate(row)])
    return out


def start_of(meet, speed, pace, lead):
    """Where a carrier starts so that he walks `lead` metres ahead of the rider when she reaches
    `meet`, riding at `pace`: he has walked for meet / pace seconds by then."""
    return meet + lead - speed * meet / pace


def falls_before_met(carrier, pits, lead):
    """Whether a hole in his lane lies between where he starts and where she meets him."""
    z, x, _, _, meet = carrier
    return any(p[2] - PROBE_RADIUS <= x <= p[3] + PROBE_RADIUS and p[1] + PROBE_RADIUS > z and p[0] - PROBE_RADIUS < meet + lead
               for p in pits)


def expand(level, where, defaults):
    """The level's carriers [z, x, speed, wallet], pits [z0, z1, x0, x1] and collectibles [z, x]."""
    pace, lead = defaults["pace"], defaults["lead"]
    carriers = []
    for meet, x, speed, wallet in rows(level, "carriers", 4, where):
        carriers.append([start_of(meet, speed, pace, lead), x, speed, wallet, meet])
    run_carriers = []
    for i, run in enumerate(level.get("runs", [])):
        w = f"{where}.runs[{i}]"
        if not isinstance(run, dict):
            raise TableError(f"{w}: a table {{from, to, every, lanes, speeds, wallets}} is needed")
        try:
            first, last, every = run["from"], run["to"], run["every"]
            lanes, speeds, wallets = run["lanes"], run["speeds"], run["wallets"]
        except KeyError as e:
            raise TableError(f"{w}: {e.args[0]} is missing") from None
        every = number(every, f"{w}.every", 1.0)
        for key, lst in (("lanes", lanes), ("speeds", speeds), ("wallets", wallets)):
            if not isinstance(lst, list) or not lst:
                raise TableError(f"{w}.{key}: a non-empty list is needed")
        meet, k = number(first, f"{w}.from"), 0
        while meet <= number(last, f"{w}.to"):
            speed = number(speeds[k % len(speeds)], f"{w}.speeds")
            run_carriers.append([start_of(meet, speed, pace, lead), number(lanes[k % len(lanes)], f"{w}.lanes"), speed,
                                 number(wallets[k % len(wallets)], f"{w}.wallets"), meet])
            meet += every
            k += 1
    pits = rows(level, "pits", 4, where)
    for i, (z0, z1, x0, x1) in enumerate(pits):
        if z1 <= z0 or x1 <= x0:
            raise TableError(f"{where}.pits[{i}]: [z0, z1, x0, x1] needs z0 < z1 and x0 < x1")
    gaps = []
    for i, row in enumerate(level.get("gaps", [])):
        if not isinstance(row, list) or len(row) not in (2, 5):
            raise TableError(f"{where}.gaps[{i}]: [from, to] or [from, to, lane, speed, wallet] is needed, not {row!r}")
        g = [number(v, f"{where}.gaps[{i}][{j}]") for j, v in enumerate(row)]
        if g[1] <= g[0]:
            raise TableError(f"{where}.gaps[{i}]: [from, to] needs from < to")
        gaps.append(g)
        if len(g) == 5:  # the one carrier who bridges it, met half-way
            meet = (g[0] + g[1]) / 2
            carriers.append([start_of(meet, g[3], pace, lead), g[2], g[3], g[4], meet])
    in_gap = lambda c: any(g[0] <= c[4] < g[1] for g in gaps)
    carriers += [c for c in run_carriers if not falls_before_met(c, pits, lead) and not in_gap(c)]
    carriers.sort(key=lambda c: (c[0], c[1]))
    pickups = []
    for z, x, count in rows(level, "pickups", 3, where):
        pickups += [[z + PICKUP_SPACING * k, x] for k in range(int(count))]
    return carriers, pits, pickups


# ---- the level template ----------------------------------------------------------------------

def renderer(mesh, color, material="lit"):
    return {"type": "MeshRenderer", "fields": {"Mesh": mesh, "Color": list(color[:3]) + [1.0], "Material": material}}


def r3(v):
    return [round(float(c), 3) for c in v]


def box(name, center, size, color=None, collider=None, tag=None, layer=None, material="lit"):
    """A box: an optional visual child scaled to the size, and an optional collider of that size
    (collider: "solid" or "trigger")."""
    obj = {"name": name, "position": r3(center)}
    if tag:
        obj["tag"] = tag
    if layer is not None:
        obj["layer"] = layer
    obj["components"] = []
    if collider:
        obj["components"].append({"type": "BoxCollider", "fields": {"Size": r3(size), "IsTrigger": collider == "trigger"}})
    if color is not None:
        obj["children"] = [{"name": "Mesh", "scale": r3(size), "components": [renderer("box", color, material)]}]
    return obj


def floor_pieces(z_begin, z_end, half_width, pits):
    """Rectangles [z0, z1, x0, x1] of floor covering the track, leaving the pits open."""
    cuts = sorted({z_begin, z_end} | {p[0] for p in pits} | {p[1] for p in pits})
    cuts = [c for c in cuts if z_begin <= c <= z_end]
    out = []
    for z0, z1 in zip(cuts, cuts[1:]):
        holes = sorted((max(p[2], -half_width), min(p[3], half_width)) for p in pits if p[0] <= z0 and p[1] >= z1)
        x = -half_width
        for hx0, hx1 in holes + [(half_width, half_width)]:
            if hx0 > x:
                out.append((z0, z1, x, hx0))
            x = max(x, hx1)
    return out


def finish_line(z, half_width):
    line = box("Finish", (0, 2.0, z), (half_width * 2, 4.0, 1.0), collider="trigger", tag="Finish", layer=LAYER_VOLUMES)
    red = (0.95, 0.3, 0.3)
    line["children"] = [
        {"name": "Line", "position": [0, -1.99, 0], "scale": [half_width * 2, 0.02, 1.0], "components": [renderer("box", (1, 1, 1), "unlit")]},
        {"name": "PoleL", "position": [-half_width, 0.5, 0], "scale": [0.25, 5.0, 0.25], "components": [renderer("cylinder", red)]},
        {"name": "PoleR", "position": [half_width, 0.5, 0], "scale": [0.25, 5.0, 0.25], "components": [renderer("cylinder", red)]},
        {"name": "Banner", "position": [0, 2.8, 0], "scale": [half_width * 2, 0.8, 0.1], "components": [renderer("box", red)]},
        {"name": "Label", "position": [0, 2.8, -0.1], "components": [
            {"type": "TextMesh", "fields": {"Text": "FINISH", "FontSize": 0.6, "Color": [1, 1, 1, 1], "Bold": True, "Billboard": False}}]},
    ]
    return line


def staircase(stairs_start):
    """Nine stairs sized to the rider's climb: stair k's front edge is 0.2 + 0.8 k beyond where
    she stops at the foot, its top 0.4 (k + 1) above the ground."""
    stairs = {"name": "Stairs", "children": []}
    base = stairs_start - 0.25 - 0.35 + 0.2
    for k, label in enumerate(MULTIPLIERS):
        top = STAIR_RISE * (k + 1)
        z_front = base + STAIR_RUN * k
        colour = (0.98, 0.72 - 0.045 * k, 0.30 + 0.055 * k)
        stair = box(f"Stair{k}", (0, top / 2, z_front + STAIR_RUN / 2), (STAIR_WIDTH, top, STAIR_RUN), color=colour,
                    layer=LAYER_DEFAULT)
        stair["children"].append({"name": "Label", "position": [0, top / 2 + 0.02, -STAIR_RUN / 2 + 0.05], "components": [
            {"type": "TextMesh", "fields": {"Text": label, "FontSize": 0.3, "Color": [1, 1, 1, 1], "Bold": True, "Billboard": False}}]})
        stairs["children"].append(stair)
    return stairs


def level_json(number, level, carriers, pits, pickups, color, half_width):
    finish = level["finish"]
    # Out of a throw's reach from the line: a rider thrown over it onto a quick carrier lands short of
    # the stairs' start, which only acts once the finish has run.
    stairs_start = finish + STAIRS_AFTER_FINISH
    z_begin = min([-10.0] + [c[0] - 5 for c in carriers])
    z_begin = max(z_begin, -BEHIND)
    z_end = finish + 40
    children = [{"name": "StartPoint", "position": [0, 0, 0]}]
    # Meadow beside the track, drawn only; the track between stays open where it has pits.
    length = z_end - z_begin + 60
    for side, name in ((-1, "MeadowL"), (1, "MeadowR")):
        children.append({"name": name, "position": [side * (half_width + 40), -0.06, (z_begin + z_end) / 2],
                         "scale": [80, 0.02, length], "components": [renderer("box", (0.48, 0.74, 0.42))]})
    for i, (z0, z1, x0, x1) in enumerate(floor_pieces(z_begin, z_end, half_width, pits)):
        children.append(box(f"Ground{i}", ((x0 + x1) / 2, -FLOOR_THICKNESS / 2, (z0 + z1) / 2),
                            (x1 - x0, FLOOR_THICKNESS, z1 - z0), color=color, collider="solid", layer=LAYER_GROUND))
    for i, (z0, z1, x0, x1) in enumerate(pits):
        pit = {"name": f"Pit{i}", "layer": LAYER_GROUND_VOLUME, "position": r3(((x0 + x1) / 2, 0.5, (z0 + z1) / 2)),
               "components": [{"type": "BoxCollider", "fields": {"Size": r3((x1 - x0, 1.0, z1 - z0)), "IsTrigger": True}},
                              {"type": "GroundCheck"}],
               # The dark shaft under the hole: what falls in sinks out of sight.
               "children": [{"name": "Shaft", "position": [0, -3.03, 0], "scale": r3((x1 - x0, 5.0, z1 - z0)),
                             "components": [renderer("box", (0.08, 0.07, 0.1), "unlit")]}]}
        children.append(pit)
    # The kill volume under the whole track: a missed jump, or a ride into a pit, ends in it.
    top = -KILL_CLEARANCE
    children.append(box("Fall", (0, top - KILL_DEPTH / 2, (z_begin + z_end) / 2),
                        (half_width * 2 + 12, KILL_DEPTH, z_end - z_begin), collider="trigger", tag="EndingTrigger",
                        layer=LAYER_VOLUMES))
    for i, (z, x, speed, wallet, _) in enumerate(carriers):
        children.append({"template": "templates/CarrierNPC", "name": f"Carrier{i + 1}", "position": r3((x, 0, z)),
                         "overrides": [{"path": "", "component": "NPCController", "fields": {"m_Speed": speed}},
                                       {"path": "", "component": "NPCManager", "fields": {"m_TotalMoney": wallet}}]})
    for i, (z, x) in enumerate(pickups):
        children.append({"template": "templates/Collectible", "name": f"Collectible{i + 1}", "position": r3((x, 0, z))})
    children.append(finish_line(finish, half_width))
    children.append(box("StairsStart", (0, 2.0, stairs_start), (half_width * 2, 4.0, 0.5), collider="trigger",
                        tag="StairsStart", layer=LAYER_VOLUMES))
    children.append(staircase(stairs_start))
    return {
        "name": f"Level{number:03d}",
        "components": [{"type": "Level", "fields": {
            "StartPoint": "StartPoint", "Stairs": [f"Stairs/Stair{k}/Mesh" for k in range(len(MULTIPLIERS))]}}],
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
        return json.dumps(int(value) if value == int(value) else round(value, 4))
    return json.dumps(value)


def build(table_path=TABLE, styles_path=STYLES):
    """{file name: text} for every level, and the level count."""
    with open(table_path, "rb") as f:
        try:
            table = tomllib.load(f)
        except tomllib.TOMLDecodeError as e:
            raise TableError(f"{table_path}: {e}") from None
    colors = load_colors(styles_path)
    defaults = {"pace": 5.5, "lead": 6.0, "half_width": 6.0}
    for key, value in table.get("defaults", {}).items():
        if key not in defaults:
            raise TableError(f"{table_path}: defaults.{key}: unknown setting (known: {', '.join(defaults)})")
        defaults[key] = number(value, f"{table_path}: defaults.{key}", 0.5)
    levels = table.get("level", [])
    if not levels:
        raise TableError(f"{table_path}: no [[level]] tables")
    out = {}
    for n, level in enumerate(levels, start=1):
        where = f"{table_path}: level {n}"
        known = {"title", "teaches", "finish", "color", "width", "carriers", "runs", "gaps", "pits", "pickups"}
        for key in level:
            if key not in known:
                raise TableError(f"{where}: {key}: unknown key (known: {', '.join(sorted(known))})")
        if "finish" not in level:
            raise TableError(f"{where}: finish is missing")
        level["finish"] = number(level["finish"], f"{where}.finish", 20)
        half_width = number(level.get("width", defaults["half_width"] * 2), f"{where}.width", 4, 20) / 2
        color_index = int(number(level.get("color", n - 1), f"{where}.color", 0))
        color = colors[color_index % len(colors)]
        carriers, pits, pickups = expand(level, where, defaults)
        text = dump(level_json(n, level, carriers, pits, pickups, color, half_width)) + "\n"
        out[f"Level{n:03d}.json"] = text
    return out, len(levels)


def show(number, table_path=TABLE):
    """Prints one level's carriers, pits and collectibles as the tool places them."""
    with open(table_path, "rb") as f:
        table = tomllib.load(f)
    defaults = {"pace": 5.5, "lead": 6.0, **table.get("defaults", {})}
    level = table["level"][number - 1]
    carriers, pits, pickups = expand(level, f"level {number}", defaults)
    print(f"level {number}: {level.get('title', '')}, finish at z {level['finish']}")
    print("  carrier   start z      x  speed  wallet  meet")
    for i, (z, x, speed, wallet, meet) in enumerate(carriers, start=1):
        print(f"  {i:7d} {z:8.1f} {x:6.1f} {speed:6.1f} {wallet:7.0f} {meet:5.0f}")
    for i, p in enumerate(pits):
        print(f"  Pit{i}: z {p[0]} to {p[1]}, x {p[2]} to {p[3]}")
    for i, (z, x) in enumerate(pickups, start=1):
        print(f"  Collectible{i}: z {z:.1f}, x {x}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="write nothing; exit 1 if a level file is stale")
    parser.add_argument("--show", type=int, metavar="N", help="print level N's carriers, pits and collectibles and stop")
    args = parser.parse_args()
    if args.show:
        show(args.show)
        return 0
    try:
        files, count = build()
    except (TableError, OSError) as e:
        print(f"make_levels: {e}", file=sys.stderr)
        return 1
    os.makedirs(LEVELS_DIR, exist_ok=True)
    stale = [name for name in sorted(os.listdir(LEVELS_DIR)) if name.startswith("Level") and name.endswith(".json") and name not in files]
    changed = []
    for name, text in files.items():
        path = os.path.join(LEVELS_DIR, name)
        old = open(path).read() if os.path.exists(path) else None
        if old != text:
            changed.append(name)
    if args.check:
        for name in changed + stale:
            print(f"make_levels: assets/Levels/{name} is stale: run tools/make_levels.py", file=sys.stderr)
        with open(LEVEL_INFO) as f:
            if json.load(f).get("LevelCount") != count:
                print(f"make_levels: assets/LevelInfo.json does not count {count} levels", file=sys.stderr)
                return 1
        return 1 if changed or stale else 0
    for name in changed:
        with open(os.path.join(LEVELS_DIR, name), "w") as f:
            f.write(files[name])
    for name in stale:
        os.remove(os.path.join(LEVELS_DIR, name))
    # The stamp moves only when the levels did, so regenerating unchanged levels changes no file.
    info = {}
    if os.path.exists(LEVEL_INFO):
        with open(LEVEL_INFO) as f:
            info = json.load(f)
    stamp = info.get("LastUpdated", 0)
    if changed or stale or info.get("LevelCount") != count:
        stamp = int(time.time())
    with open(LEVEL_INFO, "w") as f:
        f.write(json.dumps({"LevelCount": count, "LastUpdated": stamp}) + "\n")
    print(f"make_levels: {count} levels, {len(changed)} written, {len(stale)} removed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
