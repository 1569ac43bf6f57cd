#!/usr/bin/env python3
"""Writes the tank-part screens' layouts: the parts screen and its four pages, the warehouse, the part card,
the resolve preview, the shard card, the upgrade window, and the fight-power advisor.
Run from the repository root:  python3 tools/gen_parts_layouts.py
"""
import json
import os
from layoutkit import FILL, OUTLINE, body, fill_height, image, screen, text  # noqa: F401
import layoutkit  # noqa: E402

OUT = os.path.join("res", "layouts")
PALE = (200, 210, 225)
GOLD = (255, 220, 90)


def button(name, pos, size=(160, 60), image="btnYellow.png", title=True, title_size=24, **kw):
    node = {"kind": "Button", "name": name, "normal": image, "imageSource": "frame", "scale9": True,
            "size": list(size), "position": list(pos)}
    if title:
        node.update({"title": "", "titleSize": title_size})
    node.update(kw)
    return node


def panel(name, pos, size, children, bg="popupBg.png", anchor=(0, 0), **kw):
    node = {"kind": "Panel", "name": name, "size": list(size), "position": list(pos), "anchor": list(anchor),
            "children": children}
    if bg:
        node.update({"backgroundImage": bg, "backgroundImageSource": "frame", "backgroundScale9": True})
    node.update(kw)
    return node


def frame(name, pos, icon_name, size=100, children=None, **kw):
    """An item frame (a quality picture) with its icon; the frame is a button so that it takes taps."""
    inner = children or [image(icon_name, (size / 2, size / 2), "", (size * 0.8, size * 0.8))]
    return button(name, pos, (size, size), "gWhite.png", title=False, scale9=False, children=inner, **kw)


def backdrop(colour=(20, 26, 34, 255)):
    return {"kind": "Panel", "name": "Panel_1", "size": [640, 960], "anchor": [0, 0],
            "backgroundColor": list(colour), "touch": {"enabled": True, "swallow": True}, "layout": FILL}


def title_bar(label="labTitle"):
    return {"kind": "Button", "name": "btnTitle", "normal": "titleBar.png", "imageSource": "frame", "scale9": True,
            "size": [640, 90], "anchor": [0.5, 1], "layout": {"top": 0, "centerX": True},
            "children": [text(label, (320, 45), 30, outline=OUTLINE)]}


def close_button(top=9, right=10):
    return {"kind": "Button", "name": "btnClose", "normal": "btnClose.png", "imageSource": "frame", "size": [72, 72],
            "anchor": [1, 1], "layout": {"top": top, "right": right}}


def dim():
    return backdrop((0, 0, 0, 170))


def centred(name, size, children):
    """A dialog box centred on the screen."""
    return panel(name, (0, 0), size, children, anchor=(0.5, 0.5),
                 layout={"percentPosition": [0.5, 0.5]})


# ---- parts screen ------------------------------------------------------------------------------------------

def parts_layer():
    dots = [image(f"imgDot{k}", (275 + 30 * (k - 1), 150), "pagedot2.png") for k in range(1, 5)]
    children = [
        {"kind": "Panel", "name": "pnlPages", "size": [640, 640], "position": [0, 180], "anchor": [0, 0]},
        *dots,
        button("btnWareHouse", (170, 70), (200, 64), "btnBlue.png"),
        button("btnVenture", (470, 70), (200, 64)),
    ]
    return screen("PartsLayer", "The parts screen: one page per tank type with eight slots and the page's bonus.",
                  [backdrop(), fill_height(body(children), [], line=110), title_bar(), close_button()])


# The tank kind each page of the parts screen shows.
PAGE_KIND = {1: 2, 2: 1, 3: 3, 4: 4}


def part_page(n):
    slots = []
    for s in range(1, 9):
        col, row = (s - 1) % 2, (s - 1) // 2
        x, y = 70 + 500 * col, 560 - 120 * row
        slots.append({"kind": "Node", "name": f"slot{s}", "position": [x, y], "children": [
            button("btnBg", (0, 0), (104, 104), "lockbg.png", title=False, scale9=False),
            button("btnPart", (0, 0), (96, 96), "lock.png", title=False, scale9=False, children=[
                image("imgIcon", (48, 48), "", (80, 80))]),
            image("imgEmpty", (0, 0), "emptySlot.png"),
            image("imgMark", (36, 36), "arrow2.png"),
            image("imgStarBg", (-36, 36), "redStar.png", (34, 26), children=[text("labStar", (17, 13), 18)]),
            # The slot's number beside it, on the inner side, clear of the row below.
            text("labSlot", (62 if col == 0 else -62, -26), 18, PALE, (0 if col == 0 else 1, 0.5)),
        ]})
    captions = [text(f"labCaption{k}", (320, 600 - 120 * (k - 1)), 20, PALE) for k in range(1, 5)]
    summary = panel("pnlSummary", (140, 10), (360, 150), [
        text("labSubtitle", (180, 130), 22, GOLD),
        text("textAtk", (20, 96), 20, PALE, (0, 0.5)), text("labAtk", (110, 96), 20, anchor=(0, 0.5)),
        text("textHp", (190, 96), 20, PALE, (0, 0.5)), text("labHp", (280, 96), 20, anchor=(0, 0.5)),
        text("textWreck", (20, 62), 20, PALE, (0, 0.5)), text("labWreck", (110, 62), 20, anchor=(0, 0.5)),
        text("textDef", (190, 62), 20, PALE, (0, 0.5)), text("labDef", (280, 62), 20, anchor=(0, 0.5)),
        text("labScore", (180, 24), 22, GOLD),
    ])
    lay = {"kind": "Panel", "name": "layPanel", "size": [640, 640], "anchor": [0, 0], "children": [
        # The page's own tank kind: page 1 is the artillery's and page 2 the tank's.
        image("imgTank", (320, 400), f"partTank{PAGE_KIND[n]}.png", opacity=70),
        text("labTankType", (320, 632), 24, GOLD),
        *captions, *slots, summary,
        button("btnLeft", (60, 80), (56, 80), "arrowLeft.png", title=False, scale9=False),
        button("btnRight", (580, 80), (56, 80), "arrowRight.png", title=False, scale9=False),
    ]}
    return {"version": 1, "comment": f"Page {n} of the parts screen: eight slots, the tank and the page's bonus.",
            "root": lay}


# ---- warehouse and its popups --------------------------------------------------------------------------------

def parts_warehouse_layer():
    tabs = [button(f"btnTab{k}", (120 + 200 * (k - 1), 820), (180, 60), "button2.png", scale9=False)
            for k in (1, 2, 3)]
    cell = button("cellTemplate", (0, 0), (100, 100), "gWhite.png", title=False, scale9=False, visible=False,
                  children=[image("imgIcon", (50, 50), "", (80, 80))])
    material = panel("materialTemplate", (0, 0), (600, 120), [
        frame("imgFrame", (70, 60), "imgIcon", touch=False),
        text("labName", (140, 90), 24, anchor=(0, 0.5)),
        text("labDesc", (140, 50), 18, PALE, (0, 0.5)),
        text("textCount", (440, 90), 20, PALE, (0, 0.5)),
        text("labCount", (520, 90), 20, GOLD, (0, 0.5)),
    ], visible=False)
    lists = [{"kind": "ListView", "name": f"lv{k}", "size": [600, 740], "anchor": [0.5, 1], "position": [320, 780],
              "direction": "vertical", "itemsMargin": 12} for k in (1, 2, 3)]
    page = fill_height(body([*tabs, *lists, cell, material]), ["lv1", "lv2", "lv3"])
    return screen("PartsWarehouseLayer", "The part warehouse: free parts, part shards and part materials.",
                  [backdrop(), page, title_bar(), close_button()])


def popup_parts_info():
    def block(k, y):
        return {"kind": "Node", "name": f"block{k}", "position": [0, y], "children": [
            frame(f"imgFrame{k}", (90, 110), f"imgIcon{k}", touch=False, children=[
                image(f"imgIcon{k}", (50, 50), "", (80, 80)),
                image(f"imgStarBg{k}", (10, 90), "redStar.png", (34, 26), children=[
                    text(f"labStar{k}", (17, 13), 18)])]),
            text(f"labName{k}", (160, 150), 24, anchor=(0, 0.5)),
            text(f"labLines{k}", (160, 125), 20, anchor=(0, 1), vAlign="top"),
        ]}
    fit = {"titleFitWidth": 140}
    root = centred("poproot", (520, 760), [
        text("labTitle", (260, 730), 30, outline=OUTLINE),
        button("btnClose", (490, 730), (60, 60), "btnClose.png", title=False, scale9=False),
        block(1, 500), block(2, 260),
        image("imgArrow", (90, 490), "e_levelupBg.png"),
        button("btnResolve", (90, 60), (150, 56), "btnBlue.png", **fit),
        button("btnReinforce", (260, 60), (150, 56), **fit),
        button("btnTransform", (430, 60), (150, 56), **fit),
        button("btnDress", (430, 130), (150, 56), "btnBlue.png", **fit),
        button("btnEvolution", (260, 130), (150, 56), **fit),
        button("btnExchange", (90, 130), (150, 56), "btnBlue.png", **fit),
    ])
    return screen("PopupPartsInfo", "One part: icon, name, score, stats, tank type, star and level, and its actions.",
                  [dim(), root])


def popup_part_resolve_preview():
    entry = {"kind": "Node", "name": "entry1", "position": [150, 330], "children": [
        frame("imgFrame", (0, 20), "imgIcon", touch=False),
        text("labName", (0, -46), 20),
        text("labNum", (40, -14), 20, (40, 229, 40), anchor=(1, 0.5)),
    ]}
    root = centred("root", (540, 480), [
        text("labTitle", (270, 450), 30, outline=OUTLINE),
        button("btnClose", (510, 450), (60, 60), "btnClose.png", title=False, scale9=False),
        text("labTip", (270, 400), 20, PALE),
        entry,
        text("labCount", (270, 190), 22),
        {"kind": "Slider", "name": "slider", "bar": "slider_bar.png", "progressBar": "slider_progress.png",
         "ball": "slider_ball.png", "imageSource": "frame", "size": [400, 24], "position": [270, 150],
         "percent": 100},
        button("btnQuit", (150, 60), (180, 60), "btnBlue.png"),
        button("btnResolve", (390, 60), (180, 60)),
    ])
    return screen("PopupPartResolvePreview", "What resolving a part or some shards gives back, and the resolve.",
                  [dim(), root])


def popup_part_shard_show():
    root = centred("root", (480, 480), [
        text("labTitle", (240, 450), 30, outline=OUTLINE),
        button("btnClose", (450, 450), (60, 60), "btnClose.png", title=False, scale9=False),
        frame("imgFrame", (90, 350), "imgIcon", touch=False, children=[
            image("imgIcon", (50, 50), "", (80, 80)),
            image("imgCountBg", (50, 10), "equipCountBg.png", (80, 26), children=[text("labCount", (40, 13), 18)])]),
        text("labName", (160, 380), 24, anchor=(0, 0.5)),
        text("labOwned", (160, 340), 22, PALE, (0, 0.5)),
        text("labOwnedNum", (260, 340), 22, (40, 229, 40), anchor=(0, 0.5)),
        text("labDesc", (40, 270), 20, anchor=(0, 1), vAlign="top"),
        text("labUniversal", (40, 150), 22, (255, 165, 0), anchor=(0, 0.5)),
        text("labUniversalNum", (240, 150), 22, anchor=(0, 0.5)),
        button("btnResolve", (130, 60), (180, 60), "btnBlue.png"),
        button("btnGet", (350, 60), (180, 60)),
    ])
    return screen("PopupPartShardShow", "One kind of part shard: the stock, universal shards, combine and resolve.",
                  [dim(), root])


def show_box(name, pos):
    """A part display box: frame and icon, badges, name and the lines the code writes."""
    return {"kind": "Node", "name": name, "position": list(pos), "children": [
        frame("imgFrame", (60, 60), "imgIcon", touch=False, children=[
            image("imgIcon", (50, 50), "", (80, 80)),
            image("imgStarBg", (10, 90), "redStar.png", (34, 26), children=[text("labStar", (17, 13), 18)])]),
        text("labName", (60, -10), 20, anchor=(0.5, 1)),
        text("labLines", (130, 110), 20, anchor=(0, 1), vAlign="top"),
        text("labRate", (130, -66), 20, anchor=(0, 0.5), visible=False),
        text("labBonus", (200, -66), 20, (40, 229, 40), anchor=(0, 0.5), visible=False),
    ]}


def material_row(name, pos):
    return {"kind": "Node", "name": name, "position": list(pos), "children": [
        frame("imgFrame", (0, 0), "imgIcon", 80, touch=False),
        text("labName", (0, -54), 18),
        text("labNeed", (0, -96), 18, anchor=(1, 0.5)),
        text("labOwn", (0, -96), 18, anchor=(0, 0.5)),
    ]}


def parts_reinforce_and_transform():
    tabs = [button(n, (120 + 200 * k, 800), (180, 60), "button2.png", scale9=False)
            for k, n in enumerate(["btnTabReinforce", "btnTabTransform", "btnTabEvolution"])]
    reinforce = {"kind": "Node", "name": "pnlReinforce", "children": [
        show_box("PartShowBoxReinforce", (60, 560)),
        text("textCost", (60, 400), 22, PALE, (0, 0.5)),
        text("labNeedDiamond", (200, 400), 22, anchor=(0, 0.5)),
        text("labOwnDiamond", (300, 400), 22, anchor=(0, 0.5)),
        text("textLuck", (60, 350), 22, PALE, (0, 0.5)),
        text("labLuckName", (200, 350), 22, anchor=(0, 0.5)),
        text("textLuckOwned", (60, 300), 22, PALE, (0, 0.5)),
        text("labLuckOwned", (200, 300), 22, anchor=(0, 0.5)),
        text("textLuckUse", (60, 250), 22, PALE, (0, 0.5)),
        button("btnMinus", (240, 250), (56, 48), "btnBlue.png", title_size=30),
        text("labLuckChosen", (320, 250), 26),
        button("btnPlus", (400, 250), (56, 48), "btnBlue.png", title_size=30),
        button("btnReinforce", (320, 90), (220, 64)),
    ]}
    mats = [material_row(f"mat{k}", (110 + 105 * (k - 1), 400)) for k in range(1, 6)]
    transform = {"kind": "Node", "name": "pnlTransform", "children": [
        show_box("PartShowBoxTransform", (60, 560)),
        text("textMaterials", (60, 470), 22, PALE, (0, 0.5)),
        text("textNeedOwn", (580, 470), 20, PALE, (1, 0.5)),
        *mats,
        {"kind": "CheckBox", "name": "chkGuarantee", "background": "check_bg.png", "cross": "check_mark.png",
         "imageSource": "frame", "position": [90, 220]},
        text("textGuarantee", (130, 220), 22, anchor=(0, 0.5)),
        text("textGuaranteeTip", (320, 180), 18, PALE),
        button("btnTransform", (320, 90), (220, 64)),
    ]}
    costs = [material_row(f"cost{k}", (160 + 160 * (k - 1), 360)) for k in (1, 2)]
    backs = [material_row(f"back{k}", (110 + 140 * (k - 1), 200)) for k in range(1, 5)]
    evolution = {"kind": "Node", "name": "pnlEvolution", "children": [
        show_box("PartShowBoxFrom", (20, 600)),
        show_box("PartShowBoxTo", (330, 600)),
        text("labTip", (320, 480), 20, GOLD),
        text("textCost", (60, 440), 22, PALE, (0, 0.5)),
        *costs,
        text("textBack", (60, 280), 22, PALE, (0, 0.5)),
        *backs,
        button("btnEvolution", (320, 60), (220, 64)),
    ]}
    return screen("PartsReinforceAndTransform", "The upgrade window of one part: reinforce, transform and evolve.",
                  [backdrop(), body([*tabs, reinforce, transform, evolution]), title_bar(), close_button()])


# ---- fight-power advisor -------------------------------------------------------------------------------------

def fight_power_layer():
    rows = []
    for k in range(1, 13):
        rows.append(panel(f"row{k}", (0, 0), (600, 96), [
            text("labName", (20, 72), 22, GOLD, (0, 0.5)),
            text("labStatus", (20, 40), 20, anchor=(0, 0.5)),
            text("labTankName", (0, 40), 20, anchor=(0, 0.5)),
            text("labUnit1", (0, 40), 20, anchor=(0, 0.5)),
            text("labCount", (0, 40), 20, anchor=(0, 0.5)),
            text("labUnit2", (0, 40), 20, anchor=(0, 0.5)),
            image("imgBarBg", (20, 14), "slider_bar.png", (300, 14), anchor=[0, 0.5]),
            image("imgBar", (20, 14), "slider_progress.png", (300, 14), anchor=[0, 0.5]),
            text("labPercent", (340, 14), 18, anchor=(0, 0.5)),
            button("btnGo", (530, 48), (110, 56)),
        ], touch={"enabled": True, "swallow": False}))
    header = [
        text("textPower", (30, 840), 24, PALE, (0, 0.5)),
        text("labPower", (150, 840), 24, GOLD, (0, 0.5)),
        text("textRank", (30, 800), 24, PALE, (0, 0.5)),
        text("labRank", (150, 800), 24, GOLD, (0, 0.5)),
        button("btnRanking", (530, 820), (160, 60), "btnBlue.png"),
        text("labSection", (320, 750), 26, GOLD),
        text("labMessage", (320, 720), 20, visible=False),
        {"kind": "ListView", "name": "lvRows", "size": [600, 700], "anchor": [0.5, 1], "position": [320, 730],
         "direction": "vertical", "itemsMargin": 8, "children": rows},
    ]
    bg = dict(backdrop(), name="pnlBackground")
    return screen("FightPowerLayer", "The fight-power advisor: power, rank and twelve rows of advice.",
                  [bg, fill_height(body(header), ["lvRows"]), title_bar(), close_button()])


LAYOUTS = {
    "PartsLayer": parts_layer,
    **{f"PartPage{n}": (lambda n=n: part_page(n)) for n in range(1, 5)},
    "PartsWarehouseLayer": parts_warehouse_layer,
    "PopupPartsInfo": popup_parts_info,
    "PopupPartResolvePreview": popup_part_resolve_preview,
    "PopupPartShardShow": popup_part_shard_show,
    "PartsReinforceAndTransform": parts_reinforce_and_transform,
    "FightPowerLayer": fight_power_layer,
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in LAYOUTS.items():
        with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as f:
            layoutkit.dump(make(), f, __file__)
            f.write("\n")
    print(f"{OUT}: {len(LAYOUTS)} layouts")


if __name__ == "__main__":
    main()
