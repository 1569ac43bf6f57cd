"""The battle playback's ground: the scrolling field under both halves ("sea.jpg", stretched evenly over the
field tile, and seamless where two copies meet) and the features that drift by on it
(a wood, a ruined farm, a crater field, a pond)."""

import math
import random

from PIL import Image, ImageDraw, ImageFilter

SIDE = 1024  # the playback's field tile (1458 on screen); the software renderer's triangles fail past 1024
GRASS = (104, 122, 74)
DIRT = (132, 112, 80)


def periodic_noise(size, cells, seed, blur):
    """Value noise that wraps at the picture's edges."""
    rnd = random.Random(seed)
    grid = Image.new("L", (cells, cells))
    grid.putdata([rnd.randint(0, 255) for _ in range(cells * cells)])
    # three copies a side, blurred, and the middle cut out: the edges then match
    big = Image.new("L", (cells * 3, cells * 3))
    for i in range(3):
        for j in range(3):
            big.paste(grid, (i * cells, j * cells))
    big = big.resize((size * 3, size * 3), Image.BICUBIC).filter(ImageFilter.GaussianBlur(blur))
    return big.crop((size, size, 2 * size, 2 * size))


def wrap_draw(img, fn):
    """Draws fn at its place and at the places one picture to each side, so a feature across an edge wraps."""
    d = ImageDraw.Draw(img)
    for dx in (-SIDE, 0, SIDE):
        for dy in (-SIDE, 0, SIDE):
            fn(d, dx, dy)


def field():
    img = Image.composite(Image.new("RGB", (SIDE, SIDE), tuple(c + 12 for c in GRASS)),
                          Image.new("RGB", (SIDE, SIDE), tuple(c - 12 for c in GRASS)),
                          periodic_noise(SIDE, 12, 61, 40))
    dirt = periodic_noise(SIDE, 7, 62, 60).point(lambda v: 255 if v > 150 else int(max(0, v - 110) * 6.3))
    img = Image.composite(Image.new("RGB", (SIDE, SIDE), DIRT), img, dirt)
    rnd = random.Random(63)
    # tank tracks and a dirt road across the field
    for k in range(5):
        y0 = rnd.uniform(0, SIDE)
        amp, ph = rnd.uniform(20, 70), rnd.uniform(0, 6.28)

        def tracks(d, dx, dy, y0=y0, amp=amp, ph=ph):
            pts = [(x + dx, y0 + amp * math.sin(x / SIDE * 2 * math.pi * 2 + ph) + dy) for x in range(0, SIDE + 1, 12)]
            for off in (-7, 7):
                d.line([(x, y + off) for x, y in pts], fill=(92, 84, 62), width=3)
        wrap_draw(img, tracks)

    def road(d, dx, dy):
        pts = [(SIDE * 0.3 + 80 * math.sin(y / SIDE * 2 * math.pi) + dx, y + dy) for y in range(0, SIDE + 1, 12)]
        d.line(pts, fill=(112, 96, 70), width=44)
        d.line(pts, fill=(150, 130, 96), width=34)
    wrap_draw(img, road)
    # grass tufts and stones
    d = ImageDraw.Draw(img)
    for _ in range(9000):
        x, y = rnd.uniform(0, SIDE), rnd.uniform(0, SIDE)
        c = tuple(max(0, v - rnd.randint(14, 34)) for v in GRASS)
        d.line([(x, y), (x - 1, y - 4)], fill=c, width=1)
    for _ in range(160):
        x, y, r = rnd.uniform(0, SIDE), rnd.uniform(0, SIDE), rnd.uniform(2, 5)
        g = rnd.randint(120, 160)
        d.ellipse([x - r, y - r * 0.7, x + r, y + r * 0.7], fill=(g, g - 4, g - 12))
    # shell holes
    for _ in range(24):
        x, y, r = rnd.uniform(40, SIDE - 40), rnd.uniform(40, SIDE - 40), rnd.uniform(10, 22)
        d.ellipse([x - r * 1.3, y - r, x + r * 1.3, y + r], fill=(96, 84, 62))
        d.ellipse([x - r, y - r * 0.7, x + r, y + r * 0.7], fill=(66, 58, 44))
    return img


def feature(kind, w, h, seed):
    rnd = random.Random(seed)
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    cx, cy = w / 2, h / 2
    if kind == "wood":
        spots = sorted(((cx + rnd.gauss(0, w * 0.18), cy + rnd.gauss(0, h * 0.18)) for _ in range(26)),
                       key=lambda p: p[1])
        for x, y in spots:
            r = rnd.uniform(14, 22)
            d.ellipse([x - r + 5, y - r + 7, x + r + 5, y + r + 7], fill=(0, 0, 0, 60))
            g = rnd.randint(-12, 12)
            d.ellipse([x - r, y - r, x + r, y + r], fill=(44 + g, 84 + g, 40 + g, 255))
            d.ellipse([x - r * 0.6, y - r * 0.7, x + r * 0.3, y + r * 0.1], fill=(70 + g, 116 + g, 56 + g, 255))
    elif kind == "farm":
        d.polygon([(cx - w * 0.4, cy - h * 0.3), (cx + w * 0.4, cy - h * 0.38), (cx + w * 0.42, cy + h * 0.34),
                   (cx - w * 0.38, cy + h * 0.38)], fill=(150, 136, 84, 255))
        for k in range(10):
            y = cy - h * 0.3 + k * h * 0.068
            d.line([(cx - w * 0.38, y), (cx + w * 0.4, y - 6)], fill=(126, 112, 70, 255), width=3)
        d.rectangle([cx - 30, cy - 24, cx + 30, cy + 20], fill=(60, 52, 46, 255))
        d.polygon([(cx - 34, cy - 24), (cx - 10, cy - 40), (cx + 34, cy - 24)], fill=(110, 56, 44, 255))
        d.rectangle([cx - 8, cy - 4, cx + 8, cy + 20], fill=(30, 26, 24, 255))
    elif kind == "craters":
        for _ in range(6):
            x, y, r = cx + rnd.uniform(-w * 0.3, w * 0.3), cy + rnd.uniform(-h * 0.3, h * 0.3), rnd.uniform(10, 20)
            d.ellipse([x - r * 1.3, y - r, x + r * 1.3, y + r], fill=(100, 88, 64, 255))
            d.ellipse([x - r, y - r * 0.7, x + r, y + r * 0.7], fill=(60, 52, 40, 255))
        d.polygon([(cx - 30, cy + 10), (cx - 20, cy - 6), (cx + 24, cy - 10), (cx + 32, cy + 8)],
                  fill=(70, 72, 60, 255))  # a burnt-out hull
        d.line([(cx, cy - 6), (cx + 40, cy - 22)], fill=(50, 50, 44, 255), width=4)
    else:  # pond
        d.ellipse([cx - w * 0.42, cy - h * 0.34, cx + w * 0.42, cy + h * 0.34], fill=(120, 110, 76, 255))
        d.ellipse([cx - w * 0.36, cy - h * 0.28, cx + w * 0.36, cy + h * 0.28], fill=(70, 110, 130, 255))
        d.arc([cx - w * 0.2, cy - h * 0.1, cx + w * 0.1, cy + h * 0.05], 200, 340, fill=(150, 190, 210, 255), width=2)
    return img


def generate_art(art):
    art.add_image("sea.jpg", field(), frame=False)
    for name, kind, (w, h), seed in (("bigIsland1.png", "wood", (260, 200), 1), ("bigIsland2.png", "farm", (240, 220), 2),
                                     ("smallIsland1.png", "craters", (140, 110), 3),
                                     ("smallIsland2.png", "pond", (120, 120), 4)):
        art.add_image(name, feature(kind, w, h, seed))
