#!/usr/bin/env python3
"""Writes the dominion map's layout: the nine-district overview (each district frame over the projection of its
tiles) and the district view, with the title, the close and back buttons and the three toggles.
Run from the repository root:  python3 tools/gen_dominion_layouts.py
"""
import json
import os
from layoutkit import FILL, OUTLINE, close_button, text
import layoutkit  # noqa: E402

OUT = os.path.join("res", "layouts")
OFFSETS = {1: (0, 0), 2: (400, 0), 3: (0, 400), 4: (400, 400), 5: (200, 0), 6: (0, 200), 7: (400, 200),
           8: (200, 400), 9: (200, 200)}


def overview_point(x, y):
    return 1250 + (x - y) * 2430 / 1200, 172 + (x + y + 1) * 1215 / 1200


def toggle(name, right, bottom):
    return {"kind": "Button", "name": name, "normal": "btnWorldTool.png", "size": [80, 80], "scale9": True,
            "pressedZoom": 0.05, "anchor": [1, 0], "layout": {"right": right, "bottom": bottom},
            # The icon keeps its picture's own size: a round mark or a word image, neither stretched to the other.
            "children": [{"kind": "Image", "name": "icon", "position": [40, 40]}]}


def dominion_war():
    inner = [{"kind": "Image", "name": "imgBlueprint", "image": "worldAreaBluePrint.jpg", "anchor": [0, 0],
              "position": [0, 0]}]
    for d, (ox, oy) in OFFSETS.items():
        # The frame's centre is the projection of the district's middle; its size is the district's diamond.
        x, _ = overview_point(ox, oy)
        _, y = overview_point(ox + 100, oy + 100)
        inner.append({"kind": "Image", "name": f"area_{d}", "image": "worldAreaFrame.png", "position": [x, y - 1],
                      "z": 1})
    overview = {"kind": "ScrollView", "name": "scroll", "size": [640, 960], "direction": "both",
                "innerSize": [2500, 1500], "bounce": False, "layout": FILL, "children": inner}
    district = {"kind": "ScrollView", "name": "scroll2", "size": [640, 960], "direction": "horizontal",
                "innerSize": [1700, 960], "bounce": False, "layout": FILL, "children": [
                    {"kind": "Image", "name": "subArea", "image": "worldArea1.png", "anchor": [0, 0],
                     "position": [38, 70], "touch": True}]}
    # The frame element: fitted to the screen (a "pro" node), clear but for the bar behind the bottom buttons.
    bar = {"kind": "Panel", "name": "proBox", "size": [640, 960], "anchor": [0, 0], "children": [
        {"kind": "Panel", "name": "pnlBar", "size": [640, 100], "anchor": [0, 0],
         "backgroundColor": [10, 16, 24, 170], "layout": {"left": 0, "bottom": 0}}]}
    title = {"kind": "Button", "name": "btnTitle", "normal": "titleBar.png", "scale9": True, "size": [640, 90],
             "anchor": [0.5, 1], "layout": {"top": 0, "centerX": True},
             "children": [text("labTitle", (320, 45), 30, outline=OUTLINE)]}
    # Back to the overview stands at the bottom's middle, where the world tour points at it.
    back = {"kind": "Button", "name": "buttonBack", "normal": "btnBlue.png", "scale9": True, "size": [150, 64],
            "anchor": [0.5, 0.5], "layout": {"centerX": True, "bottom": 48},
            "children": [text("Text_1", (75, 32), 26, outline=OUTLINE)]}
    children = [
        {"kind": "Panel", "name": "Panel_1", "size": [640, 960], "anchor": [0, 0],
         "backgroundColor": [8, 20, 40, 255], "touch": {"enabled": True, "swallow": True}, "layout": FILL},
        overview, district, bar, title, close_button(), back,
        toggle("btnBuildingHide", 16, 10), toggle("btnDominionHide", 16, 10), toggle("btnDistrictLineHide", 106, 10),
    ]
    return {"version": 1,
            "comment": "The castle war's map: nine district frames over the world's diamond, and one district.",
            "root": {"kind": "Panel", "name": "DominionWar", "size": [640, 960], "anchor": [0, 0],
                     "children": children}}


def main():
    with open(os.path.join(OUT, "DominionWar.json"), "w", encoding="utf-8") as f:
        layoutkit.dump(dominion_war(), f, __file__)
        f.write("\n")


if __name__ == "__main__":
    main()
