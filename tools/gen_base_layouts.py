#!/usr/bin/env python3
"""Writes the base and outside-field layouts, the base's tap rectangles, its cars and planes, its parallax
skyline pictures and two tiny bar images.

The sites' pictures, the base's ground and the plots' art come from the art generator (tools/art/base_*.py), which
reads the places below. Run from the repository root: python3 tools/gen_base_layouts.py
"""
import json
import math
import os
import struct
import zlib
import layoutkit  # noqa: E402

BASE_W, BASE_H = 3000, 1400

# The base is laid out for the heads-up display. At the smallest zoom (the start) the picture is exactly as high
# as the screen, so only a band of it, between the display's top panel and its quest bars with the helper's button
# above them, is ever free: base y 570 to 1181 at 640 x 960, wider at 640 x 1136. The sites stand in three rows in
# that band, each name plate on the foot of its own building, so that a plate never sits between two buildings.
# At the first scroll (25 % across) the screen shows x 516 to 1449 and its free middle x 721 to 1113, so the sites
# stand in three groups: one column in that middle, one left of the screen, and the rest right of it, each
# reachable by a pan into the free middle.
ROW_FEET = (983, 768, 565)  # the bottom of each row's buildings, in base coordinates
PLATE_Y = 30  # a name plate's middle above its building's bottom; the upgrade bar rests on the plate
COLUMNS = {"left": 357, "middle": 917, "r1": 1640, "r2": 1960, "r3": 2280, "r4": 2580}

# name, column, row, size, look (the picture family the art generator draws)
SITE_PLACES = [
    ("btnCommand", "middle", 0, (280, 240), "6"),
    ("btnChariot_1", "middle", 2, (250, 200), "8"),
    ("btnChariot_2", "left", 0, (250, 200), "8"),
    ("btnRefit", "left", 1, (240, 200), "9"),
    ("btnMuseum", "middle", 1, (250, 210), "7"),
    ("btnMake", "left", 2, (230, 190), "10"),
    ("btnWarehouse_1", "r1", 0, (230, 190), "11"),
    ("btnWarehouse_2", "r1", 2, (230, 190), "11"),
    ("btnEquip", "r1", 1, (240, 200), "12"),
    ("btnArmy", "r2", 0, (240, 200), "legion"),
    ("btnWarSchool", "r3", 0, (240, 200), "school"),
    ("btnParts", "r2", 2, (230, 190), "parts"),
    ("btnArena", "r2", 1, (250, 200), "arena"),
    ("btnTanks", "r4", 0, (240, 190), "tanks"),
]


def site_centre(column, row, size):
    """A site's centre: its building standing on the row's foot line."""
    return COLUMNS[column], ROW_FEET[row] + size[1] / 2


SITES = [(name, site_centre(col, row, size), size, look) for name, col, row, size, look in SITE_PLACES]
PASS_THROUGH = {"btnParts", "btnWarehouse_1", "btnWarehouse_2", "btnMake", "btnArmy"}
LEVEL_PLATE = {n for n, *_ in SITES[:8]} | {"btnArmy"}
UPGRADE = {n for n, *_ in SITES[:8]}


def site_picture(look):
    """The picture a site shows in the layout: a built site's first level band, a feature site's own drawing."""
    if look == "arena":
        return "arena_onbase.png"
    if look.isdigit():
        return f"baseSite_{look}_1.png"
    return f"baseSite_{look}.png"


FIELD_COLS, FIELD_ROWS = 9, 4
OUT_W, OUT_H = 3000, 1500
# The outside view opens at the smallest zoom, 70 % from the left, at the bottom: the free middle of the screen
# then shows about x 1620 to 2110 and y 400 to 1270 of the ground. The first plots lie there, then outward.
OUT_FIRST = (1865, 820)


def text(name, pos, size=22, colour=(255, 255, 255), value=""):
    return {"kind": "Text", "name": name, "text": value, "fontSize": size, "textColor": list(colour),
            "position": list(pos), "outline": {"color": [0, 0, 0], "size": 2}}


def site(name, centre, size, look):
    w, h = size
    plate_y = PLATE_Y
    picture = site_picture(look)
    children = [
        {"kind": "Panel", "name": "imgBg", "size": [140, 34], "anchor": [0.5, 0.5], "position": [w / 2, plate_y],
         "backgroundImage": "buildNameBg.png", "backgroundScale9": True, "backgroundCapInsets": [8, 8, 124, 18]},
        text("labName", (w / 2, plate_y), 22),
    ]
    if name in LEVEL_PLATE:
        children.append({"kind": "Panel", "name": "imgLvBg", "size": [40, 40], "anchor": [0.5, 0.5],
                         "position": [w / 2 - 70, plate_y], "backgroundImage": "buildLevelBg.png",
                         "children": [text("labLevel", (20, 20), 22, (120, 255, 120), "0")]})
    if name in UPGRADE:
        children.append({"kind": "Image", "name": "imgBarBg", "image": "gl_barBg.png", "size": [170, 26],
                         "scale9": True, "anchor": [0.5, 0.5], "position": [w / 2, plate_y + 30], "visible": False,
                         "children": [
                             {"kind": "Image", "name": "imgBar", "image": "gl_bar.png", "size": [164, 20],
                              "anchor": [0, 0.5], "position": [3, 13], "scale": [0.001, 1]},
                             text("labTime", (85, 13), 18)]})
    if name == "btnArmy":
        children.append({"kind": "Panel", "name": "imgBird", "size": [30, 30], "anchor": [0.5, 0.5],
                         "position": [w / 2 - 100, plate_y], "backgroundImage": "legionFlag.png"})
        children.append({"kind": "Panel", "name": "guildMessage", "size": [26, 26], "anchor": [0.5, 0.5],
                         "position": [w - 10, h - 10], "visible": False, "backgroundImage": "guildMessageMark.png"})
    return {"kind": "Button", "name": name, "size": [w, h], "position": list(centre),
            "normal": picture, "pressed": picture, "disabled": picture,
            "touch": {"enabled": True, "swallow": name not in PASS_THROUGH}, "pressedZoom": 0,
            "children": children}


# The roads the ground picture draws (the art generator reads them) and the cars drive.
ROADS = [((120, 300), (2880, 300)), ((120, 1240), (2880, 1240)), ((620, 300), (620, 1240)),
         ((1280, 300), (1280, 1240)), ((2120, 300), (2120, 1240))]
ROAD_WIDTH = 34
GROUND_TOP = 1290  # the sky and the parallax hills show above it


def ground():
    return {"kind": "Image", "name": "ground", "image": "baseGround.png", "size": [BASE_W, BASE_H],
            "position": [BASE_W / 2, BASE_H / 2]}


# Tank rows: four rows of five fixed slots and one special slot, on the parade ground below the tanks site.
TANK_X0, TANK_DX, TANK_Y0, TANK_DY = 2262, 64, 440, 74


def tank_slot(name, pos):
    return {"kind": "Image", "name": name, "image": "tank_slot.png", "imageSource": "frame", "size": [56, 40],
            "position": list(pos), "visible": False, "touch": {"enabled": True, "swallow": True},
            "children": [
                {"kind": "Panel", "name": "imgNumBg", "size": [30, 22], "anchor": [0.5, 0.5], "position": [44, 6],
                 "backgroundImage": "tankNumBg.png", "backgroundScale9": True,
                 "backgroundCapInsets": [6, 6, 18, 10]},
                text("labNum", (44, 6), 16, value="0")]}


def tank_rows():
    slots = []
    for t in range(1, 5):
        y = TANK_Y0 + (4 - t) * TANK_DY
        for i in range(1, 6):
            slots.append(tank_slot(f"imgTank{t}_{i}", (TANK_X0 + (i - 1) * TANK_DX, y)))
        slots.append(tank_slot(f"imgSTank{t}", (TANK_X0 + 5 * TANK_DX + 16, y)))
    return slots


# Tree tops by the roads, drawn over the cars (the cars pass beneath them).
TREES = [(560, 420), (680, 1000), (560, 760), (1220, 470), (1340, 880), (1220, 1120), (2060, 560), (2180, 980),
         (90, 700), (2920, 820), (180, 1190), (2820, 1190), (1460, 1190), (760, 1190), (1780, 380), (420, 380)]


def trees():
    shapes = []
    for x, y in TREES:
        shapes.append({"type": "dot", "at": [x + 6, y - 8], "radius": 30, "color": [34, 62, 34]})
        shapes.append({"type": "dot", "at": [x, y], "radius": 30, "color": [58, 104, 50]})
        shapes.append({"type": "dot", "at": [x - 9, y + 9], "radius": 15, "color": [86, 136, 66]})
    return {"kind": "DrawNode", "name": "trees", "shapes": shapes}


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
                      ground(), {"kind": "Node", "name": "baseImgLayer", "children": [trees()]}]},
                  base,
                  {"kind": "Node", "name": "planeLayer"}]}
    return {"version": 1, "comment": "Generated by tools/gen_base_layouts.py: the inner base.",
            "root": {"kind": "Panel", "name": "BaseLayer", "size": [640, 960], "children": [scroll]},
            "timelines": {"loop": [0, 6]}}


def touch_config():
    children = []
    for name, (cx, cy), (w, h), _look in SITES:
        # The tap area is the building itself, not the plates above it.
        children.append({"Name": name, "Position": {"X": cx, "Y": cy - h * 0.1},
                         "AnchorPoint": {"ScaleX": 0.5, "ScaleY": 0.5}, "Size": {"X": w - 20, "Y": h * 0.8}})
    return {"Content": {"Content": {"ObjectData": {"Children": children}}}}


def plot(name, pos, image):
    return {"kind": "Button", "name": name, "size": [300, 200], "position": list(pos), "scale9": True,
            "touch": {"enabled": True, "swallow": True}, "pressedZoom": 0,
            "children": [{"kind": "Image", "name": "art", "image": image, "size": [300, 200],
                          "position": [150, 100]}]}


def field_places():
    """The field plots in rows across the free band of the ground, nearest to where the view opens first."""
    places = []
    for r in range(FIELD_ROWS):
        places += [(200 + c * 250 + (r % 2) * 125, 520 + r * 200) for c in range(FIELD_COLS)]
    fx, fy = OUT_FIRST
    places.sort(key=lambda p: ((p[0] - fx) ** 2 + (1.6 * (p[1] - fy)) ** 2, p))
    return places[:35]


SI_PLACES = [(2640, 1100), (2860, 1000), (2640, 900), (2860, 800), (2640, 700), (2860, 600)]
GEM_PLACE = (2640, 470)


def outside_layout():
    plots = [plot(f"btnField_{i + 1}", pos, "plotField.png") for i, pos in enumerate(field_places())]
    plots += [plot(f"btnSi_{i + 1}", pos, "plotSilicon.png") for i, pos in enumerate(SI_PLACES)]
    plots.append(plot("btnGem", GEM_PLACE, "plotGem.png"))
    base = {"kind": "Panel", "name": "imgBase", "size": [OUT_W, OUT_H], "backgroundImage": "outsideGround.png",
            "children": plots}
    scroll = {"kind": "ScrollView", "name": "ScrollView_1", "size": [640, 960], "direction": "both",
              "innerSize": [OUT_W, OUT_H], "bounce": False,
              "layout": {"left": 0, "right": 0, "top": 0, "bottom": 0, "stretchWidth": True, "stretchHeight": True},
              "children": [base]}
    return {"version": 1, "comment": "Generated by tools/gen_base_layouts.py: the outside resource fields.",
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
        layoutkit.dump(doc, f, __file__)
        f.write("\n")


def main():
    write(os.path.join("res", "layouts", "BaseLayer.json"), base_layout())
    write(os.path.join("res", "layouts", "OutSideLayer.json"), outside_layout())
    write(os.path.join("res", "baseBuildingTouchCfg.json"), touch_config())
    for name, path, seconds, colour in [("car1", ROADS[0], 8, (200, 60, 50)), ("car2", ROADS[3], 6, (230, 200, 60)),
                                        ("car4", (ROADS[1][1], ROADS[1][0]), 7, (60, 90, 200))]:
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
