"""The base's buildings: every building type its own isometric drawing, in three level bands (a building grows a
wing at level 10 and a tower at level 20), the plot of a site not built yet, the feature sites (legion hall,
military school, parts workshop, arena, tank hangar), the outside view's fields and mines standing on their
plots, every building's icon, and the base's ground with its roads, squares and walls.

The sites' sizes and places come from tools/gen_base_layouts.py, so the pictures fit the layout they appear in.
"""

import importlib.util
import math
import os
import random

from PIL import Image, ImageDraw, ImageFilter, ImageFont

import base_iso
from base_iso import Canvas, shade

HERE = os.path.dirname(os.path.abspath(__file__))
BANDS = (1, 2, 3)


def layout_places():
    spec = importlib.util.spec_from_file_location("base_places", os.path.join(HERE, "..", "gen_base_layouts.py"))
    mod = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(mod)
    return mod


# ---- the buildings, on a footprint of F x F, k = F / 100 ------------------------------------------------------

def command_centre(c, F, band):
    k = F / 100
    wall, roof = (200, 190, 166), (86, 92, 104)
    c.pad(-4 * k, -4 * k, F + 4 * k, F + 4 * k)
    if band >= 2:  # wings left and right
        c.box(0, 56 * k, 44 * k, F, 0, 26 * k, wall, top=shade(roof, 1.1))
        c.windows_left(F, 4 * k, 40 * k, 2 * k, 24 * k, 1, 3)
        c.box(56 * k, 0, F, 44 * k, 0, 26 * k, wall, top=shade(roof, 1.1))
        c.windows_right(F, 4 * k, 40 * k, 2 * k, 24 * k, 1, 3)
    c.box(14 * k, 14 * k, 86 * k, 86 * k, 0, 44 * k, wall, top=shade(roof, 1.15))
    c.windows_left(86 * k, 20 * k, 80 * k, 4 * k, 40 * k, 2, 5)
    c.windows_right(86 * k, 20 * k, 56 * k, 4 * k, 40 * k, 2, 3)
    c.door_right(86 * k, 60 * k, 78 * k, 18 * k, (70, 80, 96))
    c.box(14 * k, 14 * k, 86 * k, 86 * k, 44 * k, 48 * k, (150, 40, 36))  # red band under the roof
    tower_h = 34 * k if band == 1 else 48 * k if band == 2 else 62 * k
    c.box(34 * k, 34 * k, 62 * k, 62 * k, 48 * k, 48 * k + tower_h, (176, 170, 152), top=shade(roof, 1.2))
    c.windows_left(62 * k, 38 * k, 58 * k, 52 * k, 44 * k + tower_h, max(1, int(tower_h / (16 * k))), 2)
    c.dish(46 * k, 46 * k, 48 * k + tower_h, 9 * k)
    c.antenna(38 * k, 56 * k, 48 * k + tower_h, 22 * k)
    if band >= 3:
        c.flag(20 * k, 20 * k, 48 * k, 34 * k, (220, 40, 40))
        c.flag(80 * k, 80 * k, 48 * k, 30 * k, (230, 190, 50))


def science_centre(c, F, band):
    k = F / 100
    wall, glass = (214, 222, 232), (110, 180, 226)
    c.pad(0, 0, F, F, (160, 168, 172))
    c.box(10 * k, 18 * k, 90 * k, 90 * k, 0, 30 * k, wall, top=(176, 186, 200))
    c.windows_left(90 * k, 14 * k, 86 * k, 3 * k, 27 * k, 1, 6, lit=(150, 210, 240))
    c.windows_right(90 * k, 22 * k, 86 * k, 3 * k, 27 * k, 1, 5, lit=(150, 210, 240))
    c.box(28 * k, 30 * k, 70 * k, 72 * k, 30 * k, 38 * k, (190, 198, 210))
    c.dome(49 * k, 51 * k, 38 * k, 24 * k if band < 3 else 30 * k, glass)
    if band >= 2:
        c.dish(20 * k, 76 * k, 30 * k, 10 * k)
        c.cylinder(82 * k, 26 * k, 6 * k, 30 * k, 46 * k, (200, 206, 214), cap=(120, 190, 230, 255))
    if band >= 3:
        c.antenna(78 * k, 30 * k, 46 * k, 30 * k)
        c.box(0, 80 * k, 16 * k, F, 0, 20 * k, wall)


def tank_factory(c, F, band):
    k = F / 100
    wall, roof = (124, 136, 98), (150, 156, 140)
    c.pad(-6 * k, 0, F + 4 * k, F, (140, 138, 126))
    length = 72 * k if band == 1 else 88 * k if band == 2 else F
    c.box(0, 20 * k, length, 80 * k, 0, 34 * k, wall, top=roof)
    c.sawtooth(0, 20 * k, length, 80 * k, 34 * k, 3 if band == 1 else 4, 12 * k, roof)
    c.door_left(80 * k, 10 * k, 34 * k, 26 * k)
    if band >= 2:
        c.door_left(80 * k, 44 * k, 68 * k, 26 * k)
    c.windows_right(length, 26 * k, 74 * k, 14 * k, 30 * k, 1, 4, lit=(200, 210, 170))
    c.cylinder(12 * k, 10 * k, 5 * k, 0, 62 * k, (140, 100, 80), cap=(40, 40, 40, 255))
    if band >= 3:
        c.cylinder(28 * k, 10 * k, 5 * k, 0, 70 * k, (140, 100, 80), cap=(40, 40, 40, 255))
        c.flag(length - 6 * k, 84 * k, 0, 44 * k, (220, 40, 40))
    # a finished tank on the apron
    c.box(length - 30 * k, 86 * k, length - 8 * k, 98 * k, 0, 7 * k, (92, 110, 70))
    c.box(length - 24 * k, 88 * k, length - 13 * k, 96 * k, 7 * k, 12 * k, (104, 124, 80))
    c.line([(length - 18 * k, 92 * k, 10 * k), (length - 18 * k, 106 * k, 10 * k)], (50, 58, 40, 255), 3)


def refit_factory(c, F, band):
    k = F / 100
    wall = (126, 146, 166)
    c.pad(0, 0, F, F, (148, 146, 138))
    c.box(14 * k, 8 * k, 86 * k, 60 * k, 0, 38 * k, wall, top=(96, 110, 126))
    c.gable(14 * k, 8 * k, 86 * k, 60 * k, 38 * k, 14 * k, (100, 116, 134))
    c.door_left(60 * k, 30 * k, 62 * k, 30 * k)
    c.windows_right(86 * k, 12 * k, 56 * k, 16 * k, 34 * k, 1, 3)
    # the yellow gantry crane over the work bay
    yellow = (230, 180, 40, 255)
    top = 50 * k if band == 1 else 58 * k
    for u in (20 * k, 80 * k):
        c.line([(u, 66 * k, 0), (u, 66 * k, top)], yellow, 3)
        c.line([(u, 96 * k, 0), (u, 96 * k, top)], yellow, 3)
    c.line([(20 * k, 66 * k, top), (80 * k, 66 * k, top)], yellow, 4)
    c.line([(20 * k, 96 * k, top), (80 * k, 96 * k, top)], yellow, 4)
    c.line([(50 * k, 66 * k, top), (50 * k, 96 * k, top)], yellow, 3)
    c.line([(50 * k, 81 * k, top), (50 * k, 81 * k, 22 * k)], (60, 60, 60, 255), 1)
    c.box(40 * k, 74 * k, 62 * k, 90 * k, 0, 8 * k, (96, 112, 74))
    if band >= 2:
        c.crates(4 * k, 70 * k, 3, (110, 120, 130), 8 * k)
    if band >= 3:
        c.cylinder(80 * k, 20 * k, 6 * k, 38 * k, 62 * k, (160, 160, 170), cap=(60, 60, 60, 255))
        c.flag(88 * k, 4 * k, 0, 56 * k, (40, 120, 220))


def item_factory(c, F, band):
    k = F / 100
    brick = (176, 112, 82)
    c.pad(0, 0, F, F, (150, 140, 126))
    c.box(10 * k, 10 * k, 70 * k, 70 * k, 0, 32 * k, brick, top=(120, 80, 64))
    c.gable(10 * k, 10 * k, 70 * k, 70 * k, 32 * k, 12 * k, (110, 72, 58), along_u=False)
    c.windows_left(70 * k, 14 * k, 66 * k, 6 * k, 28 * k, 2, 4)
    c.cylinder(60 * k, 18 * k, 4 * k, 30 * k, 58 * k, (150, 90, 70), cap=(40, 40, 40, 255))
    # the conveyor out to the loading yard, with crates
    c.box(70 * k, 30 * k, 98 * k, 40 * k, 6 * k, 10 * k, (80, 82, 88))
    c.crates(76 * k, 52 * k, 2 if band == 1 else 4, (196, 150, 86), 9 * k)
    if band >= 2:
        c.box(14 * k, 74 * k, 50 * k, 96 * k, 0, 18 * k, brick, top=(120, 80, 64))
    if band >= 3:
        c.cylinder(24 * k, 18 * k, 4 * k, 44 * k, 70 * k, (150, 90, 70), cap=(40, 40, 40, 255))
        c.flag(6 * k, 92 * k, 0, 40 * k, (240, 200, 40))


def warehouse(c, F, band):
    k = F / 100
    wall = (196, 178, 128)
    c.pad(0, 0, F, F, (152, 146, 130))
    c.box(4 * k, 36 * k, 78 * k, 94 * k, 0, 26 * k, wall, top=(150, 80, 60))
    c.gable(4 * k, 36 * k, 78 * k, 94 * k, 26 * k, 16 * k, (156, 74, 56))
    c.door_left(94 * k, 20 * k, 44 * k, 20 * k, (90, 80, 60))
    c.door_left(94 * k, 50 * k, 72 * k, 20 * k, (90, 80, 60))
    silos = 1 if band == 1 else 2 if band == 2 else 3
    for i in range(silos):
        c.cylinder(86 * k, (12 + 22 * i) * k, 9 * k, 0, (40 + 6 * band) * k, (200, 204, 208))
    c.crates(80 * k, 78 * k, 2 + band, (186, 140, 80), 8 * k)


def equipment_factory(c, F, band):
    k = F / 100
    wall = (138, 92, 82)
    c.pad(0, 0, F, F, (140, 132, 124))
    c.box(12 * k, 12 * k, 84 * k, 80 * k, 0, 34 * k, wall, top=(82, 70, 70))
    c.windows_left(80 * k, 16 * k, 80 * k, 6 * k, 28 * k, 1, 4, lit=(255, 170, 70))
    c.windows_right(84 * k, 16 * k, 76 * k, 6 * k, 28 * k, 1, 3, lit=(255, 170, 70))
    c.door_left(80 * k, 30 * k, 52 * k, 22 * k, (50, 40, 40))
    # the forge's glow in the door
    c.poly([(33 * k, 80 * k, 2), (49 * k, 80 * k, 2), (49 * k, 80 * k, 12 * k), (33 * k, 80 * k, 12 * k)],
           (255, 140, 40, 255))
    stacks = 1 if band == 1 else 2
    for i in range(stacks):
        c.cylinder((24 + 20 * i) * k, 24 * k, 5 * k, 34 * k, (66 + 8 * band) * k, (110, 80, 70),
                   cap=(255, 120, 40, 255))
    # an anvil sign on the roof
    c.box(56 * k, 40 * k, 76 * k, 52 * k, 34 * k, 42 * k, (70, 74, 84))
    c.box(52 * k, 38 * k, 80 * k, 54 * k, 42 * k, 48 * k, (90, 96, 108))
    if band >= 3:
        c.box(86 * k, 10 * k, F, 50 * k, 0, 20 * k, wall, top=(82, 70, 70))
        c.flag(90 * k, 92 * k, 0, 40 * k, (220, 60, 40))


def legion_hall(c, F, band=1):
    k = F / 100
    stone = (186, 176, 160)
    c.pad(0, 0, F, F, (166, 158, 140))
    c.box(14 * k, 14 * k, 86 * k, 86 * k, 0, 36 * k, stone, top=(120, 44, 40))
    c.gable(14 * k, 14 * k, 86 * k, 86 * k, 36 * k, 20 * k, (140, 40, 36))
    for u in (24 * k, 44 * k, 64 * k):  # columns on the front
        c.box(u, 86 * k, u + 6 * k, 92 * k, 0, 34 * k, (230, 224, 210))
    c.door_left(86 * k, 44 * k, 58 * k, 20 * k, (90, 50, 40))
    for u, v in ((8 * k, 8 * k), (94 * k, 8 * k), (8 * k, 94 * k), (94 * k, 94 * k)):
        c.box(u - 6 * k, v - 6 * k, u + 6 * k, v + 6 * k, 0, 46 * k, (168, 158, 142), top=(120, 44, 40))
    c.flag(8 * k, 8 * k, 46 * k, 26 * k, (210, 40, 40))
    c.flag(94 * k, 94 * k, 46 * k, 26 * k, (210, 40, 40))


def military_school(c, F, band=1):
    k = F / 100
    wall = (226, 214, 184)
    c.pad(0, 0, F, F, (170, 160, 136))
    c.box(6 * k, 24 * k, 94 * k, 76 * k, 0, 30 * k, wall, top=(88, 104, 120))
    c.gable(6 * k, 24 * k, 94 * k, 76 * k, 30 * k, 12 * k, (80, 98, 118))
    c.windows_left(76 * k, 10 * k, 90 * k, 4 * k, 28 * k, 2, 6, lit=(240, 226, 170))
    c.box(40 * k, 40 * k, 60 * k, 60 * k, 30 * k, 66 * k, wall, top=(88, 104, 120))  # bell tower
    c.gable(40 * k, 40 * k, 60 * k, 60 * k, 66 * k, 14 * k, (80, 98, 118))
    c.ellipse_at(60 * k, 54 * k, 52 * k, 4 * k, 4 * k, (250, 230, 120, 255), (60, 50, 20, 255))
    # the parade ground with its flag
    c.pad(40 * k, 80 * k, 96 * k, 100 * k, (196, 176, 124))
    c.flag(88 * k, 90 * k, 0, 56 * k, (210, 40, 40))


def parts_workshop(c, F, band=1):
    k = F / 100
    wall = (150, 154, 158)
    c.pad(0, 0, F, F, (136, 134, 126))
    c.box(10 * k, 10 * k, 80 * k, 66 * k, 0, 30 * k, wall, top=(96, 100, 108))
    c.door_left(66 * k, 16 * k, 40 * k, 22 * k)
    c.door_left(66 * k, 46 * k, 72 * k, 22 * k)
    # a gear sign on the roof
    gx, gy = c.p(44 * k, 38 * k, 48 * k)
    R = 14 * k * base_iso.SS
    teeth = [(gx + math.cos(a * math.pi / 8) * R * (1.0 if a % 2 else 0.78),
              gy + math.sin(a * math.pi / 8) * R * (1.0 if a % 2 else 0.78)) for a in range(16)]
    c.d.polygon(teeth, fill=(220, 180, 60, 255), outline=(90, 70, 20, 255))
    c.d.ellipse([gx - R * 0.35, gy - R * 0.35, gx + R * 0.35, gy + R * 0.35], fill=(96, 100, 108, 255))
    c.line([(44 * k, 38 * k, 30 * k), (44 * k, 38 * k, 34 * k)], (80, 80, 80, 255), 3)
    # parts piled in the yard: wheels and plates
    for i, (u, v) in enumerate(((80 * k, 80 * k), (66 * k, 88 * k), (88 * k, 66 * k))):
        c.ellipse_at(u, v, 5 * k, 7 * k, 4 * k, (40, 40, 44, 255), (20, 20, 20, 255))
        c.ellipse_at(u, v, 5 * k, 3 * k, 2 * k, (140, 140, 150, 255))
    c.crates(20 * k, 76 * k, 3, (120, 126, 90), 9 * k)


def arena(c, F, band=1, sign=None):
    k = F / 100
    cx, cy = 50 * k, 50 * k
    x, y = c.p(cx, cy, 0)
    S = base_iso.SS
    rx, ry = 62 * k * S, 34 * k * S
    h = 24 * k * S
    d = c.d
    d.ellipse([x - rx - 6 * S, y - ry - 3 * S + 8 * S, x + rx + 6 * S, y + ry + 3 * S + 8 * S], fill=(0, 0, 0, 60))
    d.rectangle([x - rx, y - h, x + rx, y], fill=(176, 150, 110, 255))
    d.ellipse([x - rx, y - ry, x + rx, y + ry], fill=(150, 124, 90, 255), outline=(80, 64, 44, 255), width=S)
    for i in range(13):  # arches round the wall
        ax = x - rx + (i + 0.5) * 2 * rx / 13
        top = y - h * 0.75 + abs(ax - x) / rx * ry * 0.1
        d.rectangle([ax - 4 * S * k, top, ax + 4 * S * k, top + h * 0.45], fill=(96, 70, 46, 255))
    d.ellipse([x - rx, y - h - ry, x + rx, y - h + ry], fill=(206, 184, 140, 255), outline=(100, 80, 56, 255),
              width=S)
    d.ellipse([x - rx * 0.72, y - h - ry * 0.72, x + rx * 0.72, y - h + ry * 0.72], fill=(120, 160, 80, 255),
              outline=(90, 70, 50, 255), width=S)
    d.ellipse([x - rx * 0.4, y - h - ry * 0.4, x + rx * 0.4, y - h + ry * 0.4], fill=(196, 170, 110, 255))
    for sx in (-1, 1):
        c.flag(cx + sx * 44 * k, cy - sx * 44 * k, 20 * k, 34 * k, (230, 190, 40))
    if sign:
        font = ImageFont.truetype(sign[1], int(15 * k * S))
        tw = d.textlength(sign[0], font=font)
        bx, by = x - tw / 2 - 6 * S, y + ry * 0.2
        d.rounded_rectangle([bx, by, bx + tw + 12 * S, by + 20 * k * S], 4 * S, fill=(120, 30, 24, 255),
                            outline=(240, 200, 80, 255), width=S)
        d.text((bx + 6 * S, by + 2 * S), sign[0], font=font, fill=(255, 236, 170, 255))


def tank_hangar(c, F, band=1):
    k = F / 100
    c.pad(-6 * k, 0, F, F, (150, 146, 128))
    for i in range(3):  # three open bays with arched roofs
        v0 = (8 + 30 * i) * k
        c.box(6 * k, v0, 66 * k, v0 + 26 * k, 0, 24 * k, (112, 124, 92), top=(132, 140, 112))
        c.gable(6 * k, v0, 66 * k, v0 + 26 * k, 24 * k, 10 * k, (122, 132, 104), along_u=True)
        c.poly([(66 * k, v0 + 4 * k, 0), (66 * k, v0 + 22 * k, 0), (66 * k, v0 + 22 * k, 20 * k),
                (66 * k, v0 + 4 * k, 20 * k)], (40, 44, 40, 255))
    c.flag(92 * k, 8 * k, 0, 50 * k, (210, 40, 40))


BUILDINGS = {6: command_centre, 7: science_centre, 8: tank_factory, 9: refit_factory, 10: item_factory,
             11: warehouse, 12: equipment_factory}
FEATURES = {"legion": legion_hall, "school": military_school, "parts": parts_workshop, "tanks": tank_hangar}


def plot(c, F):
    """A site not built yet: levelled ground, stakes and tape, a stack of beams and a small crane."""
    k = F / 100
    c.poly([(0, 0, 0), (F, 0, 0), (F, F, 0), (0, F, 0)], (150, 122, 86, 255), (110, 86, 58, 255), 2)
    rnd = random.Random(int(F))
    for _ in range(40):
        u, v = rnd.uniform(4, F - 4), rnd.uniform(4, F - 4)
        c.ellipse_at(u, v, 0, 1.5, 1, (118, 94, 64, 255))
    corners = [(6 * k, 6 * k), (F - 6 * k, 6 * k), (F - 6 * k, F - 6 * k), (6 * k, F - 6 * k)]
    for u, v in corners:
        c.line([(u, v, 0), (u, v, 12 * k)], (220, 210, 190, 255), 2)
    tape = [(u, v, 10 * k) for u, v in corners] + [(corners[0][0], corners[0][1], 10 * k)]
    for a, b in zip(tape, tape[1:]):
        c.line([a, b], (240, 200, 40, 255), 2)
    for i in range(3):
        c.box(30 * k, (40 + i * 6) * k, 70 * k, (44 + i * 6) * k, i * 4 * k, (i + 1) * 4 * k, (176, 136, 84))
    yellow = (230, 180, 40, 255)
    c.line([(80 * k, 24 * k, 0), (80 * k, 24 * k, 56 * k)], yellow, 3)
    c.line([(80 * k, 24 * k, 56 * k), (40 * k, 24 * k, 56 * k)], yellow, 3)
    c.line([(46 * k, 24 * k, 56 * k), (46 * k, 24 * k, 26 * k)], (60, 60, 60, 255), 1)


# How high each drawing rises above its footprint's top corner, in hundredths of the footprint.
RISE = {command_centre: 132, science_centre: 80, tank_factory: 76, refit_factory: 66, item_factory: 74,
        warehouse: 58, equipment_factory: 80, legion_hall: 76, military_school: 84, parts_workshop: 56,
        arena: 40, tank_hangar: 56, plot: 60}


def canvas_for(w, h, rise=60, margin=6):
    """A canvas on which a footprint of F x F fills the picture's width (or, for a tall drawing, its height),
    standing on the bottom edge."""
    F = min(0.44 * w, (h - margin - 3) / (1 + rise / 100))
    c = Canvas(w, h, w / 2 + 0.06 * F, h - margin - F)
    return c, F


def site_picture(draw_fn, w, h, band, **extra):
    c, F = canvas_for(w, h, RISE.get(draw_fn, 60))
    c.shadow(0, 0, F, F)
    draw_fn(c, F, band, **extra)
    return c.result()


def plot_picture(w, h):
    c, F = canvas_for(w, h, RISE[plot])
    plot(c, F)
    return c.result()


# ---- the outside view's fields and mines, standing on their plots ---------------------------------------------

def iron_mine(c, F):
    k = F / 100
    # the headframe over the shaft, its wheel, and the ore heap
    steel = (120, 60, 50, 255)
    for u, v in ((30 * k, 30 * k), (56 * k, 30 * k), (30 * k, 56 * k), (56 * k, 56 * k)):
        c.line([(u, v, 0), (43 * k, 43 * k, 70 * k)], steel, 3)
    c.ellipse_at(43 * k, 43 * k, 74 * k, 10 * k, 10 * k, None, (60, 60, 66, 255))
    c.box(60 * k, 10 * k, 96 * k, 36 * k, 0, 26 * k, (150, 150, 170), top=(100, 104, 120))
    c.gable(60 * k, 10 * k, 96 * k, 36 * k, 26 * k, 10 * k, (96, 100, 116))
    heap(c, 24 * k, 80 * k, 22 * k, (110, 112, 128))
    c.box(70 * k, 60 * k, 90 * k, 72 * k, 0, 8 * k, (90, 70, 50))  # an ore cart
    c.ellipse_at(80 * k, 66 * k, 9 * k, 7 * k, 3 * k, (80, 84, 100, 255))


def copper_mine(c, F):
    k = F / 100
    c.box(16 * k, 10 * k, 56 * k, 44 * k, 0, 30 * k, (200, 140, 90), top=(150, 90, 60))
    c.gable(16 * k, 10 * k, 56 * k, 44 * k, 30 * k, 12 * k, (150, 86, 56), along_u=False)
    c.cylinder(50 * k, 20 * k, 4 * k, 30 * k, 58 * k, (140, 100, 80), cap=(40, 40, 40, 255))
    # the conveyor up to the heap
    c.line([(56 * k, 36 * k, 24 * k), (84 * k, 70 * k, 6 * k)], (60, 60, 64, 255), 5)
    heap(c, 82 * k, 76 * k, 20 * k, (210, 120, 60))
    heap(c, 30 * k, 78 * k, 16 * k, (190, 110, 56))


def oil_well(c, F):
    k = F / 100
    c.cylinder(74 * k, 28 * k, 16 * k, 0, 34 * k, (210, 206, 196))
    c.cylinder(74 * k, 64 * k, 12 * k, 0, 26 * k, (200, 196, 186))
    # the pump jack: its frame, beam and horse head
    black, red = (50, 50, 54, 255), (200, 60, 40, 255)
    c.line([(28 * k, 40 * k, 0), (34 * k, 46 * k, 36 * k)], black, 4)
    c.line([(40 * k, 52 * k, 0), (34 * k, 46 * k, 36 * k)], black, 4)
    c.line([(10 * k, 28 * k, 30 * k), (58 * k, 64 * k, 42 * k)], red, 6)
    c.line([(10 * k, 28 * k, 30 * k), (10 * k, 28 * k, 8 * k)], black, 2)
    c.box(54 * k, 60 * k, 62 * k, 68 * k, 34 * k, 46 * k, (200, 60, 40))
    c.box(20 * k, 72 * k, 40 * k, 90 * k, 0, 10 * k, (70, 70, 76))


def silicon_mine(c, F):
    k = F / 100
    c.box(14 * k, 20 * k, 70 * k, 70 * k, 0, 28 * k, (176, 196, 214), top=(120, 140, 160))
    c.sawtooth(14 * k, 20 * k, 70 * k, 70 * k, 28 * k, 3, 10 * k, (150, 170, 190), glass=(170, 230, 250))
    c.cylinder(84 * k, 30 * k, 8 * k, 0, 44 * k, (210, 220, 230), cap=(170, 230, 250, 255))
    for u, v, s in ((80 * k, 76 * k, 12 * k), (66 * k, 88 * k, 9 * k), (90 * k, 60 * k, 8 * k)):
        crystal(c, u, v, s)


def diamond_mine(c, F):
    k = F / 100
    # a mine mouth in a rock face, rails out, diamonds in the cart
    rock = (130, 126, 120)
    heap(c, 36 * k, 36 * k, 38 * k, rock)
    x, y = c.p(44 * k, 58 * k, 0)
    S = base_iso.SS
    c.d.pieslice([x - 14 * k * S, y - 34 * k * S, x + 14 * k * S, y - 6 * k * S], 180, 360, fill=(30, 26, 24, 255))
    c.d.rectangle([x - 14 * k * S, y - 20 * k * S, x + 14 * k * S, y], fill=(30, 26, 24, 255))
    c.line([(44 * k, 58 * k, 0), (60 * k, 96 * k, 0)], (90, 80, 70, 255), 2)
    c.line([(52 * k, 56 * k, 0), (68 * k, 94 * k, 0)], (90, 80, 70, 255), 2)
    c.box(54 * k, 74 * k, 68 * k, 86 * k, 0, 8 * k, (100, 80, 60))
    for u, v in ((58 * k, 78 * k), (63 * k, 82 * k), (60 * k, 84 * k)):
        crystal(c, u, v, 5 * k, z=8 * k, colour=(200, 240, 255))
    crystal(c, 86 * k, 50 * k, 12 * k, colour=(190, 230, 255))


def heap(c, u, v, r, colour):
    x, y = c.p(u, v, 0)
    S = base_iso.SS
    R = r * S
    c.d.ellipse([x - R * 1.1, y - R * 0.45, x + R * 1.1, y + R * 0.45], fill=shade(colour, 0.6))
    c.d.pieslice([x - R, y - R * 1.1, x + R, y + R * 0.9], 180, 360, fill=shade(colour, 0.9))
    c.d.pieslice([x - R * 0.7, y - R * 1.05, x + R * 0.5, y + R * 0.6], 190, 300, fill=shade(colour, 1.15))
    rnd = random.Random(int(u * 31 + v))
    for _ in range(8):
        px, py = x + rnd.uniform(-R * 0.7, R * 0.7), y - rnd.uniform(0, R * 0.6)
        c.d.ellipse([px - 2 * S, py - 1.5 * S, px + 2 * S, py + 1.5 * S], fill=shade(colour, 0.7))


def crystal(c, u, v, s, z=0, colour=(170, 236, 255)):
    x, y = c.p(u, v, z)
    S = base_iso.SS
    c.d.polygon([(x, y - s * 2 * S), (x + s * 0.6 * S, y - s * 0.4 * S), (x, y + s * 0.2 * S),
                 (x - s * 0.6 * S, y - s * 0.4 * S)], fill=colour + (255,), outline=(40, 90, 120, 255))
    c.d.line([(x, y - s * 1.8 * S), (x, y)], fill=(245, 252, 255, 255), width=S)


# by type 1 to 5: the picture's name, the plot it stands on (outside_ground's look) and its drawing
OUTSIDE = [(1, "ironHouse.png", "field", iron_mine), (2, "cuHouse.png", "field", copper_mine),
           (3, "oilHouse.png", "field", oil_well), (4, "siHouse.png", "silicon", silicon_mine),
           (5, "jewelHouse.png", "gem", diamond_mine)]
HOUSE_W, HOUSE_H = 300, 260  # the plot's 300 x 200 at the bottom, the building rising above it


def outside_picture(plot_img, draw_fn):
    img = Image.new("RGBA", (HOUSE_W, HOUSE_H), (0, 0, 0, 0))
    img.alpha_composite(plot_img, (0, HOUSE_H - plot_img.height))
    # the plot's top corner is at (150, 20) of its picture; its footprint is about 2:1
    F = 132
    c = Canvas(HOUSE_W, HOUSE_H, 150, HOUSE_H - 200 + 20 + 14)
    c.shadow(8, 8, F - 8, F - 8, 6)
    draw_fn(c, F)
    img.alpha_composite(c.result())
    # The view puts the name tag on the picture's top edge: no empty band above the building.
    top = max(0, img.getchannel("A").getbbox()[1] - 4)
    return img.crop((0, top, HOUSE_W, HOUSE_H))


# ---- the base's ground ----------------------------------------------------------------------------------------

def ground(places):
    """The base's ground at half its shown size: grass, the squares the sites stand on, roads with kerbs and
    markings, a wall round the base and the rough edge to the hills above."""
    half = 2
    W, H = places.BASE_W // half, places.BASE_H // half
    top = places.GROUND_TOP

    def at(x, y):  # layout (y up) to picture (y down), at half size
        return x / half, (places.BASE_H - y) / half

    rnd = random.Random(41)
    coarse = Image.new("L", (60, 28))
    coarse.putdata([rnd.randint(0, 255) for _ in range(60 * 28)])
    mottle = coarse.resize((W, H), Image.BICUBIC).filter(ImageFilter.GaussianBlur(10))
    grass = (98, 130, 72)
    img = Image.composite(Image.new("RGBA", (W, H), tuple(c + 14 for c in grass) + (255,)),
                          Image.new("RGBA", (W, H), tuple(c - 14 for c in grass) + (255,)), mottle)
    d = ImageDraw.Draw(img)
    for _ in range(2400):
        x, y = rnd.uniform(0, W), rnd.uniform(0, H)
        s = rnd.randint(-30, -10)
        d.line([(x, y), (x - 1, y - 3)], fill=tuple(max(0, c + s) for c in grass) + (255,), width=1)
    # the edge: sky above the ground's top, a ridge of soil
    edge = [at(0, top - 30)]
    for x in range(0, places.BASE_W + 1, 60):
        edge.append(at(x, top + 18 * math.sin(x / 170.0) + 10 * math.sin(x / 53.0)))
    edge.append(at(places.BASE_W, top - 30))
    sky = edge + [(W, 0), (0, 0)]
    d.polygon(sky, fill=(0, 0, 0, 0))
    d.line(edge[1:-1], fill=(110, 88, 60, 255), width=5)
    d.line([(x, y + 4) for x, y in edge[1:-1]], fill=(74, 96, 54, 255), width=3)
    # the wall round the base, with corner towers and a gate in the bottom road
    wall = (150, 140, 124, 255)
    x0, y0, x1, y1 = 60, 150, places.BASE_W - 60, top - 12
    for a, b in (((x0, y0), (x1, y0)), ((x1, y0), (x1, y1)), ((x1, y1), (x0, y1)), ((x0, y1), (x0, y0))):
        d.line([at(*a), at(*b)], fill=(96, 88, 76, 255), width=10)
        d.line([at(*a), at(*b)], fill=wall, width=6)
    for x, y in ((x0, y0), (x1, y0), (x0, y1), (x1, y1)):
        cx, cy = at(x, y)
        d.rectangle([cx - 12, cy - 16, cx + 12, cy + 8], fill=(120, 112, 98, 255), outline=(70, 64, 56, 255))
        d.rectangle([cx - 12, cy - 16, cx + 12, cy - 10], fill=(160, 150, 132, 255))
    # roads: a dark kerb, asphalt, a dashed middle line
    for a, b in places.ROADS:
        d.line([at(*a), at(*b)], fill=(70, 68, 62, 255), width=places.ROAD_WIDTH // half + 4)
    for a, b in places.ROADS:
        d.line([at(*a), at(*b)], fill=(104, 102, 96, 255), width=places.ROAD_WIDTH // half)
    for (ax, ay), (bx, by) in places.ROADS:
        n = int(math.hypot(bx - ax, by - ay) // 60)
        for i in range(n):
            t0, t1 = i / n, (i + 0.5) / n
            d.line([at(ax + (bx - ax) * t0, ay + (by - ay) * t0), at(ax + (bx - ax) * t1, ay + (by - ay) * t1)],
                   fill=(226, 214, 150, 255), width=1)
    # each site's square, with a path down to the nearest road
    for name, (cx, cy), (w, h), _look in places.SITES:
        bx, by = cx, cy - h / 2 + 10
        sq = [at(bx - w * 0.55, by), at(bx, by - w * 0.28), at(bx + w * 0.55, by), at(bx, by + w * 0.28)]
        d.polygon(sq, fill=(170, 162, 140, 255), outline=(120, 112, 96, 255))
        road = min((r for r in places.ROADS if r[0][0] == r[1][0]), key=lambda r: abs(r[0][0] - cx))
        d.line([at(bx, by - w * 0.2), at(road[0][0], by - w * 0.2)], fill=(150, 144, 128, 255), width=8)
    # the parade ground of the tank rows
    px0, py0 = places.TANK_X0 - 50, places.TANK_Y0 - 40
    px1, py1 = places.TANK_X0 + 6 * places.TANK_DX + 40, places.TANK_Y0 + 3 * places.TANK_DY + 40
    d.rectangle([at(px0, py1), at(px1, py0)], fill=(156, 150, 130, 255), outline=(110, 104, 90, 255), width=2)
    for i in range(4):
        y = places.TANK_Y0 + i * places.TANK_DY - 24
        d.line([at(px0 + 10, y), at(px1 - 10, y)], fill=(230, 226, 210, 255), width=1)
    # flower beds and bushes in the gaps
    for _ in range(70):
        x, y = rnd.uniform(80, places.BASE_W - 80), rnd.uniform(170, top - 60)
        if any(abs(x - cx) < w * 0.7 and abs(y - cy) < h * 0.8 for _n, (cx, cy), (w, h), _l in places.SITES):
            continue
        if px0 - 20 < x < px1 + 20 and py0 - 20 < y < py1 + 20:
            continue
        if any(min(a[0], b[0]) - 30 < x < max(a[0], b[0]) + 30 and min(a[1], b[1]) - 30 < y < max(a[1], b[1]) + 30
               for a, b in places.ROADS):
            continue
        cx, cy = at(x, y)
        r = rnd.uniform(5, 10)
        d.ellipse([cx - r, cy - r * 0.6 + 2, cx + r, cy + r * 0.6 + 2], fill=(40, 66, 34, 255))
        d.ellipse([cx - r, cy - r * 0.6, cx + r, cy + r * 0.6], fill=(66, 110, 52, 255))
        if rnd.random() < 0.3:
            d.ellipse([cx - 2, cy - 2, cx + 2, cy + 2], fill=(230, 120, 140, 255))
    return img


# ---- icons ----------------------------------------------------------------------------------------------------

def icon(draw_fn, band=2):
    return site_picture(draw_fn, 160, 140, band)


def outside_icon(draw_fn):
    c, F = canvas_for(160, 140)
    c.poly([(0, 0, 0), (F, 0, 0), (F, F, 0), (0, F, 0)], (150, 126, 90, 255), (100, 80, 56, 255), 2)
    draw_fn(c, F)
    return c.result()


def generate_art(art):
    places = layout_places()
    sizes = {}
    for _name, _centre, size, look in places.SITES:
        sizes.setdefault(look, size)
    for look, (w, h) in sorted(sizes.items()):
        if look.isdigit():
            t = int(look)
            for band in BANDS:
                art.add_image(f"baseSite_{t}_{band}.png", site_picture(BUILDINGS[t], w, h, band))
            art.add_image(f"baseSite_{t}_0.png", plot_picture(w, h))
        elif look == "arena":
            art.add_image("arena_onbase.png", site_picture(arena, w, h, 1, sign=("竞技场", art.draw.FONT_CJK)))
            art.add_image("arena_onbase_en.png", site_picture(arena, w, h, 1, sign=("ARENA", art.draw.FONT_LATIN)),
                          frame=True)
        else:
            art.add_image(f"baseSite_{look}.png", site_picture(FEATURES[look], w, h, 1))
    art.add_image("baseGround.png", ground(places), frame=False)

    import outside_ground
    plots = {"field": outside_ground.plot((150, 130, 90), outside_ground.furrows),
             "silicon": outside_ground.plot((120, 130, 150), outside_ground.rocks),
             "gem": outside_ground.plot((120, 170, 190), outside_ground.crystals)}
    for t, name, kind, fn in OUTSIDE:
        art.add_image(name, outside_picture(plots[kind], fn))
        art.add_image(f"building_{t}.png", outside_icon(fn))
    for t, fn in sorted(BUILDINGS.items()):
        art.add_image(f"building_{t}.png", icon(fn))
    art.add_image("warehouses.png", site_picture(warehouse, 200, 170, 2))
    # The factories' own screens show the building as the base draws it.
    art.add_image("planeFactory.png", site_picture(tank_factory, 200, 170, 2))
    art.add_image("refitFactory.png", site_picture(refit_factory, 200, 170, 2))
    art.add_image("manufacture.png", site_picture(item_factory, 200, 170, 2))
