#!/usr/bin/python3
"""Particle effects and skeletal figures of the client, written into res/.

Effects are property-list files (a dictionary of emitter settings, see engine/ui/Particles.h) with soft
textures drawn here. Figures are a skeleton (".json": bones, slots and animations) and an atlas (".atlas":
one sheet and its named regions, JSON too), see engine/ui/Skeleton.h. Only the standard library is used:
the pictures are small and drawn pixel by pixel.

Run standalone (`tools/art/effects.py [res-folder]`) or through the art generator, which calls generate().
"""
import json
import math
import os
import struct
import sys
import zlib


# --- pictures ------------------------------------------------------------------------------------------
class Picture:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = bytearray(w * h * 4)

    def blend(self, x, y, r, g, b, a):
        """Paints (r, g, b) at coverage a (0..1) over what is there."""
        if a <= 0 or x < 0 or y < 0 or x >= self.w or y >= self.h:
            return
        a = min(1.0, a)
        i = (y * self.w + x) * 4
        da = self.px[i + 3] / 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        for k, c in enumerate((r, g, b)):
            self.px[i + k] = int(round((c * a + self.px[i + k] * da * (1 - a)) / oa))
        self.px[i + 3] = int(round(oa * 255))

    def shape(self, box, coverage, colour):
        """Fills the pixels of box (x0, y0, x1, y1) with colour(x, y) at coverage(x, y)."""
        x0, y0, x1, y1 = (int(v) for v in box)
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                a = coverage(x + 0.5, y + 0.5)
                if a > 0:
                    r, g, b = colour(x + 0.5, y + 0.5)
                    self.blend(x, y, r, g, b, a)

    def ellipse(self, cx, cy, rx, ry, colour, soft=1.0, shade=0.0):
        def cov(x, y):
            d = math.hypot((x - cx) / rx, (y - cy) / ry)
            return max(0.0, min(1.0, (1 - d) * min(rx, ry) / soft))

        def col(x, y):
            # A light from the top left: darker towards the bottom right.
            k = 1 - shade * max(0.0, ((x - cx) / rx + (y - cy) / ry) / 2)
            return tuple(max(0, min(255, int(c * k))) for c in colour)

        self.shape((cx - rx - 1, cy - ry - 1, cx + rx + 2, cy + ry + 2), cov, col)

    def rounded(self, x0, y0, x1, y1, radius, colour, shade=0.0):
        def cov(x, y):
            qx = max(x0 + radius - x, 0, x - (x1 - radius))
            qy = max(y0 + radius - y, 0, y - (y1 - radius))
            d = math.hypot(qx, qy) - radius
            return max(0.0, min(1.0, 0.5 - d))

        def col(x, y):
            k = 1 - shade * (x - x0) / max(1, x1 - x0)
            return tuple(max(0, min(255, int(c * k))) for c in colour)

        self.shape((x0 - 1, y0 - 1, x1 + 1, y1 + 1), cov, col)

    def glow(self, cx, cy, radius, colour, power=2.0):
        def cov(x, y):
            d = math.hypot(x - cx, y - cy) / radius
            return max(0.0, 1 - d) ** power

        self.shape((cx - radius, cy - radius, cx + radius + 1, cy + radius + 1), cov, lambda x, y: colour)

    def write(self, path):
        raw = bytearray()
        row = self.w * 4
        for y in range(self.h):
            raw.append(0)
            raw += self.px[y * row:(y + 1) * row]

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(png)


def white(p):
    """Makes every pixel white, keeping its coverage: particle textures take their colour from the effect."""
    for i in range(0, len(p.px), 4):
        p.px[i] = p.px[i + 1] = p.px[i + 2] = 255
    return p


def dot_texture():
    p = Picture(64, 64)
    p.glow(32, 32, 31, (255, 255, 255), 1.6)
    return p


def flame_texture():
    p = Picture(64, 96)

    def cov(x, y):
        # A drop: round at the bottom, drawn out to a point at the top.
        t = y / 96.0
        half = 26 * math.sin(math.pi * min(1.0, t * 1.05)) ** 0.8 * (0.35 + 0.65 * t)
        d = abs(x - 32) / max(0.5, half)
        return max(0.0, 1 - d) ** 1.3 * min(1.0, (1 - t) * 6 + 0.2)

    p.shape((0, 0, 64, 96), cov, lambda x, y: (255, 255, 255))
    return p


def spark_texture():
    p = Picture(32, 32)
    p.glow(16, 16, 15, (255, 255, 255), 3.0)

    def streak(x, y):
        return max(0.0, 1 - abs(y - 16) / 2.2) * max(0.0, 1 - abs(x - 16) / 16)

    p.shape((0, 0, 32, 32), streak, lambda x, y: (255, 255, 255))
    return p


def star_texture():
    p = Picture(64, 64)

    def cov(x, y):
        dx, dy = abs(x - 32) / 32, abs(y - 32) / 32
        arms = max(0.0, 1 - (dx * 7 + dy) ) + max(0.0, 1 - (dy * 7 + dx))
        core = max(0.0, 1 - math.hypot(dx, dy) * 3)
        return min(1.0, arms + core)

    p.shape((0, 0, 64, 64), cov, lambda x, y: (255, 255, 255))
    return p


def ray_texture():
    p = Picture(24, 128)

    def cov(x, y):
        across = max(0.0, 1 - abs(x - 12) / 12) ** 2
        along = math.sin(math.pi * y / 128) ** 0.7
        return across * along

    p.shape((0, 0, 24, 128), cov, lambda x, y: (255, 255, 255))
    return p


def smoke_texture():
    p = Picture(64, 64)
    # Overlapping puffs make an uneven cloud; fixed places keep the file the same on every run.
    for cx, cy, r, a in ((32, 34, 26, 0.55), (22, 28, 16, 0.5), (42, 26, 15, 0.5), (36, 42, 14, 0.4),
                         (24, 40, 13, 0.4)):
        def cov(x, y, cx=cx, cy=cy, r=r, a=a):
            return a * max(0.0, 1 - math.hypot(x - cx, y - cy) / r) ** 1.5

        p.shape((0, 0, 64, 64), cov, lambda x, y: (255, 255, 255))
    return p


TEXTURES = {
    "fx_soft_dot.png": dot_texture,
    "fx_flame.png": flame_texture,
    "fx_spark.png": spark_texture,
    "fx_star.png": star_texture,
    "fx_ray.png": ray_texture,
    "fx_smoke.png": smoke_texture,
}


# --- property lists ------------------------------------------------------------------------------------
def plist_value(v, indent):
    pad = "    " * indent
    if isinstance(v, bool):
        return pad + ("<true/>" if v else "<false/>")
    if isinstance(v, int):
        return pad + "<integer>%d</integer>" % v
    if isinstance(v, float):
        return pad + "<real>%s</real>" % repr(round(v, 4))
    if isinstance(v, str):
        return pad + "<string>%s</string>" % v.replace("&", "&amp;").replace("<", "&lt;")
    if isinstance(v, (list, tuple)):
        return "\n".join([pad + "<array>"] + [plist_value(x, indent + 1) for x in v] + [pad + "</array>"])
    if isinstance(v, dict):
        lines = [pad + "<dict>"]
        for k in sorted(v):
            lines.append(pad + "    <key>%s</key>" % k)
            lines.append(plist_value(v[k], indent + 1))
        lines.append(pad + "</dict>")
        return "\n".join(lines)
    raise TypeError(type(v))


def plist(record):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n' + plist_value(record, 0) +
            "\n</plist>\n")


def rgba(r, g, b, a=1.0):
    return [float(r), float(g), float(b), float(a)]


# Every effect the client names. Textures are next to the effect files (the search paths find them).
EFFECTS = {
    # The login scene: smoke behind, fire and embers in the middle, motes of light in front.
    "Loading_1": dict(mode="gravity", texture="fx_smoke.png", blend="alpha", duration=-1.0, emissionRate=9.0,
                      maxParticles=80, life=5.0, lifeVar=1.2, sourceVar=[70.0, 8.0], startSize=70.0,
                      startSizeVar=20.0, endSize=190.0, endSizeVar=40.0, startSpin=0.0, startSpinVar=180.0,
                      endSpin=40.0, endSpinVar=60.0, startColor=rgba(0.45, 0.42, 0.40, 0.45),
                      startColorVar=rgba(0.05, 0.05, 0.05, 0.1), endColor=rgba(0.25, 0.24, 0.24, 0.0),
                      gravity=[8.0, 6.0], speed=34.0, speedVar=10.0, angle=88.0, angleVar=14.0),
    "Loading_2": dict(mode="gravity", texture="fx_flame.png", blend="additive", duration=-1.0, emissionRate=80.0,
                      maxParticles=220, life=1.6, lifeVar=0.4, sourceVar=[70.0, 8.0], startSize=92.0,
                      startSizeVar=24.0, endSize=24.0, endSizeVar=8.0, startSpin=0.0, startSpinVar=8.0,
                      startColor=rgba(1.0, 0.62, 0.16, 0.85), startColorVar=rgba(0.0, 0.12, 0.08, 0.1),
                      endColor=rgba(0.85, 0.12, 0.02, 0.0), gravity=[0.0, 60.0], speed=85.0, speedVar=25.0,
                      angle=90.0, angleVar=10.0, tangentialAccel=0.0, tangentialAccelVar=20.0),
    "Loading_3": dict(mode="gravity", texture="fx_spark.png", blend="additive", duration=-1.0, emissionRate=22.0,
                      maxParticles=120, life=3.0, lifeVar=1.0, sourceVar=[90.0, 20.0], startSize=12.0,
                      startSizeVar=5.0, endSize=4.0, startSpin=0.0, startSpinVar=180.0, endSpin=0.0,
                      endSpinVar=360.0, startColor=rgba(1.0, 0.78, 0.35, 1.0), startColorVar=rgba(0, 0.15, 0.1, 0),
                      endColor=rgba(1.0, 0.3, 0.05, 0.0), gravity=[-6.0, 18.0], speed=55.0, speedVar=25.0,
                      angle=96.0, angleVar=30.0, tangentialAccel=0.0, tangentialAccelVar=35.0),
    "Loading_4": dict(mode="radial", texture="fx_soft_dot.png", blend="additive", duration=-1.0, emissionRate=14.0,
                      maxParticles=60, life=4.0, lifeVar=1.0, startSize=26.0, startSizeVar=10.0, endSize=6.0,
                      startColor=rgba(0.75, 0.9, 1.0, 0.7), startColorVar=rgba(0.1, 0.05, 0, 0.2),
                      endColor=rgba(0.5, 0.7, 1.0, 0.0), angle=0.0, angleVar=180.0, startRadius=30.0,
                      startRadiusVar=20.0, endRadius=170.0, endRadiusVar=40.0, rotatePerSecond=22.0,
                      rotatePerSecondVar=10.0),
    # The gain pop-up: rays turning about the item and stars flying out of it.
    "huodedaojuguangxian": dict(mode="radial", texture="fx_ray.png", blend="additive", duration=0.8,
                                emissionRate=30.0, maxParticles=40, life=0.9, lifeVar=0.2, startSize=110.0,
                                startSizeVar=20.0, endSize=150.0, startSpin=0.0, startSpinVar=180.0,
                                endSpin=60.0, endSpinVar=30.0, startColor=rgba(1.0, 0.9, 0.45, 0.8),
                                endColor=rgba(1.0, 0.75, 0.2, 0.0), angle=0.0, angleVar=180.0,
                                startRadius=0.0, endRadius=10.0, rotatePerSecond=90.0, rotatePerSecondVar=30.0),
    "huodedaojuxingxing": dict(mode="gravity", texture="fx_star.png", blend="additive", duration=0.8,
                               emissionRate=45.0, maxParticles=60, life=0.9, lifeVar=0.3, startSize=30.0,
                               startSizeVar=10.0, endSize=8.0, startSpin=0.0, startSpinVar=90.0, endSpin=180.0,
                               endSpinVar=90.0, startColor=rgba(1.0, 0.95, 0.6, 1.0),
                               endColor=rgba(1.0, 0.8, 0.3, 0.0), gravity=[0.0, -60.0], speed=140.0,
                               speedVar=40.0, angle=90.0, angleVar=180.0),
    # The battle result's spark burst and its light.
    "baokaihuoxing": dict(mode="gravity", texture="fx_spark.png", blend="additive", duration=0.25,
                          emissionRate=320.0, maxParticles=90, life=0.8, lifeVar=0.3, startSize=18.0,
                          startSizeVar=6.0, endSize=4.0, startColor=rgba(1.0, 0.85, 0.4, 1.0),
                          endColor=rgba(1.0, 0.35, 0.05, 0.0), gravity=[0.0, -260.0], speed=240.0,
                          speedVar=90.0, angle=90.0, angleVar=70.0, startSpin=0.0, startSpinVar=180.0),
    "baokaiguangyun": dict(mode="radial", texture="fx_soft_dot.png", blend="additive", duration=0.2,
                           emissionRate=200.0, maxParticles=40, life=0.6, lifeVar=0.1, startSize=40.0,
                           endSize=90.0, startColor=rgba(1.0, 0.9, 0.6, 0.8), endColor=rgba(1.0, 0.6, 0.2, 0.0),
                           angle=0.0, angleVar=180.0, startRadius=0.0, endRadius=80.0, rotatePerSecond=0.0),
    # The shop button's glints, turning with their node.
    "effect10": dict(mode="gravity", texture="fx_star.png", blend="additive", duration=-1.0, emissionRate=4.0,
                     maxParticles=12, life=1.2, lifeVar=0.3, sourceVar=[20.0, 20.0], startSize=22.0,
                     startSizeVar=8.0, endSize=4.0, startColor=rgba(1.0, 0.95, 0.7, 1.0),
                     endColor=rgba(1.0, 0.85, 0.4, 0.0), speed=6.0, angle=90.0, angleVar=180.0),
}


# --- figures -------------------------------------------------------------------------------------------
SKIN = (246, 206, 170)

# Per character: uniform, trousers, hair, whether long hair, a cap, the look of the eyes' lids.
CHARACTERS = {
    "eff_UI_Main_nanjunguan": dict(uniform=(62, 92, 60), trousers=(44, 62, 42), hair=(40, 30, 22), long_hair=False,
                                   cap=(52, 78, 50), skirt=False, trim=(214, 176, 64)),
    "eff_UI_Main_nvjunguan": dict(uniform=(70, 96, 66), trousers=(50, 68, 46), hair=(92, 48, 28), long_hair=True,
                                  cap=(58, 84, 54), skirt=True, trim=(214, 176, 64)),
    "eff_UI_Main_nvmishu": dict(uniform=(48, 62, 108), trousers=(40, 48, 84), hair=(30, 24, 30), long_hair=True,
                                cap=None, skirt=True, trim=(236, 236, 240)),
    "eff_UI_Main_canmou": dict(uniform=(88, 84, 70), trousers=(60, 58, 48), hair=(110, 110, 110), long_hair=False,
                               cap=(70, 68, 56), skirt=False, trim=(190, 60, 50)),
    "eff_UI_Main_heiguafu": dict(uniform=(34, 30, 38), trousers=(26, 22, 30), hair=(18, 14, 20), long_hair=True,
                                 cap=None, skirt=True, trim=(170, 30, 60)),
}

# Regions of the sheet: name -> (width, height). Drawn into a 256-wide sheet, row by row.
PARTS = {
    "leg": (36, 120), "boot": (42, 22), "torso": (96, 128), "upperarm": (28, 70), "forearm": (26, 72),
    "head": (66, 78), "hairback": (80, 120), "hair": (76, 44), "cap": (86, 38), "eyes": (40, 10),
    "mouth": (18, 7), "cheeks": (52, 12), "skirt": (112, 62),
}


def shade(c, k):
    return tuple(max(0, min(255, int(v * k))) for v in c)


def draw_part(p, name, x, y, w, h, look):
    u, t, hair, trim = look["uniform"], look["trousers"], look["hair"], look["trim"]
    if name == "leg":
        p.rounded(x + 2, y, x + w - 2, y + h, 10, t, 0.35)
    elif name == "boot":
        p.rounded(x, y + 2, x + w, y + h, 8, (28, 24, 22), 0.3)
    elif name == "torso":
        p.rounded(x + 4, y, x + w - 4, y + h, 22, u, 0.35)
        p.rounded(x + 4, y + h - 24, x + w - 4, y + h - 14, 3, shade(u, 0.6))  # belt
        p.rounded(x + w / 2 - 6, y + h - 25, x + w / 2 + 6, y + h - 13, 2, trim)  # buckle
        for k in range(3):  # buttons
            p.ellipse(x + w / 2, y + 34 + k * 22, 3.5, 3.5, trim)
        p.rounded(x + w / 2 - 14, y, x + w / 2 + 14, y + 16, 6, SKIN)  # the neck in the collar
        p.rounded(x + 8, y + 8, x + 30, y + 16, 3, trim)  # shoulder boards
        p.rounded(x + w - 30, y + 8, x + w - 8, y + 16, 3, trim)
    elif name == "upperarm":
        p.rounded(x + 1, y, x + w - 1, y + h, 12, u, 0.3)
    elif name == "forearm":
        p.rounded(x + 2, y, x + w - 2, y + h - 16, 11, shade(u, 0.92), 0.3)
        p.ellipse(x + w / 2, y + h - 11, 10, 11, SKIN, shade=0.25)
    elif name == "head":
        p.ellipse(x + w / 2, y + h / 2, w / 2 - 2, h / 2 - 2, SKIN, shade=0.25)
        p.ellipse(x + 4, y + h / 2 + 2, 5, 9, shade(SKIN, 0.9))  # ears
        p.ellipse(x + w - 4, y + h / 2 + 2, 5, 9, shade(SKIN, 0.9))
    elif name == "hairback":
        if look["long_hair"]:
            p.rounded(x + 2, y + 10, x + w - 2, y + h, 30, hair, 0.3)
    elif name == "hair":
        p.ellipse(x + w / 2, y + h * 0.75, w / 2 - 1, h * 0.72, hair, shade=0.3)
    elif name == "cap":
        if look["cap"]:
            p.rounded(x + 6, y + 2, x + w - 6, y + h - 10, 12, look["cap"], 0.3)
            p.rounded(x, y + h - 14, x + w, y + h - 4, 5, shade(look["cap"], 0.6))  # peak
            p.ellipse(x + w / 2, y + 14, 7, 7, trim)  # badge
    elif name == "eyes":
        p.ellipse(x + 9, y + h / 2, 5, 4.5, (36, 30, 34))
        p.ellipse(x + w - 9, y + h / 2, 5, 4.5, (36, 30, 34))
    elif name == "mouth":
        p.ellipse(x + w / 2, y + h / 2, w / 2 - 1, h / 2 - 0.5, (168, 70, 70))
    elif name == "cheeks":
        p.ellipse(x + 8, y + h / 2, 7, 4, (240, 150, 140))
        p.ellipse(x + w - 8, y + h / 2, 7, 4, (240, 150, 140))
    elif name == "skirt":
        if look["skirt"]:
            def cov(px, py):
                top, bottom = y, y + h
                f = (py - top) / h
                half = (w / 2 - 18) + 16 * f
                return max(0.0, min(1.0, half - abs(px - (x + w / 2)))) * (1 if top <= py <= bottom else 0)

            p.shape((x, y, x + w, y + h), cov, lambda px, py: shade(t, 1 - 0.3 * (px - x) / w))


def sheet_layout():
    """Places every part in a 256-wide sheet; returns {name: [x, y, w, h]} and the sheet's height."""
    regions, x, y, row = {}, 0, 0, 0
    for name, (w, h) in PARTS.items():
        if x + w + 2 > 256:
            x, y, row = 0, y + row + 2, 0
        regions[name] = [x + 1, y + 1, w, h]
        x += w + 2
        row = max(row, h)
    height = 1
    while height < y + row + 2:
        height *= 2
    return regions, height


def key(time, **values):
    k = {"time": round(time, 3)}
    k.update(values)
    return k


def figure_skeleton(look):
    leg_top = 128
    bones = [
        {"name": "root"},
        {"name": "hip", "parent": "root", "x": 0, "y": leg_top},
        {"name": "legL", "parent": "root", "x": -17, "y": leg_top},
        {"name": "legR", "parent": "root", "x": 17, "y": leg_top},
        {"name": "torso", "parent": "hip", "x": 0, "y": 0},
        {"name": "head", "parent": "torso", "x": 0, "y": 126},
        {"name": "eyes", "parent": "head", "x": 0, "y": 36},
        {"name": "mouth", "parent": "head", "x": 0, "y": 15},
        {"name": "armL", "parent": "torso", "x": -48, "y": 112, "rotation": -6},
        {"name": "handL", "parent": "armL", "x": 0, "y": -62},
        {"name": "armR", "parent": "torso", "x": 48, "y": 112, "rotation": 6},
        {"name": "handR", "parent": "armR", "x": 0, "y": -62},
    ]
    slots = [
        {"name": "hairback", "bone": "head", "image": "hairback", "x": 0, "y": 10},
        {"name": "legL", "bone": "legL", "image": "leg", "y": -58},
        {"name": "legR", "bone": "legR", "image": "leg", "y": -58},
        {"name": "bootL", "bone": "legL", "image": "boot", "x": -3, "y": -118},
        {"name": "bootR", "bone": "legR", "image": "boot", "x": 3, "y": -118},
        {"name": "armL", "bone": "armL", "image": "upperarm", "y": -30},
        {"name": "armR", "bone": "armR", "image": "upperarm", "y": -30},
        {"name": "skirt", "bone": "hip", "image": "skirt", "y": -20},
        {"name": "torso", "bone": "torso", "image": "torso", "y": 62},
        {"name": "handL", "bone": "handL", "image": "forearm", "y": -30},
        {"name": "handR", "bone": "handR", "image": "forearm", "y": -30},
        {"name": "head", "bone": "head", "image": "head", "y": 38},
        {"name": "cheeks", "bone": "head", "image": "cheeks", "y": 23, "color": [1, 1, 1, 0.35]},
        {"name": "eyes", "bone": "eyes", "image": "eyes"},
        {"name": "mouth", "bone": "mouth", "image": "mouth"},
        {"name": "hair", "bone": "head", "image": "hair", "y": 66},
        {"name": "cap", "bone": "head", "image": "cap", "y": 80},
    ]
    if not look["skirt"]:
        slots = [s for s in slots if s["name"] != "skirt"]
    if not look["long_hair"]:
        slots = [s for s in slots if s["name"] != "hairback"]
    if not look["cap"]:
        slots = [s for s in slots if s["name"] != "cap"]

    def blink(at):
        # The lids close in a stepped instant and open again: a blink.
        return [key(0, x=1, y=1, curve="stepped"), key(at, x=1, y=0.12, curve="stepped"), key(at + 0.16, x=1, y=1)]

    breathe = 2.4
    loop = {
        "duration": breathe,
        "bones": {
            "torso": {"scale": [key(0, x=1, y=1), key(breathe / 2, x=1.015, y=1.03), key(breathe, x=1, y=1)]},
            "hip": {"translate": [key(0, x=0, y=0), key(breathe / 2, x=0, y=-2), key(breathe, x=0, y=0)]},
            "head": {"rotate": [key(0, angle=0), key(breathe * 0.3, angle=2.5), key(breathe * 0.8, angle=-1.5),
                                key(breathe, angle=0)]},
            "armL": {"rotate": [key(0, angle=0), key(breathe / 2, angle=-4), key(breathe, angle=0)]},
            "armR": {"rotate": [key(0, angle=0), key(breathe / 2, angle=4), key(breathe, angle=0)]},
            "handL": {"rotate": [key(0, angle=0), key(breathe / 2, angle=3), key(breathe, angle=0)]},
            "handR": {"rotate": [key(0, angle=0), key(breathe / 2, angle=-3), key(breathe, angle=0)]},
            "eyes": {"scale": blink(1.7)},
        },
    }
    talk = {
        "duration": 1.6,
        "bones": {
            "mouth": {"scale": [key(t * 0.2, x=1, y=(2.4 if t % 2 else 1)) for t in range(9)]},
            "head": {"rotate": [key(0, angle=0), key(0.4, angle=3), key(0.8, angle=0), key(1.2, angle=2),
                                key(1.6, angle=0)]},
            "handR": {"rotate": [key(0, angle=0), key(0.8, angle=-25), key(1.6, angle=0)]},
            "eyes": {"scale": blink(1.1)},
        },
        "slots": {"cheeks": {"color": [key(0, color=[1, 1, 1, 0.35]), key(0.8, color=[1, 1, 1, 0.7]),
                                       key(1.6, color=[1, 1, 1, 0.35])]}},
    }
    salute = {
        "duration": 2.0,
        "bones": {
            "armR": {"rotate": [key(0, angle=0), key(0.3, angle=150), key(1.6, angle=150), key(2.0, angle=0)]},
            "handR": {"rotate": [key(0, angle=0), key(0.3, angle=40), key(1.6, angle=40), key(2.0, angle=0)]},
            "torso": {"translate": [key(0, x=0, y=0), key(0.3, x=0, y=3), key(1.6, x=0, y=3), key(2.0, x=0, y=0)]},
            "eyes": {"scale": blink(1.0)},
        },
    }
    return {
        "size": [220, 340],
        "bones": bones,
        "slots": slots,
        "animations": {"Loop": loop, "Talk": talk, "Salute": salute},
    }


def write_figure(res_dir, name, look):
    folder = os.path.join(res_dir, "spine", name)
    regions, height = sheet_layout()
    sheet = Picture(256, height)
    for part, (x, y, w, h) in regions.items():
        draw_part(sheet, part, x, y, w, h, look)
    sheet.write(os.path.join(folder, name + ".png"))
    with open(os.path.join(folder, name + ".atlas"), "w") as f:
        json.dump({"sheet": name + ".png", "regions": regions}, f, indent=1, sort_keys=True)
        f.write("\n")
    with open(os.path.join(folder, name + ".json"), "w") as f:
        json.dump(figure_skeleton(look), f, indent=1)
        f.write("\n")


def generate(res_dir):
    """Writes every effect with its textures and every figure into res_dir; returns the files written."""
    written = []
    particles = os.path.join(res_dir, "Particles")
    for file, make in TEXTURES.items():
        white(make()).write(os.path.join(particles, file))
        written.append(os.path.join(particles, file))
    for name, settings in EFFECTS.items():
        path = os.path.join(particles, name + ".plist")
        os.makedirs(particles, exist_ok=True)
        with open(path, "w") as f:
            f.write(plist(settings))
        written.append(path)
    for name, look in CHARACTERS.items():
        write_figure(res_dir, name, look)
        written.append(os.path.join(res_dir, "spine", name))
    return written


def generate_art(art):
    """The art generator's entry: the same files, recorded in its manifest."""
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        generate(tmp)
        for root, dirs, files in os.walk(tmp):
            dirs.sort()
            for file in sorted(files):
                full = os.path.join(root, file)
                with open(full, "rb") as f:
                    art.add_file(os.path.relpath(full, tmp), f.read())


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "res")
    for path in generate(os.path.normpath(target)):
        print(path)
