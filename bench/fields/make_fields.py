#!/usr/bin/env python3
"""Writes the benchmark fields field30.json, field100.json and field300.json beside this script.

A field is a grid of cells 2.4 units wide, one glass piece per cell (jittered, turned at random,
scale 1.8, rectangles 1.5): a third circles, and in the proportions 8 : 6 : 6 of the 30-piece field triangles
(prisms), rectangles and hexagons. Hexagons are circle items whose uid starts with "hexagon":
the benchmark gives them a six-sided outline, since no catalogue piece is a hexagon. White
sources (8 per 30 pieces) sit on free grid corners, aimed at random. No walls: a beam that
leaves the field ends after 100 units. Fixed seed, so the files do not change when rewritten.
"""
import json
import os
import random

CELL = 2.4
SCALE = 1.8
RECTANGLE_SCALE = 1.5
JITTER = 0.1


def field(columns, rows, seed):
    rng = random.Random(seed)
    n = columns * rows
    kinds = {"circle": round(n * 10 / 30), "prism": round(n * 8 / 30), "rectangle": round(n * 6 / 30)}
    kinds["hexagon"] = n - sum(kinds.values())
    bag = [k for k, c in kinds.items() for _ in range(c)]
    rng.shuffle(bag)
    code = {"circle": "glass_circle", "hexagon": "glass_circle", "prism": "glass_prism",
            "rectangle": "glass_rectangle"}
    items = []
    x0 = -columns * CELL / 2
    y0 = -rows * CELL / 2
    for i, kind in enumerate(bag):
        cx = x0 + (i % columns + 0.5) * CELL + rng.uniform(-JITTER, JITTER)
        cy = y0 + (i // columns + 0.5) * CELL + rng.uniform(-JITTER, JITTER)
        scale = RECTANGLE_SCALE if kind == "rectangle" else SCALE
        items.append({"id": code[kind], "uid": f"{kind}-{i}", "world_x": round(cx, 3), "world_y": round(cy, 3),
                      "z_rotation": round(rng.uniform(0, 360), 2), "scale_x": scale, "scale_y": scale,
                      "color_id": None})
    corners = [(c, r) for c in range(1, columns) for r in range(1, rows)]
    rng.shuffle(corners)
    for k, (c, r) in enumerate(corners[:round(n * 8 / 30)]):
        items.append({"id": "light_source", "uid": f"source-{k}", "world_x": round(x0 + c * CELL, 3),
                      "world_y": round(y0 + r * CELL, 3), "z_rotation": round(rng.uniform(0, 360), 2),
                      "scale_x": 1, "scale_y": 1, "color_id": -1})
    return {"system_name": "solvane",
            "level_data": {"screen_width": 540, "screen_height": 960, "items": items, "record": None}}


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, (columns, rows) in {"field30": (6, 5), "field100": (10, 10), "field300": (20, 15)}.items():
        with open(os.path.join(here, name + ".json"), "w") as f:
            json.dump(field(columns, rows, 13), f, indent=1)
            f.write("\n")
