"""The dominion map: the world's blueprint with its nine districts, the district frames and pictures, the
territory masks and their edge pieces, the castle symbols and the base bubbles. Masks, frames and edges are white
so that the map tints them in a legion's or a ring's colour."""

import random

from PIL import Image, ImageDraw, ImageFilter

# Overview content (y up in the layout, so rows are flipped here).
BW, BH = 2500, 1500
OFFSETS = {1: (0, 0), 2: (400, 0), 3: (0, 400), 4: (400, 400), 5: (200, 0), 6: (0, 200), 7: (400, 200),
           8: (200, 400), 9: (200, 200)}
RING = {1: "outer", 2: "outer", 3: "outer", 4: "outer", 5: "middle", 6: "middle", 7: "middle", 8: "middle",
        9: "centre"}
GROUND = {"outer": (78, 104, 70), "middle": (92, 100, 78), "centre": (104, 92, 86)}


def overview(x, y):
    return 1250 + (x - y) * 2430 / 1200, BH - (172 + (x + y + 1) * 1215 / 1200)


def diamond(w, h, inset=0):
    return [(w / 2, inset), (w - 1 - inset, h / 2), (w / 2, h - 1 - inset), (inset, h / 2)]


def blueprint(dim):
    rnd = random.Random(37)
    img = Image.new("RGBA", (BW, BH), (14, 30, 52, 255))
    d = ImageDraw.Draw(img)
    for _ in range(260):
        x, y = rnd.uniform(0, BW), rnd.uniform(0, BH)
        d.line([(x, y), (x + rnd.uniform(20, 90), y)], fill=(24, 46, 74, 255), width=1)
    world = [overview(0, 0), overview(600, 0), overview(600, 600), overview(0, 600)]
    d.polygon(world, fill=(28, 62, 96, 255))
    for k in range(0, 601, 50):
        colour = (120, 170, 220, 255) if k % 200 == 0 else (52, 92, 134, 255)
        width = 3 if k % 200 == 0 else 1
        d.line([overview(k, 0), overview(k, 600)], fill=colour, width=width)
        d.line([overview(0, k), overview(600, k)], fill=colour, width=width)
    if dim:
        img = Image.blend(img, Image.new("RGBA", (BW, BH), (0, 0, 0, 255)), 0.6)
    return img.convert("RGB").convert("RGBA")


def district_picture(area):
    """A district at large scale: its ground within the diamond of 1624 x 812 and its 10 x 10 grid."""
    w, h = 1624, 812
    rnd = random.Random(100 + area)
    base = GROUND[RING[area]]
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ground = Image.new("RGBA", (w, h), base + (255,))
    g = ImageDraw.Draw(ground)
    for _ in range(700):
        x, y = rnd.uniform(0, w), rnd.uniform(0, h)
        shade = rnd.randint(-20, 16)
        g.ellipse([x, y, x + rnd.uniform(6, 26), y + rnd.uniform(3, 12)],
                  fill=tuple(max(0, min(255, c + shade)) for c in base) + (255,))
    ground = ground.filter(ImageFilter.GaussianBlur(2))
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).polygon(diamond(w, h), fill=255)
    img.paste(ground, (0, 0), mask)
    d = ImageDraw.Draw(img)

    def at(xx, yy):  # district tile (y up) to picture pixel
        return 812 + (xx - yy) * 1624 / 400, h - (xx + yy) * 812 / 400

    for k in range(0, 201, 20):
        d.line([at(k, 0), at(k, 200)], fill=(210, 225, 200, 120), width=1)
        d.line([at(0, k), at(200, k)], fill=(210, 225, 200, 120), width=1)
    d.polygon(diamond(w, h), outline=(230, 240, 255, 255), width=3)
    return img


def frame_picture(w, h):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.polygon(diamond(w, h), fill=(255, 255, 255, 40))
    d.polygon(diamond(w, h, 2), outline=(255, 255, 255, 255), width=5)
    return img


def mask_picture(w, h, alpha):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ImageDraw.Draw(img).polygon(diamond(w, h), fill=(255, 255, 255, alpha))
    return img


def side_picture(rising):
    w, h = 84, 44
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ends = [(2, h - 3), (w - 3, 2)] if rising else [(2, 2), (w - 3, h - 3)]
    ImageDraw.Draw(img).line(ends, fill=(255, 255, 255, 255), width=4)
    return img


def castle_symbol(w, h, towers, colour):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    dark = tuple(int(c * 0.55) for c in colour) + (255,)
    light = colour + (255,)
    d.ellipse([w * 0.05, h * 0.72, w * 0.95, h * 0.98], fill=(0, 0, 0, 90))
    d.rectangle([w * 0.15, h * 0.38, w * 0.85, h * 0.86], fill=light, outline=dark, width=3)
    step = (w * 0.7) / towers
    for k in range(towers):
        x0 = w * 0.15 + k * step
        d.rectangle([x0 + step * 0.15, h * 0.16, x0 + step * 0.85, h * 0.42], fill=light, outline=dark, width=3)
        d.polygon([(x0 + step * 0.1, h * 0.17), (x0 + step * 0.5, h * 0.02), (x0 + step * 0.9, h * 0.17)],
                  fill=(170, 40, 40, 255), outline=dark)
    d.rectangle([w * 0.42, h * 0.6, w * 0.58, h * 0.86], fill=dark)
    return img


def bubble(colour):
    w, h = 100, 140
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    rim = tuple(int(c * 0.5) for c in colour) + (255,)
    d.polygon([(22, 70), (50, 138), (78, 70)], fill=colour + (255,), outline=rim)
    d.ellipse([6, 4, 94, 92], fill=colour + (255,), outline=rim, width=4)
    d.ellipse([30, 26, 70, 66], fill=(255, 255, 255, 230))
    return img


def generate_art(art):
    art.add_image("worldAreaBluePrint.jpg", blueprint(False))
    art.add_image("worldAreaBluePrint_dim.jpg", blueprint(True))
    art.add_image("worldAreaFrame.png", frame_picture(810, 405))
    for area in range(1, 10):
        art.add_image(f"worldArea{area}.png", district_picture(area))
    art.add_image("smallWorldAreaMask.png", mask_picture(216, 108, 255), frame=True)
    art.add_image("smallWorldMask2.png", mask_picture(162, 83, 170), frame=True)
    art.add_image("smallWorldMaskSide1.png", side_picture(False), frame=True)
    art.add_image("smallWorldMaskSide2.png", side_picture(True), frame=True)
    art.add_image("smallCastleSymbol.png", castle_symbol(90, 80, 2, (196, 186, 160)), frame=True)
    art.add_image("middleCastleSymbol.png", castle_symbol(110, 96, 3, (200, 190, 150)), frame=True)
    art.add_image("largeCastleSymbol.png", castle_symbol(130, 112, 3, (214, 196, 130)), frame=True)
    art.add_image("xlargeCastleSymbol.png", castle_symbol(160, 136, 4, (236, 206, 96)), frame=True)
    art.add_image("bubble_green.png", bubble((60, 200, 70)), frame=True)
    art.add_image("bubble_yellow.png", bubble((240, 200, 40)), frame=True)
