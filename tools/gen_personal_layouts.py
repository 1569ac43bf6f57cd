#!/usr/bin/env python3
"""Writes the commander's layouts: the commander page with its three tabs, the building card over its
buildings tab, the rank-experience boost and the rename popup. Run from the repository root:
python3 tools/gen_personal_layouts.py
"""
import json
import os
from layoutkit import FILL, OUTLINE, backdrop, close_button, fill_height, image  # noqa: F401
import layoutkit  # noqa: E402

OUT = os.path.join("res", "layouts")
GOLD = (255, 220, 90)
GREY = (170, 190, 210)


def text(name, pos, size=22, colour=(255, 255, 255), anchor=(0, 0.5), **kw):
    node = {"kind": "Text", "name": name, "text": "", "fontSize": size, "textColor": list(colour),
            "position": list(pos), "anchor": list(anchor)}
    node.update(kw)
    return node


def button(name, pos, size=(150, 56), image="btnYellow.png", title=True, **kw):
    node = {"kind": "Button", "name": name, "normal": image, "scale9": True, "size": list(size),
            "position": list(pos)}
    if title:
        node.update({"title": "", "titleSize": 22})
    node.update(kw)
    return node


def bar(name, pos, width=300):
    return image(name + "Bg", pos, "barBg.png", (width, 22), anchor=[0, 0.5], children=[
        {"kind": "LoadingBar", "name": name, "image": "bar.png", "imageSource": "frame", "scale9": True,
         "size": [width, 22], "position": [width / 2, 11], "percent": 0}])


def row(name, height, children):
    return {"kind": "Panel", "name": name, "size": [600, height], "anchor": [0, 0],
            "backgroundImage": "popupBg.png", "backgroundImageSource": "frame", "backgroundScale9": True,
            "touch": {"enabled": True, "swallow": False}, "children": children}


def title_bar(label):
    return {"kind": "Button", "name": "btnTitle", "normal": "titleBar.png", "scale9": True, "size": [640, 90],
            "anchor": [0.5, 1], "layout": {"top": 0, "centerX": True},
            "children": [text(label, (320, 45), 30, anchor=(0.5, 0.5), outline=OUTLINE)]}


def stat_row(name, extra=()):
    return row(name, 130, [
        image("imgIcon", (60, 65), "gWhite.png"),
        text("labTitle", (120, 100), 24, GOLD),
        text("labLine", (120, 65), 20, GREY),
        text("labCaption", (120, 30), 20),
        text("labValue", (250, 30), 20, GOLD),
        *extra,
        button("btnInfo", (430, 65), (60, 56), "btnBlue.png", title=False,
               children=[text("labMark", (30, 28), 30, anchor=(0.5, 0.5), text="?")]),
        button("btnAction", (530, 65), (120, 56), titleFitWidth=110),
    ])


def personal_info_layer():
    commander = row("itemCommander", 250, [
        button("btnHead", (80, 170), (120, 120), "gWhite.png", title=False, children=[
            image("imgHead", (60, 60), "big_2.png", (110, 110))]),
        text("labName", (160, 220), 26, GOLD),
        image("imgSex", (300, 220), "Male_V2.png"),
        text("labPos", (330, 220), 20, GREY),
        text("labId", (160, 188), 20, GREY),
        text("labRename", (480, 220), 22, (40, 229, 40)),
        text("labLevel", (160, 155), 22),
        text("labVip", (260, 155), 22, GOLD),
        text("labPowerCap", (330, 155), 20, GREY),
        text("labPower", (445, 155), 20, GOLD),
        text("labGuildCap", (160, 122), 20, GREY),
        text("labGuild", (250, 122), 20),
        text("labProspCap", (380, 122), 20, GREY),
        text("labProsp", (500, 122), 20),
        text("labExpCap", (16, 70), 18, GREY),
        bar("barExp", (122, 70), 290),
        text("labExp", (267, 70), 18, anchor=(0.5, 0.5)),
        text("labEnergyCap", (16, 28), 18, GREY),
        bar("barEnergy", (122, 28), 290),
        text("labEnergy", (267, 28), 18, anchor=(0.5, 0.5)),
        button("btnEnergy", (520, 40), (120, 56)),
    ])
    rank_exp = stat_row("itemRankExp", [bar("barRank", (120, 65), 260)])
    info = {"kind": "ListView", "name": "lay1", "size": [600, 700], "anchor": [0.5, 1], "position": [320, 770],
            "direction": "vertical", "itemsMargin": 6,
            "children": [commander, stat_row("itemRank"), stat_row("itemProsperity"), stat_row("itemLeadership"),
                         rank_exp]}
    skill = row("skillRow", 110, [
        image("imgIcon", (60, 55), "mingzhongjiacheng.png", (80, 80)),
        text("labName", (120, 80), 24, (244, 221, 10)),
        text("labLevel", (300, 80), 24, (244, 221, 10)),
        text("labEffect", (120, 35), 20, GREY),
        button("btnInfo", (430, 55), (60, 56), "btnBlue.png", title=False,
               children=[text("labMark", (30, 28), 30, anchor=(0.5, 0.5), text="?")]),
        button("btnUpgrade", (530, 55), (110, 56)),
    ])
    skills = {"kind": "ListView", "name": "lay2", "size": [600, 700], "anchor": [0.5, 1], "position": [320, 770],
              "direction": "vertical", "itemsMargin": 6, "visible": False, "children": [skill]}
    building = row("buildRow", 120, [
        image("imgIcon", (60, 60), "gWhite.png"),
        text("labTitle", (120, 90), 24, GOLD),
        image("imgClock", (130, 45), "clock.png", scale=0.6),
        text("labTime", (150, 45), 20, GOLD),
        image("barFrame", (120, 20), "barBg.png", (250, 18), anchor=[0, 0.5], children=[
            # Full, grown from the left by its horizontal scale as the upgrade runs.
            {"kind": "LoadingBar", "name": "bar", "image": "bar.png", "imageSource": "frame", "scale9": True,
             "size": [250, 18], "anchor": [0, 0.5], "position": [0, 9], "percent": 100, "scale": [0, 1]}]),
        {"kind": "Panel", "name": "pnlUpgrade", "size": [220, 110], "anchor": [0, 0], "position": [380, 5],
         "children": [button("btnUpgrade", (70, 55), (120, 56)),
                      button("btnInfo", (180, 55), (64, 56), "btnBlue.png", title=False,
                             children=[text("labMark", (32, 28), 30, anchor=(0.5, 0.5), text="?")])]},
        {"kind": "Panel", "name": "pnlRunning", "size": [220, 110], "anchor": [0, 0], "position": [380, 5],
         "visible": False,
         "children": [button("btnSpeed", (56, 55), (110, 56), children=[
                          image("imgGold", (30, 28), "icon_gold.png", scale=0.5)]),
                      button("btnCancel", (162, 55), (100, 56), "btnBlue.png", titleFitWidth=90)]},
    ])
    buildings = {"kind": "ListView", "name": "lay3", "size": [600, 620], "anchor": [0.5, 1],
                 "position": [320, 770], "direction": "vertical", "itemsMargin": 6, "visible": False,
                 "children": [building]}
    tabs = [button(f"btnTab{k}", (120 + 200 * (k - 1), 815), (180, 60), "button2.png", titleFitWidth=170)
            for k in (1, 2, 3)]
    bottom1 = {"kind": "Panel", "name": "pnlBottom1", "size": [640, 60], "anchor": [0, 0], "position": [0, 0],
               "children": []}
    bottom2 = {"kind": "Panel", "name": "pnlBottom2", "size": [640, 60], "anchor": [0, 0], "position": [0, 0],
               "visible": False,
               "children": [text("labBooks", (30, 30), 22), button("btnShop", (540, 30), (140, 52))]}
    bottom3 = {"kind": "Panel", "name": "pnlBottom3", "size": [640, 140], "anchor": [0, 0], "position": [0, 0],
               "visible": False, "backgroundColor": [30, 36, 46, 255],
               "children": [button("btnSlide", (580, 110), (80, 50), "btnBlue.png", title=False, children=[
                                image("imgDown", (40, 25), "arrow_down_yellow.png")]),
                            button("btnBack", (580, 110), (80, 50), "btnBlue.png", title=False, visible=False,
                                   children=[image("imgUp", (40, 25), "arrow_up_yellow.png")]),
                            {"kind": "CheckBox", "name": "chkSwitch", "background": "check_bg.png",
                             "cross": "check_mark.png", "imageSource": "frame", "position": [50, 60]},
                            text("labSwitch", (90, 60), 22, (255, 0, 0))]}
    children = tabs + [info, skills, buildings]
    body = {"kind": "Panel", "name": "pnlBody", "size": [640, 870], "anchor": [0.5, 1],
            "layout": {"top": 90, "centerX": True}, "children": children + [bottom1, bottom2, bottom3]}
    fill_height(body, ["lay1", "lay2", "lay3"])
    return {"version": 1,
            "comment": "The commander page: information, skills and buildings tabs, each a list with its bottom bar.",
            "root": {"kind": "Panel", "name": "PersonalInfoLayer", "size": [640, 960], "anchor": [0, 0],
                     "children": [backdrop(), body, title_bar("labPageTitle"), close_button()]}}


def build_info_card():
    def need(k):
        return {"kind": "Panel", "name": f"slot{k}", "size": [540, 50], "anchor": [0, 0],
                "position": [30, 260 - 55 * (k - 1)], "children": [
                    image("imgIcon", (25, 25), "Itemtie.png", (40, 40)),
                    text("labName", (55, 25), 20),
                    text("labNeed", (240, 25), 20, anchor=(0.5, 0.5)),
                    image("imgMark", (340, 25), "gl_greenJ.png"),
                    text("labHave", (440, 25), 20, anchor=(0.5, 0.5))]}
    card = image("imgBg", (320, 480), "popupBg.png", (600, 760), layout={"centerX": True, "centerY": True},
                 children=[
                     image("imgTop", (300, 720), "popupTop.png", (600, 70)),
                     text("labName", (40, 720), 28, GOLD),
                     text("labLevel", (300, 720), 28, GOLD),
                     image("imgClock", (60, 650), "clock.png", scale=0.6),
                     text("labTime", (90, 650), 22, GOLD),
                     *[x for k in (1, 2, 3) for x in (
                         text(f"labMsg{k}", (40, 610 - 45 * (k - 1)), 22, GREY),
                         text(f"labNum{k}", (300, 610 - 45 * (k - 1)), 22, GOLD),
                         text(f"labInfo{k}", (400, 610 - 45 * (k - 1)), 22))],
                     text("labKind", (60, 440), 22, GREY),
                     text("labNeedHead", (270, 440), 22, GREY, anchor=(0.5, 0.5)),
                     text("labHaveHead", (470, 440), 22, GREY, anchor=(0.5, 0.5)),
                     {"kind": "Panel", "name": "pnlNeeds", "size": [600, 320], "anchor": [0, 0],
                      "position": [0, 100], "children": [need(k) for k in (1, 2, 3, 4)]},
                     {"kind": "Panel", "name": "descriptionBox", "size": [540, 90], "anchor": [0, 0],
                      "position": [30, 20]},
                 ])
    shade = {"kind": "Panel", "name": "Panel_1", "size": [640, 960], "anchor": [0, 0],
             "backgroundColor": [0, 0, 0, 180], "touch": {"enabled": True, "swallow": True}, "layout": FILL}
    return {"version": 1, "comment": "The card of one of the commander's buildings: next upgrade, output and needs.",
            "root": {"kind": "Panel", "name": "BuildInfoCard", "size": [640, 960], "anchor": [0, 0],
                     "children": [shade, card]}}


def decorate_layer():
    def offer(k):
        return row(f"offer{k}", 130, [
            image("imgFrame", (70, 65), "gWhite.png", children=[image("imgIcon", (50, 50), "rank_exp.png")]),
            text("labTitle", (140, 95), 24),
            text("labExp", (140, 95), 22, GOLD),
            text("labCost", (140, 40), 20, GREY),
            button("btnBuy", (520, 65), (130, 56)),
        ])
    body = {"kind": "Panel", "name": "pnlBody", "size": [640, 870], "anchor": [0.5, 1],
            "layout": {"top": 90, "centerX": True}, "children": [
                text("labTip", (30, 820), 22, GREY, anchor=(0, 1)),
                {"kind": "ListView", "name": "list", "size": [600, 600], "anchor": [0.5, 1], "position": [320, 700],
                 "direction": "vertical", "itemsMargin": 8, "children": [offer(k) for k in (1, 2, 3, 4)]}]}
    return {"version": 1, "comment": "The rank-experience boost: four offers, one a server day.",
            "root": {"kind": "Panel", "name": "DecorateLayer", "size": [640, 960], "anchor": [0, 0],
                     "children": [backdrop(), fill_height(body, ["list"]), title_bar("labPageTitle"),
                                  close_button()]}}


def pop_rename():
    shade = {"kind": "Panel", "name": "Panel_1", "size": [640, 960], "anchor": [0, 0],
             "backgroundColor": [0, 0, 0, 160], "touch": {"enabled": True, "swallow": True}, "layout": FILL}
    box = image("imgBg", (320, 480), "popupBg.png", (560, 460), layout={"centerX": True, "centerY": True},
                children=[
                    image("imgTop", (280, 420), "popupTop.png", (560, 70)),
                    text("labTitle", (280, 420), 28, GOLD, anchor=(0.5, 0.5)),
                    {"kind": "Button", "name": "btnClose", "normal": "btnClose.png", "size": [64, 64],
                     "position": [525, 420]},
                    {"kind": "Panel", "name": "pnlItem", "size": [500, 100], "anchor": [0, 0], "position": [30, 280],
                     "children": [image("imgFrame", (50, 50), "gPurple.png", children=[
                                      image("imgIcon", (50, 50), "rename_card.png")]),
                                  text("labItemName", (110, 70), 22),
                                  text("labNeed", (110, 30), 22)]},
                    image("inputBg", (280, 220), "inputBg.png", (480, 60), children=[
                        {"kind": "TextField", "name": "inputName", "placeholder": "", "fontSize": 24,
                         "box": [460, 44], "position": [240, 30], "placeholderColor": [150, 160, 170]}]),
                    text("labConfirm", (280, 220), 28, GOLD, anchor=(0.5, 0.5), visible=False),
                    button("btnSure", (280, 80), (180, 60)),
                    button("btnConfirm", (400, 80), (160, 60), visible=False),
                    button("btnCancel", (160, 80), (160, 60), "btnBlue.png", visible=False),
                ])
    return {"version": 1, "comment": "The rename popup: the rename card, the new name and its confirmation.",
            "root": {"kind": "Panel", "name": "PopRename", "size": [640, 960], "anchor": [0, 0],
                     "children": [shade, box]}}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, doc in [("PersonalInfoLayer", personal_info_layer()), ("BuildInfoCard", build_info_card()),
                      ("DecorateLayer", decorate_layer()), ("PopRename", pop_rename())]:
        with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as f:
            layoutkit.dump(doc, f, __file__)
            f.write("\n")
    print(f"{OUT}: 4 commander layouts")


if __name__ == "__main__":
    main()
