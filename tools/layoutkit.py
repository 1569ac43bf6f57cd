"""Layout nodes the screen layout generators share (run from tools/ as a sibling module)."""

import glob
import json
import os
import plistlib
import re
import struct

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


def dump(doc, f, generator):
    """Writes a layout document to the open file `f`, marked as made by `generator` (a script's __file__)."""
    name = "tools/" + os.path.basename(generator)
    marked = {"generated": f"by {name}; edit the generator, not this file"}
    marked.update(doc)
    json.dump(marked, f, indent=1, ensure_ascii=False)


def write_layouts(files, out=os.path.join("res", "layouts"), generator=None):
    """Writes each layout of `files` (name to document) to <out>/<name>.json."""
    import inspect
    generator = generator or inspect.stack()[1].filename
    for name, layout in files.items():
        with open(os.path.join(out, name + ".json"), "w", encoding="utf-8") as f:
            dump(layout, f, generator)
            f.write("\n")


# Pinning a layout for taller phones: what stays under the top, what stretches, what stays on the bottom.
PANEL_KINDS = ("Panel", "ScrollView", "ListView", "PageView", "DrawNode", "ClippingNode")
TEXT_KINDS = ("Text", "BitmapText", "RichText")
_PICTURES = {}


def picture_size(name, res="res"):
    """The drawn size of a shipped picture: a sprite frame of the sheets, else a PNG file under res/; None when
    nothing ships it."""
    if not _PICTURES:
        for sheet in sorted(glob.glob(os.path.join(res, "**", "*.plist"), recursive=True)):
            try:
                with open(sheet, "rb") as f:
                    frames = plistlib.load(f).get("frames", {})
            except Exception:  # not a sheet
                continue
            for frame, info in frames.items():
                w, h = re.findall(r"-?[\d.]+", str(info.get("sourceSize", "")))[:2] or (0, 0)
                _PICTURES.setdefault(frame, (float(w), float(h)))
        for file in sorted(glob.glob(os.path.join(res, "**", "*.png"), recursive=True)):
            with open(file, "rb") as f:
                head = f.read(24)
            if head[12:16] == b"IHDR":
                _PICTURES.setdefault(os.path.basename(file), struct.unpack(">II", head[16:24]))
    return _PICTURES.get(os.path.basename(name))


def _whole(v):
    return int(v) if float(v).is_integer() else v


def _box(node):
    """The node's lower and upper edges in its parent, from its stated size, its picture's (an empty text has
    none); None when the size comes from a text or a picture the layout does not state."""
    kind = node.get("kind", "Node")
    size = node.get("size") or node.get("box")
    if size is None:
        picture = node.get({"Image": "image", "Button": "normal", "CheckBox": "background"}.get(kind, ""))
        if kind == "Node" or (kind in TEXT_KINDS and not node.get("text")):
            size = [0, 0]
        elif picture and picture_size(picture):
            size = picture_size(picture)
        else:
            return None
    anchor = node.get("anchor", [0, 0] if kind in PANEL_KINDS else [0.5, 0.5])
    scale = node.get("scale", 1)
    height = size[1] * abs(scale[1] if isinstance(scale, list) else scale)
    bottom = node.get("position", [0, 0])[1] - anchor[1] * height
    return bottom, bottom + height


def fill_height(body, lists, boards=(), line=None, screen_height=960):
    """Lets a screen's body under its title bar take a taller phone's height, laid out as before at 960: the body
    keeps its distance from the screen's bottom, each named list stretches between its distances from the body's
    top and bottom, whatever stands wholly above the lists keeps its distance from the top, and the rest (the
    bottom bar, what lies over the lists) stays where it is, measured from the bottom. A list given as `page(...)`
    stretches and lays out its own children so; `boards` (fixed parts, however low they reach) keep their
    distance from the top; `line` moves the line above which parts keep under the top (a body without lists
    keeps its bottom bar on the bottom so). Answers the body."""
    return stretch_children(reach_bottom(body, screen_height), lists, boards, line)


def stretch_children(body, lists, boards=(), line=None):
    """Pins the children of a panel that stretches on its height as `fill_height` says; `line` (by default the
    lists' top) is where what stands wholly above keeps its distance from the top. Answers the panel."""
    height = body["size"][1]
    named = {c.get("name"): c for c in body["children"]}
    inner = {n[0]: n[1] for n in lists if isinstance(n, tuple)}
    lists = [n[0] if isinstance(n, tuple) else n for n in lists]
    missing = [n for n in [*lists, *boards] if n not in named]
    if missing:
        raise ValueError(f"{body.get('name')}: no child named {missing}")
    if line is None:
        line = min(_box(named[n])[1] for n in lists) if lists else height
    for child in body["children"]:
        layout = child.get("layout", {})
        name = child.get("name")
        if name in lists:
            low, high = _box(child)
            child["layout"] = {**layout, "top": _whole(height - high), "bottom": _whole(low), "stretchHeight": True}
            if name in inner:
                stretch_children(child, **inner[name])
            continue
        if any(k in layout for k in ("top", "bottom", "percentPosition", "centerY")):
            continue
        box = _box(child)
        low = box[0] if box else child.get("position", [0, 0])[1]
        if low < line and name not in boards:
            continue
        if box is None:
            raise ValueError(f"{body.get('name')}/{name}: state its size to keep it under the top")
        child["layout"] = {**layout, "top": _whole(height - box[1])}
    return body


def reach_bottom(node, parent_height=960):
    """Lets a node pinned under the top of its parent stretch towards the parent's bottom, keeping the gap it
    leaves there at 960. Answers the node."""
    layout = node.setdefault("layout", {})
    if "top" not in layout:
        raise ValueError(f"{node.get('name')}: a node that stretches to the bottom needs a top pin")
    layout.update({"bottom": _whole(parent_height - layout["top"] - node["size"][1]), "stretchHeight": True})
    return node


def page(name, *lists, boards=(), line=None):
    """A page of a body that fills the height (`fill_height`): it stretches, and its own children are pinned by
    its lists, boards and line."""
    return name, {"lists": list(lists), "boards": list(boards), "line": line}


def held(node, name=None):
    """A node of no size at `node`'s place, holding it: pinned to the top on a taller phone it keeps the node where
    it was whatever the node's own height (a text's comes from its font, a word picture's from the language)."""
    x, y = node.get("position", [0, 0])
    inner = {**node, "position": [0, 0]}
    return {"kind": "Node", "name": name or "node" + node["name"][0].upper() + node["name"][1:], "position": [x, y],
            "children": [inner]}
