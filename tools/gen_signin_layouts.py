#!/usr/bin/env python3
"""Writes the sign-in and growth-fund layouts into res/layouts/: the consecutive sign-in gifts, the cumulative
sign-in calendar and the growth fund. Each list's first row is the template the screen copies.

Run from the repository root: python3 tools/gen_signin_layouts.py
"""
import json
import os
from layoutkit import fill_height, held
import layoutkit  # noqa: E402

W, H = 640, 960
OUT = "res/layouts"
FULL = {"left": 0, "right": 0, "top": 0, "bottom": 0, "stretchWidth": True, "stretchHeight": True}
OUTLINE = {"color": [0, 0, 0], "size": 2}


def write(name, root, comment):
    with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as f:
        layoutkit.dump({"version": 1, "comment": comment, "root": root}, f, __file__)
        f.write("\n")


def text(name, pos, size=22, colour=(255, 255, 255), anchor=(0.5, 0.5), **extra):
    node = {"kind": "Text", "name": name, "text": "", "fontSize": size, "textColor": list(colour),
            "position": list(pos), "anchor": list(anchor), "outline": OUTLINE}
    node.update(extra)
    return node


def button(name, pos, size=(150, 56), img="btnYellow.png", title_size=22):
    return {"kind": "Button", "name": name, "normal": img, "imageSource": "frame", "scale9": True,
            "size": list(size), "position": list(pos), "title": "", "titleSize": title_size,
            "titleColor": [40, 30, 10], "titleFitWidth": size[0] - 14}


def image(name, img, pos, **extra):
    node = {"kind": "Image", "name": name, "image": img, "imageSource": "frame", "position": list(pos)}
    node.update(extra)
    return node


def word(name, img, pos, **extra):
    """A word image: a file chosen by language."""
    node = {"kind": "Image", "name": name, "image": img, "position": list(pos)}
    node.update(extra)
    return node


def reward_button(name, pos, icon):
    """A reward slot: the quality frame as the button, the icon on it."""
    return {"kind": "Button", "name": name, "normal": "gWhite.png", "imageSource": "frame", "size": [80, 80],
            "scale9": True, "position": list(pos), "children": [image("imgIcon", icon, (40, 40), size=[60, 60])]}


def frame(name, title_label="labTitle", extra=None):
    """A full screen: the touch panel, the title bar that closes, the close button."""
    children = [
        {"kind": "Panel", "name": "Panel_1", "size": [W, H], "anchor": [0, 0], "backgroundColor": [14, 20, 30, 255],
         "touch": {"enabled": True, "swallow": True}, "layout": FULL},
        {"kind": "Button", "name": "btnTitle", "normal": "titleBar.png", "imageSource": "frame", "scale9": True,
         "size": [W, 90], "anchor": [0.5, 1], "position": [320, 960], "layout": {"top": 0, "centerX": True},
         "children": [text(title_label, (320, 45), 30, (255, 230, 150))]},
        {"kind": "Button", "name": "btnClose", "normal": "btnClose.png", "imageSource": "frame", "anchor": [1, 1],
         "position": [630, 950], "layout": {"top": 10, "right": 10}},
    ]
    return {"kind": "Panel", "name": name, "size": [W, H], "anchor": [0, 0], "children": children + (extra or [])}


def body(children, height=860):
    """The page under the title; its list takes what a taller phone adds (word pictures are held: their size
    comes with the language)."""
    children = [held(c) if c.get("kind") == "Image" and c.get("imageSource") != "frame" else c for c in children]
    page = {"kind": "Panel", "name": "pnlBody", "size": [W, height], "anchor": [0.5, 1], "position": [320, 870],
            "layout": {"top": 90, "centerX": True}, "children": children}
    return fill_height(page, [c["name"] for c in children if c.get("kind") == "ListView"])


def sign_row(name, row_h, claim_y, step):
    """A day's row: the day label, the run label, the gold and experience slots, the second line's start and the
    claim button. Slots stand `step` apart; the name labels go under them."""
    top = row_h - 30
    line1, line2 = top - 65, top - 65 - 165
    return {"kind": "Panel", "name": name, "size": [600, row_h], "anchor": [0, 0], "backgroundImage": "insideBack1.png",
            "backgroundScale9": True, "children": [
                text("labDay", (20, top), 24, (255, 220, 90), (0, 0.5)),
                text("labRun", (200, top), 20, (40, 229, 40), (0, 0.5)),
                reward_button("btnReward1", (60, line1), "jinbi1.png"),
                reward_button("btnExp", (60 + step, line1), "shengwang.png"),
                {"kind": "Node", "name": "btnReward2", "position": [60, line2]},
                button("btnGet", (520, claim_y), (130, 56))]}


def continue_layer():
    row = sign_row("item", 350, 175, 100)
    extra = [body([
        word("imgHead", "lianxudenglu.png", (320, 800), scale=0.8),
        text("labExplain", (320, 712), 20, (220, 225, 235), wrapWidth=580, hAlign="center"),
        {"kind": "ListView", "name": "lvList", "size": [600, 670], "anchor": [0.5, 1], "position": [320, 685],
         "direction": "vertical", "itemsMargin": 8, "bounce": True, "children": [row]}])]
    write("ContinueLayer", frame("ContinueLayer", extra=extra),
          "The consecutive sign-in gifts: one row per day, eight reward slots and a claim button each.")


def open_service_layer():
    row = sign_row("item", 350, 175, 115)
    extra = [body([
        word("imgHead", "leijidenglu.png", (320, 800), scale=0.8),
        text("labExplain", (320, 712), 20, (220, 225, 235), wrapWidth=580, hAlign="center"),
        {"kind": "ListView", "name": "lvList", "size": [600, 670], "anchor": [0.5, 1], "position": [320, 685],
         "direction": "vertical", "itemsMargin": 8, "bounce": True, "children": [row]}])]
    write("OpenServiceLayer", frame("OpenServiceLayer", extra=extra),
          "The cumulative sign-in calendar: a window of five days, dragged past its ends to move.")


def invest_layer():
    row = {"kind": "Panel", "name": "item", "size": [600, 120], "anchor": [0, 0], "backgroundImage": "insideBack1.png",
           "backgroundScale9": True, "children": [
               text("labLevel", (20, 80), 22, (255, 220, 90), (0, 0.5)),
               text("labNeed", (20, 40), 17, (200, 210, 225), (0, 0.5)),
               text("labReward", (410, 106), 16, (255, 245, 104)),
               {"kind": "Button", "name": "btnAward", "normal": "gWhite.png", "imageSource": "frame",
                "size": [70, 70], "scale9": True, "position": [410, 52],
                "children": [image("imgIcon", "jinbi1.png", (35, 35), size=[52, 52])]},
               button("btnGet", (525, 60), (130, 56))]}
    extra = [body([
        word("imgBg", "underBg.png", (320, 660)),
        word("imgCommand", "commandTop.png", (160, 800), scale=2),
        word("imgFund", "fund.png", (330, 800), scale=2),
        word("imgCoin", "thrCoin.png", (480, 740), scale=2),
        word("imgTip", "develop.png", (160, 740), scale=2),
        word("imgVIP", "VIP2.png", (330, 680), scale=2),
        image("imgGold", "goldcoin.png", (110, 580)),
        text("labPrice", (140, 580), 30, (255, 245, 104), (0, 0.5)),
        button("btnBuy", (330, 580), (150, 56), "btnBlue.png"),
        button("btnGetCoin", (510, 580), (150, 56)),
        {"kind": "ListView", "name": "lvAward", "size": [600, 480], "anchor": [0.5, 1], "position": [320, 525],
         "direction": "vertical", "itemsMargin": 8, "children": [row]}])]
    write("InvestLayer", frame("InvestLayer", extra=extra),
          "The growth fund: the one-time purchase and one gold reward per listed command-centre level.")


if __name__ == "__main__":
    continue_layer()
    open_service_layer()
    invest_layer()
