#!/usr/bin/env python3
"""Writes the battle playback's layouts into res/layouts/: the battle screen, the generals' intro, the unit
models, the shot effects (launch, flight, jet, explosion), the fly-out and strike layouts, the destruction and
the result screen.

Run from the repository root: python3 tools/gen_battle_layouts.py
"""
import json
import math
import os
import layoutkit  # noqa: E402

W, H = 640, 960
OUT = "res/layouts"


def write(name, root, timelines=None, comment=""):
    doc = {"version": 1, "comment": comment, "root": root}
    if timelines:
        doc["timelines"] = timelines
    with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as f:
        layoutkit.dump(doc, f, __file__)
        f.write("\n")


def text(name, pos, size=22, colour=(255, 255, 255), anchor=(0.5, 0.5), value="", outline=True):
    node = {"kind": "Text", "name": name, "text": value, "fontSize": size, "textColor": list(colour),
            "position": list(pos), "anchor": list(anchor)}
    if outline:
        node["outline"] = {"color": [0, 0, 0], "size": 2}
    return node


def image(name, img, pos=(0, 0), **extra):
    node = {"kind": "Image", "name": name, "image": img, "imageSource": "frame", "position": list(pos)}
    node.update(extra)
    return node


def keys(prop, *pairs, ease=None):
    out = []
    for frame, value in pairs:
        k = {"frame": frame, "value": value}
        if ease:
            k["ease"] = ease
        out.append(k)
    return {prop: out}


def dots(name, colours, radius):
    shapes = [{"type": "dot", "at": [0, 0], "radius": radius * (1 - 0.3 * i), "color": list(c)}
              for i, c in enumerate(colours)]
    return {"kind": "DrawNode", "name": name, "shapes": shapes}


def battle_layer():
    root = {"kind": "Panel", "name": "BattleLayer", "size": [W, H], "anchor": [0, 0], "children": [
        {"kind": "Panel", "name": "Panel", "size": [W, H], "anchor": [0, 0], "backgroundColor": [46, 52, 34, 255],
         "layout": {"left": 0, "right": 0, "top": 0, "bottom": 0, "stretchWidth": True, "stretchHeight": True}},
        {"kind": "Panel", "name": "Panel1", "size": [W, H], "anchor": [0, 0],
         "layout": {"left": 0, "right": 0, "top": 0, "bottom": 0, "stretchWidth": True, "stretchHeight": True}},
    ]}
    write("BattleLayer", root, comment="The battle screen: the picture panel and the separator's panel; the halves, "
                                       "units and bars are built by the screen.")


def general_intro():
    def hero(panel, img, x, sign):
        return {"kind": "Panel", "name": panel, "size": [280, 420], "anchor": [0.5, 0], "position": [x, -260],
                "children": [image(img, "generalPosterSlot.png", (140, 200), size=[240, 320])],
                "frames": {**keys("position", (0, [x - sign * 400, -260]), (24, [x, -260]), ease="out"),
                           **keys("opacity", (0, 0), (24, 255))}}

    children = [hero("Panel_2", "Image_1", -160, 1), hero("Panel_1", "Image_2", 160, -1)]
    children.append({"kind": "Node", "name": "zhujiangL", "position": [-160, 20]})
    children.append({"kind": "Node", "name": "zhujiangR", "position": [160, 20]})
    for i in range(1, 7):
        children.append({"kind": "Node", "name": f"fujiangL{i}", "position": [-270 + 36 * (i - 1), -300]})
        children.append({"kind": "Node", "name": f"fujiangR{i}", "position": [90 + 36 * (i - 1), -300]})
    children.append(image("ddddd_1", "r_vs.png", (0, 0)))
    # The mark between the two generals: a word, not the title bar's full-width plate.
    vs = text("vsMark", (0, 40), 72, (255, 214, 64), value="VS")
    vs["outline"] = {"color": [90, 20, 0], "size": 4}
    vs["frames"] = {**keys("scale", (0, 3), (30, 1), ease="out"), **keys("opacity", (0, 0), (30, 255))}
    children.append(vs)
    children.append(image("xsL_1", "xsL.png", (-200, 250), children=[text("Text_1", (130, 20), 24)]))
    children.append(image("xsR_2", "xsR.png", (120, 250), children=[text("Text_2", (130, 20), 24)]))
    # The mark pops up once the boxes stand and lands at half size above its side's box, clear of its caption.
    children.append(image("xianshouL_1", "xianshouL.png", (-160, 360),
                          frames=keys("scale", (0, 0.01), (40, 0.01), (50, 0.8), (60, 0.5), ease="out")))
    children.append(image("xianshouR_2", "xianshouR.png", (160, 360),
                          frames=keys("scale", (0, 0.01), (40, 0.01), (50, 0.8), (60, 0.5), ease="out")))
    root = {"kind": "Node", "name": "battleGeneralAni", "children": children,
            "frames": keys("opacity", (0, 255), (130, 255), (150, 0))}
    write("battleGeneralAni", root, {"animation0": [0, 150]},
          "The generals' intro of a battle: both hero panels slide in, the first-strike values and mark show.")


def unit_model(ttype, side):
    # Side A flies toward the upper right, side B toward the lower left.
    turn = 45 if side == "left" else 225
    body = {"kind": "Node", "name": "_body", "rotation": turn,
            "children": [image("bodyImage", f"battle_tank{ttype}_body.png", (0, 0))]}
    prop = {"kind": "DrawNode", "name": "prop", "position": [0, -30],
            "shapes": [{"type": "dot", "at": [0, 0], "radius": 6, "color": [255, 170, 60, 200]}],
            "frames": keys("scale", (0, [1, 1]), (15, [1.4, 1.4]), (30, [1, 1]))}
    body["children"].append(prop)
    d = 1 if side == "left" else -1
    children = [body, {"kind": "Node", "name": "hpNode", "position": [-22, 48]},
                {"kind": "Node", "name": "headFire", "position": [18 * d, 18 * d]},
                {"kind": "Node", "name": "bodyFire", "position": [0, 0]},
                {"kind": "Node", "name": "leftFire", "position": [-16 * d, 10 * d]},
                {"kind": "Node", "name": "rightFire", "position": [10 * d, -16 * d]}]
    write(f"battle_tank{ttype}_{side}", {"kind": "Node", "name": f"battle_tank{ttype}_{side}", "children": children},
          {"animation0": [0, 30]}, "A battle unit's model: body, count place, four fire points, a looping flame.")


def shot_effects():
    palette = [(255, 220, 120, 255), (255, 140, 40, 230), (200, 60, 20, 180)]
    for k in range(1, 11):
        flash = dots("flash", palette, 10 + k % 3 * 3)
        flash["frames"] = {**keys("scale", (0, 0.3), (10, 1.2)), **keys("opacity", (0, 255), (18, 0))}
        write(f"launch_{k}", {"kind": "Node", "name": f"launch_{k}", "children": [flash]}, {"animation0": [0, 18]},
              "A muzzle flash.")
        boom = dots("boom", palette, 18 + k % 4 * 4)
        boom["frames"] = {**keys("scale", (0, 0.2), (16, 1.6), ease="out"), **keys("opacity", (0, 255), (28, 0))}
        write(f"explode_{k}", {"kind": "Node", "name": f"explode_{k}", "children": [boom]}, {"animation0": [0, 28]},
              "An explosion on the target.")
        jet = {"kind": "DrawNode", "name": "flame",
               "shapes": [{"type": "polygon", "points": [[-5, 0], [0, -26], [5, 0]], "fill": [255, 160, 60, 220]}],
               "frames": keys("scale", (0, [1, 1]), (6, [0.8, 1.3]), (12, [1, 1]))}
        write(f"jet_{k}", {"kind": "Node", "name": f"jet_{k}", "children": [jet]}, {"animation0": [0, 12]},
              "A missile's jet flame.")


def orbital(n):
    # Leaving flights end off their half; arrivals come in from the other side and end on the point.
    length = 24 + 6 * n
    far = 520
    up = [far * math.cos(math.radians(32)), far * math.sin(math.radians(32))]
    bend = 40 * (n - 2)

    def flight(start, end):
        mid = [(start[0] + end[0]) / 2 + bend, (start[1] + end[1]) / 2 - bend]
        return [(0, start), (length // 2, mid), (length, end)]

    track = {}
    frames = []
    # XiaDaShangFS 0.., ShangDaXiaFS, ShangDaXiaMZ, XiaDaShangMZ one after the other.
    ranges = {}
    at = 0
    for name, start, end, turn in (("XiaDaShangFS", [0, 0], up, 58), ("ShangDaXiaFS", [0, 0], [-up[0], -up[1]], 238),
                                   ("ShangDaXiaMZ", up, [0, 0], 238), ("XiaDaShangMZ", [-up[0], -up[1]], [0, 0], 58)):
        for f, v in flight(start, end):
            frames.append({"frame": at + f, "value": [round(v[0], 1), round(v[1], 1)]})
        track.setdefault("rotation", []).append({"frame": at, "value": turn, "ease": "step"})
        ranges[name] = [at, at + length]
        at += length + 1
    bullet = {"kind": "Node", "name": "bulletNode", "frames": {"position": frames, "rotation": track["rotation"]},
              "children": [{"kind": "Node", "name": "jetNode"}]}
    write(f"orbital_{n}", {"kind": "Node", "name": f"orbital_{n}", "children": [bullet]}, ranges,
          "A missile's flights: leaving either side's shooter and arriving at either side's target.")


def fly_layouts():
    # Fly-out: the unit's own models leave toward the enemy ("chufa") and come back ("fanhui").
    for n in (1, 2):
        for tail, prefix, d in (("XDS", "c", 1), ("SDX", "b", -1)):
            out = [60 * d * n, 90 * d]
            kids = [{"kind": "Node", "name": f"{prefix}{i}", "position": [24 * i * d, -18 * i * d],
                     "frames": keys("position", (0, [24 * i * d, -18 * i * d]), (30, [out[0] + 24 * i * d, out[1]]),
                                    (60, [24 * i * d, -18 * i * d]), ease="inOut")} for i in range(n)]
            write(f"hongzha_{n}_FS_{tail}", {"kind": "Node", "name": f"hongzha_{n}_FS_{tail}", "children": kids},
                  {"chufa": [0, 30], "fanhui": [30, 60]}, "A fly-out: the attacker's planes leave and come back.")
    # Strikes: the attacker's planes cross the target's half.
    for n in range(1, 7):
        for tail, prefix, d in (("SDX", "b", -1), ("XDS", "c", 1)):
            kids = []
            for i in range(1 + n % 3):
                off = 50 * i
                start, end = [-300 * d + off, -260 * d - off], [300 * d + off, 260 * d - off]
                kids.append({"kind": "Node", "name": f"{prefix}{i + 1}", "position": start,
                             "frames": keys("position", (0, start), (50 + 5 * n, end))})
            write(f"hongzha_{n}_MZ_{tail}", {"kind": "Node", "name": f"hongzha_{n}_MZ_{tail}", "children": kids},
                  {"animation0": [0, 50 + 5 * n]}, "A strike: the attacker's planes cross the target's half.")


def dead():
    boom = dots("fire", [(255, 240, 160, 255), (255, 120, 30, 230), (120, 40, 20, 200)], 40)
    boom["frames"] = {**keys("scale", (0, 0.2), (20, 1.5), ease="out"), **keys("opacity", (0, 255), (36, 0))}
    write("dead1", {"kind": "Node", "name": "dead1", "children": [boom]}, {"animation0": [0, 36]},
          "A unit's destruction blast.")


def result_layer():
    caption = (200, 210, 225)
    stats = [text("labJL", (250, 172), 24, (255, 220, 90))]
    for i, (cap, val) in enumerate((("textLost", "labLost"), ("textCrit", "labCrit"), ("textDodge", "labDodge"),
                                   ("textAtkCount", "labAtkCount"), ("textDefCount", "labDefCount"))):
        y = 142 - 26 * i
        stats.append(text(cap, (40, y), 20, caption, (0, 0.5)))
        stats.append(text(val, (300, y), 20, (120, 255, 120), (0, 0.5), value="-"))
    reward = {"kind": "Panel", "name": "panelReward", "size": [500, 70], "anchor": [0, 0], "children": [
        image("imgUsher", "resultUsher.png", (160, 35)), text("labUsher", (250, 35), 24, (255, 220, 90))]}
    stat_panel = {"kind": "Panel", "name": "panelStat", "size": [500, 190], "anchor": [0, 0], "children": stats}
    # Tall enough for two rows of rewards and every statistics line without scrolling.
    bg = image("imgBg", "popupBg.png", (320, 345), scale9=True, capInsets=[30, 30, 40, 40], size=[540, 600], children=[
        {"kind": "ListView", "name": "lvResult", "size": [500, 500], "anchor": [0, 0], "position": [20, 85],
         "direction": "vertical", "children": [reward, stat_panel]},
        {"kind": "Button", "name": "btnClose", "normal": "button9.png", "imageSource": "frame", "scale9": True,
         "size": [200, 60], "position": [270, 45], "title": "", "titleSize": 26, "titleFitWidth": 188}])
    root = {"kind": "Panel", "name": "ResultLayer", "size": [W, H], "anchor": [0, 0], "children": [
        {"kind": "Panel", "name": "mask", "size": [W, H], "anchor": [0, 0], "backgroundColor": [0, 0, 0, 150],
         "touch": {"enabled": True, "swallow": True},
         "layout": {"left": 0, "right": 0, "top": 0, "bottom": 0, "stretchWidth": True, "stretchHeight": True}},
        image("imgLight_1", "resultLight.png", (320, 750)),
        image("imgLight_2", "resultLight.png", (320, 750), scale=0.8),
        image("imgTou", "resultVictory.png", (320, 750)),
        image("imgDefeat", "resultDefeat.png", (320, 750)),
        image("imgStar_1", "resultStar.png", (210, 860)),
        image("imgStar_2", "resultStar.png", (320, 885)),
        image("imgStar_3", "resultStar.png", (430, 860)),
        bg]}
    write("ResultLayer", root, comment="The result of a replayed battle: victory or defeat art, three stars, the "
                                       "rewards and statistics list and the close button.")


def main():
    battle_layer()
    general_intro()
    for ttype in range(1, 5):
        for side in ("left", "right"):
            unit_model(ttype, side)
    shot_effects()
    for n in (1, 2, 3):
        orbital(n)
    fly_layouts()
    dead()
    result_layer()


if __name__ == "__main__":
    main()
