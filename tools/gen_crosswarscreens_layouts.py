#!/usr/bin/env python3
"""Writes the war screens over the war map: the room list, the season notice, the fort details, the troop list,
the troop details and the war news with the battle mails. Run from the repository root:
python3 tools/gen_crosswarscreens_layouts.py
"""
import json
import os
from layoutkit import FILL, OUTLINE, button, fill_height, image, page, panel, screen, text
import layoutkit  # noqa: E402

OUT = os.path.join("res", "layouts")
GREY = (170, 190, 210)
GOLD = (255, 245, 104)
GREEN = (40, 229, 40)
DARK = [23, 23, 23, 255]


def background():
    return {"kind": "Panel", "name": "pnlBg", "size": [640, 960], "anchor": [0, 0], "backgroundColor": DARK,
            "touch": {"enabled": True, "swallow": True}, "layout": FILL}


def listview(name, pos, size, rows, anchor=(0.5, 1), margin=6, **kw):
    node = {"kind": "ListView", "name": name, "size": list(size), "anchor": list(anchor), "position": list(pos),
            "direction": "vertical", "itemsMargin": margin, "gravity": "center", "children": rows}
    node.update(kw)
    return node


def title_bar(name="btnTitle"):
    return {"kind": "Button", "name": name, "normal": "titleBar.png", "scale9": True, "size": [640, 90],
            "anchor": [0.5, 1], "layout": {"top": 0, "centerX": True},
            "children": [text("labTitle", (320, 45), 30, outline=OUTLINE)]}


def close_button():
    return {"kind": "Button", "name": "btnClose", "normal": "btnClose.png", "size": [72, 72], "anchor": [1, 1],
            "layout": {"top": 9, "right": 10}}


def code_frame(title_y=915):
    """The frame of the war screens: the title picture that closes the screen and the return button."""
    return [
        {"kind": "Button", "name": "gTitle", "normal": "gTitle.png", "imageSource": "frame", "size": [360, 70],
         "anchor": [0.5, 0.5], "layout": {"top": 10, "centerX": True},
         "children": [text("labTitle", (180, 35), 30, GOLD, outline=OUTLINE)]},
        {"kind": "Button", "name": "btnReturn", "normal": "buttonReturn1.png", "imageSource": "frame",
         "size": [80, 70], "anchor": [0, 1], "layout": {"top": 10, "left": 10}},
    ]


def details_button(name, pos):
    return button(name, pos, (64, 64), "button5.png", title=False, imageSource="frame",
                  children=[image("imgMark", (32, 32), "gwordi.png")])


def body(children, top=90, height=870):
    return {"kind": "Panel", "name": "pnlBody", "size": [640, height], "anchor": [0.5, 1],
            "layout": {"top": top, "centerX": True}, "children": children}


def select_room():
    room = panel("roomItem", (0, 0), (600, 150), [
        image("imgBg", (300, 75), "SectionBar_08_V2.png", (600, 150), imageSource="file"),
        text("labStatus", (300, 110), 26, outline=OUTLINE),
        text("labTime", (300, 40), 24, GREEN),
    ])
    empty = panel("emptyItem", (0, 0), (600, 150), [text("labEmpty", (300, 75), 26, GREY)])
    return screen("CrossWarSelectRoom", "The war rooms: a row per room with its state, countdown and time.", [
        background(),
        fill_height(body([listview("list", (320, 850), (600, 830), [room, empty])]), ["list"]),
        title_bar(), close_button(),
    ])


def popup_notice():
    size = (500, 400)
    mask = {"kind": "Panel", "name": "pnlMask", "size": [640, 960], "anchor": [0, 0],
            "backgroundColor": [0, 0, 0, 150], "touch": {"enabled": True, "swallow": True}, "layout": FILL}
    box = panel("pnlPopup", (320, 480), size, [
        text("labTitle", (250, 360), 30, GOLD, outline=OUTLINE),
        text("labContent", (250, 220), 24, anchor=(0.5, 0.5), wrapWidth=440, hAlign="center"),
        button("btnClose", (130, 60), (180, 64), "btnBlue.png", titleFitWidth=160),
        button("btnGo", (370, 60), (180, 64), titleFitWidth=160),
    ], anchor=(0.5, 0.5), bg="popupBg.png", layout={"centerX": True, "centerY": True})
    return screen("CrossWarPopupNotice", "The war season notice of the start-up queue.", [mask, box])


def fort_details():
    row = panel("troopItem", (0, 0), (600, 130), [
        image("imgRowBg", (300, 65), "panel3.png", (600, 126)),
        image("icon", (65, 65), "small_1.png", imageSource="file", scale=0.9),
        text("name", (130, 95), 24, anchor=(0, 0.5)),
        text("guildName", (130, 60), 20, GREY, anchor=(0, 0.5)),
        text("txPower", (130, 25), 20, GOLD, anchor=(0, 0.5)),
        text("power", (250, 25), 20, anchor=(0, 0.5)),
        button("btnMove", (470, 65), (120, 56), "btnBlue.png", titleFitWidth=104, titleSize=22),
        details_button("btnInfo", (560, 65)),
    ])
    info = panel("PanelInfo", (20, 640), (600, 200), [
        text("txCurGuild", (20, 160), 24, GREY, anchor=(0, 0.5)),
        text("labCurGuild", (200, 160), 24, GREEN, anchor=(0, 0.5)),
        text("txTroopNum", (20, 110), 24, GREY, anchor=(0, 0.5)),
        text("labTroopNum", (200, 110), 24, GREEN, anchor=(0, 0.5)),
        text("txGuildLv", (20, 60), 24, GREY, anchor=(0, 0.5)),
        text("labGuildLv", (200, 60), 24, anchor=(0, 0.5)),
        button("btnAttack", (480, 60), (200, 64), titleFitWidth=180),
    ], bg="popupBg.png")
    header = panel("Panel_1", (20, 580), (600, 50), [text("labTroo", (300, 25), 24, GOLD)])
    return screen("CrossWarMilitaryBaseInfoLayer", "A fort's holder and holding troops, with attack, move "
                  "and details.", [
                      background(),
                      fill_height(body([info, header, listview("ListView", (320, 570), (600, 550), [row])]),
                                  ["ListView"]),
                      title_bar(), close_button(),
                  ])


def troop_list():
    row = panel("troopRow", (0, 0), (630, 148), [
        image("imgRowBg", (315, 74), "panel3.png", (630, 148)),
        image("imgTarget", (60, 74), "goldenAim.png", scale=0.8),
        text("labFort", (120, 115), 24, GREEN, anchor=(0, 0.5)),
        text("labGuild", (260, 115), 22, (255, 66, 0), anchor=(0, 0.5)),
        image("imgBarBg", (120, 70), "gl_barBg.png", (360, 26), anchor=[0, 0.5]),
        image("imgBar", (122, 70), "gl_bar.png", (356, 22), anchor=[0, 0.5]),
        text("labTime", (120, 30), 24, anchor=(0, 0.5)),
        details_button("btnInfo", (580, 100)),
        button("btnMove", (540, 40), (120, 56), "button5.png", titleFitWidth=104, titleSize=22, scale9=True,
               imageSource="frame"),
    ], visible=False)
    place = panel("listNode", (5, 20), (630, 820), [])
    return screen("CrossWarTroopList", "The player's troops of a war room.", [
        background(), fill_height(body([place], top=110, height=850), ["listNode"]), *code_frame(), row,
    ])


def troop_details():
    lines = []
    for i in range(5):
        y = 780 - 50 * i
        lines += [text(f"txLine{i + 1}", (60, y), 24, GOLD, anchor=(0, 0.5)),
                  text(f"labLine{i + 1}", (300, y), 24, GREEN, anchor=(0, 0.5))]
    box = panel("pnlLines", (20, 500), (600, 330), [], bg="popupBg.png")
    troops = {"kind": "Node", "name": "troopsNode", "position": [320, 260]}
    return screen("CrossWarTroopsDetailsLayer", "One war troop: legion, name, tanks, time left, server and its "
                  "formation.", [background(), body([box, *lines, troops], height=870), *code_frame()])


def military():
    news_row = panel("newsRow", (0, 0), (560, 100), [
        image("imgLine", (280, 2), "bar2.png", (330, 4), scale=[1.6, 1]),
        text("labTime", (65, 50), 20, GREY, hAlign="center"),
    ])
    mail_row = panel("mailRow", (0, 0), (600, 155), [
        image("imgRowBg", (300, 77), "panel3.png", (600, 150)),
        image("imgEnvelope", (65, 77), "envelope_fold.png"),
        text("labTitle", (120, 115), 24, GOLD, anchor=(0, 0.5)),
        text("labResult", (120, 77), 22, GREEN, anchor=(0, 0.5)),
        text("labTime", (120, 38), 20, GREY, anchor=(0, 0.5)),
        details_button("btnDetails", (550, 77)),
    ])
    news = panel("pnlNews", (20, 20), (600, 720), [
        listview("newsList", (300, 710), (580, 700), [news_row], margin=0),
    ], bg="gmenubg.png")
    tabs = [button(f"btnTab{i + 1}", (180 + 280 * i, 790), (250, 72), "button2.png", titleFitWidth=230)
            for i in range(2)]
    return screen("CrossWarMilitaryLayer", "A war room's news and the player's battle mails of the room.", [
        background(),
        image("gupBg", (320, 960), "gupBg.png", (640, 120), anchor=[0.5, 1], layout={"top": 0, "centerX": True}),
        fill_height(body([*tabs, news, listview("mailList", (320, 740), (600, 720), [mail_row], visible=False)],
                         top=110, height=850), [page("pnlNews", "newsList"), "mailList"]),
        *code_frame(),
    ])


def main():
    for layout in (select_room(), popup_notice(), fort_details(), troop_list(), troop_details(), military()):
        name = layout["root"]["name"]
        with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as f:
            layoutkit.dump(layout, f, __file__)
            f.write("\n")


if __name__ == "__main__":
    main()
