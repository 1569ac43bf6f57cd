#!/usr/bin/env python3
"""Writes the castle-war report view and the castle troop detail layouts.
Run from the repository root:  python3 tools/gen_castlereport_layouts.py
"""
import json
import os
from layoutkit import OUTLINE, backdrop, body, button, close_button, fill_height, image, panel, screen, text
import layoutkit  # noqa: E402

OUT = os.path.join("res", "layouts")
GREY = (170, 190, 210)
GOLD = (255, 220, 90)


def title_bar(label):
    return {"kind": "Button", "name": "btnTitle", "normal": "titleBar.png", "scale9": True, "size": [640, 90],
            "anchor": [0.5, 1], "layout": {"top": 0, "centerX": True},
            "children": [text(label, (320, 45), 30, outline=OUTLINE)]}


def band(name, y, label, width=580, height=44):
    return image(name, (width / 2, y), "popupTop.png", (width, height), children=[
        text(label, (width / 2, height / 2), 24, GOLD)])


def caption(name, pos, size=22):
    return text(name, pos, size, GREY, anchor=(0, 0.5))


def value(name, pos, size=22, colour=(255, 255, 255)):
    return text(name, pos, size, colour, anchor=(0, 0.5))


def icon_button(name, pos, icon, colour):
    return button(name, pos, (120, 70), colour, title=False, children=[image("icon", (60, 35), icon)])


def side_row(name, prefix, heading):
    return panel(name, (0, 0), (580, 90), [
        caption(heading, (10, 68)), value(f"lab{prefix}Name", (130, 68)),
        value(f"lab{prefix}Vip", (260, 68), colour=GOLD),
        value(f"lab{prefix}Guild", (130, 40), 20, (120, 200, 255)),
        caption(f"tx{prefix}General", (10, 12), 20), value(f"lab{prefix}General", (130, 12), 20)])


def empire_bldg_report():
    cell = panel("layUnitCell", (0, 0), (290, 120), [
        image("imgIcon", (60, 60), "zhandoujingyan.png"),
        text("labInfo", (130, 60), 20, (254, 0, 0), anchor=(0, 0.5))])
    battle = panel("layBattleInfo", (0, 0), (580, 180), [
        band("imgBattleHead", 158, "txBattle"),
        caption("txTarget", (10, 110)), value("labTarget", (130, 110)), caption("labTargetTail", (300, 110)),
        caption("txTime", (10, 72)), value("labTime", (130, 72)),
        caption("txResult", (10, 34)), value("labResult", (130, 34))])
    lost = panel("layLostUnits", (0, 0), (580, 230), [
        panel("layLostHead", (0, 180), (580, 50), [band("imgLostHead", 25, "txLost")]),
        side_row("layAtk", "Atk", "txAttacker"),
        panel("layAtkUnits", (0, 0), (580, 0), [cell]),
        side_row("layDef", "Def", "txDefender"),
        panel("layDefUnits", (0, 0), (580, 0), []),
    ])
    contrib = panel("layContribution", (0, 0), (580, 110), [
        band("imgContribHead", 88, "txContribHead"),
        image("imgContrib", (40, 32), "junggong.png"),
        value("labContrib", (80, 32)), value("labContribNum", (300, 32), colour=(40, 229, 40))])
    res = [("Iron", "Itemtie.png"), ("Copper", "Itemtong.png"), ("Oil", "Itemyou.png"), ("Si", "Itemgui.png"),
           ("Diamond", "Itembaoshi.png")]
    block = [band("imgResHead", 108, "txResHead")]
    for k, (n, icon) in enumerate(res):
        block += [image(f"imgRes{n}", (30 + 114 * k, 40), icon, scale=0.5), value(f"lab{n}", (55 + 114 * k, 40))]
    resource = panel("layResource", (0, 0), (580, 130), block)
    lst = {"kind": "ListView", "name": "list", "size": [580, 680], "anchor": [0.5, 1], "position": [320, 860],
           "direction": "vertical", "itemsMargin": 12, "children": [battle, lost, contrib, resource]}
    notice = text("labNotice", (320, 300), 26, visible=False)
    item = panel("layItem", (320, 200), (560, 180), [
        image("imgItemBg", (60, 120), "gWhite.png"), image("imgItem", (60, 120), "zhandoujingyan.png"),
        text("labItemName", (130, 150), 24, anchor=(0, 0.5)),
        text("labItemExtra", (130, 150), 24, (40, 229, 40), anchor=(0, 0.5)),
        text("labItemDesc", (130, 110), 24, GREY, anchor=(0, 1))], anchor=(0.5, 0.5), visible=False)
    buttons = [icon_button("btnReview", (130, 60), "reportReplay.png", "btnYellow.png"),
               icon_button("btnShare", (320, 60), "reportShare.png", "btnBlue.png"),
               icon_button("btnDelete", (510, 60), "reportDelete.png", "btnBlue.png")]
    return screen("EmpireBldgReport", "One legion war mail: a castle or fort battle (battle information, lost "
                  "units, war contribution, resources), a notice, or an item the leader handed out; replay, share "
                  "and delete.",
                  [backdrop(), fill_height(body([lst] + buttons), ["list"]), notice, item, title_bar("Text_1"),
                   close_button()])


def super_castle_report():
    head = panel("layCommander", (20, 650), (600, 200), [
        image("subTitleBg1", (300, 178), "popupTop.png", (600, 44), children=[
            text("subTitle1", (300, 22), 24, GOLD)]),
        image("photo", (80, 80), "big_1.png"),
        image("subPhoto", (80, 80), "big_1.png"),
        text("labName", (170, 120), 26, (255, 245, 104), anchor=(0, 0.5)),
        caption("txLevel", (170, 80)), value("labLevel", (260, 80), colour=(40, 229, 40)),
        caption("txGuild", (170, 40)), value("labGuild", (260, 40)),
        caption("rank", (420, 80)), image("imgRank", (500, 80), "big_1.png", scale=0.3),
        button("btnInfo", (500, 120), (190, 56), "btnBlue.png")])
    levy = panel("layLevy", (20, 480), (600, 150), [
        image("subTitleBg2", (300, 128), "popupTop.png", (600, 44), children=[
            text("subTitle2", (300, 22), 24, GOLD)]),
        value("labload", (20, 70)), value("labhasLevy", (20, 30))])
    # Placed by the screen right above the formation, whose place depends on the levy block.
    troop = panel("layTroop", (20, 330), (600, 50), [
        image("subTitleBg3", (300, 25), "popupTop.png", (600, 44), children=[
            text("subTitle3", (300, 22), 24, GOLD)])])
    return screen("SuperCastleReportLayer", "One troop at a castle: its commander, legion, levy load and "
                  "formation; a button to the commander's base.",
                  [backdrop(), body([head, levy, troop]), title_bar("labTitle"), close_button()])


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, doc in [("EmpireBldgReport", empire_bldg_report()),
                      ("SuperCastleReportLayer", super_castle_report())]:
        with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as f:
            layoutkit.dump(doc, f, __file__)
            f.write("\n")
        print(f"{OUT}/{name}.json")


if __name__ == "__main__":
    main()
