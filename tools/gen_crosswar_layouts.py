#!/usr/bin/env python3
"""Writes the cross-server war map's layout into res/layouts/: a scroll view "scroll" whose content is the map
picture "spMap" and one placeholder node per fort ("crossWarMilitaryBase<id>", tagged with the fort id) at the
fort's place (tools/crosswarmap.py). The map view puts its fort buttons where the placeholders stand.

Run from the repository root: python3 tools/gen_crosswar_layouts.py
"""
import json
import os

import crosswarmap
import layoutkit  # noqa: E402

OUT = "res/layouts"
FILL = {"left": 0, "right": 0, "top": 0, "bottom": 0, "stretchWidth": True, "stretchHeight": True}


def write(name, root, comment):
    with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as f:
        layoutkit.dump({"version": 1, "comment": comment, "root": root}, f, __file__)
        f.write("\n")


def war_map():
    size = [crosswarmap.MAP_W, crosswarmap.MAP_H]
    content = [{"kind": "Image", "name": "spMap", "image": "crossWarMap.jpg", "anchor": [0, 0],
                "position": [0, 0], "size": size}]
    for fid in crosswarmap.FORTS:
        x, y = crosswarmap.position(fid)
        content.append({"kind": "Node", "name": f"crossWarMilitaryBase{fid}", "tag": fid, "position": [x, y]})
    scroll = {"kind": "ScrollView", "name": "scroll", "size": [640, 960], "direction": "both", "innerSize": size,
              "bounce": False, "inertia": True, "layout": FILL, "children": content}
    return {"kind": "Panel", "name": "CrossWarLayer", "size": [640, 960], "anchor": [0, 0], "children": [scroll]}


if __name__ == "__main__":
    write("CrossWarLayer", war_map(), "The cross-server war map: the map picture and one placeholder per fort "
          "(tools/gen_crosswar_layouts.py).")
