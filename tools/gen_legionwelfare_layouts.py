#!/usr/bin/env python3
"""Writes the legion welfare page with its gift list and rules popups, the leader's hand-out popups and the
legion news page. Run from the repository root: python3 tools/gen_legionwelfare_layouts.py
"""
from layoutkit import (FILL, OUTLINE, backdrop, body, button, close_button, fill_height, image, page, panel,
                       screen, text, write_layouts)

GREY = (170, 190, 210)
GOLD = (255, 220, 90)


def listview(name, pos, size, rows, anchor=(0.5, 1), margin=4):
    return {"kind": "ListView", "name": name, "size": list(size), "anchor": list(anchor), "position": list(pos),
            "direction": "vertical", "itemsMargin": margin, "children": rows}


def fit(node, margin=16):
    node["titleFitWidth"] = node["size"][0] - margin
    return node


def title_bar():
    return {"kind": "Button", "name": "btnTitle", "normal": "titleBar.png", "scale9": True, "size": [640, 90],
            "anchor": [0.5, 1], "layout": {"top": 0, "centerX": True},
            "children": [text("Text_1", (320, 45), 30, outline=OUTLINE)]}


def popup(name, comment, size, children):
    box = panel("pnlPopup", (320, 480), size, children, anchor=(0.5, 0.5), bg="popupBg.png")
    mask = {"kind": "Panel", "name": "Panel_1", "size": [640, 960], "anchor": [0, 0],
            "backgroundColor": [0, 0, 0, 150], "touch": {"enabled": True, "swallow": True}, "layout": FILL}
    return screen(name, comment, [mask, box])


def popup_close(size):
    return {"kind": "Button", "name": "btnClose", "normal": "btnClose.png", "size": [60, 60],
            "position": [size[0] - 30, size[1] - 30]}


def tabs(count):
    return [fit(button(f"btnLab{i + 1}", (90 + 160 * i, 835), (150, 56), "button2.png", titleSize=22))
            for i in range(count)]


def caption(key, y):
    return [text(f"lab{key}Title", (40, y), 24, GREY, anchor=(0, 0.5)),
            text(f"lab{key}", (330, y), 24, anchor=(0, 0.5))]


def gift_page():
    rows = []
    for i, key in enumerate(["Level", "Score", "Exp", "Contrib", "Dedicate"]):
        rows += caption(key, 750 - 48 * i)
    gift_box = panel("pnlGiftBox", (20, 280), (600, 220), [
        text("labGiftTitle", (300, 200), 24, GOLD),
        panel("pnlGift", (10, 10), (580, 170), []),
    ], bg="popupBg.png")
    return panel("lay1", (0, 0), (640, 790), rows + [
        gift_box,
        fit(button("btnAllGift", (490, 540), (200, 56), "btnBlue.png")),
        fit(button("btnClaim", (180, 190), (220, 70))),
        fit(button("btnUpgrade", (460, 190), (220, 70), "btnBlue.png")),
    ])


def item_row():
    return panel("itemRow", (0, 0), (600, 150), [
        image("imgRowBg", (300, 75), "popupBg.png", (600, 146)),
        image("imgFrame", (70, 85), "gWhite.png"),
        image("imgIcon", (70, 85), "box.png"),
        text("labName", (130, 125), 24, anchor=(0, 0.5)),
        text("labCount", (70, 25), 20, GREY),
        text("labDesc", (130, 105), 20, GREY, anchor=(0, 1), hAlign="left"),
        fit(button("btnDistribute", (535, 75), (110, 56))),
    ])


def items_page():
    return panel("lay2", (0, 0), (640, 790), [
        text("labTip", (320, 760), 22, GREY, anchor=(0.5, 1), hAlign="center"),
        listview("list2", (320, 690), (600, 600), [item_row()]),
        fit(button("btnNews", (540, 45), (160, 56), "btnBlue.png")),
    ], visible=False)


def rules_page():
    return panel("lay3", (0, 0), (640, 790), [
        fit(button("btnRules", (160, 400), (200, 60), "btnBlue.png")),
        fit(button("btnWorld", (480, 400), (200, 60), "btnBlue.png")),
    ], visible=False)


def welfare_layer():
    children = tabs(3) + [gift_page(), items_page(), rules_page()]
    return screen("LegoinWelfareLayer", "The legion welfare: the day's gift by the welfare building's level, its "
                  "claim and upgrade, and the legion's items the leader hands out.",
                  [backdrop(), fill_height(body(children), [page("lay2", "list2")], ["lay1", "lay3"]), title_bar(),
                   close_button()])


def gift_list():
    size = (600, 800)
    return popup("Popup09", "Every welfare gift, one row per welfare-building level.", size, [
        text("labTitle", (300, 770), 30, GOLD, outline=OUTLINE),
        listview("list", (300, 730), (560, 700), []),
        popup_close(size),
    ])


def rules():
    size = (560, 520)
    heads = [text(f"labHead{i + 1}", (70 + 140 * i, 250), 22, GREY) for i in range(4)]
    return popup("Popup10", "The welfare rules.", size, [
        text("labTitle", (280, 480), 30, GOLD, outline=OUTLINE),
        text("labRules", (30, 430), 22, anchor=(0, 1), wrapWidth=500, hAlign="left"),
        *heads,
        popup_close(size),
    ])


def member_row():
    return panel("memberRow", (0, 0), (520, 100), [
        image("imgRowBg", (260, 50), "popupBg.png", (520, 96)),
        image("imgHead", (55, 50), "small_1.png", scale=0.8),
        text("labName", (115, 72), 24, anchor=(0, 0.5)),
        text("labContrib", (115, 40), 20, anchor=(0, 0.5)),
        text("labWarContrib", (115, 14), 20, anchor=(0, 0.5)),
        fit(button("btnChoose", (445, 50), (120, 56))),
    ])


def member_choice():
    size = (560, 760)
    return popup("PopupDistributionMember", "The member who gets a legion item.", size, [
        text("labTitle", (280, 725), 30, GOLD, outline=OUTLINE),
        listview("list", (280, 680), (520, 650), [member_row()]),
        popup_close(size),
    ])


def count_choice():
    size = (520, 440)
    return popup("PopupInputDistributeDetail", "How many of a legion item a member gets.", size, [
        text("labTitle", (260, 405), 30, GOLD, outline=OUTLINE),
        text("labTip", (260, 340), 22, GREY, wrapWidth=440, hAlign="center"),
        text("labCount", (260, 270), 30),
        {"kind": "Button", "name": "btnSub", "normal": "btnMinus.png", "size": [60, 60], "position": [55, 200]},
        {"kind": "Slider", "name": "slider", "bar": "slider_bar.png", "progressBar": "slider_progress.png",
         "ball": "slider_ball.png", "imageSource": "frame", "size": [320, 24], "position": [260, 200],
         "percent": 0},
        {"kind": "Button", "name": "btnAdd", "normal": "btnPlus.png", "size": [60, 60], "position": [465, 200]},
        fit(button("btnSure", (260, 80), (220, 70))),
        popup_close(size),
    ])


def news_row():
    return panel("newsRow", (0, 0), (600, 64), [
        image("imgRowBg", (300, 32), "popupBg.png", (600, 62)),
        text("labTime", (70, 32), 18, GREY, hAlign="center"),
    ])


def news_layer():
    children = tabs(2) + [
        text("labHeadTime", (70, 780), 22, GOLD),
        text("labHeadEvent", (350, 780), 22, GOLD),
        listview("list", (320, 760), (600, 740), [news_row()]),
    ]
    return screen("LegoinNewsLayer", "The legion's military and civil news, newest first.",
                  [backdrop(), fill_height(body(children), ["list"]), title_bar(), close_button()])


def main():
    write_layouts({
        "LegoinWelfareLayer": welfare_layer(),
        "Popup09": gift_list(),
        "Popup10": rules(),
        "PopupDistributionMember": member_choice(),
        "PopupInputDistributeDetail": count_choice(),
        "LegoinNewsLayer": news_layer(),
    })


if __name__ == "__main__":
    main()
