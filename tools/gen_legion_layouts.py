#!/usr/bin/env python3
"""Writes the legion list and founding page, another legion's card, the legion base and the two empty legion
pages. Run from the repository root:  python3 tools/gen_legion_layouts.py
"""
from layoutkit import (FILL, OUTLINE, backdrop, body, button, close_button, fill_height, image, page, panel,
                       screen, text, write_layouts)

GREY = (170, 190, 210)
GOLD = (255, 220, 90)


def title_bar():
    return {"kind": "Button", "name": "btnTitle", "normal": "titleBar.png", "scale9": True, "size": [640, 90],
            "anchor": [0.5, 1], "layout": {"top": 0, "centerX": True},
            "children": [text("Text_1", (320, 45), 30, outline=OUTLINE)]}


def field(name, pos, size, font=24):
    return {"kind": "TextField", "name": name, "placeholder": "", "fontSize": font, "textColor": [255, 255, 255],
            "placeholderColor": [150, 160, 170], "box": list(size), "position": list(pos), "anchor": [0, 0.5]}


def check(name, pos):
    return {"kind": "CheckBox", "name": name, "position": list(pos), "background": "check_bg.png",
            "cross": "check_mark.png"}


def army_group_layer():
    row = panel("guildRow", (0, 0), (600, 56), [
        image("imgMedal", (45, 28), "wh_rankfirst.png"),
        text("labRank", (45, 28), 24),
        text("labName", (100, 28), 22, anchor=(0, 0.5)),
        text("labLevel", (330, 28), 22),
        text("labMembers", (420, 28), 22),
        text("labPower", (530, 28), 22, GOLD),
        image("imgLine", (300, 1), "rankLine.png", (590, 2)),
    ])
    search = panel("pnlSearch", (20, 740), (600, 60), [
        image("imgSearchBg", (10, 30), "inputBg.png", (380, 52), anchor=[0, 0.5]),
        field("inputSearch", (20, 30), (360, 48)),
        button("btnSearch", (460, 30), (110, 52), "btnBlue.png", title=False,
               children=[image("imgSearch", (55, 26), "legionSearch.png")]),
        button("btnClear", (560, 30), (70, 52), "btnBlue.png", title=False,
               children=[image("imgClear", (35, 26), "legionClear.png")]),
    ])
    list_panel = panel("pnlList", (0, 0), (640, 800), [
        search,
        text("labHeadRank", (65, 715), 22, GREY),
        text("labHeadName", (170, 715), 22, GREY),
        text("labHeadLevel", (350, 715), 22, GREY),
        text("labHeadMembers", (440, 715), 22, GREY),
        text("labHeadPower", (550, 715), 22, GREY),
        {"kind": "ListView", "name": "list", "size": [600, 620], "anchor": [0.5, 1], "position": [320, 695],
         "direction": "vertical", "itemsMargin": 4, "children": [row]},
        text("labListTips", (320, 40), 20, GREY, wrapWidth=600),
    ])
    # The two prices sit beside their boxes: gold beside CBGod, the five resources beside CBRes.
    price_nodes = [image("imgGold", (120, 250), "icon_gold.png", (40, 40)),
                   text("labGoldPrice", (145, 250), 24, anchor=(0, 0.5))]
    res = [("imgDiamond", "legionDiamond.png", "labDiamondPrice"), ("imgIron", "iron.png", "labIronPrice"),
           ("imgOil", "oil.png", "labOilPrice"), ("imgCopper", "cu.png", "labCopperPrice"),
           ("imgSi", "si.png", "labSiPrice")]
    for i, (img, file, lab) in enumerate(res):
        x = 120 + 96 * i
        price_nodes += [image(img, (x, 190), file, (36, 36)), text(lab, (x + 20, 190), 18, anchor=(0, 0.5))]
    create_panel = panel("pnlCreate", (0, 0), (640, 800), [
        panel("pnlForm", (20, 120), (600, 660), [
            text("labNameTitle", (30, 610), 24, GOLD, anchor=(0, 0.5)),
            image("imgNameBg", (30, 550), "inputBg.png", (540, 56), anchor=[0, 0.5]),
            field("inputName", (45, 550), (510, 50)),
            text("labJoinTitle", (30, 470), 24, GOLD, anchor=(0, 0.5)),
            check("CBEasy", (60, 410)), text("labEasy", (90, 410), 22, anchor=(0, 0.5)),
            check("CBHard", (320, 410)), text("labHard", (350, 410), 22, anchor=(0, 0.5)),
            text("labCreateTitle", (30, 350), 24, GOLD, anchor=(0, 0.5)),
            check("CBGod", (60, 250)), check("CBRes", (60, 190)),
            text("labCreateTips", (300, 90), 20, GREY, wrapWidth=540),
        ] + price_nodes, bg="popupBg.png"),
        button("btnCreateGuild", (320, 60), (220, 70)),
    ])
    children = [
        # The founding tab stands where the screen's guide points.
        button("btnTab1", (90, 835), (150, 56), "button2.png", titleSize=22),
        button("btnTab2", (250, 835), (150, 56), "button2.png", titleSize=22),
        list_panel, create_panel,
    ]
    pages = [page("pnlList", "list"), page("pnlCreate", boards=["pnlForm"])]
    return screen("ArmyGroupLayer", "The legions ranked by power, ten at a time, and the form that founds one.",
                  [backdrop(), fill_height(body(children), pages), title_bar(), close_button()])


def other_guild_scan():
    rows = [("labNameT", "labName"), ("labLeaderT", "labLeader"), ("labRankT", "labRank"),
            ("labLevelT", "labLevel"), ("labMembersT", "labMembers"), ("labJoinT", "labJoin"),
            ("labConditionT", "labCondition")]
    children = [image("imgTop", (280, 560), "popupTop.png", (520, 56)),
                text("labTitle", (280, 560), 28, GOLD, outline=OUTLINE)]
    for i, (cap, val) in enumerate(rows):
        y = 490 - 48 * i
        children += [text(cap, (40, y), 22, GREY, anchor=(0, 0.5)),
                     text(val, (200, y), 22, anchor=(0, 0.5) if val != "labCondition" else (0, 1),
                          **({"position": [200, y + 12]} if val == "labCondition" else {}))]
    children += [
        text("labAnnounceT", (40, 130), 22, GREY, anchor=(0, 0.5)),
        text("labAnnounce", (200, 142), 20, anchor=(0, 1), wrapWidth=320),
        button("btnApply", (280, 50), (200, 64)),
        {"kind": "Button", "name": "btnClose", "normal": "btnClose.png", "size": [64, 64],
         "position": [530, 570]},
    ]
    box = panel("pnlPopup", (320, 480), (560, 620), children, anchor=(0.5, 0.5), bg="popupBg.png")
    mask = {"kind": "Panel", "name": "Panel_1", "size": [640, 960], "anchor": [0, 0],
            "backgroundColor": [0, 0, 0, 150], "touch": {"enabled": True, "swallow": True}, "layout": FILL}
    return screen("OtherGuildScan", "Another legion's public card and the request to join it.", [mask, box])


BUILDINGS = [
    # name, centre in the content, size, picture
    ("btnHall", (640, 860), (380, 260), "legionHall.png"),
    ("btnScience", (390, 600), (380, 260), "legionScience.png"),
    ("btnWelfare", (890, 600), (390, 200), "legionWelfare.png"),
    ("btnNews", (400, 1070), (250, 210), "legionNews.png"),
    ("btnShop", (880, 1080), (310, 170), "legionStore.png"),
    ("btnInstance", (640, 380), (340, 260), "legionWar.png"),
]


def legoin_layer():
    inner = [image("imgBg", (0, 0), "legionBaseGround.png", (1280, 1440), anchor=[0, 0], imageSource="file")]
    inner.append(image("imgRoad", (640, 740), "legionRoad.png", (1100, 60), z=1))
    inner.append(image("imgTank", (-34, 985), "legionTank.png", z=1))
    for name, pos, size, pic in BUILDINGS:
        inner.append({"kind": "Button", "name": name, "normal": pic, "size": list(size), "scale9": False,
                      "position": list(pos), "pressedZoom": 0, "z": 2})
    scroll = {"kind": "ScrollView", "name": "scroll", "size": [640, 960], "direction": "none",
              "innerSize": [1280, 1440], "bounce": False, "inertia": False, "touch": False, "layout": FILL,
              "children": inner}
    return {"version": 1, "comment": "The legion's base: six buildings on a large ground, panned and zoomed.",
            "root": {"kind": "Panel", "name": "LegoinLayer", "size": [640, 960], "anchor": [0, 0],
                     "children": [scroll]}}


def empty_page(name, comment):
    scroll = {"kind": "ScrollView", "name": "scroll", "size": [600, 760], "anchor": [0.5, 1],
              "position": [320, 850], "direction": "vertical", "innerSize": [600, 1200], "children": []}
    return screen(name, comment, [backdrop(), body([scroll]), title_bar(), close_button()])


def main():
    write_layouts({
        "ArmyGroupLayer": army_group_layer(),
        "OtherGuildScan": other_guild_scan(),
        "LegoinLayer": legoin_layer(),
        "FieldTrials": empty_page("FieldTrials", "An empty legion page."),
        "LegoinHegemony": empty_page("LegoinHegemony", "An empty legion page."),
    })


if __name__ == "__main__":
    main()
