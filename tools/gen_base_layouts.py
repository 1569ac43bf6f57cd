#!/usr/bin/env python3
"""Writes the placeholder base and outside-field layouts, the base's tap rectangles, its cars and planes, its
parallax skyline pictures and two tiny bar images.

The art is not ours yet: the base is a ground drawing with roads under one coloured block per site, laid out
where the sites stand, with four rows of tank slots and hills behind. Run from the repository root:
python3 tools/gen_base_layouts.py
"""
import json
import math
import os
import struct
import zlib

BASE_W, BASE_H = 2000, 1400

# name, centre, size, colour, has level and bar, has level plate
SITES = [
    ("btnCommand", (1000, 760), (320, 260), (196, 160, 96), True),
    ("btnChariot_1", (560, 540), (240, 200), (120, 150, 110), True),
    ("btnChariot_2", (830, 420), (240, 200), (120, 150, 110), True),
    ("btnRefit", (1280, 480), (240, 200), (140, 130, 170), True),
    ("btnMuseum", (1460, 780), (260, 220), (110, 160, 190), True),
    ("btnMake", (700, 920), (200, 160), (190, 140, 110), True),
    ("btnWarehouse_1", (1240, 1080), (220, 170), (170, 170, 120), True),
    ("btnWarehouse_2", (1520, 1120), (220, 170), (170, 170, 120), True),
    ("btnEquip", (1720, 520), (220, 180), (160, 120, 150), False),
    ("btnArmy", (400, 980), (240, 200), (180, 90, 80), False),
    ("btnWarSchool", (1100, 240), (220, 170), (100, 120, 150), False),
    ("btnParts", (1500, 250), (200, 160), (130, 140, 140), False),
    ("btnArena", (1780, 920), (220, 180), (200, 170, 80), False),
    ("btnTanks", (400, 260), (240, 180), (90, 110, 80), False),
]
PASS_THROUGH = {"btnParts", "btnWarehouse_1", "btnWarehouse_2", "btnMake", "btnArmy"}
LEVEL_PLATE = {n for n, *_ in SITES[:8]} | {"btnArmy"}

FIELD_COLS, FIELD_ROWS = 7, 5
OUT_W, OUT_H = 2400, 1500
# The outside view opens at 70 % from the left, at the bottom: the first plots lie there, then outward.
OUT_FIRST_X = 1480


def text(name, pos, size=22, colour=(255, 255, 255), value=""):
    return {"kind": "Text", "name": name, "text": value, "fontSize": size, "textColor": list(colour),
            "position": list(pos), "outline": {"color": [0, 0, 0], "size": 2}}


def block(w, h, colour):
    """A building block with a darker roof, drawn in the button's own space."""
    roof = [max(c - 50, 0) for c in colour]
    return {"kind": "DrawNode", "name": "art", "shapes": [
        {"type": "polygon", "points": [[10, 10], [w - 10, 10], [w - 10, h * 0.65], [10, h * 0.65]],
         "fill": list(colour), "borderWidth": 2, "border": [40, 40, 40]},
        {"type": "polygon", "points": [[0, h * 0.65], [w / 2, h - 6], [w, h * 0.65]],
         "fill": roof, "borderWidth": 2, "border": [40, 40, 40]},
    ]}


def site(name, centre, size, colour, upgrade):
    w, h = size
    plate_y = h + 20
    children = [
        block(w, h, colour),
        {"kind": "Panel", "name": "imgBg", "size": [140, 34], "anchor": [0.5, 0.5], "position": [w / 2, plate_y],
         "backgroundColor": [20, 24, 32, 200]},
        text("labName", (w / 2, plate_y), 22),
    ]
    if name in LEVEL_PLATE:
        children.append({"kind": "Panel", "name": "imgLvBg", "size": [40, 40], "anchor": [0.5, 0.5],
                         "position": [w / 2 - 70, plate_y], "backgroundColor": [40, 90, 40, 230],
                         "children": [text("labLevel", (20, 20), 22, (120, 255, 120), "0")]})
    if upgrade:
        children.append({"kind": "Image", "name": "imgBarBg", "image": "gl_barBg.png", "size": [170, 26],
                         "scale9": True, "anchor": [0.5, 0.5], "position": [w / 2, -4], "visible": False,
                         "children": [
                             {"kind": "Image", "name": "imgBar", "image": "gl_bar.png", "size": [164, 20],
                              "anchor": [0, 0.5], "position": [3, 13], "scale": [0.001, 1]},
                             text("labTime", (85, 13), 18)]})
    if name == "btnArmy":
        children.append({"kind": "Panel", "name": "imgBird", "size": [30, 30], "anchor": [0.5, 0.5],
                         "position": [w / 2 - 100, plate_y], "backgroundColor": [200, 60, 60]})
        children.append({"kind": "Panel", "name": "guildMessage", "size": [26, 26], "anchor": [0.5, 0.5],
                         "position": [w - 10, h - 10], "backgroundColor": [230, 30, 30], "visible": False})
    return {"kind": "Button", "name": name, "size": [w, h], "position": list(centre),
            "touch": {"enabled": True, "swallow": name not in PASS_THROUGH}, "pressedZoom": 0,
            "children": children}


GROUND_TOP = 1220  # the sky and the parallax hills show above it
ROADS = [((200, 700), (1800, 700)), ((1000, 150), (1000, 1180)), ((400, 300), (1600, 1100)),
         ((400, 1000), (1700, 500))]


def roads():
    grey = [96, 92, 84]
    ground = [[0, 0], [BASE_W, 0], [BASE_W, GROUND_TOP - 40], [1500, GROUND_TOP], [900, GROUND_TOP - 30],
              [400, GROUND_TOP + 10], [0, GROUND_TOP - 20]]
    return {"kind": "DrawNode", "name": "roads", "shapes":
            [{"type": "polygon", "points": ground, "fill": [86, 118, 70]}] +
            [{"type": "line", "from": list(a), "to": list(b), "width": 26, "color": grey} for a, b in ROADS] +
            [{"type": "polygon", "points": [[60, 60], [BASE_W - 60, 60], [BASE_W - 60, GROUND_TOP - 80],
                                            [60, GROUND_TOP - 80]], "borderWidth": 8, "border": [70, 60, 50]}]}


# Tank rows: four rows of five fixed slots and one special slot, on the parade ground by the tanks site.
TANK_X0, TANK_DX, TANK_Y0, TANK_DY = 590, 64, 110, 70


def tank_slot(name, pos):
    return {"kind": "Image", "name": name, "image": "tank_slot.png", "imageSource": "frame", "size": [56, 40],
            "position": list(pos), "visible": False, "touch": {"enabled": True, "swallow": True},
            "children": [
                {"kind": "Panel", "name": "imgNumBg", "size": [30, 22], "anchor": [0.5, 0.5], "position": [44, 6],
                 "backgroundColor": [0, 0, 0, 170]},
                text("labNum", (44, 6), 16, value="0")]}


def tank_rows():
    slots = []
    for t in range(1, 5):
        y = TANK_Y0 + (t - 1) * TANK_DY
        for i in range(1, 6):
            slots.append(tank_slot(f"imgTank{t}_{i}", (TANK_X0 + (i - 1) * TANK_DX, y)))
        slots.append(tank_slot(f"imgSTank{t}", (TANK_X0 + 5 * TANK_DX + 16, y)))
    return slots


def trees():
    """Tree tops in front of the cars (the cars pass beneath them)."""
    dots = [(150, 560), (260, 820), (1880, 300), (1860, 1000), (880, 1150), (1320, 200), (180, 180)]
    return {"kind": "DrawNode", "name": "trees", "shapes":
            [{"type": "dot", "at": [x, y], "radius": 34, "color": [52, 92, 48]} for x, y in dots]}


CAR_DX = 580  # the base places each car this far to the left


def car_layout(name, path, seconds, colour):
    """A car driving one road once; the base places the layout 580 to the left, so its path is shifted."""
    (x0, y0), (x1, y1) = path
    frames = int(seconds * 60)
    car = {"kind": "DrawNode", "name": "car", "shapes": [
        {"type": "polygon", "points": [[-22, -11], [22, -11], [22, 11], [-22, 11]], "fill": list(colour),
         "borderWidth": 2, "border": [30, 30, 30]},
        {"type": "polygon", "points": [[-6, -9], [14, -9], [14, 9], [-6, 9]], "fill": [200, 220, 235]}],
        "frames": {"position": [{"frame": 0, "value": [x0 + CAR_DX, y0]},
                                {"frame": frames, "value": [x1 + CAR_DX, y1]}],
                   "rotation": [{"frame": 0, "value": angle(path)}]}}
    return {"version": 1, "comment": "Generated by tools/gen_base_layouts.py: a car of the base.",
            "root": {"kind": "Node", "name": name, "children": [car]}, "timelines": {"drive": [0, frames]}}


def angle(path):
    (x0, y0), (x1, y1) = path
    return -math.degrees(math.atan2(y1 - y0, x1 - x0))


def plane_layout(name, colour, big):
    """A plane seen from above, nose to the right; its lights blink on the looping timeline."""
    k = 1.6 if big else 1.0
    body = [[-60 * k, -8 * k], [50 * k, -8 * k], [70 * k, 0], [50 * k, 8 * k], [-60 * k, 8 * k]]
    wings = [[-5 * k, 0], [20 * k, -60 * k], [32 * k, -60 * k], [22 * k, 0], [32 * k, 60 * k], [20 * k, 60 * k]]
    tail = [[-60 * k, 0], [-48 * k, -22 * k], [-40 * k, -22 * k], [-44 * k, 0], [-40 * k, 22 * k],
            [-48 * k, 22 * k]]
    shapes = [{"type": "polygon", "points": p, "fill": list(colour), "borderWidth": 1, "border": [40, 40, 40]}
              for p in (wings, tail, body)]
    lights = {"kind": "DrawNode", "name": "lights", "shapes": [
        {"type": "dot", "at": [26 * k, -58 * k], "radius": 4, "color": [230, 40, 40]},
        {"type": "dot", "at": [26 * k, 58 * k], "radius": 4, "color": [40, 220, 60]}],
        "frames": {"visible": [{"frame": 0, "value": True}, {"frame": 15, "value": False},
                               {"frame": 30, "value": True}]}}
    return {"version": 1, "comment": "Generated by tools/gen_base_layouts.py: a plane over the base.",
            "root": {"kind": "Node", "name": name, "children": [{"kind": "DrawNode", "name": "body",
                                                                   "shapes": shapes}, lights]},
            "timelines": {"animation0": [0, 30]}}


def base_layout():
    base = {"kind": "Panel", "name": "imgBase", "size": [BASE_W, BASE_H],
            "children": [site(*s) for s in SITES] + tank_rows()}
    scroll = {"kind": "ScrollView", "name": "ScrollView_1", "size": [640, 960], "direction": "both",
              "innerSize": [BASE_W, BASE_H], "bounce": False, "inertia": True, "backgroundColor": [150, 190, 222],
              "layout": {"left": 0, "right": 0, "top": 0, "bottom": 0, "stretchWidth": True, "stretchHeight": True},
              "children": [
                  {"kind": "Node", "name": "backgroundLayer1", "children": [
                      roads(), {"kind": "Node", "name": "baseImgLayer", "children": [trees()]}]},
                  base,
                  {"kind": "Node", "name": "planeLayer"}]}
    return {"version": 1, "comment": "Generated by tools/gen_base_layouts.py: the placeholder inner base.",
            "root": {"kind": "Panel", "name": "BaseLayer", "size": [640, 960], "children": [scroll]},
            "timelines": {"loop": [0, 6]}}


def touch_config():
    children = []
    for name, (cx, cy), (w, h), _c, _u in SITES:
        # The tap area is the block itself, not the plates above it.
        children.append({"Name": name, "Position": {"X": cx, "Y": cy - h * 0.1},
                         "AnchorPoint": {"ScaleX": 0.5, "ScaleY": 0.5}, "Size": {"X": w - 20, "Y": h * 0.8}})
    return {"Content": {"Content": {"ObjectData": {"Children": children}}}}


def plot(name, pos, colour):
    return {"kind": "Button", "name": name, "size": [300, 200], "position": list(pos), "scale9": True,
            "touch": {"enabled": True, "swallow": True}, "pressedZoom": 0,
            "children": [{"kind": "DrawNode", "name": "art", "shapes": [
                {"type": "polygon", "points": [[150, 20], [290, 100], [150, 180], [10, 100]],
                 "fill": list(colour), "borderWidth": 2, "border": [60, 50, 40]}]}]}


def outside_layout():
    plots = []
    places = []
    for r in range(FIELD_ROWS):
        row = [(200 + c * 270 + (r % 2) * 120, 250 + r * 220) for c in range(FIELD_COLS)]
        places += sorted(row, key=lambda p: abs(p[0] - OUT_FIRST_X))
    for i, pos in enumerate(places):
        plots.append(plot(f"btnField_{i + 1}", pos, (150, 130, 90)))
    for i in range(6):
        plots.append(plot(f"btnSi_{i + 1}", (2250, 230 + i * 200), (120, 130, 150)))
    plots.append(plot("btnGem", (1950, 1400), (120, 170, 190)))
    base = {"kind": "Panel", "name": "imgBase", "size": [OUT_W, OUT_H], "backgroundColor": [110, 124, 78],
            "children": plots}
    scroll = {"kind": "ScrollView", "name": "ScrollView_1", "size": [640, 960], "direction": "both",
              "innerSize": [OUT_W, OUT_H], "bounce": False,
              "layout": {"left": 0, "right": 0, "top": 0, "bottom": 0, "stretchWidth": True, "stretchHeight": True},
              "children": [base]}
    return {"version": 1, "comment": "Generated by tools/gen_base_layouts.py: the placeholder resource fields.",
            "root": {"kind": "Panel", "name": "OutSideLayer", "size": [640, 960], "children": [scroll]}}


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(path, rgb, size=8):
    raw = b"".join(b"\x00" + bytes(rgb) * size for _ in range(size))
    body = chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(raw))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + body + chunk(b"IEND", b""))


def skyline(path, width, height, rgb, heights):
    """A silhouette picture: opaque below a smooth ridge through `heights` (fractions of the height), clear above."""
    n = len(heights) - 1
    ridge = []
    for x in range(width):
        f = x / (width - 1) * n
        i = min(int(f), n - 1)
        t = (1 - math.cos((f - i) * math.pi)) / 2
        ridge.append(int(height * (heights[i] * (1 - t) + heights[i + 1] * t)))
    on, off = bytes(rgb) + b"\xff", b"\x00\x00\x00\x00"
    rows = []
    for y in range(height):
        up = height - y  # rows run from the top
        rows.append(b"\x00" + b"".join(on if up <= ridge[x] else off for x in range(width)))
    body = (chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + body + chunk(b"IEND", b""))


def write(path, doc):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=1)
        f.write("\n")


def main():
    write(os.path.join("res", "layouts", "BaseLayer.json"), base_layout())
    write(os.path.join("res", "layouts", "OutSideLayer.json"), outside_layout())
    write(os.path.join("res", "baseBuildingTouchCfg.json"), touch_config())
    for name, path, seconds, colour in [("car1", ROADS[0], 8, (200, 60, 50)), ("car2", ROADS[2], 6, (230, 200, 60)),
                                        ("car4", (ROADS[3][1], ROADS[3][0]), 7, (60, 90, 200))]:
        write(os.path.join("res", "layouts", name + ".json"), car_layout(name, path, seconds, colour))
    for name, colour, big in [("hongzhaji_cheng2_c", (120, 128, 110), True),
                              ("hongzhaji_cheng2_b", (110, 118, 130), True),
                              ("zhandouji_cheng2_b", (140, 146, 150), False),
                              ("zhandouji_cheng2_c", (128, 120, 104), False)]:
        write(os.path.join("res", "layouts", name + ".json"), plane_layout(name, colour, big))
    skyline(os.path.join("res", "baseBackground5.png"), 2400, 360, (120, 140, 170),
            [0.4, 0.8, 0.55, 0.95, 0.5, 0.75, 0.45])
    skyline(os.path.join("res", "baseBackground3.png"), 1200, 260, (72, 104, 66), [0.3, 0.55, 0.35, 0.6, 0.4])
    skyline(os.path.join("res", "baseBackground4.png"), 1200, 260, (72, 104, 66), [0.4, 0.5, 0.3, 0.58, 0.3])
    png(os.path.join("res", "gl_bar.png"), (80, 200, 80))
    png(os.path.join("res", "gl_barBg.png"), (30, 30, 30))


if __name__ == "__main__":
    main()
