#!/usr/bin/env python3
"""Writes the castle panel: holder and stage, holding, NPC attack and hand-in countdowns, output items, the two
levy slots and the garrison rows. Run from the repository root: python3 tools/gen_castlepanel_layouts.py
"""
import json
import os
from layoutkit import OUTLINE, backdrop, button, close_button, image, panel, reach_bottom, screen, text
import layoutkit  # noqa: E402

OUT = os.path.join("res", "layouts")
GREY = (170, 190, 210)
GREEN = (90, 230, 110)
GOLD = (255, 220, 90)
W = 620


def bar(name, pos, width):
    return image(name + "Bg", pos, "barBg.png", (width, 20), anchor=[0, 0.5], children=[
        {"kind": "LoadingBar", "name": name, "image": "bar.png", "imageSource": "frame", "scale9": True,
         "size": [width, 20], "position": [width / 2, 10], "percent": 0}])


def caption(name, y, x=20):
    return text(name, (x, y), 24, GREY, anchor=(0, 0.5))


def info_section():
    rows = []
    for i, key in enumerate(["Holder", "Level", "Garrison", "Tribute", "NextOutput"]):
        y = 290 - 44 * i
        rows += [caption(f"lab{key}Title", y), text(f"lab{key}", (250, y), 24, GREEN, anchor=(0, 0.5))]
    rows += [caption("labStageTitle", 70), text("labStage", (20, 36), 22, GOLD, anchor=(0, 0.5))]
    atk = button("btnAtk", (530, 230), (140, 110), "button9.png", titleSize=26)
    atk["children"] = [image("imgAtk", (70, 55), "castleAttack.png")]
    return panel("pnlInfo", (0, 0), (W, 320), rows + [atk])


def timer_section(key, height=96):
    return panel(f"pnl{key}", (0, 0), (W, height), [
        caption(f"lab{key}Title", height - 28),
        text(f"lab{key}Time", (W - 20, height - 28), 24, GREEN, anchor=(1, 0.5)),
        bar(f"bar{key}", (20, 26), W - 40),
    ])


def output_item(i):
    return panel(f"item{i}", (0, 0), (140, 190), [
        image("imgFrame", (70, 130), "gWhite.png"),
        image("imgIcon", (70, 130), "box.png"),
        image("imgNumBg", (70, 92), "barBg.png", (90, 26)),
        text("labNum", (70, 92), 20),
        text("labName", (70, 60), 20, anchor=(0.5, 1), hAlign="center"),
    ], anchor=(0.5, 0))


def output_section():
    items = [output_item(i + 1) for i in range(4)]
    for k, node in enumerate(items):
        node["position"] = [W / 2 + 145 * (k - 1.5), 0]
    return panel("pnlOutput", (0, 0), (W, 240), [caption("labOutputTitle", 215)] + items)


def levy_slot(i):
    own = panel("pnlOwn", (120, 0), (300, 150), [
        text("labLoad", (0, 120), 22, anchor=(0, 0.5)),
        text("labTimeTitle", (0, 85), 22, GREY, anchor=(0, 0.5)),
        text("labTime", (150, 85), 22, GREEN, anchor=(0, 0.5)),
        bar("barLevy", (0, 50), 270),
        text("labOwnRate", (0, 18), 20, GOLD, anchor=(0, 0.5)),
    ])
    other = panel("pnlOther", (120, 0), (300, 150), [
        text("labName", (0, 120), 22, anchor=(0, 0.5)),
        text("labStageLine", (0, 80), 20, GOLD, anchor=(0, 0.5)),
        text("labYieldLine", (0, 40), 20, GREY, anchor=(0, 0.5)),
    ])
    return panel(f"lay1Item{i + 1}", (10, 170 - 170 * i), (600, 160), [
        image("imgSlotBg", (300, 80), "popupBg.png", (600, 156)),
        image("imgIcon", (60, 80), "castleLevy_1.png"),
        own, other,
        button("btnattack", (524, 80), (120, 56), "btnYellow.png", titleSize=22),
        button("btnback", (524, 80), (120, 56), "btnBlue.png", titleSize=22),
        {"kind": "Button", "name": "btnInfo", "normal": "btnInfo.png", "size": [56, 56], "position": [524, 80]},
    ])


def garrison_row():
    head = image("imgHead", (60, 55), "small_1.png", children=[
        image("imgSubPhoto", (48, 60), "headGift1.png", scale=0.6, visible=False)])
    return panel("garrisonRow", (0, 0), (600, 110), [
        image("imgRowBg", (300, 55), "popupBg.png", (600, 106)),
        head,
        text("labName", (130, 75), 24, anchor=(0, 0.5)),
        text("labCaption", (130, 35), 22, GOLD, anchor=(0, 0.5), outline=OUTLINE),
        text("labCount", (370, 35), 22, anchor=(0, 0.5)),
        {"kind": "Button", "name": "btnInfo", "normal": "btnInfo.png", "size": [56, 56], "position": [550, 55]},
    ], touch={"enabled": True, "swallow": False})


def castle_panel():
    title = {"kind": "Button", "name": "btnTitle", "normal": "titleBar.png", "scale9": True, "size": [640, 90],
             "anchor": [0.5, 1], "layout": {"top": 0, "centerX": True},
             "children": [text("Text_1", (320, 45), 30, outline=OUTLINE)]}
    rows = [
        info_section(),
        timer_section("Hold"),
        timer_section("Npc"),
        timer_section("HandIn"),
        output_section(),
        panel("pnlLevyCaption", (0, 0), (W, 44), [caption("labLevy", 22)]),
        panel("LevyItem", (0, 0), (W, 340), [levy_slot(0), levy_slot(1)]),
        panel("pnlGarrisonCaption", (0, 0), (W, 44), [caption("labGarrisonList", 22)]),
        garrison_row(),
    ]
    lv = {"kind": "ListView", "name": "lvMain", "size": [W, 856], "anchor": [0.5, 1],
          "layout": {"top": 96, "centerX": True}, "direction": "vertical", "itemsMargin": 8, "children": rows}
    return screen("SuperCastleLayer", "The castle panel (tools/gen_castlepanel_layouts.py).",
                  [backdrop(), reach_bottom(lv), title, close_button()])


def main():
    path = os.path.join(OUT, "SuperCastleLayer.json")
    with open(path, "w", encoding="utf-8") as f:
        layoutkit.dump(castle_panel(), f, __file__)
        f.write("\n")
    print("wrote", path)


if __name__ == "__main__":
    main()
