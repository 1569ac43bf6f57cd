#!/usr/bin/env python3
"""Writes the army screens' layouts into res/layouts/ (ArmyLayer.json).

The rows of the lists are built by the screens themselves. Run from the repository root:
python3 tools/gen_army_layouts.py
"""
import json
import os
from layoutkit import fill_height
import layoutkit  # noqa: E402

W, H = 640, 960
BODY_H = 780  # the pages' panels, under the title and the tabs
CAPTIONS = ["labTarget", "labTime", "labCount", "labWeight", "labBasis", "labEquip", "labSirdar", "labSkill",
            "labParts"]


def text(name, pos, size=22, colour=(255, 255, 255), anchor=(0.5, 0.5), value="", outline=True):
    node = {"kind": "Text", "name": name, "text": value, "fontSize": size, "textColor": list(colour),
            "position": list(pos), "anchor": list(anchor)}
    if outline:
        node["outline"] = {"color": [0, 0, 0], "size": 2}
    return node


def button(name, pos, size=(120, 52), image="btnBlue.png", title="", title_size=20, tag=None):
    node = {"kind": "Button", "name": name, "normal": image, "imageSource": "frame", "scale9": True,
            "size": list(size), "position": list(pos), "title": title, "titleSize": title_size,
            "titleFitWidth": size[0] - 12}
    if tag is not None:
        node["tag"] = tag
    return node


def panel(name, children, visible=True):
    return {"kind": "Panel", "name": name, "size": [W, BODY_H], "anchor": [0, 0], "visible": visible,
            "layout": {"bottom": 0, "centerX": True}, "children": children}


def figures(top):
    """The power line, the formation's place and the nine figure lines under it."""
    nodes = [
        {"kind": "Image", "name": "imgFigureBg", "image": "popupBg.png", "imageSource": "frame", "scale9": True,
         "size": [600, 250], "position": [320, 225]},
        text("labFighting", (320, top), 28, (255, 220, 90)),
        {"kind": "Node", "name": "troopsPlace", "position": [320, top - 200]},
    ]
    for i, name in enumerate(CAPTIONS):
        y = 330 - 25 * i
        nodes.append(text(name, (40, y), 19, (200, 210, 225), (0, 0.5)))
        nodes.append(text(name + "Info", (160, y), 19, (120, 255, 120), (0, 0.5)))
    return nodes


def dispatch_page():
    children = figures(760)
    children += [
        text("labTips", (320, 382), 18, (230, 230, 180)),
        text("labTipsEmptyArmy", (320, 360), 16, (200, 200, 200)),
        button("btnEquip", (430, 300), (170, 48)),
        button("btnParts", (430, 245), (170, 48)),
        button("btnFrom", (430, 190), (170, 48)),
        button("btnMaxFighting", (430, 135), (170, 48), "btnYellow.png"),
        button("btnDefend", (320, 50), (260, 64), "btnYellow.png", title_size=26, tag=1031),
        button("btnSweep", (320, 50), (260, 64), "btnYellow.png", title_size=26),
    ]
    children[-1]["visible"] = False
    # The power line and the formation stay under the tabs, the figures and Defend on the bottom.
    return list_page(panel("pSetArmy", children), [], line=390)


def template_page():
    children = figures(760)
    children += [
        text("labTips", (320, 382), 18, (230, 230, 180)),
        button("btnMax", (200, 50), (220, 60), "btnBlue.png", title_size=24),
        button("btnDef", (440, 50), (220, 60), "btnYellow.png", title_size=24),
    ]
    return list_page(panel("pSetForm", children, False), [], line=390)


def list_page(node, lists, line=None):
    """A page whose lists take the height a taller phone adds, under the tabs; without lists, what stands above
    `line` keeps under the tabs and the rest stays on the bottom."""
    node["layout"] = {"top": H - BODY_H, "centerX": True}
    return fill_height(node, lists, line=line)


def moving_page():
    return list_page(panel("pDoTask", [
        {"kind": "ListView", "name": "lvtasking", "size": [600, 760], "anchor": [0.5, 0], "position": [320, 10],
         "direction": "vertical", "gravity": "center", "itemsMargin": 6, "bounce": True},
    ], False), ["lvtasking"])


def repair_page():
    def money(bg, btn, icon, count, x):
        return {"kind": "Image", "name": bg, "image": "popupBg.png", "imageSource": "frame", "scale9": True,
                "size": [290, 130], "position": [x, 85], "children": [
                    {"kind": "Image", "name": bg + "Icon", "image": icon, "imageSource": "frame",
                     "position": [50, 95]},
                    text(count, (80, 95), 24, (16, 244, 16), (0, 0.5)),
                    button(btn, (145, 38), (220, 56), "btnYellow.png", title_size=24)]}
    return list_page(panel("pFixTank", [
        text("labFix", (320, 755), 26, (255, 230, 150)),
        {"kind": "ListView", "name": "lvfixing", "size": [600, 570], "anchor": [0.5, 0], "position": [320, 160],
         "direction": "vertical", "gravity": "center", "itemsMargin": 6, "bounce": True},
        money("imgBtnCoinFixBg", "btnCoinFix", "goldcoin.png", "labCoinCount", 165),
        money("imgMoneyFixBg", "btnMoneyFix", "jewel.png", "labMoneyCount", 475),
    ], False), ["lvfixing"])


def army_layout():
    tabs = []
    for i, name in enumerate(["btnSetArmy", "btnDoTask", "btnFixTank", "btnSetForm"]):
        tabs.append({"kind": "Button", "name": name, "normal": "button2.png", "imageSource": "frame",
                     "scale9": True, "size": [150, 56], "position": [88 + 155 * i, 28], "title": "",
                     "titleSize": 22, "titleFitWidth": 90})
    root = {"kind": "Panel", "name": "ArmyLayer", "size": [W, H], "anchor": [0, 0], "children": [
        {"kind": "Panel", "name": "Panel_5", "size": [W, H], "anchor": [0, 0], "backgroundImage": "screenBg.png",
         "backgroundImageSource": "frame", "backgroundScale9": True, "touch": {"enabled": True, "swallow": True},
         "layout": {"left": 0, "right": 0, "top": 0, "bottom": 0, "stretchWidth": True, "stretchHeight": True}},
        {"kind": "Button", "name": "btnTitle", "normal": "popupTop.png", "imageSource": "frame", "scale9": True,
         "size": [W, 86], "anchor": [0.5, 1], "pressedZoom": 0, "layout": {"top": 0, "centerX": True},
         "children": [text("labTitle", (W / 2, 43), 34, (255, 230, 150))]},
        {"kind": "Button", "name": "btnClose", "normal": "btnClose.png", "imageSource": "frame", "size": [64, 64],
         "anchor": [1, 1], "layout": {"top": 12, "right": 14}},
        {"kind": "Panel", "name": "pnlTabs", "size": [W, 60], "anchor": [0.5, 1],
         "layout": {"top": 94, "centerX": True}, "children": tabs},
        dispatch_page(), moving_page(), repair_page(), template_page(),
    ]}
    return {"version": 1, "comment": "The army screen: title, close, four tabs and the panels of its four pages "
                                     "(dispatch, moving troops, repair, standing template).", "root": root}


def popup_frame(name, size, children, title=True):
    """A full-screen swallowing backdrop ("Panel_1") with a steel box in the middle."""
    box = {"kind": "Image", "name": "imgBox", "image": "popupBg.png", "imageSource": "frame", "scale9": True,
           "size": list(size), "layout": {"centerX": True, "centerY": True}, "children": children}
    if title:
        box["children"] = [
            {"kind": "Image", "name": "imgTop", "image": "popupTop.png", "imageSource": "frame", "scale9": True,
             "size": [size[0] - 20, 64], "position": [size[0] / 2, size[1] - 36],
             "children": [text("labTitle", ((size[0] - 20) / 2, 32), 30, (255, 230, 150))]},
            {"kind": "Button", "name": "btnClose", "normal": "btnClose.png", "imageSource": "frame", "size": [56, 56],
             "position": [size[0] - 36, size[1] - 36]},
        ] + children
    return {"kind": "Panel", "name": name, "size": [W, H], "anchor": [0, 0], "children": [
        {"kind": "Panel", "name": "Panel_1", "size": [W, H], "anchor": [0, 0], "backgroundColor": [0, 0, 0, 160],
         "touch": {"enabled": True, "swallow": True},
         "layout": {"left": 0, "right": 0, "top": 0, "bottom": 0, "stretchWidth": True, "stretchHeight": True}},
        box]}


def choose_army_layout():
    w, h = 620, 760
    children = [
        {"kind": "ListView", "name": "lvTanks", "size": [580, 440], "anchor": [0.5, 0], "position": [w / 2, 240],
         "direction": "vertical", "gravity": "center", "itemsMargin": 4, "bounce": True},
        text("labCaption", (150, 200), 24, (200, 210, 225), (1, 0.5)),
        {"kind": "Image", "name": "imgCountBg", "image": "inputBg.png", "imageSource": "frame", "scale9": True,
         "size": [140, 44], "position": [w / 2, 200], "children": [text("labTanks", (70, 22), 26)]},
        button("btnSub", (200, 200), (56, 48), "btnBlue.png", "-", 30),
        button("btnAdd", (420, 200), (56, 48), "btnBlue.png", "+", 30),
        {"kind": "Slider", "name": "Slider", "bar": "gl_barBg.png", "progressBar": "gl_bar.png",
         "ball": "sliderBall.png", "imageSource": "frame", "size": [480, 28], "position": [w / 2, 140],
         "percent": 100},
        button("btnCancel", (170, 60), (200, 64), "btnBlue.png", title_size=26),
        button("btnOk", (450, 60), (200, 64), "btnYellow.png", title_size=26),
    ]
    return {"version": 1, "comment": "The tank-count picker: the base's idle tank stacks as cards, the count "
                                     "with minus, plus and a slider, cancel and OK.",
            "root": popup_frame("ChooseArmyLayer", (w, h), children)}


def screen_frame(name, children):
    """A full stacked screen: backdrop, title button with its label, close button."""
    return {"kind": "Panel", "name": name, "size": [W, H], "anchor": [0, 0], "children": [
        {"kind": "Panel", "name": "pnlBg", "size": [W, H], "anchor": [0, 0], "backgroundImage": "screenBg.png",
         "backgroundImageSource": "frame", "backgroundScale9": True, "touch": {"enabled": True, "swallow": True},
         "layout": {"left": 0, "right": 0, "top": 0, "bottom": 0, "stretchWidth": True, "stretchHeight": True}},
        {"kind": "Button", "name": "btnTitle", "normal": "popupTop.png", "imageSource": "frame", "scale9": True,
         "size": [W, 86], "anchor": [0.5, 1], "pressedZoom": 0, "layout": {"top": 0, "centerX": True},
         "children": [text("labTitle", (W / 2, 43), 34, (255, 230, 150))]},
        {"kind": "Button", "name": "btnClose", "normal": "btnClose.png", "imageSource": "frame", "size": [64, 64],
         "anchor": [1, 1], "layout": {"top": 12, "right": 14}},
        {"kind": "Panel", "name": "pnlBody", "size": [W, 860], "anchor": [0.5, 0],
         "layout": {"bottom": 0, "centerX": True}, "children": children}]}


def troops_details_layout():
    lines = []
    for i, name in enumerate(["labState", "labTime", "labPower", "labCount", "labLoad", "labYield"]):
        y = 400 - 44 * i
        lines.append(text(name, (80, y), 24, (200, 210, 225), (0, 0.5)))
        lines.append(text(name + "Value", (240, y), 24, (120, 255, 120), (0, 0.5)))
    children = [
        {"kind": "Image", "name": "imgInfoBg", "image": "popupBg.png", "imageSource": "frame", "scale9": True,
         "size": [600, 300], "position": [320, 290]},
        {"kind": "Node", "name": "troopsPlace", "position": [320, 640]},
    ] + lines
    return {"version": 1, "comment": "One troop out on the map: its formation, state, time, power, tanks, load "
                                     "and yield limit.", "root": screen_frame("TroopsDetailsLayer", children)}


def tank_detail_layout():
    w, h = 600, 800
    stats = []
    for i in range(9):
        y = 470 - 34 * i
        n = str(i + 1)
        stats += [text("labStat" + n, (60, y), 22, (200, 210, 225), (0, 0.5)),
                  text("labStatValue" + n, (200, y), 22, (255, 255, 255), (0, 0.5)),
                  text("labStatBonus" + n, (260, y), 22, (120, 255, 120), (0, 0.5))]
    children = [
        {"kind": "Image", "name": "imgIcon", "image": "tank_100001.png", "imageSource": "frame",
         "position": [140, 650], "scale": 1.4},
        text("labName", (330, 700), 30, (255, 255, 255), (0, 0.5)),
        {"kind": "Image", "name": "imgKind", "image": "gongji1.png", "imageSource": "frame", "position": [350, 640]},
        text("labKind", (380, 640), 22, (230, 230, 180), (0, 0.5)),
        text("labCountCaption", (330, 590), 22, (200, 210, 225), (0, 0.5)),
        text("labCount", (420, 590), 22, (120, 255, 120), (0, 0.5)),
    ] + stats + [
        text("labDesc", (w / 2, 110), 20, (220, 220, 220)),
        button("btnShare", (510, 755), (110, 48), "btnBlue.png"),
        {"kind": "Image", "name": "imgShareName", "image": "shareIcon.png", "imageSource": "frame",
         "position": [510, 755], "touch": False},
        {"kind": "Image", "name": "ShareTankNode", "image": "popupBg.png", "imageSource": "frame", "scale9": True,
         "size": [300, 180], "position": [430, 630], "z": 10, "children": [
             text("labShareInfo", (150, 150), 22),
             button("btnGroup", (80, 70), (130, 56)),
             button("btnWorld", (220, 70), (130, 56))]},
    ]
    return {"version": 1, "comment": "The statistics card of a tank type, with its share to the chats; a tap "
                                     "on the backdrop closes it.",
            "root": popup_frame("TankDetailLayer", (w, h), children, title=False)}


def enemy_strike_layout():
    w, h = 600, 760
    row = {"kind": "Panel", "name": "row", "size": [560, 110], "anchor": [0, 0], "children": [
        {"kind": "Image", "name": "imgRowBg", "image": "popupBg.png", "imageSource": "frame", "scale9": True,
         "size": [556, 106], "position": [280, 55]},
        {"kind": "Image", "name": "imgHead", "image": "small_1.png", "imageSource": "frame", "position": [60, 55],
         "scale": 0.8},
        {"kind": "Image", "name": "imgSubP", "image": "headGift1.png", "imageSource": "frame",
         "position": [60, 55], "scale": 0.8, "visible": False},
        text("labTitle", (120, 78), 22, (255, 120, 120), (0, 0.5)),
        text("labAtkDes", (120, 36), 20, (220, 220, 220), (0, 0.5)),
        text("labTime", (540, 36), 22, (255, 230, 150), (1, 0.5))]}
    children = [
        {"kind": "ListView", "name": "list", "size": [560, 480], "anchor": [0.5, 0], "position": [w / 2, 150],
         "direction": "vertical", "gravity": "center", "itemsMargin": 6, "bounce": True, "children": [row]},
        button("btnView", (160, 70), (220, 64), "btnBlue.png", title_size=24),
        button("btnSetDef", (440, 70), (220, 64), "btnYellow.png", title_size=24),
    ]
    return {"version": 1, "comment": "The enemy troops marching on the base, with their countdowns, and the ways "
                                     "to the army screen.", "root": popup_frame("EnemyStrikeLayer", (w, h), children)}


def advance_tank_layout():
    row = {"kind": "Panel", "name": "row", "size": [600, 96], "anchor": [0, 0], "children": [
        {"kind": "Image", "name": "imgRowBg", "image": "popupBg.png", "imageSource": "frame", "scale9": True,
         "size": [596, 92], "position": [300, 48]},
        {"kind": "Image", "name": "imgIcon", "image": "tank_100005.png", "imageSource": "frame",
         "position": [70, 48], "scale": 0.8},
        text("labName", (140, 64), 24, (255, 255, 255), (0, 0.5)),
        text("txCount", (140, 28), 20, (200, 210, 225), (0, 0.5)),
        text("count", (220, 28), 20, (254, 0, 0), (0, 0.5)),
        {"kind": "Button", "name": "btnInfo", "normal": "gwordi.png", "imageSource": "frame",
         "position": [550, 48]}]}
    children = [
        {"kind": "ListView", "name": "list", "size": [600, 840], "anchor": [0.5, 0], "position": [320, 10],
         "direction": "vertical", "gravity": "center", "itemsMargin": 6, "bounce": True, "children": [row]},
    ]
    return {"version": 1, "comment": "The twenty advanced tank types with the count of each at the base.",
            "root": screen_frame("AdvanceTankLayer", children)}


def write(name, doc):
    path = os.path.join("res", "layouts", name)
    with open(path, "w", encoding="utf-8") as f:
        layoutkit.dump(doc, f, __file__)
        f.write("\n")
    print(path)


if __name__ == "__main__":
    write("ArmyLayer.json", army_layout())
    write("ChooseArmyLayer.json", choose_army_layout())
    write("TroopsDetailsLayer.json", troops_details_layout())
    write("TankDetailLayer.json", tank_detail_layout())
    write("EnemyStrikeLayer.json", enemy_strike_layout())
    write("AdvanceTankLayer.json", advance_tank_layout())
