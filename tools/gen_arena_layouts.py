#!/usr/bin/env python3
"""Writes the ladder arena's layouts into res/layouts/: the arena window with its two pages, the report box,
the daily rank reward and the points shop. The screens fill the lists from the row models given here.

Run from the repository root: python3 tools/gen_arena_layouts.py
"""
import json
import os
from layoutkit import held, page, stretch_children
import layoutkit  # noqa: E402

W, H = 640, 960
OUT = "res/layouts"
FULL = {"left": 0, "right": 0, "top": 0, "bottom": 0, "stretchWidth": True, "stretchHeight": True}


def write(name, root, comment):
    with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as f:
        layoutkit.dump({"version": 1, "comment": comment, "root": root}, f, __file__)
        f.write("\n")


def text(name, pos, size=22, colour=(255, 255, 255), anchor=(0.5, 0.5), value=""):
    return {"kind": "Text", "name": name, "text": value, "fontSize": size, "textColor": list(colour),
            "position": list(pos), "anchor": list(anchor), "outline": {"color": [0, 0, 0], "size": 2}}


def button(name, pos, size=(150, 52), image="btnBlue.png", title_size=22):
    return {"kind": "Button", "name": name, "normal": image, "imageSource": "frame", "scale9": True,
            "size": list(size), "position": list(pos), "title": "", "titleSize": title_size,
            "titleFitWidth": size[0] - 12}


def boxed(box, btn, pos, size=(150, 52), image="btnBlue.png", title=""):
    """A button inside its backing box (the screens hide or show the box); `title`: a fixed sign on it."""
    b = button(btn, (size[0] / 2 + 6, size[1] / 2 + 6), size, image, title_size=36 if title else 22)
    b["title"] = title
    return {"kind": "Panel", "name": box, "size": [size[0] + 12, size[1] + 12], "anchor": [0.5, 0.5],
            "position": list(pos), "children": [b]}


def image(name, img, pos, **extra):
    node = {"kind": "Image", "name": name, "image": img, "imageSource": "frame", "position": list(pos)}
    node.update(extra)
    return node


def frame(name, title_id_label="labTitle", extra=None, body_h=820):
    """A full screen: the touch panel, the title bar that closes, the close button and a body backdrop."""
    children = [
        {"kind": "Panel", "name": "Panel_1", "size": [W, H], "anchor": [0, 0], "backgroundColor": [10, 18, 30, 255],
         "touch": {"enabled": True, "swallow": True}, "layout": FULL},
        image("imgBody", "popupBg.png", (320, body_h / 2 + 10), scale9=True, capInsets=[30, 30, 40, 40],
              size=[620, body_h]),
        {"kind": "Button", "name": "btnTitle", "normal": "titleBar.png", "imageSource": "frame", "scale9": True,
         "size": [640, 80], "position": [320, 920], "title": "", "layout": {"top": 0, "centerX": True},
         "children": [text(title_id_label, (320, 40), 30, (255, 230, 150))]},
        {"kind": "Button", "name": "btnClose", "normal": "btnClose.png", "imageSource": "frame", "position": [600, 920],
         "layout": {"top": 10, "right": 10}},
    ]
    return {"kind": "Panel", "name": name, "size": [W, H], "anchor": [0, 0], "children": children + (extra or [])}


def arena_layer():
    row = {"kind": "Panel", "name": "rankRow", "size": [600, 70], "anchor": [0, 0], "backgroundColor": [60, 90, 130, 0],
           "opacity": 255, "children": [
               text("labRank", (50, 35), 22), text("labName", (190, 35), 22), text("labLevel", (330, 35), 22),
               text("labFight", (430, 35), 22),
               boxed("imgAttBg", "btnAttack", (540, 35), (100, 48), "btnYellow.png")]}
    page1 = {"kind": "Panel", "name": "pChallenge", "size": [W, 760], "anchor": [0, 0], "children": [
        text("labTimes", (40, 730), 22, (200, 210, 225), (0, 0.5)),
        text("labLeftTimes", (200, 730), 24, (120, 255, 120), (0, 0.5)),
        held(text("labTotalTimes", (240, 730), 24, (200, 210, 225), (0, 0.5), "/5")),
        boxed("imgAddTimesBg", "btnAddTimes", (330, 730), (52, 48), "btnPlus.png"),
        boxed("imgTipsBg", "btnTips", (590, 730), (52, 48), "btnTips.png"),
        text("labScore", (40, 680), 22, (200, 210, 225), (0, 0.5)),
        text("labCurrentScore", (230, 680), 24, (255, 220, 90), (0, 0.5)),
        text("labLastRank", (340, 680), 22, (200, 210, 225), (0, 0.5)),
        text("labLastRanking", (540, 680), 24, (255, 220, 90), (0, 0.5)),
        text("labRank", (70, 630), 22, (255, 230, 150)), text("labName", (210, 630), 22, (255, 230, 150)),
        text("labLevel", (350, 630), 22, (255, 230, 150)), text("labFight", (450, 630), 22, (255, 230, 150)),
        {"kind": "ListView", "name": "lvRank", "size": [600, 480], "anchor": [0.5, 1], "position": [320, 605],
         "direction": "vertical", "itemsMargin": 6, "children": [row]},
        boxed("imgVCRBg", "btnVCR", (115, 70), (170, 56)),
        boxed("imgBtnExchangeBg", "btnExchange", (320, 70), (170, 56)),
        boxed("imgBtnGetRewardBg", "btnGetReward", (525, 70), (170, 56), "btnYellow.png")]}
    figures = []
    pairs = [("labBaseFight", "labBFCount"), ("labEquipFight", "labEFCount"), ("labArmyCount", "labACount"),
             ("labSkillS", "labSSCount"), ("labPartsFight", "labPFCount"), ("labSirFight", "labSFCount")]
    for i, (cap, val) in enumerate(pairs):
        x = 40 if i < 3 else 340
        y = 300 - 34 * (i % 3)
        figures += [text(cap, (x, y), 20, (200, 210, 225), (0, 0.5)), text(val, (x + 170, y), 20, (120, 255, 120),
                                                                           (0, 0.5))]
    page2 = {"kind": "Panel", "name": "lay2", "size": [W, 760], "anchor": [0, 0], "children": [
        text("labTarget", (40, 730), 22, (200, 210, 225), (0, 0.5)),
        text("labTargetName", (200, 730), 22, (255, 220, 90), (0, 0.5)),
        text("bmFPower", (320, 690), 28, (255, 220, 90)),
        {"kind": "Node", "name": "troopsPlace", "position": [320, 500]},
        *figures,
        text("LabTips", (40, 190), 18, (230, 230, 180), (0, 0.5)),
        button("btnEquip", (480, 200), (150, 48)),
        button("btnParts", (480, 145), (150, 48)),
        boxed("imgRecordBg", "btnRecord", (115, 70), (170, 56)),
        boxed("imgMaxFightBg", "btnMaxFight", (320, 70), (170, 56)),
        boxed("imgSaveBg", "btnSave", (525, 70), (170, 56), "btnYellow.png")]}
    tabs = [button("btnChallenge", (170, 835), (200, 56), "button2.png"),
            button("btnFormation", (470, 835), (200, 56), "button2.png")]
    # On a taller phone the list and the body backdrop take the height; the troop page keeps its target and
    # formation under the tabs and its figures and buttons on the bottom.
    root = stretch_children(frame("ArenaLayer", extra=tabs + [page1, page2]),
                            ["imgBody", page("pChallenge", "lvRank"), page("lay2", line=400)])
    write("ArenaLayer", root, "The arena window: two tabs, the opponents page and the ladder troop page.")


def report_box():
    row = {"kind": "Panel", "name": "item", "size": [600, 90], "anchor": [0, 0], "backgroundImage": "popupBg.png",
           "backgroundImageSource": "frame", "backgroundScale9": True, "touch": True, "children": [
               image("imgIcon", "envelope_fold.png", (45, 45)),
               text("labAtk", (90, 60), 22, (120, 200, 255), (0, 0.5)),
               text("textChallenge", (200, 60), 22, (255, 255, 255), (0, 0.5)),
               text("labDefender", (300, 60), 22, (255, 140, 120), (0, 0.5)),
               text("textSubTitle", (90, 25), 18, (200, 210, 225), (0, 0.5)),
               text("labTime", (300, 25), 18, (170, 190, 210), (0, 0.5)),
               image("btnInfo", "btnTips.png", (560, 45), touch=True)]}
    extra = [
        button("btnLabPersonal", (170, 835), (200, 56), "button2.png"),
        button("btnLabAll", (470, 835), (200, 56), "button2.png"),
        {"kind": "ListView", "name": "list", "size": [600, 620], "anchor": [0.5, 1], "position": [320, 795],
         "direction": "vertical", "itemsMargin": 6, "children": [row]},
        {"kind": "Panel", "name": "layBottom1", "size": [W, 120], "anchor": [0, 0], "children": [
            text("Text_7", (40, 80), 22, (200, 210, 225), (0, 0.5)), text("labTotal", (200, 80), 22, (255, 255, 255),
                                                                            (0, 0.5)),
            text("Text_9", (40, 40), 22, (200, 210, 225), (0, 0.5)), text("labNoread", (200, 40), 22, (255, 220, 90),
                                                                            (0, 0.5)),
            button("btnDelete", (520, 60), (170, 56), "btnRed.png")]},
        {"kind": "Panel", "name": "layBottom2", "size": [W, 120], "anchor": [0, 0], "visible": False, "children": [
            text("Text_7_3", (40, 80), 22, (200, 210, 225), (0, 0.5)),
            text("labTotal", (200, 80), 22, (255, 255, 255), (0, 0.5)),
            text("Text_9_7", (40, 40), 22, (200, 210, 225), (0, 0.5)),
            text("labNoread", (200, 40), 22, (255, 220, 90), (0, 0.5))]}]
    write("ArenaReportBox", frame("ArenaReportBox", "Text_1", extra),
          "The arena report box: own and server-wide tabs, report rows and each tab's counts.")


def claim_reward():
    cells = []
    for i in range(1, 5):
        cells.append({"kind": "Panel", "name": f"cell{i}", "size": [130, 130], "anchor": [0, 0],
                      "position": [20 + 145 * (i - 1), 10], "children": [
                          image("iconBg", "gWhite.png", (65, 80), size=[84, 84]),
                          {"kind": "Image", "name": "icon", "image": "JJC1.png", "imageSource": "frame",
                           "position": [65, 80], "size": [76, 76], "touch": True},
                          text("labName", (65, 22), 18),
                          image("imgNumBg", "gNumBg.png", (100, 48), scale9=True, size=[36, 24]),
                          text("labNum", (100, 48), 18)]})
    row = {"kind": "Panel", "name": "rewardRow", "size": [600, 190], "anchor": [0, 0], "backgroundImage": "popupBg.png",
           "backgroundImageSource": "frame", "backgroundScale9": True,
           "children": [text("labRewardTo", (20, 168), 22, (255, 220, 90), (0, 0.5))] + cells}
    extra = [
        text("labTips", (40, 840), 20, (230, 230, 180), (0, 1)),
        text("txMyscore", (40, 740), 22, (200, 210, 225), (0, 0.5)),
        text("labLastRank", (240, 740), 24, (255, 220, 90), (0, 0.5), "-"),
        button("btnGetReward", (520, 740), (170, 56), "btnYellow.png"),
        {"kind": "ListView", "name": "list", "size": [600, 680], "anchor": [0.5, 1], "position": [320, 705],
         "direction": "vertical", "itemsMargin": 6, "children": [row]}]
    write("PVPClaimRewardLayer", frame("PVPClaimRewardLayer", extra=extra),
          "The daily rank reward: yesterday's place, the claim button and the reward bands.")


def exchange():
    def lst(i):
        row = {"kind": "Panel", "name": "itme", "size": [600, 150], "anchor": [0, 0], "backgroundImage": "popupBg.png",
               "backgroundImageSource": "frame", "backgroundScale9": True, "touch": True, "children": [
                   image("iconBg", "gWhite.png", (70, 75), size=[96, 96]),
                   image("icon", "", (70, 75), size=[86, 86]),
                   text("labName", (135, 120), 24, (255, 255, 255), (0, 0.5)),
                   image("imgScore", "JJC1.png", (470, 110), size=[30, 30]),
                   text("labArenaScore", (495, 110), 22, (255, 255, 255), (0, 0.5)),
                   button("btnExchange", (520, 55), (130, 50), "btnYellow.png")]}
        return {"kind": "ListView", "name": f"list{i}", "size": [600, 640], "anchor": [0.5, 1], "position": [320, 745],
                "direction": "vertical", "itemsMargin": 6, "visible": i == 1, "children": [row]}
    extra = [button(f"btnLab{i}", (120 + 200 * (i - 1), 835), (170, 56), "button2.png") for i in (1, 2, 3)]
    extra += [text("txMyScore", (40, 775), 22, (200, 210, 225), (0, 0.5)),
              text("labMyScore", (200, 775), 24, (255, 220, 90), (0, 0.5), "0")]
    extra += [lst(i) for i in (1, 2, 3)]
    write("PVPExchangeLayer", frame("PVPExchangeLayer", extra=extra),
          "The arena points shop: three tabs of goods, each with its price in points and an exchange button.")


def tank_picker():
    w, h = 620, 780
    cell = {"kind": "Panel", "name": "cell", "size": [180, 200], "anchor": [0, 0], "backgroundImage": "c_selectBg.png",
            "backgroundImageSource": "frame", "backgroundScale9": True, "touch": True, "children": [
                image("imgIcon", "", (90, 118)),
                text("labTotal", (168, 180), 20, (255, 255, 255), (1, 0.5)),
                text("labName", (90, 52), 20),
                text("labChoose", (90, 22), 22, (40, 229, 40)),
                image("imgShadow", "c_selectFront.png", (90, 100), scale9=True, size=[180, 200], visible=False)]}
    box = [
        image("imgTitle", "popupTop.png", (w / 2, h - 36), scale9=True, size=[w - 20, 64],
              children=[text("labTitle", ((w - 20) / 2, 32), 30, (255, 230, 150))]),
        button("btnClose", (w - 36, h - 36), (56, 56), "btnClose.png"),
        {"kind": "ListView", "name": "lvTanks", "size": [580, 440], "anchor": [0.5, 0], "position": [w / 2, 250],
         "direction": "vertical", "gravity": "center", "itemsMargin": 4, "bounce": True, "children": [cell]},
        text("labCount", (160, 205), 24, (200, 210, 225), (1, 0.5)),
        image("imgCountBg", "inputBg.png", (w / 2 + 20, 205), scale9=True, size=[130, 44],
              children=[text("labTanks", (65, 22), 26, value="0")]),
        button("btnSub", (220, 205), (56, 48), "btnBlue.png", 30) | {"title": "-"},
        button("btnAdd", (440, 205), (56, 48), "btnBlue.png", 30) | {"title": "+"},
        {"kind": "Slider", "name": "Slider", "bar": "gl_barBg.png", "progressBar": "gl_bar.png",
         "ball": "sliderBall.png", "imageSource": "frame", "size": [480, 28], "position": [w / 2, 145], "percent": 0},
        button("btnCancel", (170, 60), (200, 64), "btnBlue.png", 26),
        button("btnOk", (450, 60), (200, 64), "btnYellow.png", 26)]
    root = {"kind": "Panel", "name": "LadderTankPicker", "size": [W, H], "anchor": [0, 0], "children": [
        {"kind": "Panel", "name": "Panel_1", "size": [W, H], "anchor": [0, 0], "backgroundColor": [0, 0, 0, 160],
         "touch": {"enabled": True, "swallow": True}, "layout": FULL},
        {"kind": "Image", "name": "imgBox", "image": "popupBg.png", "imageSource": "frame", "scale9": True,
         "size": [w, h], "layout": {"centerX": True, "centerY": True}, "children": box}]}
    write("LadderTankPicker", root, "The ladder troop's tank picker: the free tank stacks as cells, three to a row, "
          "the count with minus, plus and a slider, cancel and OK.")


def main():
    tank_picker()
    arena_layer()
    report_box()
    claim_reward()
    exchange()


if __name__ == "__main__":
    main()
