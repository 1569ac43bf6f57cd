#!/usr/bin/env python3
"""Writes the legion hall with its donations, the legion science with its donation popup, and the legion store
with its exchange picker. Run from the repository root: python3 tools/gen_legioneconomy_layouts.py
"""
from layoutkit import (FILL, OUTLINE, backdrop, body, button, close_button, fill_height, image, panel, screen,
                       text, write_layouts)

GREY = (170, 190, 210)
GOLD = (255, 220, 90)


def fit(node, margin=16):
    node["titleFitWidth"] = node["size"][0] - margin
    return node


def title_bar():
    return {"kind": "Button", "name": "btnTitle", "normal": "titleBar.png", "scale9": True, "size": [640, 90],
            "anchor": [0.5, 1], "layout": {"top": 0, "centerX": True},
            "children": [text("Text_1", (320, 45), 30, outline=OUTLINE)]}


def listview(name, pos, size, rows, anchor=(0.5, 1), margin=6, visible=True):
    return {"kind": "ListView", "name": name, "size": list(size), "anchor": list(anchor), "position": list(pos),
            "direction": "vertical", "itemsMargin": margin, "visible": visible, "children": rows}


def bar(name, pos, width):
    return image(name + "Bg", pos, "barBg.png", (width, 20), anchor=[0, 0.5], children=[
        {"kind": "LoadingBar", "name": name, "image": "bar.png", "imageSource": "frame", "scale9": True,
         "size": [width, 20], "position": [width / 2, 10], "percent": 0}])


def popup(name, comment, size, children):
    box = panel("pnlPopup", (320, 480), size, children, anchor=(0.5, 0.5), bg="popupBg.png",
                touch={"enabled": True, "swallow": True})
    mask = {"kind": "Panel", "name": "Panel_1", "size": [640, 960], "anchor": [0, 0],
            "backgroundColor": [0, 0, 0, 150], "touch": {"enabled": True, "swallow": True}, "layout": FILL}
    return screen(name, comment, [mask, box])


def caption(key, x, y, value_x):
    return [text(f"lab{key}Title", (x, y), 24, GREY, anchor=(0, 0.5)),
            text(f"lab{key}", (value_x, y), 24, anchor=(0, 0.5))]


HALL_XS = [105, 226, 296, 408, 484, 562]


def hall_row(k, y):
    return panel(f"row{k}", (20, y), (600, 62), [
        image("imgRowBg", (300, 31), "popupBg.png", (600, 60)),
        # Icons are scaled whole, not stretched by nine patches, so each keeps its own shape.
        image("imgIcon", (26, 31), "jinbi1.png", (36, 36), scale9=False),
        text("labName", (48, 31), 18, anchor=(0, 0.5)),
        text("labPrice", (HALL_XS[1], 31), 20),
        text("labOwned", (HALL_XS[2], 31), 20),
        image("imgTick", (HALL_XS[2] + 50, 31), "legionTick.png", visible=False),
        image("imgCross", (HALL_XS[2] + 50, 31), "legionCross.png", visible=False),
        text("labScore", (HALL_XS[3], 31), 20, (40, 229, 40)),
        text("labContribute", (HALL_XS[4], 31), 20, (40, 229, 40)),
        fit(button("btnDonate", (HALL_XS[5], 31), (80, 48), titleSize=20)),
    ])


def hall():
    info = panel("pnlInfo", (20, 600), (600, 250), [
        *caption("Name", 20, 215, 190), *caption("Level", 20, 170, 190),
        *caption("Need", 20, 125, 190), *caption("Exp", 20, 80, 190),
        panel("pnlUpgrade", (400, 40), (190, 90), [fit(button("btnUpgrade", (95, 45), (180, 64)))]),
    ], bg="popupBg.png")
    heads = [text(f"labHead{i + 1}", (x + 20, 530), 20, GREY) for i, x in enumerate(HALL_XS)]
    rows = [hall_row(k + 1, 455 - 70 * k) for k in range(6)]
    children = [info, text("labDonateTitle", (320, 575), 26, GOLD)] + heads + rows
    return screen("LegoinHallLayer", "The legion hall: the legion's name, level and experience, the leader's "
                  "upgrade, and the six daily donations with their prices and gains.",
                  [backdrop(), body(children), title_bar(), close_button()])


def tech_row():
    return panel("techRow", (0, 0), (600, 110), [
        image("imgRowBg", (300, 55), "popupBg.png", (600, 108)),
        image("imgIcon", (60, 55), "legion_tech_1.png", (76, 76)),
        text("labTitle", (115, 80), 24, (255, 0, 0), anchor=(0, 0.5)),
        bar("barExp", (115, 45), 260),
        text("labProgress", (245, 20), 20, anchor=(0.5, 0.5)),
        fit(button("btnInfo", (430, 55), (80, 52), "btnBlue.png", titleSize=20)),
        fit(button("btnDonate", (535, 55), (100, 52), titleSize=20)),
    ], touch={"enabled": True, "swallow": False})


def science():
    header = panel("pnlHeader", (20, 630), (600, 220), [
        *caption("Level", 20, 185, 230), *caption("Need", 20, 140, 230),
        *caption("Exp", 20, 95, 230), *caption("Contribution", 20, 50, 230),
        panel("pnlUpgrade", (400, 60), (190, 90), [fit(button("btnUpgrade", (95, 45), (180, 64)))]),
    ], bg="popupBg.png")
    children = [header, listview("list", (320, 615), (600, 600), [tech_row()])]
    return screen("LegoinScienceLayer", "The legion science: the technology centre's level and the leader's "
                  "upgrade, and every legion technology with its level, experience and donation.",
                  [backdrop(), fill_height(body(children), ["list"]), title_bar(), close_button()])


POP_XS = [60, 170, 280, 390, 500]


def donation_row(k, y):
    return panel(f"row{k}", (20, y), (540, 56), [
        image("imgRowBg", (270, 28), "popupBg.png", (540, 54)),
        image("imgIcon", (POP_XS[0] - 20, 28), "jinbi1.png", (40, 40), scale9=False),
        text("labPrice", (POP_XS[1] - 20, 28), 20),
        text("labOwned", (POP_XS[2] - 20, 28), 20),
        image("imgTick", (POP_XS[2] + 35, 28), "legionTick.png", visible=False),
        image("imgCross", (POP_XS[2] + 35, 28), "legionCross.png", visible=False),
        text("labContribute", (POP_XS[3] - 20, 28), 20, (40, 229, 40)),
        fit(button("btnDonate", (POP_XS[4] - 20, 28), (90, 46), titleSize=20)),
    ])


def popup04():
    children = [
        text("labTitle", (290, 740), 28, GOLD),
        image("imgIcon", (70, 660), "legion_tech_1.png", (90, 90)),
        text("labName", (135, 690), 24, (255, 255, 0), anchor=(0, 0.5)),
        text("labDesc", (135, 655), 20, anchor=(0, 1)),
        bar("barExp", (135, 600), 300),
        text("labProgress", (285, 575), 20),
        *[text(f"labHead{i + 1}", (x, 530), 20, GREY) for i, x in enumerate(POP_XS)],
        *[donation_row(k + 1, 440 - 64 * k) for k in range(6)],
        button("btnClose", (290, 40), (160, 56), "btnBlue.png", title=False,
               children=[image("imgX", (80, 28), "btnClose.png", size=[40, 40])]),
    ]
    return popup("Popup04", "A technology's donation: its level and experience, and the six donations of the day "
                 "with their prices and contributions.", (580, 780), children)


def goods_row():
    return panel("goodsRow", (0, 0), (600, 150), [
        image("imgRowBg", (300, 75), "popupBg.png", (600, 148)),
        image("imgFrame", (70, 75), "gWhite.png", children=[image("imgIcon", (45, 45), "jinbi1.png")]),
        text("labTitle", (130, 125), 24, anchor=(0, 0.5)),
        text("labDesc", (130, 105), 20, GREY, anchor=(0, 1), hAlign="left"),
        text("labPriceTitle", (530, 125), 20, GREY, anchor=(1, 0.5)),
        text("labPrice", (535, 125), 20, anchor=(0, 0.5)),
        fit(button("btnBuy", (535, 55), (110, 52), titleSize=22)),
        text("labNote", (520, 45), 20, (255, 0, 0), hAlign="center"),
    ], touch={"enabled": True, "swallow": False})


def store():
    tabs = [fit(button(f"btnLab{i + 1}", (110 + 210 * i, 835), (200, 56), "button2.png", titleSize=22))
            for i in range(3)]
    lists = [listview(f"list{k}", (320, 745), (600, 720), [goods_row()], visible=k == 1) for k in (1, 2, 3)]
    children = tabs + [text("labCurrency", (30, 780), 24, GOLD, anchor=(0, 0.5))] + lists
    return screen("LegoinStoreLayer", "The legion store: goods for legion contribution on two pages and the "
                  "exchange for legion-war contribution on the third.",
                  [backdrop(), fill_height(body(children), ["list1", "list2", "list3"]), title_bar(), close_button()])


def exchange():
    children = [
        text("labTitle", (270, 500), 28, GOLD),
        image("imgFrame", (80, 400), "gWhite.png", children=[image("imgIcon", (45, 45), "jinbi1.png")]),
        text("labName", (140, 440), 24, anchor=(0, 0.5)),
        text("labDesc", (140, 415), 20, GREY, anchor=(0, 1), hAlign="left"),
        text("labCountTitle", (270, 300), 24, GREY, anchor=(1, 0.5)),
        text("labCount", (280, 300), 24, anchor=(0, 0.5)),
        button("btnSub", (60, 240), (56, 48), "btnBlue.png", titleSize=30) | {"title": "-"},
        {"kind": "Slider", "name": "Slider", "bar": "gl_barBg.png", "progressBar": "gl_bar.png",
         "ball": "sliderBall.png", "imageSource": "frame", "size": [340, 28], "position": [270, 240], "percent": 100},
        button("btnAdd", (480, 240), (56, 48), "btnBlue.png", titleSize=30) | {"title": "+"},
        fit(button("btnSure", (170, 120), (180, 64))),
        button("btnClose", (370, 120), (160, 56), "btnBlue.png", title=False,
               children=[image("imgX", (80, 28), "btnClose.png", size=[40, 40])]),
    ]
    return popup("PopExchange", "The exchange's count picker: the good, the count with minus, plus and a slider, "
                 "and the exchange button.", (540, 560), children)


def main():
    write_layouts({
        "LegoinHallLayer": hall(),
        "LegoinScienceLayer": science(),
        "Popup04": popup04(),
        "LegoinStoreLayer": store(),
        "PopExchange": exchange(),
    })


if __name__ == "__main__":
    main()
