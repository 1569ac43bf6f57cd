#!/usr/bin/env python3
"""Writes the slot machines' and the treasure search's layouts into res/layouts/: the daily slot, the 3x3 slot,
the reward card every slot symbol shows and the treasure search's two pages of nine boxes.

Run from the repository root: python3 tools/gen_slot_layouts.py
"""
import json
import os
from layoutkit import FILL, OUTLINE, backdrop, button, close_button, image, panel, screen, text
import layoutkit  # noqa: E402

OUT = os.path.join("res", "layouts")
GOLD = (255, 220, 90)


def write(name, doc):
    with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as f:
        layoutkit.dump(doc, f, __file__)
        f.write("\n")


def mask():
    return {"kind": "Panel", "name": "Panel_1", "size": [640, 960], "anchor": [0, 0],
            "backgroundColor": [0, 0, 0, 170], "touch": {"enabled": True, "swallow": True}, "layout": FILL}


def reels(at, size, xs, centre_y, reel_bg_height):
    """The reel window: a plate behind each reel, the clipping node "slotMask" and in it "reelsNode" with the
    three holders that give the reels' centres."""
    w, h = size
    plates = [image(f"imgReel{k}", (at[0] + x, at[1] + h / 2), "slotReelBg.png", (120, reel_bg_height))
              for k, x in enumerate(xs, start=1)]
    holders = [{"kind": "Node", "name": f"reel{k}Pos", "position": [x, centre_y]} for k, x in enumerate(xs, start=1)]
    clip = {"kind": "ClippingNode", "name": "slotMask", "position": list(at),
            "stencil": {"shape": "rect", "rect": [0, 0, w, h]},
            "children": [{"kind": "Node", "name": "reelsNode", "children": holders}]}
    line = image("imgCentreLine", (at[0] + w / 2, at[1] + centre_y), "slotCentreLine.png", (w, 118))
    return plates + [line, clip]


def daily_bonus_layer():
    children = [
        image("imgTop", (300, 590), "popupTop.png", (420, 64)),
        text("labTitle", (300, 590), 30, GOLD, outline=OUTLINE),
        *reels((60, 130), (480, 360), (90, 240, 390), 180, 360),
        button("btnGet", (300, 70), (240, 72)),
    ]
    box = panel("pnlPanel", (320, 480), (600, 640), children, anchor=(0.5, 0.5), bg="popupBg.png")
    return screen("DailyBonusLayer", "The daily slot: three reels and the spin button, no close button.",
                  [mask(), box])


def popup_slot_3x3():
    children = [
        image("imgTop", (310, 830), "popupTop.png", (440, 64)),
        text("labTitle", (310, 830), 30, GOLD, outline=OUTLINE),
        {"kind": "Button", "name": "btnClose", "normal": "btnClose.png", "size": [64, 64], "position": [580, 840]},
        text("labDesc", (310, 740), 22, anchor=(0.5, 1), hAlign="center", outline=OUTLINE),
        text("labNote", (310, 640), 18, (200, 210, 225), anchor=(0.5, 1), hAlign="center", wrapWidth=560),
        *reels((40, 150), (540, 460), (90, 270, 450), 230, 460),
        button("btnGet", (310, 75), (240, 72)),
    ]
    box = panel("pnlPanel", (320, 480), (620, 880), children, anchor=(0.5, 0.5), bg="popupBg.png")
    return screen("PopupSlot3X3", "The tank slot and the spare-part slot: title, rules, three reels, spin and close.",
                  [mask(), box])


def daily_reward_icon():
    """One symbol's card, centred on its node's origin."""
    root = {"kind": "Node", "name": "DailyRewardIcon", "children": [
        image("Bg", (0, 0), "gWhite.png", (100, 100)),
        # Anchored at its bottom, so that a 3x3 card's name hangs below the frame whatever the icon's own size.
        image("icon", (0, -46), "gWhite.png", (78, 78), anchor=[0.5, 0]),
        image("numbg", (26, -34), "gNumBg.png", (40, 30)),
        text("num", (26, -34), 18, outline=OUTLINE),
    ]}
    return {"version": 1, "comment": "A slot symbol's reward card: frame, icon and count.", "root": root}


BOX_X = (110, 310, 510)
BOX_Y = (430, 260, 90)


def treasure_page(name, price, visible):
    boxes = []
    for n in range(1, 10):
        x, y = BOX_X[(n - 1) % 3], BOX_Y[(n - 1) // 3]
        boxes += [
            {"kind": "Button", "name": f"btnBox_{n}", "normal": "boxClose.png", "imageSource": "frame",
             "size": [130, 110], "position": [x, y]},
            image(f"itemBg_{n}", (x, y), "gWhite.png", visible=False),
            image(f"item_{n}", (x, y), "gWhite.png", visible=False),
        ]
    board = panel("imgFBg", (10, 10), (620, 520), boxes, bg="findBoard.png")
    cover = panel("imgCover", (10, 10), (620, 520), [
        image("imgChest", (310, 410), "boxClose.png", scale=1.5),
        button("btnFind", (310, 200), (240, 76)),
        image("imgGoldIcon", (280, 110), "goldcoin.png"),
        {"kind": "Text", "name": "labPrice", "text": str(price), "fontSize": 28, "textColor": list(GOLD),
         "position": [305, 110], "anchor": [0, 0.5], "outline": OUTLINE},
    ], bg="findCover.png", touch={"enabled": True, "swallow": True})
    children = [
        image("imgHelper", (95, 665), "findHelper.png", (150, 170)),
        image("imgBubble", (400, 662), "findBubble.png", (440, 160)),
        text("labSay1", (400, 722), 20, (40, 30, 20), anchor=(0.5, 1), hAlign="center"),
        text("labSay2", (400, 660), 20, (40, 30, 20)),
        text("labSay3", (400, 622), 20, (40, 30, 20)),
        text("labTip", (20, 555), 20, (200, 225, 255), anchor=(0, 0.5), outline=OUTLINE),
        image("imgGold", (500, 555), "goldcoin.png"),
        text("labGold", (525, 555), 24, GOLD, anchor=(0, 0.5), outline=OUTLINE),
        board,
        cover,
    ]
    return panel(name, (0, 0), (640, 760), children, anchor=(0.5, 1), visible=visible,
                 layout={"top": 190, "centerX": True})


def find_layer():
    title = {"kind": "Button", "name": "btnTitle", "normal": "titleBar.png", "scale9": True, "size": [640, 90],
             "anchor": [0.5, 1], "layout": {"top": 0, "centerX": True},
             "children": [text("labTitle", (320, 45), 30, outline=OUTLINE)]}
    tabs = panel("pnlTabs", (0, 0), (640, 80), [
        button("btnNormal", (200, 40), (180, 64), "button1.png", scale9=False),
        button("btnExpert", (440, 40), (180, 64), "button2.png", scale9=False),
    ], anchor=(0.5, 1), layout={"top": 100, "centerX": True})
    reward = panel("pnlReward", (0, 0), (600, 340), [
        text("labGet", (150, 280), 22, outline=OUTLINE),
        text("labName", (300, 280), 22, outline=OUTLINE),
        text("labCount", (450, 280), 22, (40, 229, 40), outline=OUTLINE),
        image("itemBg", (300, 170), "gWhite.png"),
        image("itemIcon", (300, 170), "gWhite.png"),
        button("btnSure", (300, 60), (200, 68), title=True),
    ], anchor=(0.5, 1), bg="popupBg.png", z=20, touch={"enabled": True, "swallow": True},
        layout={"centerX": True, "top": 420})
    return screen("FindLayer", "Treasure search: two pages of nine boxes, each under a cover with its search "
                  "button, and the reward panel.",
                  [backdrop(), treasure_page("pageNormal", 15, True), treasure_page("pageExpert", 45, False),
                   tabs, title, close_button(), reward])


def main():
    write("DailyBonusLayer", daily_bonus_layer())
    write("PopupSlot3X3", popup_slot_3x3())
    write("DailyRewardIcon", daily_reward_icon())
    write("FindLayer", find_layer())


if __name__ == "__main__":
    main()
