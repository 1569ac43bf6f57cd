"""The war map view's own pictures: the march line cells and the move arrow, the mini-map with its fort shapes
(white, so the view tints them in the holders' colours), the four fort pictures, the side panel's buttons and
arrows, the fort name plates and the rules button."""

import math
import os
import sys

from PIL import Image, ImageDraw, ImageFilter

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import crosswarmap  # noqa: E402  (tools/)

MINI_W = 240
MINI_H = round(MINI_W * crosswarmap.MAP_H / crosswarmap.MAP_W)
CELL_W, CELL_H = 22, 30


def line_cell(colour):
    """One cell of a march strip: a chevron pointing up (the strip runs toward its end along +y)."""
    img = Image.new("RGBA", (CELL_W, CELL_H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    dark = tuple(int(c * 0.45) for c in colour) + (220,)
    for width, fill in ((7, dark), (4, colour + (255,))):
        d.line([(3, 22), (CELL_W / 2, 8), (CELL_W - 3, 22)], fill=fill, width=width, joint="curve")
    return img


def move_arrow():
    img = Image.new("RGBA", (36, 40), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.polygon([(18, 4), (34, 22), (24, 22), (24, 36), (12, 36), (12, 22), (2, 22)], fill=(250, 250, 250, 235),
              outline=(40, 140, 240, 255))
    return img


def shape(kind, side=14):
    big = side * 4
    img = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    w = (255, 255, 255, 255)
    if kind == "triangle":
        d.polygon([(big / 2, 2), (big - 2, big - 4), (2, big - 4)], fill=w)
    elif kind == "cycle":
        d.ellipse([3, 3, big - 3, big - 3], fill=w)
    elif kind == "square":
        d.rectangle([5, 5, big - 5, big - 5], fill=w)
    else:
        pts = []
        for i in range(10):
            r = big / 2 - 1 if i % 2 == 0 else big / 5
            a = math.radians(-90 + 36 * i)
            pts.append((big / 2 + r * math.cos(a), big / 2 + r * math.sin(a)))
        d.polygon(pts, fill=w)
    return img.resize((side, side), Image.LANCZOS)


def mini_map():
    """The war map small: its ground, rings and roads, without the forts (the view draws their shapes)."""
    sx, sy = MINI_W / crosswarmap.MAP_W, MINI_H / crosswarmap.MAP_H
    img = Image.new("RGBA", (MINI_W, MINI_H), (40, 52, 40, 235))
    d = ImageDraw.Draw(img)

    def at(fid):
        x, y = crosswarmap.position(fid)
        return x * sx, MINI_H - y * sy

    cx, cy = crosswarmap.CENTRE
    for _, _, rx, ry, _ in crosswarmap.RINGS:
        d.ellipse([(cx - rx) * sx, (cy - ry) * sy, (cx + rx) * sx, (cy + ry) * sy], outline=(84, 100, 76, 255))
    for fid in crosswarmap.FORTS:
        for target in crosswarmap.links(fid):
            d.line([at(fid), at(target)], fill=(120, 104, 74, 255), width=1)
    d.rectangle([0, 0, MINI_W - 1, MINI_H - 1], outline=(200, 180, 110, 255), width=2)
    return img


def fort(kind):
    """A fort seen from above at a slant: walls in its kind's colour around a keep."""
    colours = {1: (150, 150, 150), 2: (96, 170, 90), 3: (80, 130, 210), 4: (170, 100, 200)}
    base = colours[kind]
    size = 76 if kind < 4 else 92
    img = Image.new("RGBA", (size * 2, size * 2), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    s = size * 2
    dark = tuple(int(c * 0.55) for c in base) + (255,)
    light = tuple(min(255, int(c * 1.15)) for c in base) + (255,)
    d.ellipse([10, s * 0.45, s - 10, s - 8], fill=(0, 0, 0, 90))
    d.polygon([(s * 0.14, s * 0.55), (s * 0.5, s * 0.36), (s * 0.86, s * 0.55), (s * 0.5, s * 0.8)], fill=dark)
    d.polygon([(s * 0.14, s * 0.46), (s * 0.5, s * 0.27), (s * 0.86, s * 0.46), (s * 0.5, s * 0.66)], fill=light,
              outline=dark)
    for (x, y) in ((0.14, 0.46), (0.5, 0.27), (0.86, 0.46), (0.5, 0.66)):
        d.rectangle([s * x - 9, s * y - 22, s * x + 9, s * y + 4], fill=light, outline=dark, width=2)
    d.rectangle([s * 0.4, s * 0.22, s * 0.6, s * 0.5], fill=base + (255,), outline=dark, width=3)
    d.polygon([(s * 0.38, s * 0.23), (s * 0.5, s * 0.1), (s * 0.62, s * 0.23)], fill=(180, 60, 50, 255))
    for i in range(kind):
        d.ellipse([s * 0.5 - 5 + (i - (kind - 1) / 2) * 14, s * 0.34, s * 0.5 + 5 + (i - (kind - 1) / 2) * 14,
                   s * 0.34 + 10], fill=(255, 230, 120, 255))
    return img.resize((size, size), Image.LANCZOS)


def arrow(direction, size=(24, 24), colour=(250, 230, 150)):
    w, h = size
    img = Image.new("RGBA", (w * 4, h * 4), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    W, H = w * 4, h * 4
    pts = {"up": [(W / 2, H * 0.15), (W * 0.9, H * 0.8), (W * 0.1, H * 0.8)],
           "down": [(W * 0.1, H * 0.2), (W * 0.9, H * 0.2), (W / 2, H * 0.85)],
           "right": [(W * 0.2, H * 0.1), (W * 0.85, H / 2), (W * 0.2, H * 0.9)]}[direction]
    d.polygon(pts, fill=colour + (255,), outline=(60, 40, 10, 255))
    return img.resize(size, Image.LANCZOS)


def generate_art(art):
    for letter, colour in (("G", (80, 230, 80)), ("R", (240, 70, 56)), ("Y", (250, 214, 60))):
        art.add_image(f"lineCellGroup{letter}.png", line_cell(colour))
    art.add_image("troopMoveArrow.png", move_arrow())
    for kind in ("triangle", "cycle", "square", "star"):
        art.add_image(f"crosswar_{kind}.png", shape(kind))
    art.add_image("crossWarMap_mini.png", mini_map())
    for kind in range(1, 5):
        art.add_image(f"crossWarMilitaryBase{kind}.png", fort(kind))
    art.add_image("crosswarArrow1.png", arrow("up"))
    art.add_image("crosswarArrow2.png", arrow("down"))
    art.add_image("crosswarArrow3.png", arrow("right", (26, 26)))
