#!/usr/bin/env python3
"""Draws the UI's sprites into assets/ui/sprites/ and writes their slicing borders to sprites.json.

Every sprite is white with coverage in alpha, so an image's colour tints it. Shapes are
signed-distance functions sampled 4x4 per pixel, so edges are smooth. Deterministic: the same
script writes the same bytes (no clock, no randomness). Standard library only.

    python3 tools/make_sprites.py [OUT_DIR]     (default: assets/ui/sprites next to this folder)
"""

import json
import math
import os
import struct
import sys
import zlib

SS = 4  # samples per pixel along each axis


# ---------------------------------------------------------------- PNG

def write_png(path, width, height, alpha_rows):
    """Writes a white RGBA PNG whose alpha is alpha_rows[y][x] (0..255), rows top to bottom."""
    raw = bytearray()
    for row in alpha_rows:
        raw.append(0)  # no filter
        for a in row:
            raw += bytes((255, 255, 255, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def rasterise(width, height, inside):
    """Alpha rows from a coverage function inside(x, y) -> 0..1 in pixel units (y down)."""
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            total = 0.0
            for sy in range(SS):
                for sx in range(SS):
                    total += inside(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
            row.append(int(round(255 * total / (SS * SS))))
        rows.append(row)
    return rows


# ---------------------------------------------------------------- shapes

def rounded_rect_sd(x, y, w, h, r):
    """Signed distance to a rounded rectangle covering [0, w] x [0, h] (negative inside)."""
    qx = abs(x - w / 2) - (w / 2 - r)
    qy = abs(y - h / 2) - (h / 2 - r)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - r


def fill(sd):
    return 1.0 if sd <= 0 else 0.0


def star_points(cx, cy, outer, inner, n=5):
    pts = []
    for i in range(2 * n):
        a = -math.pi / 2 + i * math.pi / n
        r = outer if i % 2 == 0 else inner
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def point_in_polygon(x, y, pts):
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def segment_distance(x, y, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def polygon_edge_distance(x, y, pts):
    return min(segment_distance(x, y, pts[i], pts[(i + 1) % len(pts)]) for i in range(len(pts)))


# ---------------------------------------------------------------- the sprites

def sprites():
    out = []

    def add(name, w, h, inside, border=None):
        out.append((name, w, h, inside, border))

    add("panel", 48, 48, lambda x, y: fill(rounded_rect_sd(x, y, 48, 48, 16)), [16, 16, 16, 16])
    add("button", 48, 48, lambda x, y: fill(rounded_rect_sd(x, y, 48, 48, 22)), [22, 22, 22, 22])
    add("panel_outline", 48, 48,
        lambda x, y: 1.0 if -3 <= rounded_rect_sd(x, y, 48, 48, 16) <= 0 else 0.0, [16, 16, 16, 16])
    add("circle", 64, 64, lambda x, y: fill(math.hypot(x - 32, y - 32) - 31))
    add("ring", 64, 64, lambda x, y: 1.0 if 25 <= math.hypot(x - 32, y - 32) <= 31 else 0.0)
    check = [(10, 26), (20, 36), (38, 14)]
    add("checkmark", 48, 48,
        lambda x, y: 1.0 if min(segment_distance(x, y, check[0], check[1]),
                                segment_distance(x, y, check[1], check[2])) <= 4.5 else 0.0)
    star = star_points(32, 34, 30, 12.5)
    add("star_full", 64, 64, lambda x, y: 1.0 if point_in_polygon(x, y, star) else 0.0)
    add("star_empty", 64, 64, lambda x, y: 1.0 if polygon_edge_distance(x, y, star) <= 2.5 else 0.0)

    def lock(x, y):
        body = rounded_rect_sd(x - 8, y - 22, 32, 22, 4) <= 0
        shackle = 9 <= math.hypot(x - 24, y - 20) <= 14 and y <= 22
        hole = math.hypot(x - 24, y - 32) <= 3
        return 1.0 if (body or shackle) and not hole else 0.0
    add("lock", 48, 48, lock)
    add("shadow", 64, 64,
        lambda x, y: max(0.0, min(1.0, -rounded_rect_sd(x, y, 64, 64, 24) / 16.0)) ** 2, [24, 24, 24, 24])
    add("gradient_v", 4, 64, lambda x, y: y / 64.0)
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "ui", "sprites")
    os.makedirs(out_dir, exist_ok=True)
    meta = {}
    for name, w, h, inside, border in sprites():
        write_png(os.path.join(out_dir, name + ".png"), w, h, rasterise(w, h, inside))
        if border:
            meta[name] = {"border": border}
    with open(os.path.join(out_dir, "sprites.json"), "w") as f:
        json.dump(meta, f, indent=2, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
