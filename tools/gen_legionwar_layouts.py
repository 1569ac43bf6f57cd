#!/usr/bin/env python3
"""Writes the legion war building (war entries, war reports, war contribution ranking) and the super-castle
war panel. Run from the repository root: python3 tools/gen_legionwar_layouts.py
"""
import json
import os
from layoutkit import (FILL, OUTLINE, backdrop, body, button, close_button, fill_height, image, page, panel, screen,
                       text)
import layoutkit  # noqa: E402

OUT = os.path.join("res", "layouts")
GREY = (170, 190, 210)
GOLD = (255, 220, 90)


def listview(name, pos, size, rows, anchor=(0.5, 1), margin=6):
    return {"kind": "ListView", "name": name, "size": list(size), "anchor": list(anchor), "position": list(pos),
            "direction": "vertical", "itemsMargin": margin, "children": rows}


def fit(node, margin=16):
    node["titleFitWidth"] = node["size"][0] - margin
    return node


def title_bar():
    return {"kind": "Button", "name": "btnTitle", "normal": "titleBar.png", "scale9": True, "size": [640, 90],
            "anchor": [0.5, 1], "layout": {"top": 0, "centerX": True},
            "children": [text("Text_1", (320, 45), 30, outline=OUTLINE)]}


def tabs():
    # 140 apart from the left, so the reports and ranking tabs stand where the screen's guide points.
    names = ["btnLabFight", "btnLabReport", "btnLabRank"]
    return [fit(button(n, (110 + 140 * i, 835), (134, 56), "button2.png", titleSize=22)) for i, n in enumerate(names)]


def entry_row():
    return panel("lay1Item", (0, 0), (600, 200), [
        image("imgRowBg", (300, 100), "popupBg.png", (600, 196)),
        image("imgBg", (300, 100), "SectionBar_07_V2.png"),
        text("labTitle", (300, 100), 28, GOLD, outline=OUTLINE),
    ])


def entries_page():
    return panel("lay1", (0, 0), (640, 790), [
        listview("list", (320, 770), (600, 740), [entry_row()], margin=16),
    ])


def report_row():
    return panel("lay2Item", (0, 0), (600, 124), [
        image("imgRowBg", (300, 62), "popupBg.png", (600, 120)),
        image("imgIcon", (60, 62), "envelope_fold.png"),
        text("labTitle", (115, 112), 22, GOLD, anchor=(0, 1), hAlign="left"),
        text("labTime", (115, 20), 18, GREY, anchor=(0, 0.5)),
        {"kind": "Button", "name": "btnInfo", "normal": "btnInfo.png", "size": [56, 56], "position": [555, 62]},
    ])


def reports_page():
    return panel("lay2", (0, 0), (640, 790), [
        listview("reportList", (320, 770), (600, 660), [report_row()]),
        text("txMailTips", (20, 60), 20, GREY, anchor=(0, 0.5)),
        fit(button("btnMailTips", (330, 60), (140, 56), "button3.png", titleSize=22)),
        fit(button("btnDeleteAll", (530, 60), (180, 60), "btnBlue.png")),
    ], visible=False)


def rank_row():
    return panel("lay3Item", (0, 0), (600, 64), [
        image("imgRowBg", (300, 32), "popupBg.png", (600, 60)),
        image("imgRank", (70, 32), "wh_rankfirst.png", visible=False),
        text("labRank", (70, 32), 22),
        text("labName", (230, 32), 22),
        text("labLevel", (380, 32), 22),
        text("labContrib", (520, 32), 22, GOLD),
    ])


def ranks_page():
    heads = [text(f"labRankHead{i + 1}", (x, 22), 22, GOLD) for i, x in enumerate((70, 230, 380, 520))]
    switch = {"kind": "Button", "name": "btnSwitch", "normal": "button_switch.png", "imageSource": "frame",
              "size": [90, 36], "rotation": 90, "position": [0, 380],
              "children": [image("imgArrow", (45, 18), "downarrow.png", rotation=-90)]}
    side = panel("dirList", (0, 0), (130, 760), [
        fit(button("btnModel", (65, 700), (120, 60), "button1.png", titleSize=22), 8),
    ], bg="popupBg.png")
    return panel("lay3", (0, 0), (640, 790), [
        panel("imgRankHead", (20, 730), (600, 44), heads, bg="popupBg.png"),
        listview("rankList", (320, 720), (600, 700), [rank_row()], margin=4),
        side,
        switch,
    ], visible=False)


def instance_layer():
    children = tabs() + [entries_page(), reports_page(), ranks_page()]
    return screen("LegoinInstanceLayer", "The legion war building: the wars' entries, the legion war reports and "
                  "the members' war contribution ranking.",
                  [backdrop(), fill_height(body(children), [page("lay1", "list"), page("lay2", "reportList"),
                                                            page("lay3", "rankList")]), title_bar(), close_button()])


def row(key, y):
    return [text(f"lab{key}Head", (40, y), 24, GREY, anchor=(0, 0.5)),
            text(f"lab{key}", (200, y), 24, anchor=(0, 0.5))]


def war_layer():
    size = (600, 760)
    rows = []
    for i, key in enumerate(["Phase", "Holder", "Troops", "Own"]):
        rows += row(key, 600 - 50 * i)
    box = panel("pnlPopup", (320, 480), size, [
        {"kind": "Button", "name": "btnTitle", "normal": "titleBar.png", "scale9": True, "size": [600, 80],
         "position": [300, 720], "children": [text("Text_1", (300, 40), 30, outline=OUTLINE)]},
        {"kind": "Button", "name": "btnClose", "normal": "btnClose.png", "size": [60, 60], "position": [565, 720]},
        {"kind": "Button", "name": "btnInfo", "normal": "btnInfo.png", "size": [56, 56], "position": [45, 720]},
        *rows,
        text("labTimeDesc", (40, 400), 22, GREY, anchor=(0, 0.5)),
        text("labTime", (560, 400), 24, GOLD, anchor=(1, 0.5), text="00m00s"),
        image("imgBarBg", (300, 360), "barBg.png", (520, 24)),
        image("timeBar", (40, 360), "slider_progress.png", (520, 20), anchor=[0, 0.5]),
        fit(button("btnGoIn", (160, 270), (200, 64))),
        fit(button("btnShowReport", (440, 270), (200, 64), "btnBlue.png")),
        fit(button("btnExchange", (160, 180), (200, 64), "btnBlue.png")),
        fit(button("btnWelfare", (440, 180), (200, 64), "btnBlue.png")),
        button("btnRank", (160, 80), (200, 72), "btnBlue.png", titleSize=22),
        {"kind": "Button", "name": "btnChat", "normal": "btnBlue.png", "scale9": True, "size": [200, 72],
         "position": [440, 80], "children": [image("imgChat", (100, 36), "chatting.png")]},
    ], anchor=(0.5, 0.5), bg="popupBg.png")
    mask = {"kind": "Panel", "name": "Panel_1", "size": [640, 960], "anchor": [0, 0],
            "backgroundColor": [0, 0, 0, 150], "touch": {"enabled": True, "swallow": True}, "layout": FILL}
    return screen("GuildWarLayer", "The super-castle war panel: phase, countdown and bar, holder and troops, and "
                  "the ways to the castle and the war's legion screens.", [mask, box])


def main():
    files = {"LegoinInstanceLayer": instance_layer(), "GuildWarLayer": war_layer()}
    for name, layout in files.items():
        with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as f:
            layoutkit.dump(layout, f, __file__)
            f.write("\n")


if __name__ == "__main__":
    main()
