#!/usr/bin/env python3
"""Writes the campaign's layouts: the chapter window (chapter map and venture list), the mission path, the
chapter menu over it and the star-box window. Run from the repository root:
python3 tools/gen_campaign_layouts.py
"""
import json
import os
from layoutkit import FILL, OUTLINE, backdrop, button, close_button, image, screen, text  # noqa: F401
import layoutkit  # noqa: E402

OUT = os.path.join("res", "layouts")
MAP_W, MAP_H = 3300, 750
# Sizes of the chapter places whose pictures are not the usual 200 x 120.
PLACE_SIZES = {26: (100, 110), 27: (360, 60)}


def write(name, doc):
    with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as f:
        layoutkit.dump(doc, f, __file__)
        f.write("\n")


def place(n):
    """Chapter place n (1 to 30): left to right across the map, on three rows in turn."""
    rows = [560, 360, 160, 360]
    return 130 + 105 * (n - 1), rows[(n - 1) % 4]


def chapter_layer():
    places = []
    for n in range(1, 31):
        w, h = PLACE_SIZES.get(n, (200, 120))
        places.append(image(f"chapter_{n}", place(n), f"chapter_{n}.png", touch=False, children=[
            image("finishedFlag", (w / 2, h - 4), "chapter_notopen.png")]))
    lay_map = {"kind": "Panel", "name": "layMap", "size": [MAP_W, MAP_H], "anchor": [0, 0],
               "backgroundImage": "chapterMap.png", "children": places}
    lay1 = {"kind": "Panel", "name": "lay1", "size": [640, 750], "anchor": [0, 0], "clipping": True,
            "layout": {"left": 0, "right": 0, "bottom": 0, "top": 210, "stretchWidth": True, "stretchHeight": True},
            "children": [lay_map]}
    row = {"kind": "Panel", "name": "ventureRow", "size": [600, 150], "anchor": [0, 0],
           "backgroundImage": "SectionBar_01_V2.png", "backgroundImageSource": "frame", "backgroundScale9": True,
           "touch": True, "children": [
               text("labName", (24, 112), 28, (255, 230, 150), (0, 0.5), outline=OUTLINE),
               text("desc", (40, 112), 20, (120, 255, 120), (0, 0.5)),
               {"kind": "Node", "name": "times", "position": [24, 40], "children": [
                   text("Text_5", (0, 0), 22, anchor=(0, 0.5), outline=OUTLINE),
                   text("cur", (120, 0), 22, (120, 255, 120), (0, 0.5), outline=OUTLINE),
                   text("total", (150, 0), 22, anchor=(0, 0.5), text="/5", outline=OUTLINE)]},
               {"kind": "Node", "name": "starBoard", "position": [380, 40], "children": [
                   image("imgStarIcon", (0, 0), "general_star.png", scale=0.6),
                   text("labStarCur", (24, 0), 22, (120, 255, 120), (0, 0.5), outline=OUTLINE),
                   image("star1", (110, 0), "general_star.png", scale=0.7),
                   image("star2", (150, 0), "general_star.png", scale=0.7),
                   image("star3", (190, 0), "general_star.png", scale=0.7)]}]}
    lay2 = {"kind": "Panel", "name": "lay2", "size": [640, 750], "anchor": [0, 0],
            "layout": {"left": 0, "right": 0, "bottom": 0, "top": 210, "stretchWidth": True, "stretchHeight": True},
            "children": [
                text("Text_1", (30, 715), 24, (200, 210, 225), (0, 0.5), layout={"left": 30, "top": 20}),
                text("labCurEnergy", (150, 715), 24, (120, 255, 120), (0, 0.5), layout={"top": 20}),
                {"kind": "ListView", "name": "list", "size": [600, 680], "anchor": [0.5, 1], "position": [320, 690],
                 "direction": "vertical", "itemsMargin": 10, "layout": {"top": 50, "centerX": True},
                 "children": [row]}]}
    lay3 = {"kind": "Panel", "name": "lay3", "size": [640, 750], "anchor": [0, 0], "visible": False,
            "children": [{"kind": "ListView", "name": "list", "size": [600, 680], "anchor": [0.5, 1],
                          "position": [320, 720], "direction": "vertical",
                          "children": [{"kind": "Panel", "name": "timeRow", "size": [600, 120], "anchor": [0, 0]}]}]}
    title = {"kind": "Button", "name": "btnTitle", "normal": "titleBar.png", "scale9": True, "size": [640, 90],
             "anchor": [0.5, 1], "layout": {"top": 0, "centerX": True}, "children": [
                 text("Text_2", (320, 45), 30, (255, 230, 150), (1, 0.5), outline=OUTLINE),
                 text("Text_2_0", (320, 45), 24, (255, 215, 0), (0, 0.5), outline=OUTLINE)]}
    tabs = [button(name, (x, 797), (140, 56), "button2.png", layout={"top": 135})
            for name, x in (("btnLabCampaign", 96), ("btnLabExplore", 246), ("btnLabTime", 396))]
    return screen("ChapterLayer", "The campaign window: the chapter map and the venture chapters' list.",
                  [backdrop(), lay1, lay2, lay3, title] + tabs + [close_button()])


def select_mission_layer():
    sv = {"kind": "ScrollView", "name": "svBase", "size": [640, 960], "anchor": [0, 0], "position": [0, 0],
          "direction": "vertical", "innerSize": [640, 1800], "bounce": False,
          "layout": {"left": 0, "bottom": 0, "top": 0, "stretchHeight": True},
          "children": [image("imgBase", (0, 0), "", anchor=[0, 0], imageSource="file")]}
    return screen("SelectMissionLayer", "The mission path of one chapter: its picture, scrolled up and down.",
                  [backdrop(), sv])


def select_mission_menu():
    boxes = [button(f"btnCollect{k}", (560, 860 - 110 * (k - 1)), (90, 90), "boxClose.png", title=False,
                    scale9=False, layout={"right": 35, "top": 55 + 110 * (k - 1)},
                    children=[text("labCount", (45, 4), 22, (255, 230, 150), outline=OUTLINE)])
             for k in (1, 2, 3)]
    bottom1 = {"kind": "Panel", "name": "bottomStyle1", "size": [640, 70], "anchor": [0, 0],
               "backgroundImage": "shadeBar.png", "backgroundImageSource": "frame", "backgroundScale9": True,
               "layout": {"left": 0, "right": 0, "bottom": 0, "stretchWidth": True}, "children": [
                   image("imgStar", (40, 35), "general_star.png", scale=0.8),
                   text("labHaveCount", (70, 35), 26, (255, 230, 150), (0, 0.5), outline=OUTLINE),
                   image("imgPower", (360, 35), "energy.png"),
                   text("labPowerCount", (390, 35), 26, (120, 255, 120), (0, 0.5), outline=OUTLINE)]}
    bottom2 = {"kind": "Panel", "name": "bottomStyle2", "size": [640, 70], "anchor": [0, 0], "visible": False,
               "backgroundImage": "shadeBar.png", "backgroundImageSource": "frame", "backgroundScale9": True,
               "layout": {"left": 0, "right": 0, "bottom": 0, "stretchWidth": True}, "children": [
                   text("tx_count", (30, 35), 24, anchor=(0, 0.5), outline=OUTLINE),
                   text("labCountRest", (260, 35), 26, (120, 255, 120), (0, 0.5), outline=OUTLINE),
                   text("labCountTotal", (290, 35), 26, anchor=(0, 0.5), outline=OUTLINE),
                   button("btnAddCount", (400, 35), (52, 48), "btnPlus.png", title=False, scale9=False)]}
    title = image("imgTitle", (320, 915), "titleBar.png", (300, 70), layout={"top": 10, "centerX": True},
                  children=[text("labTitle", (150, 35), 28, (255, 230, 150), outline=OUTLINE)])
    mask = {"kind": "Panel", "name": "mask", "size": [640, 960], "anchor": [0, 0], "touch": False, "layout": FILL}
    back = button("btnBack", (60, 910), (90, 72), "l_back.png", title=False, scale9=False,
                  layout={"left": 15, "top": 14})
    return screen("SelectMissionMenu", "The chapter menu over the mission path: title, star boxes, bottom bar, back.",
                  [mask, title, back] + boxes + [bottom1, bottom2])


def reward_layer():
    slot = button("btnGoodsBg", (250, 230), (100, 100), "gWhite.png", title=False, scale9=False, children=[
        image("imgSkillBook", (50, 50), "jinbi1.png"),
        text("labGoodsName", (50, -22), 20, anchor=(0.5, 1), outline=OUTLINE)])
    bg = image("imgRewardBg", (320, 480), "popupBg.png", (500, 480), capInsets=[30, 30, 40, 40], touch=True,
               children=[
                   image("imgTop", (250, 450), "popupTop.png", (360, 56)),
                   text("labTitle", (250, 450), 28, (255, 230, 150), outline=OUTLINE),
                   text("labTips", (250, 395), 20, (200, 210, 225)),
                   text("labMsg", (250, 355), 22, (255, 230, 150)),
                   text("labMsg_0", (250, 315), 22),
                   {"kind": "Button", "name": "btnClose", "normal": "btnClose.png", "size": [60, 60],
                    "position": [475, 455]},
                   slot,
                   button("btnReward", (250, 60), (180, 64))])
    dim = {"kind": "Panel", "name": "Panel_1", "size": [640, 960], "anchor": [0, 0],
           "backgroundColor": [0, 0, 0, 150], "touch": {"enabled": True, "swallow": True}, "layout": FILL}
    return screen("RewardLayer", "A chapter's star box: the stars it needs, its rewards and the claim.",
                  [dim, bg])


if __name__ == "__main__":
    write("ChapterLayer", chapter_layer())
    write("SelectMissionLayer", select_mission_layer())
    write("SelectMissionMenu", select_mission_menu())
    write("RewardLayer", reward_layer())
