#!/usr/bin/env python3
"""Writes the mail screens' layouts: the mailbox, the reader, the attachment mail, the composer and its
contact picker, and the four report views. Run from the repository root:  python3 tools/gen_mail_layouts.py
"""
import json
import os
from layoutkit import (FILL, OUTLINE, backdrop, body, button, close_button, fill_height, image, page, screen,  # noqa: F401
                       text)
import layoutkit  # noqa: E402

OUT = os.path.join("res", "layouts")


def title_bar(label):
    return {"kind": "Button", "name": "btnTitle", "normal": "titleBar.png", "scale9": True, "size": [640, 90],
            "anchor": [0.5, 1], "layout": {"top": 0, "centerX": True},
            "children": [text(label, (320, 45), 30, outline=OUTLINE)]}


def mail_layer():
    row = {"kind": "Panel", "name": "MailListItem", "size": [600, 110], "anchor": [0, 0],
           "backgroundImage": "popupBg.png", "backgroundImageSource": "frame", "backgroundScale9": True,
           "children": [
               image("imgMail", (60, 55), "envelope_fold.png"),
               text("labTitle", (120, 100), 24, anchor=(0, 1)),
               text("labSub", (120, 24), 20, (170, 190, 210), anchor=(0, 0.5)),
               text("labTime", (300, 24), 18, (170, 190, 210), anchor=(0, 0.5)),
               button("btnInfo", (545, 55), (80, 56), "btnBlue.png", title=False,
                      children=[image("imgRead", (40, 28), "mailRead.png")]),
           ]}
    tabs = [button(f"btnLab{k}", (120 + 200 * (k - 1), 810), (160, 60), "button2.png", scale9=False)
            for k in (1, 2, 3)]
    children = tabs + [
        text("textTotal", (30, 750), 22, anchor=(0, 0.5)),
        text("labTotal", (150, 750), 22, (255, 220, 90), anchor=(0, 0.5)),
        text("textUnread", (330, 750), 22, anchor=(0, 0.5)),
        text("labUnread", (450, 750), 22, (255, 220, 90), anchor=(0, 0.5)),
        {"kind": "ListView", "name": "list", "size": [600, 600], "anchor": [0.5, 1], "position": [320, 725],
         "direction": "vertical", "itemsMargin": 8, "children": [row]},
        button("btnDelete", (110, 60), (180, 64), "btnBlue.png"),
        button("btnCompose", (320, 60), (180, 64)),
        button("btnFriend", (530, 60), (180, 64), "btnBlue.png"),
    ]
    return screen("MailLayer", "The mailbox: three tabs of briefs, counts, and delete, compose and friends.",
                  [backdrop(), fill_height(body(children), ["list"]), title_bar("Text_1"), close_button()])


def mail_check_layer():
    children = [
        image("imgPaper", (320, 490), "popupBg.png", (600, 720)),
        text("textSender", (40, 800), 24, (170, 190, 210), anchor=(0, 0.5)),
        text("labFrom", (170, 800), 24, anchor=(0, 0.5)),
        text("textSubject", (40, 750), 24, (170, 190, 210), anchor=(0, 0.5)),
        text("labSubject", (170, 750), 24, anchor=(0, 0.5)),
        text("labContent", (40, 700), 24, anchor=(0, 1)),
        button("btnReply", (110, 60), (180, 64)),
        button("btnDelete", (320, 60), (180, 64), "btnBlue.png"),
        button("btnContact", (530, 60), (180, 64), "btnBlue.png", title=False,
               children=[image("imgContact", (90, 32), "mailContact.png")]),
        button("btnBeatBack", (530, 140), (180, 64)),
    ]
    return screen("MailCheckLayer", "The reader of one plain mail: sender, subject, text, reply and delete.",
                  [backdrop(), fill_height(body(children), ["imgPaper"], line=130), title_bar("labTitle"),
                   close_button()])


def mail_attachment_layer():
    scroll = {"kind": "ScrollView", "name": "scroll", "size": [580, 660], "anchor": [0.5, 1],
              "position": [320, 850], "direction": "vertical", "innerSize": [580, 660], "children": [
                  image("imgTitleBg", (290, 630), "popupTop.png", (580, 60), children=[
                      text("labTitle", (290, 30), 28, (255, 220, 90))]),
                  text("labWords", (0, 560), 24, anchor=(0, 1)),
                  image("imgSubTitleBg", (290, 330), "popupTop.png", (580, 50), children=[
                      text("labSubTitle", (290, 25), 24)]),
              ]}
    children = [scroll, button("btnDel", (170, 60), (180, 64), "btnBlue.png"), button("btnGetAtt", (470, 60))]
    return screen("MailAttachmentLayer", "A system mail: title, text, reward cards, claim and delete.",
                  [backdrop(), fill_height(body(children), ["scroll"]), title_bar("Text_1"), close_button()])


def field(name, pos, size):
    return {"kind": "Image", "name": name + "Bg", "image": "inputBg.png", "imageSource": "frame", "scale9": True,
            "size": list(size), "position": list(pos), "children": [
                {"kind": "TextField", "name": name, "placeholder": "", "fontSize": 24,
                 "box": [size[0] - 20, size[1] - 16], "position": [size[0] / 2, size[1] / 2], "placeholderColor": [150, 160, 170]}]}


def mail_compose():
    children = [
        text("labTo", (90, 790), 26, anchor=(1, 0.5)),
        field("inputTo", (330, 790), (420, 60)),
        button("btnAdder", (585, 790), (64, 64), "btnAdd.png", title=False, scale9=False),
        text("labSubject", (90, 710), 26, anchor=(1, 0.5)),
        field("inputSubject", (360, 710), (480, 60)),
        field("inputContent", (320, 400), (580, 520)),
        button("btnCancel", (170, 60), (180, 64), "btnBlue.png"),
        button("btnSend", (470, 60)),
    ]
    return screen("MailCompose", "The mail composer: receivers with the contact picker, title, body, send.",
                  [backdrop(), fill_height(body(children), [page("inputContentBg", "inputContent")], line=100),
                   title_bar("labTitle"), close_button()])


def mail_choose_contacts():
    row = {"kind": "Panel", "name": "contactRow", "size": [520, 80], "anchor": [0, 0],
           "backgroundImage": "popupBg.png", "backgroundImageSource": "frame", "backgroundScale9": True,
           "children": [
               {"kind": "CheckBox", "name": "checkBox", "background": "check_bg.png", "cross": "check_mark.png",
                "imageSource": "frame", "position": [45, 40]},
               image("icon", (120, 40), "small_1.png", size=None, scale=0.6),
               text("name", (170, 40), 24, anchor=(0, 0.5)),
           ]}
    tabs = [button(n, (95 + 140 * k, 700), (134, 60), "button2.png", titleFitWidth=124)
            for k, n in enumerate(["btnCorps", "btnRecent", "btnCollection", "btnFriend"])]
    tabs[3]["children"] = [image("imgFriend", (67, 30), "mailFriends.png")]
    children = [
        {"kind": "Panel", "name": "shade", "size": [640, 960], "anchor": [0, 0], "backgroundColor": [0, 0, 0, 160],
         "touch": {"enabled": True, "swallow": True}, "layout": FILL},
        {"kind": "Image", "name": "imgBg", "image": "popupBg.png", "imageSource": "frame", "scale9": True,
         "size": [600, 760], "position": [320, 480], "layout": {"centerX": True, "centerY": True}, "children": [
             image("imgTop", (300, 720), "popupTop.png", (600, 70)),
             text("labTitle", (300, 720), 28, (255, 220, 90)),
             {"kind": "Button", "name": "btnClose", "normal": "btnClose.png", "size": [64, 64],
              "position": [565, 720]},
             *[dict(t, position=[t["position"][0] - 20, 630]) for t in tabs],
             {"kind": "ListView", "name": "list", "size": [520, 470], "anchor": [0.5, 1], "position": [300, 590],
              "direction": "vertical", "itemsMargin": 6, "children": [row]},
             button("btnSure", (300, 60), (200, 64)),
         ]},
    ]
    return {"version": 1, "comment": "The contact picker over the composer: legion, recent and bookmarked players.",
            "root": {"kind": "Panel", "name": "LayBack", "size": [640, 960], "anchor": [0, 0], "layout": FILL,
                     "children": children}}


# ---- the report views ------------------------------------------------------------------------------------

def band(name, y, label, width=600, height=44):
    return image(name, (width / 2, y), "popupTop.png", (width, height), children=[
        text(label, (width / 2, height / 2), 24, (255, 220, 90))])


def caption(name, pos, size=22):
    return text(name, pos, size, (170, 190, 210), anchor=(0, 0.5))


def value(name, pos, size=22, colour=(255, 255, 255)):
    return text(name, pos, size, colour, anchor=(0, 0.5))


def section(name, height, children, width=600):
    return {"kind": "Panel", "name": name, "size": [width, height], "anchor": [0, 0], "children": children}


def icon_button(name, pos, icon, size=(100, 70), colour="btnBlue.png"):
    return button(name, pos, size, colour, title=False, children=[image("icon", (size[0] / 2, size[1] / 2), icon)])


def report_scroll(sections, height=700, top=860):
    return {"kind": "ScrollView", "name": "scroll", "size": [600, height], "anchor": [0.5, 1],
            "position": [320, top], "direction": "vertical", "innerSize": [600, height], "children": sections}


def boom_block(name, cap, city, go):
    return section(name, 196, [
        caption("textCaption", (10, 180)),
        value("labName", (90, 180)),
        {"kind": "Button", "name": city, "normal": "WorldPlayer02.png", "imageSource": "frame",
         "position": [75, 95], "pressedZoom": 0.05},
        icon_button(go, (250, 132), "reportGoto.png", (80, 46)),
        value("labBoom", (150, 95)),
        value("labBoomTotal", (200, 95), colour=(170, 190, 210)),
        image("imgBarBg", (225, 62), "t_TankBloodBg.png", children=[
            {"kind": "LoadingBar", "name": "barBoom", "image": "t_TankBloodG.png", "imageSource": "frame",
             "percent": 100, "position": [92, 7]}]),
        value("labChange", (150, 30)),
    ], width=300)


def lost_row(name, general):
    return section(name, 80, [
        caption("labCaption", (10, 58)),
        value("labName", (110, 58)),
        value("labVip", (200, 58), colour=(255, 220, 90)),
        value("labGuild", (260, 58), colour=(120, 200, 255)),
        value("labFirstHandFlag", (360, 58), colour=(40, 229, 40)),
        value(general, (10, 22), colour=(170, 190, 210)),
    ])


def report_buttons(names):
    icons = {"btnReview": "reportReplay.png", "btnShare": "reportShare.png", "btnCompose": "reportCompose.png",
             "btnBeat": "reportAttack.png", "btnAtk": "reportAttack.png", "btnDelete": "reportDelete.png",
             "btnDel": "reportDelete.png", "btnPlay": "reportReplay.png"}
    step = 560 / len(names)
    return [icon_button(n, (40 + step * (k + 0.5), 60), icons[n], colour="btnYellow.png" if k == 0 else "btnBlue.png")
            for k, n in enumerate(names)]


def mail_report_layer():
    res = [("Diamond", "Itembaoshi.png"), ("Oil", "Itemyou.png"), ("Iron", "Itemtie.png"), ("Copper", "Itemtong.png"),
           ("Si", "Itemgui.png")]
    res_nodes = []
    for k, (n, icon) in enumerate(res):
        res_nodes += [image(f"imgRes{n}", (40 + 118 * k, 70), icon, scale=0.5), value(f"lab{n}", (62 + 118 * k, 70))]
    sections = [
        section("layBattleInfo", 240, [
            band("imgHeader", 218, "textHeader"),
            caption("labTargetEx1", (10, 178)), value("labTarget", (120, 178)),
            value("labTargetEx2", (300, 178), colour=(255, 220, 90)),
            caption("textPlace", (10, 146)), value("labPlace", (120, 146)),
            caption("textTime", (10, 114)), value("labTime", (120, 114)),
            caption("textResult", (10, 82)), value("labResult", (120, 82)),
            caption("labHonorEx1", (10, 50)), value("labHonor", (120, 50)),
            caption("textArmy", (10, 18)), value("labArmy", (120, 18)),
            button("btnHelp", (510, 60), (160, 60), "btnYellow.png"),
        ]),
        section("layBoomInfo", 240, [
            band("imgHeader", 218, "textHeader"),
            {**boom_block("layAtk", "textCaption", "btnAtkerCity", "btnAtkAtker"), "position": [0, 0]},
            {**boom_block("layDef", "textCaption", "btnDeferCity", "btnAtkDefer"), "position": [300, 0]},
        ]),
        section("layResInfo", 150, [
            band("imgHeader", 128, "textHeader"),
            caption("textResouce", (10, 20)), value("labResouce", (160, 20), colour=(255, 220, 90)),
        ] + res_nodes),
        section("layLostUnits", 260, [
            band("imgHeader", 25, "textHeader", height=50),
            lost_row("layAtkRow", "labGeneral"),
            lost_row("layDefRow", "labGeneral"),
            value("labVicNoBat", (20, 0), colour=(254, 0, 0)),
            value("labDefNull", (20, 0), colour=(254, 0, 0)),
        ]),
        section("layReward", 60, [band("imgHeader", 30, "textHeader", height=56)]),
    ]
    children = [report_scroll(sections)] + report_buttons(["btnReview", "btnShare", "btnCompose", "btnBeat",
                                                           "btnDelete"])
    return screen("MailReportLayer", "A map battle report: battle, prosperity, resources, losses and rewards in "
                  "one scroll; replay, share, compose, counter-attack and delete.",
                  [backdrop(), fill_height(body(children), ["scroll"]), title_bar("Text_1"), close_button()])


def mail_spy_report_layer():
    res = [("Jew", "Itembaoshi.png"), ("Iron", "Itemtie.png"), ("Copper", "Itemtong.png"), ("Oil", "Itemyou.png"),
           ("Si", "Itemgui.png")]
    board2 = [band("imgHeader", 128, "textHeader"), caption("textTotal", (10, 20)),
              value("labTotal", (160, 20), colour=(255, 220, 90))]
    for k, (n, icon) in enumerate(res):
        board2 += [image(f"imgRes{n}", (40 + 118 * k, 70), icon, scale=0.5), value(f"lab{n}", (62 + 118 * k, 70))]
    content = [
        band("imgSubTitle", 838, "textSubTitle"),
        caption("textPlace", (10, 790)), value("labPlace", (120, 790)),
        caption("textTime", (10, 755)), value("labTime", (120, 755)),
        caption("textCoo", (10, 720)), value("labCoo", (120, 720)),
        caption("textGroup", (10, 685)), value("labGroup", (120, 685)),
        caption("textArmy", (10, 650)), value("labArmy", (120, 650)),
        image("imgTarget", (480, 720), "WorldPlayer02.png"),
        value("labInfo1", (440, 640), colour=(255, 220, 90)), value("labInfo2", (480, 640), colour=(170, 190, 210)),
        {**section("resBoard1", 150, [band("imgHeader", 128, "textHeader"),
                                       text("labMine", (10, 60), 22, anchor=(0, 0.5), wrapWidth=580)]),
         "position": [0, 460]},
        {**section("resBoard2", 150, board2), "position": [0, 460]},
        band("imgTroop", 430, "textTroop"),
        {"kind": "Panel", "name": "layTroops", "size": [600, 300], "anchor": [0, 0], "position": [0, 105]},
    ]
    children = [{"kind": "Panel", "name": "layContent", "size": [600, 860], "anchor": [0.5, 1],
                 "position": [320, 860], "children": content}]
    children += report_buttons(["btnAtk", "btnShare", "btnCompose", "btnDel"])
    # The troop view sits over the lower part; the buttons stay on top of it.
    for c in children[1:]:
        c["position"][1] = 50
        c["z"] = 2
    return screen("MailSpyReportLayer", "A spy report: place, time, holder, the node's picture, its resources or "
                  "yield, and the defending troop; attack, share, compose and delete.",
                  [backdrop(), fill_height(body(children), [], boards=["layContent"], line=100), title_bar("Text_1"),
                   close_button()])


def mail_pvp_report_layer():
    cell = {"kind": "Panel", "name": "", "size": [290, 120], "anchor": [0, 0], "children": [
        image("imgIcon", (60, 60), "zhandoujingyan.png"),
        text("labInfo", (200, 60), 20, (255, 255, 255))]}
    reward = {"kind": "Panel", "name": "layRewardCell", "size": [290, 120], "anchor": [0, 0], "children": [
        image("imgIconBg", (60, 60), "gWhite.png"), image("imgIcon", (60, 60), "zhandoujingyan.png"),
        value("labName", (120, 84), 20), value("labNum", (120, 40), 20, (40, 229, 40))]}
    sections = [
        section("layBattleInfo", 150, [
            {**band("Image_5", 128, "Text_2")},
            caption("labDes", (10, 90)), value("labTarget", (120, 90)), caption("labDesTail", (300, 90)),
            caption("Text_5", (10, 55)), value("labTime", (120, 55)),
            caption("Text_7", (10, 20)), value("labResult", (120, 20)),
        ]),
        section("layLostUnits", 400, [
            section("lay1", 50, [band("Image_6", 25, "textLostUnits", height=50)]),
            section("lay2", 60, [caption("Text_9", (10, 42)), value("labAttacker", (110, 42)),
                                 value("labFirstHand", (300, 42), colour=(40, 229, 40)),
                                 caption("Text_13", (10, 14)), value("labAtkGeneral", (110, 14))]),
            section("layAtkInfo", 120, [{**cell, "name": "layAtkUnitCell"}]),
            section("lay4", 60, [caption("textDefender", (10, 42)), value("labDefender", (110, 42)),
                                 value("labFirstHand", (300, 42), colour=(40, 229, 40)),
                                 caption("Text_13_23", (10, 14)), value("labGeneral", (110, 14))]),
            section("layDefInfo", 120, [{**cell, "name": "layDefUnitCell"}]),
        ]),
        section("layReward", 170, [
            section("lay1", 50, [band("Image_12", 25, "Text_31", height=50)]),
            section("lay2", 120, [reward]),
        ]),
    ]
    children = [report_scroll(sections)] + report_buttons(["btnPlay", "btnShare", "btnDel"])
    for c in children[1:]:
        for img in c["children"]:
            img["name"] = {"btnShare": "imgShareIcon", "btnDel": "imgDelIcon"}.get(c["name"], "icon")
    return screen("MailPVPReportLayer", "A ladder battle report: who fought whom, the result, first strike, "
                  "generals, lost tanks and the reward; replay, share and delete.",
                  [backdrop(), fill_height(body(children), ["scroll"]), title_bar("Text_1"), close_button()])


def common_report_layer():
    res = [("Iron", "Itemtie.png"), ("Copper", "Itemtong.png"), ("Oil", "Itemyou.png"), ("Si", "Itemgui.png"),
           ("Diamond", "Itembaoshi.png")]
    block = [image("imgTitle", (290, 128), "popupTop.png", (580, 44), children=[
        text("labTitle", (290, 22), 24, (255, 220, 90))]), value("txResource", (20, 70), colour=(170, 190, 210))]
    for k, (n, icon) in enumerate(res):
        block += [image(f"imgRes{n}", (35 + 114 * k, 40), icon, scale=0.5), value(f"lab{n}", (57 + 114 * k, 40))]
    lst = {"kind": "ListView", "name": "list", "size": [580, 700], "anchor": [0.5, 1], "position": [320, 860],
           "direction": "vertical", "itemsMargin": 10, "children": [
               {"kind": "Panel", "name": "layResource", "size": [580, 150], "anchor": [0, 0], "children": block}]}
    children = [lst, icon_button("btnDelete", (320, 60), "reportDelete.png", (160, 70))]
    return screen("CommonReportLayer", "A simple report: one block of text and, for troops back from a castle, "
                  "the resources they brought; delete.",
                  [backdrop(), fill_height(body(children), ["list"]), {**title_bar("labTitle"), "children": [
                      text("labTitle", (320, 45), 30, outline=OUTLINE)]}, close_button()])


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, doc in [("MailLayer", mail_layer()), ("MailCheckLayer", mail_check_layer()),
                      ("MailAttachmentLayer", mail_attachment_layer()), ("MailCompose", mail_compose()),
                      ("MailChooseContacts", mail_choose_contacts()), ("MailReportLayer", mail_report_layer()),
                      ("MailSpyReportLayer", mail_spy_report_layer()), ("MailPVPReportLayer", mail_pvp_report_layer()),
                      ("CommonReportLayer", common_report_layer())]:
        with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as f:
            layoutkit.dump(doc, f, __file__)
            f.write("\n")
        print(f"{OUT}/{name}.json")


if __name__ == "__main__":
    main()
