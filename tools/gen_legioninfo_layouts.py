#!/usr/bin/env python3
"""Writes the own legion's information page, its member card and its popups (approvals, rules and notice,
privileges, rename). Run from the repository root: python3 tools/gen_legioninfo_layouts.py
"""
from layoutkit import (FILL, OUTLINE, backdrop, body, button, close_button, fill_height, image, page, panel,
                       screen, text, write_layouts)

GREY = (170, 190, 210)
GOLD = (255, 220, 90)


def listview(name, pos, size, rows, anchor=(0.5, 1), margin=4):
    return {"kind": "ListView", "name": name, "size": list(size), "anchor": list(anchor), "position": list(pos),
            "direction": "vertical", "itemsMargin": margin, "children": rows}


def field(name, pos, size, font=24, max_length=None, anchor=(0, 0.5)):
    node = {"kind": "TextField", "name": name, "placeholder": "", "fontSize": font, "textColor": [255, 255, 255],
            "placeholderColor": [150, 160, 170], "box": list(size), "position": list(pos), "anchor": list(anchor)}
    if max_length:
        node["maxLength"] = max_length
    return node


def fit(node, margin=16):
    node["titleFitWidth"] = node["size"][0] - margin
    return node


def check(name, pos):
    return {"kind": "CheckBox", "name": name, "background": "check_bg.png", "cross": "check_mark.png",
            "imageSource": "frame", "position": list(pos)}


def title_bar():
    return {"kind": "Button", "name": "btnTitle", "normal": "titleBar.png", "scale9": True, "size": [640, 90],
            "anchor": [0.5, 1], "layout": {"top": 0, "centerX": True},
            "children": [text("Text_1", (320, 45), 30, outline=OUTLINE)]}


def popup(name, comment, size, children):
    box = panel("pnlPopup", (320, 480), size, children, anchor=(0.5, 0.5), bg="popupBg.png")
    mask = {"kind": "Panel", "name": "Panel_1", "size": [640, 960], "anchor": [0, 0],
            "backgroundColor": [0, 0, 0, 150], "touch": {"enabled": True, "swallow": True}, "layout": FILL}
    return screen(name, comment, [mask, box])


def headers(xs, y):
    return [text(f"labHead{i + 1}", (x, y), 22, GREY) for i, x in enumerate(xs)]


MEMBER_XS = [40, 150, 290, 420, 530]
RANK_XS = [50, 190, 340, 430, 540]


def member_row():
    return panel("memberRow", (0, 0), (600, 56), [
        image("imgRowBg", (300, 28), "popupBg.png", (600, 54)),
        text("labPos", (MEMBER_XS[0], 28), 22),
        text("labName", (MEMBER_XS[1], 28), 22),
        text("labRank", (MEMBER_XS[2], 28), 18, GOLD),
        text("labLevel", (MEMBER_XS[3], 28), 22),
        text("labValue", (MEMBER_XS[4], 28), 22),
    ], touch={"enabled": True, "swallow": False})


def rank_row():
    return panel("rankRow", (0, 0), (600, 56), [
        image("imgRowBg", (300, 28), "popupBg.png", (600, 54)),
        image("imgMedal", (RANK_XS[0], 28), "wh_rankfirst.png"),
        text("labRank", (RANK_XS[0], 28), 22),
        text("labName", (RANK_XS[1], 28), 22),
        text("labLevel", (RANK_XS[2], 28), 22),
        text("labMembers", (RANK_XS[3], 28), 22),
        text("labPower", (RANK_XS[4], 28), 22),
    ], touch={"enabled": True, "swallow": False})


def info_page():
    rows = ["Name", "Leader", "Rank", "Level", "Members", "Exp", "JoinWay", "JoinCond"]
    fields = []
    for i, key in enumerate(rows):
        y = 755 - 40 * i
        fields.append(text(f"lab{key}Title", (40, y), 24, GREY, anchor=(0, 0.5)))
        fields.append(text(f"lab{key}", (250, y), 24, anchor=(0, 0.5)))
    board = panel("pnlNotice", (20, 240), (600, 180), [
        text("labNoticeTitle", (300, 160), 24, GOLD),
        text("labNotice", (15, 135), 22, anchor=(0, 1), wrapWidth=570, hAlign="left"),
    ], bg="popupBg.png")
    buttons = [
        fit(button("btnApprovals", (110, 195), (190, 60))),
        fit(button("btnGuildEdit", (320, 195), (190, 60))),
        fit(button("btnGuildWanted", (530, 195), (190, 60))),
        fit(button("btnQuitLegoin", (85, 80), (150, 60), "btnBlue.png")),
        fit(button("btnCrops", (245, 80), (150, 60), "btnBlue.png")),
        fit(button("btnIntelligence", (405, 80), (150, 60), "btnBlue.png")),
        fit(button("btnGuildChat", (565, 80), (150, 60), "btnBlue.png")),
    ]
    return panel("lay1", (0, 0), (640, 790), fields + [board] + buttons)


def member_page(n, with_privilege):
    children = headers(MEMBER_XS, 760) + [
        listview(f"list{n}", (320, 740), (600, 610), [member_row()]),
        text("labTip", (20, 95), 20, GREY, anchor=(0, 0.5)),
    ]
    if with_privilege:
        children.append(fit(button("btnPrivilege", (540, 95), (160, 56))))
    return panel(f"lay{n}", (0, 0), (640, 790), children, visible=False)


def ranking_page():
    return panel("lay4", (0, 0), (640, 790), headers(RANK_XS, 760) + [
        listview("list4", (320, 740), (600, 680), [rank_row()]),
    ], visible=False)


def info_layer():
    tabs = [fit(button(f"btnLab{i + 1}", (85 + 157 * i, 835), (150, 56), "button2.png", titleSize=22))
            for i in range(4)]
    children = tabs + [info_page(), member_page(2, True), member_page(3, False), ranking_page()]
    # The information page's row of leader tools stays on the bottom edge.
    pages = [page("lay1", line=150), page("lay2", "list2"), page("lay3", "list3"), page("lay4", "list4")]
    return screen("LegoinInfoLayer", "The own legion: information with the leader's tools, members by power and by "
                  "contribution, and the legions by power.",
                  [backdrop(), fill_height(body(children), pages), title_bar(), close_button()])


def member_card():
    # The values that run long (a name, a rank's name, an offline time) take a whole line; the short ones share one.
    lines = [["Name"], ["RankName"], ["Sex", "Rank"], ["Level", "Power"], ["Contribution"], ["Online"]]
    rows = []
    for i, keys in enumerate(lines):
        y = 575 - 34 * i
        for j, key in enumerate(keys):
            x = 25 + 265 * j
            rows.append(text(f"lab{key}Title", (x, y), 22, GREY, anchor=(0, 0.5)))
            rows.append(text(f"lab{key}", (x + 145, y), 22, anchor=(0, 0.5)))
    children = [
        text("labTitle", (270, 620), 28, GOLD),
        *rows,
        text("labContactTitle", (30, 375), 22, GOLD, anchor=(0, 0.5)),
        fit(button("btnMail", (100, 330), (150, 56), "btnBlue.png")),
        fit(button("btnChat", (270, 330), (150, 56), "btnBlue.png")),
        fit(button("btnQuit", (440, 330), (150, 56), "btnBlue.png")),
        text("labOperationTitle", (30, 270), 22, GOLD, anchor=(0, 0.5)),
        text("labManageTitle", (300, 270), 20, GREY, anchor=(0, 0.5)),
        fit(button("btnPromote", (100, 215), (150, 56))),
        fit(button("btnDemote", (270, 215), (150, 56))),
        fit(button("btnKickOut", (440, 215), (150, 56))),
        fit(button("btnTransfer", (160, 140), (200, 56))),
        fit(button("btnBecomeLeader", (380, 140), (200, 56))),
        button("btnClose", (270, 55), (160, 56), "btnBlue.png", title=False,
               children=[image("imgX", (80, 28), "btnClose.png", size=[40, 40])]),
    ]
    return popup("GuildMemberCheck", "One member of the own legion: the record, mail and chat, and the rank "
                 "operations the player's rank allows.", (540, 660), children)


def approvals():
    row = panel("approvalRow", (0, 0), (560, 70), [
        image("imgRowBg", (280, 35), "popupBg.png", (560, 68)),
        text("labName", (90, 35), 22),
        text("labLevel", (210, 35), 22),
        text("labPower", (310, 35), 22),
        fit(button("btnAccept", (420, 35), (100, 50))),
        fit(button("btnDeny", (515, 35), (90, 50), "btnBlue.png")),
        text("labResult", (465, 35), 22, visible=False),
    ])
    children = [
        text("labTitle", (290, 640), 28, GOLD),
        text("labCount", (40, 595), 22, anchor=(0, 0.5)),
        text("labHead1", (100, 555), 22, GREY), text("labHead2", (220, 555), 22, GREY),
        text("labHead3", (320, 555), 22, GREY), text("labHead4", (470, 555), 22, GREY),
        listview("list", (290, 535), (560, 430), [row]),
        text("labEmpty", (290, 400), 24, GREY, visible=False),
        button("btnClose", (290, 50), (160, 56), "btnBlue.png", title=False,
               children=[image("imgX", (80, 28), "btnClose.png", size=[40, 40])]),
    ]
    return popup("PopupApprovals", "Who asked to join the legion, each accepted or denied by the leader.",
                 (580, 680), children)


def guild_edit():
    children = [
        text("labTitle", (280, 640), 28, GOLD),
        text("labJoinWayTitle", (30, 590), 24, GREY, anchor=(0, 0.5)),
        check("checkJoinFree", (60, 545)), text("labJoinFree", (90, 545), 22, anchor=(0, 0.5)),
        check("checkJoinHard", (300, 545)), text("labJoinHard", (330, 545), 22, anchor=(0, 0.5)),
        text("labConditionTitle", (30, 490), 24, GREY, anchor=(0, 0.5)),
        check("checkLv", (60, 445)), text("labLv", (90, 445), 22, anchor=(0, 0.5)),
        image("imgLvBg", (330, 445), "popupBg.png", (140, 50)),
        field("inputLv", (330, 445), (120, 44), max_length=2, anchor=(0.5, 0.5)),
        check("checkMaxPower", (60, 390)), text("labMaxPower", (90, 390), 22, anchor=(0, 0.5)),
        image("imgPowerBg", (380, 390), "popupBg.png", (240, 50)),
        field("inputPower", (380, 390), (220, 44), max_length=15, anchor=(0.5, 0.5)),
        text("labNoticeTitle", (30, 335), 24, GREY, anchor=(0, 0.5)),
        image("imgNoticeBg", (280, 225), "popupBg.png", (500, 180)),
        field("inputNotice", (280, 225), (480, 160), font=22, anchor=(0.5, 0.5)),
        fit(button("btnSave", (180, 60), (180, 60))),
        button("btnClose", (380, 60), (160, 56), "btnBlue.png", title=False,
               children=[image("imgX", (80, 28), "btnClose.png", size=[40, 40])]),
    ]
    return popup("PopupGuildEdit", "The leader's editor of the join way, the join conditions and the notice.",
                 (560, 680), children)


def privilege():
    xs = [230, 300, 370, 440, 510]
    head = panel("headRow", (0, 0), (560, 80), [
        *[text(f"labRank{i + 1}", (x, 55), 16, GOLD) for i, x in enumerate(xs)],
        *[text(f"labCount{i + 1}", (x, 22), 18, (40, 229, 40)) for i, x in enumerate(xs)],
    ])
    row = panel("privilegeRow", (0, 0), (560, 50), [
        image("imgRowBg", (280, 25), "popupBg.png", (560, 48)),
        text("labName", (20, 25), 20, anchor=(0, 0.5)),
        *[image(f"imgCheck{i + 1}", (x, 25), "selectedJ.png", visible=False) for i, x in enumerate(xs)],
    ])
    children = [
        text("labTitle", (290, 590), 28, GOLD),
        listview("list", (290, 560), (560, 450), [head, row], margin=2),
        button("btnClose", (290, 50), (160, 56), "btnBlue.png", title=False,
               children=[image("imgX", (80, 28), "btnClose.png", size=[40, 40])]),
    ]
    return popup("PopupGuildPrivilege", "What each legion rank may do, and how many members hold each rank.",
                 (580, 630), children)


def rename():
    card = panel("pnlItem", (190, 270), (180, 160), [
        image("imgFrame", (90, 100), "gPurple.png"),
        image("imgIcon", (90, 100), "rename_card.png"),
        text("labItemName", (90, 35), 20),
        text("labNeed", (90, 10), 20),
    ])
    children = [
        text("labTitle", (280, 460), 28, GOLD),
        image("inputBg", (280, 380), "popupBg.png", (420, 60)),
        field("inputName", (280, 380), (400, 50), anchor=(0.5, 0.5)),
        text("labConfirm", (280, 380), 28, GOLD, visible=False),
        card,
        fit(button("btnSure", (280, 150), (180, 60))),
        fit(button("btnConfirm", (180, 150), (170, 60), visible=False)),
        fit(button("btnCancel", (380, 150), (170, 60), "btnBlue.png", visible=False)),
        button("btnClose", (280, 60), (160, 56), "btnBlue.png", title=False,
               children=[image("imgX", (80, 28), "btnClose.png", size=[40, 40])]),
    ]
    return popup("PopGuildReName", "The leader's rename of the legion with a rename item.", (560, 520), children)


def main():
    write_layouts({
        "LegoinInfoLayer": info_layer(),
        "GuildMemberCheck": member_card(),
        "PopupApprovals": approvals(),
        "PopupGuildEdit": guild_edit(),
        "PopupGuildPrivilege": privilege(),
        "PopGuildReName": rename(),
    })


if __name__ == "__main__":
    main()
