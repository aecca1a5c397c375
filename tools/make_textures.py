#!/usr/bin/env python3
"""Makes the board's background pictures (assets/textures/*.png) from fixed seeds.

Run again after changing it: the same seeds always give the same bytes. The pictures stay dark
and low in saturation so every beam colour (blue and violet too) reads over them; they are
smooth, so the renderer's filtering can stretch them over any window.

  python3 tools/make_textures.py [OUT_DIR]
"""
import math
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 216, 384  # a 9:16 picture at 32 pixels per world unit of the design area


class Rng:
    """xorshift32: the same numbers on every machine and Python version."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF or 1

    def next(self):
        s = self.s
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.s = s
        return s / 4294967296.0


def value_noise(seed, cells_x, cells_y):
    """A smooth noise field in [0, 1] on a grid of cells, wrapping horizontally."""
    rng = Rng(seed)
    grid = [[rng.next() for _ in range(cells_x)] for _ in range(cells_y + 1)]

    def at(x, y):
        fx = x * cells_x
        fy = y * cells_y
        ix, iy = int(fx), int(fy)
        tx, ty = fx - ix, fy - iy
        tx = tx * tx * (3 - 2 * tx)
        ty = ty * ty * (3 - 2 * ty)
        x0, x1 = ix % cells_x, (ix + 1) % cells_x
        y0, y1 = min(iy, cells_y), min(iy + 1, cells_y)
        a = grid[y0][x0] + (grid[y0][x1] - grid[y0][x0]) * tx
        b = grid[y1][x0] + (grid[y1][x1] - grid[y1][x0]) * tx
        return a + (b - a) * ty

    return at


def fbm(seed, base_cells):
    octaves = [value_noise(seed + i * 101, base_cells * 2 ** i, int(base_cells * 16 / 9) * 2 ** i) for i in range(4)]

    def at(x, y):
        total, amp, norm = 0.0, 1.0, 0.0
        for o in octaves:
            total += o(x, y) * amp
            norm += amp
            amp *= 0.5
        return total / norm

    return at


def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def nebula(seed, top, bottom, cloud, stars):
    """A vertical gradient with soft clouds of one hue and a few faint stars."""
    n = fbm(seed, 3)
    m = fbm(seed + 7, 2)
    rng = Rng(seed * 7919 + 1)
    star_map = {}
    for _ in range(stars):
        x, y = int(rng.next() * WIDTH), int(rng.next() * HEIGHT)
        star_map[(x, y)] = 0.08 + 0.22 * rng.next() ** 2
    rows = []
    for j in range(HEIGHT):
        v = j / (HEIGHT - 1)
        row = bytearray()
        for i in range(WIDTH):
            u = i / WIDTH
            c = lerp(top, bottom, v)
            d = n(u, v)
            density = max(0.0, d * 1.6 - 0.55) * (0.6 + 0.8 * m(u, v))
            c = tuple(c[k] + cloud[k] * density for k in range(3))
            s = star_map.get((i, j), 0.0)
            for di, dj, w in ((1, 0, 0.35), (-1, 0, 0.35), (0, 1, 0.35), (0, -1, 0.35)):
                s = max(s, star_map.get((i + di, j + dj), 0.0) * w)
            c = tuple(min(1.0, c[k] + s) for k in range(3))
            row += bytes(int(round(max(0.0, min(1.0, x)) * 255)) for x in c)
        rows.append(bytes(row))
    return rows


def sandbox(seed):
    """The sandbox's board: a dark slate with a soft vignette and a faint dot lattice."""
    n = fbm(seed, 2)
    rows = []
    for j in range(HEIGHT):
        v = j / (HEIGHT - 1)
        row = bytearray()
        for i in range(WIDTH):
            u = i / WIDTH
            r = math.hypot(u - 0.5, (v - 0.5) * 16 / 9)
            base = 0.075 - 0.05 * r + 0.02 * n(u, v)
            dot = 0.03 if (i % 24 == 12 and j % 24 == 12) else 0.0
            c = (base * 0.85 + dot, base * 0.95 + dot, base * 1.15 + dot)
            row += bytes(int(round(max(0.0, min(1.0, x)) * 255)) for x in c)
        rows.append(bytes(row))
    return rows


def write_png(path, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + r for r in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


PICTURES = {
    # name: (seed, top colour, bottom colour, cloud colour, stars)
    "background_0": (11, (0.020, 0.025, 0.060), (0.045, 0.030, 0.070), (0.050, 0.045, 0.110), 60),
    "background_1": (23, (0.015, 0.040, 0.050), (0.020, 0.020, 0.045), (0.030, 0.080, 0.080), 45),
    "background_2": (37, (0.050, 0.025, 0.040), (0.020, 0.020, 0.050), (0.100, 0.040, 0.070), 55),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "textures")
    os.makedirs(out, exist_ok=True)
    for name, (seed, top, bottom, cloud, stars) in PICTURES.items():
        write_png(os.path.join(out, name + ".png"), nebula(seed, top, bottom, cloud, stars))
    write_png(os.path.join(out, "sandbox_background.png"), sandbox(53))


if __name__ == "__main__":
    main()
