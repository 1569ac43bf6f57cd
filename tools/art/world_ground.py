"""The world map's ground: base tiles, ground overlays, the map's own big images, water ripples, march dots,
plane groups and the tile plate. Each family goes into the sheet the world map draws it from."""

import json
import math
import os
import random
import re

from PIL import Image, ImageDraw, ImageFilter

TILE_W, TILE_H = 256, 140   # the map editor's tile image; the diamond is the upper 256 x 128
DIAMOND = [(128, 0), (256, 64), (128, 128), (0, 64)]

GRASS = [(104, 132, 72), (96, 124, 66), (112, 136, 78), (92, 118, 70)]
SAND = (190, 172, 122)
WATER = (52, 86, 118)
SNOW = (226, 232, 238)
ROCK = (128, 122, 112)
MUD = (120, 98, 70)
GRASS2 = (88, 140, 84)
TERRAIN_COLOURS = [GRASS[0], WATER, SNOW, GRASS[2], SAND, ROCK, MUD, GRASS2]


def speckle(img, rnd, colour, count, spread=18):
    d = ImageDraw.Draw(img)
    for _ in range(count):
        x, y = rnd.uniform(20, 236), rnd.uniform(10, 118)
        if abs(x - 128) / 128 + abs(y - 64) / 64 > 0.92:
            continue
        c = tuple(max(0, min(255, v + rnd.randint(-spread, spread))) for v in colour) + (255,)
        d.ellipse([x - 2, y - 1, x + 2, y + 1], fill=c)


def diamond_mask():
    m = Image.new("L", (TILE_W, TILE_H), 0)
    ImageDraw.Draw(m).polygon(DIAMOND, fill=255)
    return m


def base_tile(gid, terrains):
    rnd = random.Random(gid)
    if gid == 19:
        img = Image.new("RGBA", (TILE_W, TILE_H), (0, 0, 0, 0))
        img.paste(WATER + (255,), (0, 0), diamond_mask())
        d = ImageDraw.Draw(img)
        for _ in range(7):
            x, y = rnd.uniform(60, 196), rnd.uniform(30, 100)
            d.arc([x - 14, y - 4, x + 14, y + 4], 200, 340, fill=(74, 110, 142, 255), width=2)
        return img
    tile = terrains.get(gid - 1)
    if tile and 1 in tile:
        # The bank beside water: sand with tufts; the water tile beside it draws the water.
        img = Image.new("RGBA", (TILE_W, TILE_H), (0, 0, 0, 0))
        img.paste(SAND + (255,), (0, 0), diamond_mask())
        speckle(img, rnd, SAND, 60)
        speckle(img, rnd, GRASS[0], 25, spread=10)
    elif gid <= 4:
        img = land_tile(gid, rnd)
    else:
        colour = TERRAIN_COLOURS[(gid - 1) % len(TERRAIN_COLOURS)]
        if colour == WATER:
            colour = GRASS2
        img = Image.new("RGBA", (TILE_W, TILE_H), (0, 0, 0, 0))
        img.paste(colour + (255,), (0, 0), diamond_mask())
        speckle(img, rnd, colour, 70)
    # A darker lip below the diamond gives the ground some body where tiles overlap.
    d = ImageDraw.Draw(img)
    edge = tuple(int(v * 0.8) for v in img.getpixel((128, 120))[:3]) + (255,)
    d.line([(0, 64), (128, 128), (256, 64)], fill=edge, width=2)
    return img


LAND_LOOKS = {  # the four land tiles: a base colour and what grows on it
    1: ((104, 132, 72), "tufts"), 2: ((90, 124, 64), "bushes"), 3: ((128, 134, 78), "dry"), 4: ((100, 136, 76), "meadow")}


def land_tile(gid, rnd):
    """A land tile: mottled grass whose edge matches its neighbours', with tufts, bushes, dry patches or flowers."""
    colour, look = LAND_LOOKS[gid]
    coarse = Image.new("L", (8, 5))
    coarse.putdata([rnd.randint(0, 255) for _ in range(40)])
    mottle = coarse.resize((TILE_W, TILE_H), Image.BICUBIC).filter(ImageFilter.GaussianBlur(10))
    light = Image.new("RGBA", (TILE_W, TILE_H), tuple(min(255, c + 10) for c in colour) + (255,))
    dark = Image.new("RGBA", (TILE_W, TILE_H), tuple(max(0, c - 10) for c in colour) + (255,))
    fill = Image.composite(light, dark, mottle)
    img = Image.new("RGBA", (TILE_W, TILE_H), (0, 0, 0, 0))
    img.paste(fill, (0, 0), diamond_mask())
    d = ImageDraw.Draw(img)

    def inside(x, y, margin=0.85):
        return abs(x - 128) / 128 + abs(y - 64) / 64 < margin

    for _ in range(160):
        x, y = rnd.uniform(8, 248), rnd.uniform(4, 124)
        if inside(x, y, 0.95):
            c = tuple(max(0, v - rnd.randint(14, 30)) for v in colour) + (255,)
            d.line([(x, y), (x - 1, y - 4)], fill=c, width=1)
            d.line([(x, y), (x + 2, y - 3)], fill=c, width=1)
    if look == "bushes":
        for _ in range(5):
            x, y = rnd.uniform(50, 206), rnd.uniform(30, 100)
            if inside(x, y, 0.7):
                r = rnd.uniform(7, 12)
                d.ellipse([x - r, y - r * 0.55 + 3, x + r, y + r * 0.55 + 3], fill=(40, 66, 36, 255))
                d.ellipse([x - r, y - r * 0.6, x + r, y + r * 0.5], fill=(62, 104, 50, 255))
    elif look == "dry":
        for _ in range(4):
            x, y = rnd.uniform(60, 196), rnd.uniform(34, 94)
            if inside(x, y, 0.7):
                r = rnd.uniform(12, 24)
                d.ellipse([x - r, y - r * 0.45, x + r, y + r * 0.45], fill=(150, 138, 92, 255))
                d.ellipse([x - r * 0.6, y - r * 0.25, x + r * 0.5, y + r * 0.25], fill=(166, 152, 104, 255))
    elif look == "meadow":
        for _ in range(26):
            x, y = rnd.uniform(30, 226), rnd.uniform(14, 114)
            if inside(x, y, 0.8):
                c = rnd.choice([(236, 214, 90), (240, 240, 240), (210, 120, 170)])
                d.ellipse([x - 2, y - 1.5, x + 2, y + 1.5], fill=c + (255,))
    return img


def tree(d, x, y, s, rnd):
    d.rectangle([x - s * 0.12, y - s * 0.2, x + s * 0.12, y + s * 0.25], fill=(84, 60, 40, 255))
    g = rnd.randint(-12, 12)
    d.ellipse([x - s * 0.55, y - s * 1.3, x + s * 0.55, y - s * 0.05], fill=(46 + g, 94 + g, 48 + g, 255),
              outline=(28, 60, 30, 255))


def mountain(d, x, y, s, rnd):
    g = rnd.randint(-10, 10)
    d.polygon([(x - s, y), (x, y - s * 1.2), (x + s, y)], fill=(118 + g, 110 + g, 100 + g, 255),
              outline=(70, 64, 58, 255))
    d.polygon([(x, y - s * 1.2), (x + s, y), (x + s * 0.2, y)], fill=(92 + g, 86 + g, 78 + g, 255))
    d.polygon([(x - s * 0.28, y - s * 0.86), (x, y - s * 1.2), (x + s * 0.3, y - s * 0.84)], fill=(236, 238, 242, 255))


def rock(d, x, y, s, rnd):
    g = rnd.randint(130, 160)
    d.ellipse([x - s, y - s * 0.6, x + s, y + s * 0.4], fill=(g, g - 4, g - 12, 255), outline=(76, 70, 62, 255))


def ground_tile(gid):
    """Overlays over the base tile: cliffs and rocks (99-110), woods and stones (111-132), mountains (133-168),
    flowers and bushes above."""
    rnd = random.Random(1000 + gid)
    img = Image.new("RGBA", (TILE_W, TILE_H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    spots = sorted(((rnd.uniform(60, 196), rnd.uniform(40, 108)) for _ in range(8)), key=lambda p: p[1])
    if 133 <= gid <= 168:
        for x, y in sorted(((rnd.uniform(70, 186), rnd.uniform(70, 112)) for _ in range(3)), key=lambda p: p[1]):
            mountain(d, x, y, rnd.uniform(38, 58), rnd)
    elif 111 <= gid <= 119:
        for x, y in spots:
            tree(d, x, y, rnd.uniform(22, 32), rnd)
    elif 99 <= gid <= 110 or 120 <= gid <= 132:
        for x, y in spots[:4]:
            rock(d, x, y, rnd.uniform(8, 16), rnd)
    else:
        for x, y in spots:
            c = rnd.choice([(230, 200, 80), (220, 120, 140), (240, 240, 240)])
            d.ellipse([x - 3, y - 3, x + 3, y + 3], fill=c + (255,))
    return img


def big_image(index):
    rnd = random.Random(500 + index)
    img = Image.new("RGBA", (384, 256), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for _ in range(5):
        rock(d, rnd.uniform(100, 284), rnd.uniform(120, 200), rnd.uniform(30, 60), rnd)
    return img


def ripple(i):
    """Water frames 0 to 15: a crest that swells and fades."""
    img = Image.new("RGBA", (96, 48), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    t = i / 15.0
    a = int(60 + 160 * math.sin(t * math.pi))
    for k, r in enumerate((36, 24)):
        rr = r * (0.8 + 0.3 * t)
        d.arc([48 - rr, 24 - rr * 0.35, 48 + rr, 24 + rr * 0.35], 200, 340, fill=(220, 236, 255, max(0, a - 60 * k)),
              width=2)
    return img


def dot(colour):
    img = Image.new("RGBA", (18, 18), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    # A chevron pointing up (+Y); the painter turns it to the march's heading.
    d.polygon([(9, 1), (17, 11), (12, 11), (9, 7), (6, 11), (1, 11)], fill=colour + (255,), outline=(20, 20, 20, 255))
    return img.filter(ImageFilter.SMOOTH)


def plane(heading, shadow):
    """Three planes seen from above, turned to one of five headings (up, up-left, left, down-left, down); the
    painter mirrors them for the other three."""
    w, h = 220, 200
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    body = (0, 0, 0, 150) if shadow else (176, 186, 196, 255)
    rim = (0, 0, 0, 0) if shadow else (60, 66, 74, 255)
    ang = math.radians(heading)

    def rot(px, py, cx, cy):
        # Up is -y in the picture; heading turns clockwise.
        x = px * math.cos(ang) - py * math.sin(ang)
        y = px * math.sin(ang) + py * math.cos(ang)
        return cx + x, cy + y

    for cx, cy in ((110, 70), (70, 130), (150, 130)):
        hull = [(0, -30), (5, -18), (30, 0), (30, 6), (5, 2), (4, 20), (12, 28), (-12, 28), (-4, 20), (-5, 2),
                (-30, 6), (-30, 0), (-5, -18)]
        d.polygon([rot(x, y, cx, cy) for x, y in hull], fill=body, outline=rim)
    return img


def plate():
    img = Image.new("RGBA", (200, 44), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, 199, 43], radius=10, fill=(20, 24, 32, 190), outline=(200, 180, 120, 230), width=2)
    return img


def pennant():
    """The mark of a legion's ground beside its name plate: a pole with a swallow-tailed pennant."""
    k = 4
    w, h = 36, 56
    img = Image.new("RGBA", (w * k, h * k), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([5 * k, 3 * k, 9 * k, (h - 2) * k], fill=(24, 18, 10, 255))
    d.rectangle([6 * k, 4 * k, 8 * k, (h - 3) * k], fill=(200, 180, 120, 255))
    flag = [(8 * k, 5 * k), ((w - 2) * k, 10 * k), ((w - 10) * k, 17 * k), ((w - 2) * k, 24 * k), (8 * k, 28 * k)]
    d.polygon(flag, fill=(24, 18, 10, 255))
    inner = [(10 * k, 8 * k), ((w - 7) * k, 11 * k), ((w - 14) * k, 17 * k), ((w - 7) * k, 23 * k), (10 * k, 25 * k)]
    d.polygon(inner, fill=(214, 60, 48, 255))
    d.ellipse([4 * k, 0, 10 * k, 6 * k], fill=(240, 210, 100, 255), outline=(24, 18, 10, 255), width=k)
    return img.resize((w, h), Image.LANCZOS)


def map_tilesets(repo):
    path = os.path.join(repo, "res", "map", "WorldMapField.json")
    with open(path, encoding="utf-8") as f:
        return json.load(f).get("tilesets", [])


def generate_art(art):
    sets = map_tilesets(art.repo)
    terrains = {}
    for s in sets:
        if s.get("firstgid") == 1:
            terrains = {t["id"]: t.get("terrain") for t in s.get("tiles", []) if t.get("terrain")}
    # Two sheets a family keeps each picture within 4096 px, the texture limit of many GPUs.
    for gid in range(1, 99):
        sheet = "mapWorldTiles.plist" if gid <= 49 else "mapWorldTilesB.plist"
        art.add_image(f"maptile_{gid}.png", base_tile(gid, terrains), sheet=sheet, file=False)
    for gid in range(99, 190):
        sheet = "mapWorldGroundTiles.plist" if gid <= 144 else "mapWorldGroundTilesB.plist"
        art.add_image(f"mapground_{gid}.png", ground_tile(gid), sheet=sheet, file=False)
    # The map's own images: the frame name is the first run of letters and digits with its ".png".
    index = 0
    for s in sets:
        if s.get("name") != "x3":
            continue
        for t in s.get("tiles", []):
            m = re.search(r"[A-Za-z0-9]+.png", t.get("image", ""))
            if m:
                index += 1
                art.add_image(m.group(0), big_image(index), sheet="mapWorldGroundTiles2.plist", file=False)
    for i in range(16):
        art.add_image(f"water{i}.png", ripple(i), sheet="waterAni1.plist", file=False)
    for letter, colour in (("G", (96, 220, 96)), ("Y", (240, 210, 64)), ("R", (236, 72, 60)), ("B", (96, 160, 240))):
        art.add_image(f"lineCellOnMap{letter}.png", dot(colour), sheet="worldIntroduce.plist", file=False)
    for i, heading in enumerate((0, 315, 270, 225, 180), start=1):
        art.add_image(f"new_plane_group_{i}.png", plane(heading, False), sheet="worldIntroduce.plist", file=False)
        art.add_image(f"new_plane_group_shadow_{i}.png", plane(heading, True), sheet="worldIntroduce.plist",
                      file=False)
    art.add_image("gTilePosBg.png", plate())
    art.add_image("dominionFlag.png", pennant())
