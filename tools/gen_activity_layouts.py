#!/usr/bin/env python3
"""Writes the activity hub's, the login offers', the card claims' and the gift code's layouts. Run from the
repository root: python3 tools/gen_activity_layouts.py
"""
import json
import os
from layoutkit import FILL, OUTLINE, backdrop, button, close_button, image, panel, reach_bottom, screen, text
import layoutkit  # noqa: E402

OUT = os.path.join("res", "layouts")
GOLD = (255, 220, 90)


def mask():
    return {"kind": "Panel", "name": "Panel_1", "size": [640, 960], "anchor": [0, 0],
            "backgroundColor": [0, 0, 0, 160], "touch": {"enabled": True, "swallow": True}, "layout": FILL}


def popup(name, comment, size, children, bg="popupBg.png"):
    box = panel("pnlPanel", (320, 480), size, children, anchor=(0.5, 0.5), bg=bg)
    return screen(name, comment, [mask(), box])


def activity_layer():
    entry = panel("entryModel", (0, 0), (600, 130), [
        image("imgBg", (300, 65), "activityEntryBg.png", (600, 130)),
        image("imgIcon", (75, 65), "gWhite.png"),
        text("labTitle", (160, 95), 26, GOLD, anchor=(0, 0.5), outline=OUTLINE),
        text("labDesc", (160, 45), 22, anchor=(0, 0.5), outline=OUTLINE),
        # The window sits in the banner's top right, clear of its emblem and its name.
        image("imgTimeBg", (250, 112), "activityTimeBg.png", (300, 30), anchor=(0, 0.5),
              children=[text("labTime", (150, 15), 18)]),
        image("imgBadge", (580, 108), "activityBadge.png", (40, 36), children=[text("labBadge", (20, 18), 22)]),
    ])
    lv = {"kind": "ListView", "name": "lvActivity", "size": [620, 840], "anchor": [0.5, 1], "direction": "vertical",
          "itemsMargin": 10, "gravity": "center", "layout": {"top": 100, "centerX": True}, "children": [entry]}
    title = {"kind": "Button", "name": "btnTitle", "normal": "titleBar.png", "scale9": True, "size": [640, 90],
             "anchor": [0.5, 1], "layout": {"top": 0, "centerX": True},
             "children": [text("labScreenTitle", (320, 45), 30, outline=OUTLINE)]}
    return screen("ActivityLayer", "The activity hub: fixed entries and the running activities in one list.",
                  [backdrop(), reach_bottom(lv), title, close_button()])


def reward_cell(k, x, y):
    # The icon lies inside its frame, so the count badge the frame gets is drawn over it; the frame is wide
    # enough for a general's 100 by 100 portrait.
    n = str(k)
    side = 110
    return [
        image("imgBg" + n, (x, y), "gWhite.png", (side, side), children=[
            image("imgIcon" + n, (side / 2, side / 2), "gWhite.png"),
            button("btnCell" + n, (side / 2, side / 2), (side, side), "gWhite.png", title=False, opacity=0,
                   scale9=False)]),
        {"kind": "Text", "name": "labName" + n, "text": "", "fontSize": 20, "position": [x, y - side / 2 - 6],
         "anchor": [0.5, 1], "hAlign": "center", "outline": OUTLINE},
    ]


def first_charge_pop():
    cells = []
    for k, x in enumerate((85, 215, 345, 475), start=1):
        cells += reward_cell(k, x, 420)
    children = [
        image("imgPanel", (0, 0), "gWhite.png", anchor=(0, 0)),
        text("labTitle", (280, 800), 34, GOLD, outline=OUTLINE),
        text("labDesc", (280, 560), 24, wrapWidth=500, hAlign="center"),
        {"kind": "Button", "name": "btnClose", "normal": "btnClose.png", "size": [64, 64], "position": [540, 830]},
        *cells,
        button("btnCharge", (280, 130), (240, 76)),
    ]
    return popup("FirstChargePop", "The first-recharge offer of the start-up popups.", (560, 860), children, bg=None)


def second_day_login():
    cell = panel("cellModel", (0, 0), (110, 150), [
        image("imgBg", (55, 95), "gWhite.png"),
        image("imgIcon", (55, 95), "gWhite.png"),
        {"kind": "Text", "name": "labName", "text": "", "fontSize": 20, "position": [55, 20],
         "hAlign": "center"},
    ], visible=False)
    children = [
        image("imgPanel", (0, 0), "gWhite.png", anchor=(0, 0)),
        text("labTitle", (280, 610), 34, GOLD, outline=OUTLINE),
        {"kind": "Button", "name": "btnClose", "normal": "btnClose.png", "size": [64, 64], "position": [530, 630]},
        panel("pnlCells", (20, 200), (520, 360), [cell]),
        text("labTime", (280, 170), 30, (120, 255, 120), outline=OUTLINE),
        button("btnGo", (280, 80), (220, 72)),
    ]
    return popup("SecondDayLogin", "The second-day reward of the cumulative sign-in and the time until it.",
                 (560, 680), children, bg=None)


def card_cell(k, x, y):
    return panel("cell" + str(k), (x, y), (110, 150), [
        image("imgBg", (55, 95), "gWhite.png"),
        image("imgIcon", (55, 95), "jinbi1.png"),
        {"kind": "Text", "name": "labName", "text": "", "fontSize": 20, "position": [55, 20],
         "hAlign": "center"},
    ], anchor=(0.5, 0))


def card_popup(name, comment, xs):
    cells = [card_cell(k, x, 200) for k, x in enumerate(xs, start=1)]
    children = [
        text("labTitle", (300, 420), 32, GOLD, outline=OUTLINE),
        *cells,
        button("btnConfirm", (300, 80), (220, 72)),
    ]
    return popup(name, comment, (600, 470), children)


def cdkey_layer():
    children = [
        text("labTitle", (260, 300), 32, GOLD, outline=OUTLINE),
        {"kind": "Button", "name": "btnClose", "normal": "btnClose.png", "size": [64, 64], "position": [480, 310]},
        image("imgInputBg", (260, 190), "inputBg.png", (440, 70)),
        {"kind": "TextField", "name": "tfCode", "placeholder": "", "fontSize": 26, "textColor": [255, 255, 255],
         "placeholderColor": [150, 160, 170], "box": [410, 60], "position": [55, 190], "anchor": [0, 0.5]},
        button("btnRedeem", (260, 70), (220, 72)),
    ]
    return popup("CDKeyLayer", "The gift code popup.", (520, 360), children)


def main():
    docs = {
        "ActivityLayer": activity_layer(),
        "FirstChargePop": first_charge_pop(),
        "SecondDayLogin": second_day_login(),
        "PopGetMonthlyCardReward": card_popup("PopGetMonthlyCardReward", "The monthly card's daily claim.", [300]),
        "PopGetWeeklyCardReward": card_popup("PopGetWeeklyCardReward", "The weekly card's daily claim.",
                                             [70, 185, 300, 415, 530]),
        "CDKeyLayer": cdkey_layer(),
    }
    for name, doc in docs.items():
        with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as f:
            layoutkit.dump(doc, f, __file__)
            f.write("\n")


if __name__ == "__main__":
    main()
