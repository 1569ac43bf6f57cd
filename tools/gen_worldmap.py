#!/usr/bin/python3
"""Writes res/map/WorldMapField.json: the world map of 600 x 600 tiles, layers "tile" and "ground".

The record has the tile-map editor's fields; each layer's "data" is stored run-length encoded
("encoding": "rle", pairs of count and gid) so the committed file stays small. The output is the same on
every run: the terrain comes from a value noise with fixed seeds.
"""
import json
import math
import os
import random

SIZE = 600
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "res", "map", "WorldMapField.json")

WATER = 19
LAND = (1, 2, 3, 4)
# Shore tiles by which side the water lies on (gids 5 to 18).
SHORE = (5, 6, 7, 8, 9, 10, 11, 12)
MOUNTAINS = tuple(range(133, 141))
WOODS = tuple(range(111, 119))
ROCKS = tuple(range(120, 125))


def noise(seed, cell):
    """Smooth value noise in 0..1, sampled on a grid of the given cell size."""
    rnd = random.Random(seed)
    n = SIZE // cell + 2
    grid = [[rnd.random() for _ in range(n)] for _ in range(n)]

    def at(x, y):
        gx, gy = x / cell, y / cell
        ix, iy = int(gx), int(gy)
        fx, fy = gx - ix, gy - iy
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        a = grid[ix][iy] + (grid[ix + 1][iy] - grid[ix][iy]) * fx
        b = grid[ix][iy + 1] + (grid[ix + 1][iy + 1] - grid[ix][iy + 1]) * fx
        return a + (b - a) * fy
    return at


# Where things stand: bases are placed at least 10 tiles inside their 200 x 200 district, castles on their
# district's places, the super castle and the opening comic's stage in the middle. Water lies only where nothing
# stands: the sea round the map and the rivers along the district borders.
DISTRICT = 200
CASTLE_PLACES = [(35, 165), (165, 165), (35, 35), (165, 35), (100, 100)]
FLOWERS = tuple(range(169, 190))


def castles():
    return [(ox + dx, oy + dy) for ox in (0, 200, 400) for oy in (0, 200, 400) for dx, dy in CASTLE_PLACES]


def water_at(x, y, wobble):
    edge = min(x, y, SIZE - 1 - x, SIZE - 1 - y)
    if edge < 5 + int(3 * wobble(x, y)):
        return True
    for border in (DISTRICT, 2 * DISTRICT):
        # a river meanders about each border, never more than 5 tiles off it
        if abs(x - border - round(2.5 * math.sin(y / 23.0) + 0.5 * math.sin(y / 7.0))) <= 2:
            return True
        if abs(y - border - round(2.5 * math.sin(x / 19.0) + 0.5 * math.sin(x / 6.0))) <= 2:
            return True
    return False


def terrain():
    hi = noise(11, 60)
    lo = noise(12, 17)
    wood = noise(13, 23)
    patch = noise(15, 9)
    wobble = noise(16, 13)
    keep = castles() + [(300, 300)]
    tile = [[0] * SIZE for _ in range(SIZE)]
    ground = [[0] * SIZE for _ in range(SIZE)]
    wet = [[water_at(x, y, wobble) for y in range(SIZE)] for x in range(SIZE)]
    rnd = random.Random(14)
    for x in range(SIZE):
        for y in range(SIZE):
            if wet[x][y]:
                tile[x][y] = WATER
                continue
            sides = [i for i, (dx, dy) in enumerate(((1, 0), (-1, 0), (0, 1), (0, -1)))
                     if 0 <= x + dx < SIZE and 0 <= y + dy < SIZE and wet[x + dx][y + dy]]
            if sides:
                # The shore tile faces the first side that has water.
                tile[x][y] = SHORE[sides[0] * 2 + (len(sides) > 1)]
                continue
            # Patches of the four grounds, so that a pan shows the ground change.
            p = patch(x, y)
            tile[x][y] = LAND[0] if p < 0.45 else LAND[1] if p < 0.6 else LAND[2] if p < 0.75 else LAND[3]
            h = 0.7 * hi(x, y) + 0.3 * lo(x, y)
            open_land = any(abs(x - cx) <= 12 and abs(y - cy) <= 12 for cx, cy in keep) or \
                max(abs(x - 300), abs(y - 300)) < 45 or (40 <= x <= 82 and 38 <= y <= 62)
            if open_land:
                continue
            if h > 0.69:
                ground[x][y] = MOUNTAINS[int((h - 0.69) * 20) % len(MOUNTAINS)]
            elif wood(x, y) > 0.66:
                ground[x][y] = WOODS[(x // 20 + y // 20) % len(WOODS)]
            elif rnd.random() < 0.012:
                ground[x][y] = ROCKS[rnd.randrange(len(ROCKS))]
            elif rnd.random() < 0.05:
                ground[x][y] = FLOWERS[rnd.randrange(len(FLOWERS))]
    for x, y in [(x, y) for x in range(270, 331) for y in range(270, 331)] + \
            [(x, y) for x in range(42, 81) for y in range(40, 61)]:
        ground[x][y] = 0
    return tile, ground


def editor_order(layer):
    """World tile (x, y) is the editor's row 599 - x, column 599 - y."""
    return [layer[SIZE - 1 - row][SIZE - 1 - col] for row in range(SIZE) for col in range(SIZE)]


def rle(values):
    out = []
    run, last = 0, None
    for v in values:
        if v == last:
            run += 1
            continue
        if last is not None:
            out += [run, last]
        run, last = 1, v
    out += [run, last]
    return out


def tilesets():
    terrains = [{"name": n, "tile": t} for n, t in
                (("baseGround", 0), ("water", 18), ("snow", 1), ("grass", 2),
                 ("sand", 3), ("rock", 19), ("mud", 20), ("grass2", 21))]
    corners = [[0, 0, 0, 0]] * 4 + [[0, 1, 0, 1], [1, 0, 1, 0], [0, 0, 1, 1], [1, 1, 0, 0],
                                    [0, 1, 1, 1], [1, 0, 1, 1], [1, 1, 0, 1], [1, 1, 1, 0],
                                    [0, 0, 0, 1], [0, 0, 1, 0], [0, 1, 0, 0], [1, 0, 0, 0],
                                    [2, 2, 1, 1], [2, 1, 2, 1], [1, 1, 1, 1]]
    first = {
        "firstgid": 1, "name": "test", "tilecount": 98, "tilewidth": 256, "tileheight": 140,
        "image": "maptiles.png", "imagewidth": 2048, "imageheight": 2048, "margin": 4, "spacing": 6,
        "tileoffset": {"x": 0, "y": 0}, "grid": {"orientation": "isometric", "width": 256, "height": 128},
        "properties": {}, "terrains": terrains,
        "tiles": [{"id": i, "terrain": c} for i, c in enumerate(corners)],
    }
    second = {
        "firstgid": 99, "name": "ground", "tilecount": 91, "tilewidth": 256, "tileheight": 140,
        "image": "mapgrounds.png", "imagewidth": 2048, "imageheight": 2048, "margin": 4, "spacing": 6,
        "tileoffset": {"x": 0, "y": 0}, "properties": {}, "terrains": [], "tiles": [],
    }
    x3 = {
        "firstgid": 190, "name": "x3", "tilecount": 4, "tilewidth": 384, "tileheight": 256,
        "tileoffset": {"x": 0, "y": 0}, "properties": {}, "terrains": [],
        "tiles": [{"id": i, "image": "x3/bigRock%d.png" % (i + 1)} for i in range(4)],
    }
    return [first, second, x3]


def main():
    tile, ground = terrain()
    record = {
        "width": SIZE, "height": SIZE, "tilewidth": 256, "tileheight": 128,
        "orientation": "isometric", "renderorder": "right-down", "version": "1.1",
        # The map format's own place for free keys, so readers of the record are not disturbed.
        "properties": {"generated": "tools/gen_worldmap.py; do not edit"}, "tilesets": tilesets(),
        "layers": [
            {"name": "tile", "type": "tilelayer", "width": SIZE, "height": SIZE, "encoding": "rle",
             "data": rle(editor_order(tile))},
            {"name": "ground", "type": "tilelayer", "width": SIZE, "height": SIZE, "encoding": "rle",
             "data": rle(editor_order(ground))},
        ],
    }
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        json.dump(record, f, separators=(",", ":"))
        f.write("\n")


if __name__ == "__main__":
    main()
