#!/usr/bin/env python3
"""Writes the chat, friends, bookmarks and rankings layouts. Run from the repository root:
python3 tools/gen_social_layouts.py
"""
from layoutkit import (FILL, OUTLINE, backdrop, body, button, close_button, fill_height, image, panel, screen,
                       text, write_layouts)  # noqa: F401

FACES = ["btnxiao", "btnciya", "btnpiezui", "btnku", "btnhuaixiao", "btntiaopi", "btndai", "btnjingdai", "btnse",
         "btnkeai", "btnjingkong", "btnliuhan", "btnmoyan", "btnguilian", "btnleiben", "btnqin", "btnkun", "btnyun",
         "btnqiu", "btnnu", "btnqizha"]
FACE_IMAGES = ["face_1.png", "face_16.png", "face_3.png", "face_10.png", "face_11.png", "face_12.png", "face_13.png",
               "face_14.png", "face_15.png", "face_17.png", "face_18.png", "face_19.png", "face_2.png", "face_20.png",
               "face_21.png", "face_4.png", "face_5.png", "face_6.png", "face_7.png", "face_8.png", "face_9.png"]


def listview(name, pos, size, rows, anchor=(0.5, 1), margin=8):
    return {"kind": "ListView", "name": name, "size": list(size), "anchor": list(anchor), "position": list(pos),
            "direction": "vertical", "itemsMargin": margin, "children": rows}


def field(name, pos, size, font=24):
    return {"kind": "TextField", "name": name, "placeholder": "", "fontSize": font, "textColor": [255, 255, 255],
            "placeholderColor": [150, 160, 170], "box": list(size), "position": list(pos), "anchor": [0, 0.5]}


def title_bar(label="Text_1"):
    return {"kind": "Button", "name": "btnTitle", "normal": "titleBar.png", "scale9": True, "size": [640, 90],
            "anchor": [0.5, 1], "layout": {"top": 0, "centerX": True},
            "children": [text(label, (320, 45), 30, outline=OUTLINE)]}


def node_file(name, comment, size, children):
    return {"version": 1, "comment": comment,
            "root": {"kind": "Panel", "name": name, "size": list(size), "anchor": [0, 0], "children": children}}


def popup(name, comment, size, children):
    box = panel("pnlPopup", (320, 480), size, children, anchor=(0.5, 0.5), bg="popupBg.png")
    mask = {"kind": "Panel", "name": "Panel_1", "size": [640, 960], "anchor": [0, 0],
            "backgroundColor": [0, 0, 0, 150], "touch": {"enabled": True, "swallow": True}, "layout": FILL}
    return screen(name, comment, [mask, box])


def talking_layer():
    faces = []
    for i, (name, img) in enumerate(zip(FACES, FACE_IMAGES)):
        col, row = i % 7, i // 7
        faces.append(button(name, (50 + 84 * col, 205 - 80 * row), (64, 64), img, title=False, scale9=False))
    face_panel = panel("pnlFace", (0, 100), (640, 250), faces, bg="popupBg.png", visible=False, z=5)
    black_row = {"kind": "Panel", "name": "blackRow", "size": [600, 130], "anchor": [0, 0], "children": []}
    black_panel = panel("pnlBlackList", (20, 110), (600, 720), [
        text("labBlackTitle", (300, 690), 28, (255, 220, 90)),
        listview("blackList", (300, 660), (580, 560), [black_row]),
        button("btnShut", (300, 50), (180, 60), "btnBlue.png"),
    ], bg="popupBg.png", visible=False, z=6)
    children = [
        button("btnBack", (70, 830), (110, 56), "btnBlue.png", title=False,
               children=[image("imgBack", (55, 28), "chatBack.png")]),
        button("btnBlackList", (540, 830), (170, 56), "btnBlue.png"),
        image("imgUnread", (118, 850), "gNumPool.png", visible=False, z=3,
              children=[text("labUnread", (18, 18), 18)]),
        listview("list", (320, 790), (620, 690), [], margin=6),
        image("imgInputBg", (320, 50), "popupBg.png", (640, 100)),
        button("btnFace", (50, 50), (64, 64), "face_1.png", title=False, scale9=False),
        field("inputBox", (95, 50), (360, 60)),
        button("btnSend", (550, 50), (150, 64)),
        text("labEcho", (320, 768), 24, visible=False, z=7),
        face_panel,
        black_panel,
    ]
    return screen("TalkingLayer", "The chat window: title, back and black list, the messages, the typed line, faces.",
                  [backdrop(), fill_height(body(children), ["list"]), title_bar(), close_button()])


def bubble(name, left):
    photo_x = 50 if left else 560
    frame = "chatBubbleLeft.png" if left else "chatBubbleRight.png"
    return node_file(name, "One chat message: the photo frame and the speech frame.", (610, 120), [
        image("imgHeadFrame", (photo_x, 70), "chatHeadFrame.png", (84, 84)),
        image("imgChatBg", (100 if left else 510, 0), frame, (200, 70), anchor=(0 if left else 1, 0)),
    ])


def player_card():
    children = [
        text("labHeading", (260, 470), 28, (255, 220, 90)),
        image("imgHead", (90, 370), "big_1.png", (120, 120)),
        text("labName", (170, 420), 26, anchor=(0, 0.5)),
        image("imgSex", (300, 420), "Male_V2.png"),
        text("labLine1", (170, 380), 22, anchor=(0, 0.5)),
        text("labLine2", (170, 345), 22, anchor=(0, 0.5)),
        text("labLine3", (170, 310), 22, anchor=(0, 0.5)),
        text("labLine4", (170, 275), 22, anchor=(0, 0.5)),
        image("imgRank", (440, 370), "rank_1.png"),
        text("labRank", (440, 310), 20, (40, 229, 40)),
        text("labProsperity", (260, 225), 22, (40, 229, 40)),
        image("imgBarBg", (260, 195), "barBg.png", (400, 20)),
        image("imgBar", (60, 195), "barGreen.png", anchor=(0, 0.5), size=[11, 16]),
        button("btnWrite", (90, 110), (110, 56), "btnBlue.png"),
        button("btnChat", (210, 110), (110, 56), "btnBlue.png"),
        button("btnBlock", (330, 110), (110, 56), "btnBlue.png"),
        button("btnFollow", (450, 110), (110, 56)),
        button("btnCloseCard", (260, 40), (160, 56), "btnBlue.png"),
    ]
    return popup("PopupChatPlayerInfo", "Another player's card in the chat: profile, mail, chat, block, follow.",
                 (520, 520), children)


def block_row():
    return node_file("ChatBlockItemNode", "A blocked player: head, name and level, and the unblock button.",
                     (635, 130), [
                         image("imgRowBg", (317, 65), "popupBg.png", (620, 120)),
                         image("imgHead", (70, 65), "small_1.png"),
                         text("labName", (140, 65), 24, anchor=(0, 0.5)),
                         button("btnCancel", (530, 65), (150, 60), "btnBlue.png"),
                     ])


def choose_chat_layer():
    children = [
        field("inputBox", (30, 810), (400, 60)),
        image("imgSearchBg", (230, 810), "popupBg.png", (420, 64), z=-1),
        button("btnSearch", (540, 810), (160, 64)),
        listview("list", (320, 770), (620, 760), [], margin=6),
    ]
    return screen("ChooseChatLayer", "The chat channels: world, legion and the private conversations; a search.",
                  [backdrop(), fill_height(body(children), ["list"]), title_bar(), close_button()])


def channel_row():
    return node_file("ChooseChatChannelNode", "One chat channel: icon, name, last sender, time and message.",
                     (620, 130), [
                         image("imgBg", (310, 65), "popupBg.png", (620, 126)),
                         image("imgIcon", (65, 65), "WorldChannelIcon.png"),
                         text("labName", (130, 105), 24, (255, 220, 90), anchor=(0, 0.5)),
                         text("labSender", (130, 70), 20, (170, 190, 210), anchor=(0, 0.5)),
                         text("labTime", (600, 105), 18, (170, 190, 210), anchor=(1, 0.5)),
                         panel("pnlMsg", (250, 10), (360, 80), [], clipping=True),
                         image("imgUnread", (110, 110), "gNumPool.png", visible=False,
                               children=[text("labUnread", (18, 18), 18)]),
                     ])


def sociality_layer():
    friend_row = panel("friendRow", (0, 0), (600, 110), [
        image("imgHead", (60, 55), "small_1.png"),
        image("imgDecoration", (60, 85), "headGift1.png", visible=False),
        text("labName", (130, 55), 24, anchor=(0, 0.5)),
        button("btnBless", (510, 55), (150, 60), "button9.png"),
    ], bg="popupBg.png")
    fav_row = panel("favoriteRow", (0, 0), (600, 120), [
        image("imgIcon", (60, 60), "small_1.png"),
        image("imgDecoration", (60, 90), "headGift1.png", visible=False),
        text("labName", (120, 85), 24, anchor=(0, 0.5)),
        text("labPos", (120, 45), 22, (170, 190, 210), anchor=(0, 0.5)),
        button("btnRes", (300, 45), (50, 50), "favRes.png", title=False, scale9=False),
        button("btnEnemy", (355, 45), (50, 50), "favEnemy.png", title=False, scale9=False),
        button("btnAlly", (410, 45), (50, 50), "favAlly.png", title=False, scale9=False),
        button("btnCheck", (480, 60), (70, 60), "btnBlue.png", title=False,
               children=[image("imgGo", (35, 30), "favGo.png")]),
        button("btnDel", (555, 60), (70, 60), "btnBlue.png", title=False,
               children=[image("imgDel", (35, 30), "favDel.png")]),
    ], bg="popupBg.png")
    bottom1 = panel("pnlBottom1", (0, 0), (640, 130), [
        image("imgInputBg", (170, 95), "popupBg.png", (310, 56)),
        field("inputBox", (25, 95), (290, 56)),
        button("btnSearch", (380, 95), (80, 56), "btnBlue.png", title=False,
               children=[image("imgGlasses", (40, 28), "w_glasses.png")]),
        button("btnRelationManage", (540, 95), (170, 56)),
        text("labFriNumTitle", (20, 35), 22, anchor=(0, 0.5)),
        text("labFriNum", (200, 35), 22, (255, 220, 90), anchor=(0, 0.5)),
        button("btnBatchOperation", (520, 35), (200, 56)),
    ])
    bottom2 = panel("pnlBottom2", (0, 0), (640, 130), [
        button("btnAll", (90, 65), (140, 60), "btnBlue.png", title=False,
               children=[image("imgAll", (70, 30), "favAll.png")]),
        button("btnResource", (245, 65), (140, 60), "btnBlue.png", title=False,
               children=[image("imgRes", (70, 30), "favRes.png")]),
        button("btnEnemy", (400, 65), (140, 60), "btnBlue.png", title=False,
               children=[image("imgEnemy", (70, 30), "favEnemy.png")]),
        button("btnAlly", (555, 65), (140, 60), "btnBlue.png", title=False,
               children=[image("imgAlly", (70, 30), "favAlly.png")]),
    ], visible=False)
    children = [
        button("btnFriList", (170, 830), (200, 60), "button2.png", scale9=False),
        button("btnColList", (470, 830), (200, 60), "button2.png", scale9=False),
        listview("friendList", (320, 790), (600, 650), [friend_row]),
        listview("favoriteList", (320, 790), (600, 650), [fav_row]),
        bottom1, bottom2,
    ]
    return screen("SocialityLayer", "Friends and blessings on page 1, map bookmarks on page 2.",
                  [backdrop(), fill_height(body(children), ["friendList", "favoriteList"]), title_bar(),
                   close_button()])


def approvals():
    row = panel("approvalRow", (0, 0), (540, 100), [
        text("labName", (20, 70), 24, anchor=(0, 0.5)),
        text("labGuild", (20, 30), 20, (170, 190, 210), anchor=(0, 0.5)),
        button("btnAccept", (330, 50), (120, 56)),
        button("btnDeny", (460, 50), (120, 56), "btnBlue.png"),
        text("labResult", (400, 50), 22, (255, 220, 90), visible=False),
    ], bg="popupBg.png")
    children = [
        text("labTitle", (280, 610), 28, (255, 220, 90)),
        button("btnAccepted", (160, 550), (200, 56), "button2.png", scale9=False),
        button("btnSent", (400, 550), (200, 56), "button2.png", scale9=False),
        listview("list", (280, 510), (540, 440), [row]),
        button("btnClose", (280, 40), (160, 56), "btnBlue.png", title=False,
               children=[image("imgX", (80, 28), "btnClose.png", size=[40, 40])]),
    ]
    return popup("PopupFriendApprovals", "Follow requests: received ones to accept or deny, sent ones to withdraw.",
                 (560, 640), children)


def search_result():
    row = panel("resultRow", (0, 0), (540, 110), [
        image("imgHead", (55, 55), "small_1.png"),
        text("labName", (110, 80), 24, anchor=(0, 0.5)),
        text("labGuild", (110, 48), 20, (170, 190, 210), anchor=(0, 0.5)),
        text("labOnline", (110, 18), 20, anchor=(0, 0.5)),
        button("btnAddFriend", (460, 55), (130, 56)),
    ], bg="popupBg.png")
    children = [
        text("labTitle", (280, 610), 28, (255, 220, 90)),
        listview("list", (280, 570), (540, 500), [row]),
        button("btnClose", (280, 40), (160, 56), "btnBlue.png", title=False,
               children=[image("imgX", (80, 28), "btnClose.png", size=[40, 40])]),
    ]
    return popup("PopupSocialSearchPlayerResult", "The players a name search found, each with a follow button.",
                 (560, 640), children)


def ranking_layer():
    row = panel("rankRow", (0, 0), (600, 50), [
        image("imgMedal", (45, 25), "wh_rankfirst.png"),
        text("labRank", (45, 25), 24),
        text("labName", (110, 25), 22, anchor=(0, 0.5)),
        text("labLevel", (390, 25), 22),
        text("labValue", (520, 25), 22),
        image("imgLine", (300, 1), "rankLine.png", (590, 2)),
    ])
    tabs = []
    names = ["btnArena", "btnFight", "btnMission", "btnBoom", "btnAP", "btnCRI", "btnDodge"]
    for i, n in enumerate(names):
        tabs.append(button(n, (50 + 90 * i, 835), (86, 56), "button2.png", titleSize=18, titleFitWidth=80))
    own = panel("pnlOwn", (20, 640), (600, 150), [
        text("labBoardTitle", (300, 125), 26, (255, 220, 90)),
        text("labOwnRankTitle", (20, 92), 22, anchor=(0, 0.5)),
        text("labOwnRank", (200, 92), 22, (255, 220, 90), anchor=(0, 0.5)),
        text("labOwnLevelTitle", (20, 60), 22, anchor=(0, 0.5)),
        text("labOwnLevel", (200, 60), 22, (255, 220, 90), anchor=(0, 0.5)),
        text("labOwnValueTitle", (20, 28), 22, anchor=(0, 0.5)),
        text("labOwnValue", (200, 28), 22, (255, 220, 90), anchor=(0, 0.5)),
    ], bg="popupBg.png")
    headers = [text("labHeadRank", (65, 615), 22, (170, 190, 210)),
               text("labHeadName", (180, 615), 22, (170, 190, 210)),
               text("labHeadLevel", (410, 615), 22, (170, 190, 210)),
               text("labHeadValue", (540, 615), 22, (170, 190, 210))]
    children = tabs + [own] + headers + [listview("list", (320, 595), (600, 580), [row], margin=2)]
    return screen("RankingLayer", "Seven player leaderboards: the own entry and pages of 50 rows, up to 150.",
                  [backdrop(), fill_height(body(children), ["list"]), title_bar(), close_button()])


def main():
    write_layouts({
        "TalkingLayer": talking_layer(),
        "ChatOtherItemNode": bubble("ChatOtherItemNode", True),
        "ChatSelfItemNode": bubble("ChatSelfItemNode", False),
        "PopupChatPlayerInfo": player_card(),
        "ChatBlockItemNode": block_row(),
        "ChooseChatLayer": choose_chat_layer(),
        "ChooseChatChannelNode": channel_row(),
        "SocialityLayer": sociality_layer(),
        "PopupFriendApprovals": approvals(),
        "PopupSocialSearchPlayerResult": search_result(),
        "RankingLayer": ranking_layer(),
    })


if __name__ == "__main__":
    main()
