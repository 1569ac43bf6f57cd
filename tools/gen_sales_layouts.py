#!/usr/bin/env python3
"""Writes the limited sale packs' and the goal activity reward list's layouts. Each list's first item is the
template the screen copies. Run from the repository root: python3 tools/gen_sales_layouts.py
"""
import json
import os
from layoutkit import OUTLINE, backdrop, button, close_button, fill_height, image, panel, screen, text
import layoutkit  # noqa: E402

OUT = os.path.join("res", "layouts")
GOLD = (255, 220, 90)
PALE = (215, 222, 232)


def title_bar(label="labTitle"):
    return {"kind": "Button", "name": "btnTitle", "normal": "titleBar.png", "scale9": True, "size": [640, 90],
            "anchor": [0.5, 1], "layout": {"top": 0, "centerX": True},
            "children": [text(label, (320, 45), 30, GOLD, outline=OUTLINE)]}


def icon_slot(name, pos, side=80):
    """A reward's frame as a button with its icon on it."""
    return {"kind": "Button", "name": name, "normal": "gWhite.png", "scale9": True, "size": [side, side],
            "position": list(pos), "children": [image("imgIcon", (side / 2, side / 2), "gWhite.png",
                                                      (side - 16, side - 16))]}


def limited_on_sale():
    # Wide enough that a pack's name reads; more tabs than fit scroll sideways.
    tab = button("btnTab", (0, 0), (250, 60), "button2.png", titleSize=22, titleFitWidth=236, anchor=[0, 0])
    tabs = {"kind": "ListView", "name": "lvTabs", "size": [620, 64], "anchor": [0.5, 0], "position": [320, 796],
            "direction": "horizontal", "itemsMargin": 6, "gravity": "middle", "children": [tab]}
    row = panel("item", (0, 0), (600, 100), [
        icon_slot("btnIcon", (55, 50)),
        text("labName", (110, 50), 22, anchor=(0, 0.5), outline=OUTLINE),
        text("labCount", (580, 50), 24, GOLD, anchor=(1, 0.5), outline=OUTLINE),
    ], bg="bar9.png")
    contents = {"kind": "ListView", "name": "lvContents", "size": [600, 450], "anchor": [0.5, 1],
                "position": [320, 575], "direction": "vertical", "itemsMargin": 10, "bounce": True,
                "children": [row]}
    old = {"kind": "Node", "name": "nodeOldPrice", "position": [320, 660], "children": [
        text("labOldCaption", (0, 0), 22, PALE, anchor=(0, 0.5)),
        image("imgOldGold", (0, 0), "jinbi1.png", anchor=(0, 0.5), scale=0.5),
        image("imgOldRmb", (0, 0), "saleRmb.png", anchor=(0, 0.5)),
        text("labOldPrice", (0, 0), 22, PALE, anchor=(0, 0.5)),
        image("imgStrike", (0, 0), "saleStrike.png", (100, 4), anchor=(0, 0.5)),
    ]}
    buy = button("btnBuy", (320, 60), (200, 76), children=[
        text("labSign", (14, 38), 28, (40, 30, 10), anchor=(0, 0.5)),
        image("imgGold", (14, 38), "jinbi1.png", anchor=(0, 0.5), scale=0.6),
        text("labPrice", (70, 38), 26, (40, 30, 10), anchor=(0, 0.5)),
        text("labCaption", (150, 38), 26, (40, 30, 10), anchor=(0, 0.5)),
    ])
    body = {"kind": "Panel", "name": "pnlBody", "size": [640, 870], "anchor": [0.5, 1],
            "layout": {"top": 90, "centerX": True}, "children": [
                tabs,
                image("imgInfoBg", (320, 690), "insideBack1.png", (620, 196)),
                text("labDiscount", (320, 755), 34, (255, 90, 60), outline=OUTLINE),
                text("labRestCaption", (310, 706), 22, PALE, anchor=(1, 0.5)),
                text("labRestTime", (320, 706), 24, (120, 255, 120), anchor=(0, 0.5), outline=OUTLINE),
                old,
                text("labExtraGold", (320, 618), 22, (255, 245, 104), outline=OUTLINE),
                contents,
                buy,
            ]}
    return screen("LimitedOnSale", "The limited-time sale packs: a tab per sale, the shown pack's prices, "
                  "countdown and contents, and its buy button.",
                  [backdrop(), fill_height(body, ["lvContents"]), title_bar(), close_button()])


def grand_total():
    row = panel("item", (0, 0), (630, 360), [
        text("labTitle", (20, 335), 24, GOLD, anchor=(0, 0.5), outline=OUTLINE),
        text("labProgressCaption", (330, 335), 20, PALE, anchor=(0, 0.5)),
        text("labCur", (420, 335), 20, (40, 229, 40), anchor=(0, 0.5)),
        text("labTarget", (450, 335), 20, PALE, anchor=(0, 0.5)),
        button("btnGet", (545, 60), (140, 60), titleSize=22),
        icon_slot("btnIcon", (60, 270)),
    ], bg="insideBack1.png")
    rows = {"kind": "ListView", "name": "lvRewards", "size": [630, 720], "anchor": [0.5, 0], "position": [320, 10],
            "direction": "vertical", "itemsMargin": 10, "bounce": True, "children": [row]}
    rank = panel("pnlRank", (320, 605), (620, 130), [
        text("labPowerCaption", (30, 95), 22, PALE, anchor=(0, 0.5)),
        text("labPower", (260, 95), 24, GOLD, anchor=(0, 0.5), outline=OUTLINE),
        text("labRankCaption", (30, 35), 22, PALE, anchor=(0, 0.5)),
        text("labRank", (260, 35), 24, GOLD, anchor=(0, 0.5), outline=OUTLINE),
        button("btnRank", (510, 65), (160, 64), "btnBlue.png", titleSize=22),
    ], anchor=(0.5, 0), bg="insideBack1.png")
    body = {"kind": "Panel", "name": "pnlBody", "size": [640, 870], "anchor": [0.5, 1],
            "layout": {"top": 90, "bottom": 0, "stretchHeight": True, "centerX": True}, "children": [
                image("imgBanner", (320, 800), "gWhite.png", (600, 130)),
                text("labNote1", (320, 720), 20, PALE, visible=False),
                text("labNote2", (320, 700), 20, PALE, visible=False),
                rank,
                rows,
            ]}
    return screen("GrandTotalRechargeLayer", "A goal activity's reward steps, with the rank panel of the two "
                  "ranking activities.", [backdrop(), body, title_bar("labScreenTitle"), close_button()])


def main():
    docs = {"LimitedOnSale": limited_on_sale(), "GrandTotalRechargeLayer": grand_total()}
    for name, doc in docs.items():
        with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as f:
            layoutkit.dump(doc, f, __file__)
            f.write("\n")


if __name__ == "__main__":
    main()
