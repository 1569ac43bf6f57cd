#!/usr/bin/env python3
"""Writes the mail screens' layouts: the mailbox, the reader, the attachment mail, the composer and its
contact picker. Run from the repository root:  python3 tools/gen_mail_layouts.py
"""
import json
import os
from layoutkit import FILL, OUTLINE, backdrop, body, button, close_button, image, screen, text  # noqa: F401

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
                  [backdrop(), body(children), title_bar("Text_1"), close_button()])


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
                  [backdrop(), body(children), title_bar("labTitle"), close_button()])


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
                  [backdrop(), body(children), title_bar("Text_1"), close_button()])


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
                  [backdrop(), body(children), title_bar("labTitle"), close_button()])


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


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, doc in [("MailLayer", mail_layer()), ("MailCheckLayer", mail_check_layer()),
                      ("MailAttachmentLayer", mail_attachment_layer()), ("MailCompose", mail_compose()),
                      ("MailChooseContacts", mail_choose_contacts())]:
        with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as f:
            json.dump(doc, f, ensure_ascii=False, indent=1)
            f.write("\n")
        print(f"{OUT}/{name}.json")


if __name__ == "__main__":
    main()
