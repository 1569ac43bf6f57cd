"""Every image, sprite-frame and sound name the client asks for, read from the layouts, the code and the data.

Names come from:
  - res/layouts/*.json: every image key, with the widget's size when the layout gives one;
  - string literals in src/ that end in ".png" or ".mp3";
  - names the code builds (CODE_PATTERNS below), expanded over ranges or data-table columns;
  - res/ViewLangTextures.json: the file each language maps a word image to;
  - the data tables' image columns (res/config*/).
A name the code builds that CODE_PATTERNS does not know is reported by unknown_patterns(), so a new
pattern in the code fails the coverage test until it is listed here.
"""

import glob
import json
import os
import re

# Names the code builds from parts. "ids" is a list, {"range": [first, last]}, or {"table", "column"}
# (every value of that data-table column); "{}" in the pattern takes each id, "{:02d}" pads it.
CODE_PATTERNS = [
    {"pattern": "BtnEffectShining{}.png", "ids": {"range": [0, 7]}, "source": "HomeLayer.cpp"},
    {"pattern": "saleAnimation{}.png", "ids": {"range": [0, 14]}, "source": "HomeLayerSocial.cpp"},
    {"pattern": "goldArrowFrame{}.png", "ids": {"range": [1, 3]}, "source": "HomeLayerWorld.cpp"},
    {"pattern": "small_{}.png", "ids": {"range": [0, 12]}, "source": "HomeLayerBars.cpp (getRealPhotoId)"},
    {"pattern": "generalQuality{}.png", "ids": {"range": [1, 5]}, "source": "TroopsView.cpp, GainPopupQueue.cpp"},
    {"pattern": "generalQualityFrame{}.png", "ids": {"range": [1, 5]}, "source": "TroopsView.cpp"},
    {"pattern": "guide_voice{}.png", "ids": {"range": [1, 8]}, "source": "GuideOverlay.cpp"},
    {"pattern": "BtnEffect{}_V2.png", "ids": {"range": [1, 7]}, "source": "ViewHelpers.cpp"},
    {"pattern": "BtnEffect{}_{}_V2.png", "ids": {"range": [1, 5]}, "inner": {"range": [1, 6]},
     "source": "ViewHelpers.cpp, SharedAnimations.cpp"},
    {"pattern": "huo{:02d}.png", "ids": {"range": [1, 10]}, "source": "SharedAnimations.cpp"},
    {"pattern": "WorldPlayer0{}.png", "ids": {"range": [1, 6]}, "source": "UtilToolsRules.cpp"},
    {"pattern": "headGift{}.png", "ids": {"range": [1, 9]}, "source": "UtilToolsRules.cpp"},
    {"pattern": "btnPendant_{}.png", "ids": {"range": [1, 9]}, "source": "SettingLayer.cpp (through ViewLang)"},
    {"pattern": "baseSite_{}_{}.png", "ids": {"range": [6, 12]}, "inner": {"range": [0, 3]}, "source": "BaseRules.cpp"},
    {"pattern": "smokeiron_{}.png", "ids": {"range": [1, 6]}, "source": "OutSideLayer.cpp"},
    {"pattern": "smokegui_{}.png", "ids": {"range": [1, 6]}, "source": "OutSideLayer.cpp"},
    {"pattern": "maptile_{}.png", "ids": {"range": [1, 98]}, "source": "WorldMapBackground.cpp"},
    {"pattern": "mapground_{}.png", "ids": {"range": [99, 189]}, "source": "WorldMapBackground.cpp"},
    {"pattern": "water{}.png", "ids": {"range": [0, 15]}, "source": "WorldMapBackground.cpp"},
    {"pattern": "new_plane_group_{}.png", "ids": {"range": [1, 5]}, "source": "TroopLinesPainter.cpp"},
    {"pattern": "new_plane_group_shadow_{}.png", "ids": {"range": [1, 5]}, "source": "TroopLinesPainter.cpp"},
    {"pattern": "battle_hit3_{:03d}.png", "ids": {"range": [1, 31]}, "source": "GuideWorldLayer.cpp"},
    {"pattern": "comicPage{}.png", "ids": {"range": [1, 7]}, "source": "NoviceAnimationLayer.cpp"},
    {"pattern": "big_{}.png", "ids": {"range": [0, 12]}, "source": "PersonalInfoLayer.cpp, WorldCards.cpp, ChatPlayerCard.cpp"},
    {"pattern": "worldIron{}.png", "ids": {"range": [0, 2]}, "source": "WorldRules.cpp"},
    {"pattern": "worldLead{}.png", "ids": {"range": [0, 2]}, "source": "WorldRules.cpp"},
    {"pattern": "worldOil{}.png", "ids": {"range": [0, 2]}, "source": "WorldRules.cpp"},
    {"pattern": "worldTitanium{}.png", "ids": {"range": [0, 2]}, "source": "WorldRules.cpp"},
    {"pattern": "worldCrys{}.png", "ids": {"range": [0, 2]}, "source": "WorldRules.cpp"},
    {"pattern": "cloud{}.png", "ids": {"range": [1, 4]}, "source": "BattleLayer.cpp"},
    {"pattern": "chapter_name_{}.png", "ids": {"range": [101, 112]}, "source": "ChapterLayer.cpp"},
    {"pattern": "chapter_name_{}_en.png", "ids": {"range": [101, 112]}, "source": "ChapterLayer.cpp"},
    {"pattern": "worldArea{}.png", "ids": {"range": [1, 9]}, "source": "DominionWar.cpp"},
    {"pattern": "crossWarMilitaryBase{}.png", "ids": {"range": [1, 4]}, "source": "CrossWarMilitaryBase.cpp"},
]

# Literal prefixes of names built by concatenation ("small_" + id + ".png"), each matched to a pattern above
# ("_" is the smoke frames' prefix + "_" + i of OutSideLayer.cpp). A concatenation with another prefix is reported.
CONCAT_PREFIXES = {
    "BtnEffectShining": "BtnEffectShining{}.png", "saleAnimation": "saleAnimation{}.png",
    "goldArrowFrame": "goldArrowFrame{}.png", "small_": "small_{}.png", "generalQuality": "generalQuality{}.png",
    "generalQualityFrame": "generalQualityFrame{}.png", "guide_voice": "guide_voice{}.png",
    "btnPendant_": "btnPendant_{}.png", "_": "smokeiron_{}.png", "big_": "big_{}.png", "cloud": "cloud{}.png",
    "chapter_name_": "chapter_name_{}.png",
}

IMAGE_KEYS = {"backgroundImage", "normal", "pressed", "disabled", "image", "background", "backgroundSelected",
              "cross", "backgroundDisabled", "crossDisabled", "bar", "progressBar", "ball", "ballPressed",
              "ballDisabled"}
DATA_FOLDERS = ["config", "configTW", "configEN"]

_LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
_CONCAT = re.compile(r'"([A-Za-z_0-9]*)"\s*\+[^;]*?\.png"')


class Need:
    """One name: how it is asked for (file, frame, sound), the sizes layouts give it, and where it comes from."""

    def __init__(self, name):
        self.name = name
        self.uses = set()
        self.sizes = set()
        self.sources = set()

    def __repr__(self):
        return f"Need({self.name}, {sorted(self.uses)}, {sorted(self.sizes)})"


def _add(needs, name, use, source, size=None):
    if not name:
        return
    n = needs.setdefault(name, Need(name))
    n.uses.add(use)
    n.sources.add(source)
    if size:
        n.sizes.add((int(round(size[0])), int(round(size[1]))))


def _layout_names(res, needs):
    for path in sorted(glob.glob(os.path.join(res, "layouts", "*.json"))):
        source = "layouts/" + os.path.basename(path)
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)

        def walk(node, size):
            if isinstance(node, list):
                for x in node:
                    walk(x, size)
                return
            if not isinstance(node, dict):
                return
            own = node.get("size") if isinstance(node.get("size"), list) else None
            frame = node.get("imageSource") == "frame" or node.get("backgroundImageSource") == "frame"
            for key, value in node.items():
                if key in IMAGE_KEYS and isinstance(value, str) and value:
                    # A slider's ball keeps its own size; every other image takes the widget's.
                    _add(needs, value, "frame" if frame else "file", source, None if key.startswith("ball") else own)
                elif key == "stencil" and isinstance(value, dict) and value.get("image"):
                    _add(needs, value["image"], "frame" if value.get("imageSource") == "frame" else "file", source)
                elif key == "frames" and isinstance(value, dict):
                    for k in value.get("image", []):
                        if isinstance(k, dict) and isinstance(k.get("value"), str):
                            _add(needs, k["value"], "frame" if frame else "file", source, own)
                elif key == "elements" and isinstance(value, list):
                    for e in value:
                        if isinstance(e, dict) and e.get("type") == "image" and e.get("image"):
                            _add(needs, e["image"], "file", source, e.get("imageSize"))
                elif key == "children":
                    walk(value, own)

        walk(doc.get("root", {}), None)


def _source_files(repo):
    for root, _, files in os.walk(os.path.join(repo, "src")):
        for f in sorted(files):
            if f.endswith((".cpp", ".h")):
                yield os.path.join(root, f)


def _code_names(repo, needs, unknown):
    known = {p["pattern"] for p in CODE_PATTERNS}
    for path in _source_files(repo):
        rel = os.path.relpath(path, repo)
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.lstrip().startswith("//"):
                    continue
                for m in _CONCAT.finditer(line):
                    if m.group(1) not in CONCAT_PREFIXES:
                        unknown.append(f"{rel}: {line.strip()}")
                for m in _LITERAL.finditer(line):
                    s = m.group(1)
                    if s.endswith((".png", ".mp3")):
                        if "{" in s or "%" in s:
                            if s not in known:
                                unknown.append(f"{rel}: {s}")
                            continue
                        if s.startswith((".", "_")) or " " in s:
                            continue
                        use = "sound" if s.endswith(".mp3") else ("frame" if "Frame" in line or "_RP(" in line
                                                                    else "file")
                        _add(needs, s, use, rel)


def _table_values(res, table, column):
    values = []
    for folder in DATA_FOLDERS:
        path = os.path.join(res, folder, table + ".json")
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        rows = doc.get(table, []) if isinstance(doc, dict) else doc
        for r in rows if isinstance(rows, list) else []:
            # An empty picture name (a general without a poster) names no picture.
            if isinstance(r, dict) and column in r and r[column] != "":
                values.append(r[column])
    return values


def expand_ids(res, ids):
    if isinstance(ids, list):
        return ids
    if "range" in ids:
        a, b = ids["range"]
        return list(range(a, b + 1))
    return sorted(set(_table_values(res, ids["table"], ids["column"])), key=str)


def expand_pattern(res, pattern, ids, inner=None):
    out = []
    for i in expand_ids(res, ids):
        if inner is not None:
            for j in expand_ids(res, inner):
                out.append(pattern.replace("{}", str(i), 1).replace("{}", str(j), 1))
        else:
            out.append(pattern.format(i))
    return out


def _pattern_names(res, needs):
    for p in CODE_PATTERNS:
        for name in expand_pattern(res, p["pattern"], p["ids"], p.get("inner")):
            _add(needs, name, "frame", "code: " + p["source"])


def _lang_names(res, needs):
    path = os.path.join(res, "ViewLangTextures.json")
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    for lang, table in doc.items():
        if isinstance(table, dict):
            for value in table.values():
                _add(needs, value, "file", "ViewLangTextures.json " + lang)


def _data_names(res, needs):
    for folder in DATA_FOLDERS:
        for path in sorted(glob.glob(os.path.join(res, folder, "*.json"))):
            with open(path, encoding="utf-8") as f:
                doc = json.load(f)
            source = folder + "/" + os.path.basename(path)

            def walk(x):
                if isinstance(x, dict):
                    for v in x.values():
                        walk(v)
                elif isinstance(x, list):
                    for v in x:
                        walk(v)
                elif isinstance(x, str) and x.endswith(".png") and " " not in x:
                    for part in x.split(";"):
                        _add(needs, part, "frame", source)

            walk(doc)


def sounds(repo):
    """The effect and music names of the sound table and the scenes."""
    out = {}
    for path in _source_files(repo):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for m in _LITERAL.finditer(text):
            s = m.group(1)
            if s.endswith(".mp3") and "{" not in s:
                out.setdefault(s, set()).add(os.path.relpath(path, repo))
    return out


def harvest(repo):
    """Returns (needs by name, unknown patterns)."""
    res = os.path.join(repo, "res")
    needs, unknown = {}, []
    _layout_names(res, needs)
    _code_names(repo, needs, unknown)
    _pattern_names(res, needs)
    _lang_names(res, needs)
    _data_names(res, needs)
    return needs, unknown


if __name__ == "__main__":
    import sys

    repo = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    needs, unknown = harvest(repo)
    for name in sorted(needs):
        n = needs[name]
        print(name, ",".join(sorted(n.uses)), " ".join(f"{w}x{h}" for w, h in sorted(n.sizes)),
              "; ".join(sorted(n.sources))[:100])
    for u in unknown:
        print("unknown pattern:", u)
