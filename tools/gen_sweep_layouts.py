#!/usr/bin/env python3
"""Writes the mission info popup's and the sweep window's layouts into res/layouts/. The popup places the
enemy troop view and the reward text where the layout's markers stand; the sweep window fills its log in code.

Run from the repository root: python3 tools/gen_sweep_layouts.py
"""
import json
import os
import layoutkit  # noqa: E402

W, H = 640, 960
OUT = "res/layouts"
FULL = {"left": 0, "right": 0, "top": 0, "bottom": 0, "stretchWidth": True, "stretchHeight": True}
GOLD = (255, 230, 150)


def write(name, root, comment):
    with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as f:
        layoutkit.dump({"version": 1, "comment": comment, "root": root}, f, __file__)
        f.write("\n")


def text(name, pos, size=22, colour=(255, 255, 255), anchor=(0.5, 0.5), **extra):
    node = {"kind": "Text", "name": name, "text": "", "fontSize": size, "textColor": list(colour),
            "position": list(pos), "anchor": list(anchor), "outline": {"color": [0, 0, 0], "size": 2}}
    node.update(extra)
    return node


def button(name, pos, size=(200, 64), image="btnYellow.png"):
    return {"kind": "Button", "name": name, "normal": image, "imageSource": "frame", "scale9": True,
            "size": list(size), "position": list(pos), "title": "", "titleSize": 24,
            "titleFitWidth": size[0] - 16}


def image(name, img, pos, **extra):
    node = {"kind": "Image", "name": name, "image": img, "imageSource": "frame", "position": list(pos)}
    node.update(extra)
    return node


def popup(name, body_h, children):
    """A dimmed backdrop that takes every touch, the dialog body, its title strip and the close mark."""
    top = 480 + body_h / 2
    base = [
        {"kind": "Panel", "name": "Panel_1", "size": [W, H], "anchor": [0, 0], "backgroundColor": [0, 0, 0, 170],
         "touch": {"enabled": True, "swallow": True}, "layout": FULL},
        image("imgBody", "popupBg.png", (320, 480), scale9=True, capInsets=[30, 30, 40, 40], size=[600, body_h]),
        image("imgTop", "popupTop.png", (320, top - 40), scale9=True, size=[560, 50]),
        {"kind": "Button", "name": "btnClose", "normal": "btnClose.png", "imageSource": "frame",
         "size": [64, 64], "position": [588, top - 32]},
    ]
    return {"kind": "Panel", "name": name, "size": [W, H], "anchor": [0, 0], "children": base + children}


def mission_popup():
    body_h = 820
    top = 480 + body_h / 2
    desc = {"kind": "Panel", "name": "layDesc1", "size": [600, 730], "anchor": [0, 0], "position": [20, 70],
            "children": [
                text("textTittle1", (300, 700), 24, GOLD),
                text("textFormation", (30, 660), 22, anchor=(0, 0.5)),
                {"kind": "Node", "name": "troopsPlace", "position": [300, 500]},
                text("textTitle2", (300, 330), 24, GOLD),
                text("labChgRwd1", (120, 305), 22, anchor=(0, 1)),
                {"kind": "CheckBox", "name": "checkBox", "position": [70, 175], "background": "check_bg.png",
                 "cross": "check_mark.png", "imageSource": "frame"},
                text("textDes", (100, 175), 22, anchor=(0, 0.5)),
                text("labDes", (300, 120), 18, (190, 190, 190), wrapWidth=540),
                button("btnChallenge", (160, 45)),
                button("btnHangup", (440, 45), image="btnBlue.png"),
            ]}
    root = popup("Popup05", body_h, [text("labWinTitle", (320, top - 40), 28, GOLD), desc])
    write("Popup05", root, "The mission info popup: name, enemy troop and power, reward text, the skip-battle box, "
                           "challenge and sweep. The troop view and the reward text are placed at their markers.")


def sweep_window():
    body_h = 860
    top = 480 + body_h / 2
    root = popup("PopupSweepResult", body_h, [
        {"kind": "Panel", "name": "upSide", "size": [560, 50], "anchor": [0.5, 0.5], "position": [320, top - 40],
         "children": [text("title", (280, 25), 28, GOLD)]},
        text("tx1", (70, top - 100), 22, anchor=(0, 0.5)),
        image("imgJewel", "jewel.png", (250, top - 100)),
        text("diamondNum", (275, top - 100), 22, (120, 230, 120), anchor=(0, 0.5)),
        {"kind": "ScrollView", "name": "scroll", "size": [440, 580], "anchor": [0, 0], "position": [100, 150],
         "direction": "vertical", "innerSize": [440, 580], "backgroundColor": [0, 0, 0, 90], "clipping": True},
        button("btnStop", (320, 95)),
    ])
    write("PopupSweepResult", root, "The sweep window: the crystal count, the log of the rounds and the stop button; "
                                    "the log's lines are built in code.")


if __name__ == "__main__":
    mission_popup()
    sweep_window()
