"""Layout nodes the screen layout generators share (run from tools/ as a sibling module)."""

import json
import os

FILL = {"left": 0, "right": 0, "top": 0, "bottom": 0, "stretchWidth": True, "stretchHeight": True}
OUTLINE = {"color": [0, 0, 0], "size": 2}


def text(name, pos, size=24, colour=(255, 255, 255), anchor=(0.5, 0.5), **kw):
    node = {"kind": "Text", "name": name, "text": "", "fontSize": size, "textColor": list(colour),
            "position": list(pos), "anchor": list(anchor)}
    node.update(kw)
    return node


def button(name, pos, size=(180, 64), image="btnYellow.png", title=True, **kw):
    node = {"kind": "Button", "name": name, "normal": image, "scale9": True, "size": list(size),
            "position": list(pos)}
    if title:
        node.update({"title": "", "titleSize": 24})
    node.update(kw)
    return node


def image(name, pos, file, size=None, **kw):
    node = {"kind": "Image", "name": name, "image": file, "imageSource": "frame", "position": list(pos)}
    if size:
        node.update({"scale9": True, "size": list(size)})
    node.update(kw)
    return node


def panel(name, pos, size, children, anchor=(0, 0), bg=None, **kw):
    node = {"kind": "Panel", "name": name, "size": list(size), "anchor": list(anchor), "position": list(pos),
            "children": children}
    if bg:
        node.update({"backgroundImage": bg, "backgroundImageSource": "frame", "backgroundScale9": True})
    node.update(kw)
    return node


def backdrop():
    return {"kind": "Panel", "name": "Panel_1", "size": [640, 960], "anchor": [0, 0],
            "backgroundColor": [20, 26, 34, 255], "touch": {"enabled": True, "swallow": True}, "layout": FILL}


def close_button():
    return {"kind": "Button", "name": "btnClose", "normal": "btnClose.png", "size": [72, 72], "anchor": [1, 1],
            "layout": {"top": 9, "right": 10}}


def body(children, height=870):
    return {"kind": "Panel", "name": "pnlBody", "size": [640, height], "anchor": [0.5, 1],
            "layout": {"top": 90, "centerX": True}, "children": children}


def screen(name, comment, children):
    return {"version": 1, "comment": comment,
            "root": {"kind": "Panel", "name": name, "size": [640, 960], "anchor": [0, 0], "children": children}}


def write_layouts(files, out=os.path.join("res", "layouts")):
    """Writes each layout of `files` (name to document) to <out>/<name>.json."""
    for name, layout in files.items():
        with open(os.path.join(out, name + ".json"), "w", encoding="utf-8") as f:
            json.dump(layout, f, indent=1, ensure_ascii=False)
            f.write("\n")
