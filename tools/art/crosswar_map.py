"""The cross-server war map picture: a dark battlefield with the three rings of forts and the roads of their move
links (tools/crosswarmap.py), so the map reads without the forts drawn on it."""

import os
import random
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import crosswarmap  # noqa: E402  (tools/)


def war_map():
    w, h = crosswarmap.MAP_W, crosswarmap.MAP_H
    rnd = random.Random(55)
    img = Image.new("RGB", (w, h), (46, 58, 44))
    d = ImageDraw.Draw(img)
    for _ in range(160):  # flat patches of ground (flat colours keep the picture small)
        x, y, r = rnd.uniform(0, w), rnd.uniform(0, h), rnd.uniform(40, 160)
        shade = rnd.choice((-6, 6))
        d.ellipse([x - r, y - r * 0.6, x + r, y + r * 0.6], fill=(46 + shade, 58 + shade, 44 + shade))

    def at(fid):
        x, y = crosswarmap.position(fid)
        return x, h - y  # the layout's y runs up

    cx, cy = crosswarmap.CENTRE
    for _, _, rx, ry, _ in crosswarmap.RINGS:
        d.ellipse([cx - rx, cy - ry, cx + rx, cy + ry], outline=(70, 84, 64), width=3)
    for fid in crosswarmap.FORTS:
        for target in crosswarmap.links(fid):
            d.line([at(fid), at(target)], fill=(120, 104, 74), width=7)
    for fid in crosswarmap.FORTS:
        x, y = at(fid)
        r = 58 if fid == crosswarmap.CAPITAL else 42
        d.ellipse([x - r, y - r * 0.7, x + r, y + r * 0.7], fill=(86, 78, 60))
    d.rectangle([0, 0, w - 1, h - 1], outline=(24, 30, 22), width=8)
    return img


def generate_art(art):
    art.add_image("crossWarMap.jpg", war_map())
