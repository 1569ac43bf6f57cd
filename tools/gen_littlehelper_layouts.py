#!/usr/bin/env python3
"""Writes the little helper's menu layout into res/layouts/. The menu's body "popRoot" holds the title, the tip
line and six goal buttons in two columns; "mask" dims the screen around it and closes the menu when tapped.

Run from the repository root: python3 tools/gen_littlehelper_layouts.py
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from layoutkit import FILL, OUTLINE, button, image, text  # noqa: E402
import layoutkit  # noqa: E402

OUT = "res/layouts"
GOLD = (255, 230, 150)
BODY_W, BODY_H = 560, 560


def write(name, root, comment):
    with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as f:
        layoutkit.dump({"version": 1, "comment": comment, "root": root}, f, __file__)
        f.write("\n")


def menu():
    buttons = []
    for i in range(6):
        col, row = i % 2, i // 2
        buttons.append(button("btn%d" % (i + 1), (160 + col * 240, 330 - row * 110), size=(180, 80),
                              image="btnBlue.png" if i % 2 else "btnYellow.png", imageSource="frame",
                              titleColor=[255, 255, 255]))
    body = {"kind": "Panel", "name": "popRoot", "size": [BODY_W, BODY_H], "anchor": [0.5, 0.5],
            "layout": {"centerX": True, "centerY": True},
            "children": [
                image("imgBody", (BODY_W / 2, BODY_H / 2), "popupBg.png", size=(BODY_W, BODY_H),
                      capInsets=[30, 30, 40, 40]),
                image("imgTop", (BODY_W / 2, BODY_H - 40), "popupTop.png", size=(BODY_W - 40, 50)),
                text("labTitle", (BODY_W / 2, BODY_H - 40), 30, GOLD, outline=OUTLINE),
                text("labTips", (BODY_W / 2, BODY_H - 100), 22, (220, 230, 240), wrapWidth=BODY_W - 60),
            ] + buttons}
    mask = {"kind": "Panel", "name": "mask", "size": [640, 960], "anchor": [0, 0],
            "backgroundColor": [0, 0, 0, 160], "touch": {"enabled": True, "swallow": True}, "layout": FILL}
    root = {"kind": "Panel", "name": "PopupLittleHelper", "size": [640, 960], "anchor": [0, 0],
            "children": [mask, body]}
    write("PopupLittleHelper", root, "The little helper's menu: title, tip line and six goal buttons on the body, "
                                     "the dimmed surroundings that close it; titles are filled in code.")


if __name__ == "__main__":
    menu()
