#!/usr/bin/python3
"""Writes the game's pictures, sprite sheets and sounds from the catalog in res/art/catalog/.

  /usr/bin/python3 tools/art/generate.py [--icons DIR]   write everything, then res/art/generated.json
  /usr/bin/python3 tools/art/generate.py --missing       list the names the client asks for that nothing provides

Every other module in tools/art/ that defines generate_art(art) runs after the catalog, with this
generator as `art` (see docs/ART.md). The output is the same for the same catalog, tools and icon set.
"""

import argparse
import glob
import hashlib
import importlib.util
import io
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)

import draw  # noqa: E402
import names as harvest  # noqa: E402
import packing  # noqa: E402
from PIL import Image  # noqa: E402

REPO = os.path.abspath(os.path.join(HERE, "..", ".."))
IMAGE_DIR = "UI"          # loose pictures, under res/ (a searched folder)
SOUND_DIR = "audio"
AUTO_SHEET = "Art{}{}.plist"   # the group's name and the sheet's number in it
MANIFEST = os.path.join("art", "generated.json")
OWN_MODULES = {"generate", "draw", "names", "packing"}

DEFAULT_SIZES = {
    "panel": (200, 120), "popup": (540, 360), "background": (640, 960), "button": (160, 60), "close": (64, 64),
    "tab": (140, 56), "bar": (200, 20), "barbg": (200, 24), "badge": (28, 28), "quality": (90, 90),
    "icon": (64, 64), "portrait": (90, 90), "building": (160, 140), "tile": (128, 64), "object": (96, 96),
    "effect": (96, 96), "word": (120, 36), "fill": (32, 32), "arrow": (40, 40), "check": (40, 40),
    "tank": (100, 70), "ring": (100, 100), "focus": (150, 150), "aim": (64, 64), "pendant": (110, 110),
}


def catalog_files(res):
    return sorted(glob.glob(os.path.join(res, "art", "catalog", "*.json")))


def module_sources():
    """The generator's own modules and every plug-in module or package beside them (not the icon set)."""
    out = []
    for root, dirs, files in os.walk(HERE):
        dirs[:] = sorted(d for d in dirs if d not in ("node_modules", "__pycache__"))
        out += [os.path.join(root, f) for f in sorted(files) if f.endswith(".py")]
    return out + [os.path.join(os.path.dirname(HERE), "things.py")]  # the game's things, drawn by things_art


def plugin_modules():
    """(name, path) of the modules and packages whose generate_art runs after the catalog, in name order."""
    found = []
    for entry in sorted(os.listdir(HERE)):
        path = os.path.join(HERE, entry)
        name, ext = os.path.splitext(entry)
        if ext == ".py" and name not in OWN_MODULES and not name.startswith("test_"):
            found.append((name, path))
        elif os.path.isdir(path) and os.path.exists(os.path.join(path, "__init__.py")):
            found.append((entry, os.path.join(path, "__init__.py")))
    return found


def input_hash(res):
    """Of everything the output follows from: the catalog, the sheet table and the generator's modules."""
    h = hashlib.sha256()
    for path in catalog_files(res) + module_sources():
        h.update(os.path.relpath(path, os.path.dirname(HERE)).encode())
        with open(path, "rb") as f:
            h.update(f.read())
    return h.hexdigest()


def expand_row(res, row):
    """(name, language or None, index, count) for each picture of a row."""
    if isinstance(row.get("names"), dict):
        return [(n, lang, 0, 1) for lang, n in sorted(row["names"].items())]
    if "pattern" in row:
        ns = harvest.expand_pattern(res, row["pattern"], row["ids"], row.get("inner"))
    elif "names" in row:
        ns = row["names"]
    else:
        ns = [row["name"]]
    return [(n, None, i, len(ns)) for i, n in enumerate(ns)]


class Generator:
    def __init__(self, repo, icon_dir):
        self.repo = repo
        self.res = os.path.join(repo, "res")
        self.icons = draw.Icons(icon_dir) if icon_dir else None
        self.draw = draw
        self.images = {}      # name -> PIL image (loose file and maybe frame)
        self.frames = {}      # name -> sheet load name
        self.sheets = {}      # sheet load name -> path under res/
        self.files = {}       # path under res/ -> bytes
        self.origin = {}      # name -> the catalog file or module that made it
        self.making = None
        self.needs, _ = harvest.harvest(repo)

    # The interface modules use.
    def add_image(self, name, image, frame=None, sheet=None, file=True):
        """A picture under its name: a loose file, and a sprite frame when asked for or when the client asks for it
        as a frame (sheet: the sheet's load name, else an automatic one)."""
        if name in self.images:
            raise ValueError(f"picture '{name}' is made twice")
        self.images[name] = (image, file)
        self.origin[name] = self.making
        need = self.needs.get(name)
        small = image.width <= 256 and image.height <= 256
        if sheet or frame or (frame is None and (small or (need and "frame" in need.uses))):
            self.frames[name] = sheet

    def add_file(self, path, data):
        """Any other file, by its path under res/ (bytes)."""
        self.files[path] = data

    def size_for(self, name, row, kind):
        if "size" in row:
            return tuple(row["size"])
        need = self.needs.get(name)
        if need and need.sizes:
            # Shown at several sizes: made at the largest, so that it is only ever scaled down.
            return max(need.sizes, key=lambda s: (s[0] * s[1], s))
        return DEFAULT_SIZES.get(kind, (64, 64))

    def glyph(self, icon, size, colour):
        return self.icons.glyph(icon, size, colour)

    # Kinds.
    def render(self, kind, w, h, row, lang, index, count, name):
        d = draw
        colour = pick(row, "colours", index) or row.get("colour")
        icon = pick(row, "icons", index) or row.get("icon")
        t = index / max(count, 1)
        label = row.get("label")
        if isinstance(label, dict):
            label = label.get(lang or "cn") or label.get("en")
        plate_label = bool(label) and row.get("plateLabel")
        if kind in ("panel", "popup"):
            img = d.steel_panel(w, h, colour or "steel", rivets=kind == "popup", radius=row.get("radius"))
        elif kind == "background":
            img = d.gradient(w, h, *d.pair(colour or "sky"))
        elif kind in ("button", "tab"):
            img = d.plate(w, h, colour or ("yellow" if kind == "button" else "steelLight"), radius=row.get("radius"))
        elif kind == "close":
            img = d.circle(w, h, colour or "red")
            if not row.get("noCross"):
                img = d.paste_center(img, d.cross(int(w * 0.8), int(h * 0.8)))
        elif kind == "bar":
            img = d.plate(w, h, colour or "green", radius=h // 2, rim_width=1)
        elif kind == "barbg":
            img = d.plate(w, h, "dark", radius=h // 2, rim=d.PALETTE["rim"], rim_width=1, gloss=False)
        elif kind == "badge":
            img = d.circle(w, h, colour or "red")
        elif kind == "quality":
            img = d.quality_frame(w, h, colour or "white")
        elif kind == "portrait":
            img = d.steel_panel(w, h, "steelLight", rivets=False)
        elif kind == "pendant":
            # A family's pictures climb in level with their place; one picture names its own.
            img = d.portrait_frame(w, h, colour or "white", row.get("level", index + 1))
        elif kind == "picture":
            img = d.steel_panel(w, h, colour or "ground", rivets=False)
        elif kind == "ring":
            img = d.glow(w, h, colour or "yellow", 0.25, ring=True, dashed=row.get("dashed", False))
        elif kind == "focus":
            img = d.focus_ring(w, h, colour or "yellow", pick(row, "parts", index) or row.get("part", "pulse"))
        elif kind == "aim":
            img = d.aim(w, h, colour or "gold")
        elif kind == "effect":
            img = d.glow(w, h, colour or "yellow", t, ring=row.get("ring", False), strength=row.get("alpha", 1.0))
        elif kind == "shadow":
            img = d.shadow(w, h)
        elif kind == "tile":
            img = d.tile(w, h, colour or "ground")
        elif kind == "shade":
            img = d.shade(w, h, colour or "dark", row.get("alpha", 200))
        elif kind == "fill":
            img = Image.new("RGBA", (w, h), d.one(colour or "dark") + (row.get("alpha", 255),))
        elif kind == "arrow":
            img = d.arrow(w, h, row.get("direction", "down"), colour or "yellow")
        elif kind == "check":
            img = d.plate(w, h, "dark", radius=6, rim=d.PALETTE["rim"], gloss=False)
        elif kind == "charmap":
            return d.charmap(w, h, row["chars"], colour or "gold")
        elif kind == "logo":
            img = d.logo(w, h, label or "KORVANE", self.glyph("battle-tank", int(h * 0.5), d.one("yellow")))
            return img
        elif kind == "banner":
            text = row["text"]
            if isinstance(text, dict):
                text = text.get(lang or "cn") or text.get("en")
            glyph = self.glyph(icon, int(h * 0.46), d.one(row.get("iconColour", "white")))
            return d.banner(w, h, text, lang or "en", colour or "steelLight", glyph)
        elif kind == "word":
            text = row["text"]
            if isinstance(text, dict):
                text = text.get(lang or "cn") or text.get("en")
            return d.word(w, h, text, lang or "en", row.get("textColour"), row.get("plate"))
        else:
            img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        backdrop = row.get("backdrop")
        if backdrop == "round":
            img = d.circle(w, h, "steel", rim=d.PALETTE["rim"])
        elif backdrop:
            img = d.steel_panel(w, h, backdrop, rivets=False)
        if icon:
            big = kind in ("icon", "object", "building", "tank") and not backdrop
            frac = row.get("iconScale", 0.92 if big else 0.62)
            area_h = h * (0.72 if plate_label else 1.0)
            side = max(8, int(min(w, area_h) * frac))
            if kind in ("icon", "object", "building", "tank"):
                fg = d.one(colour or "white")
            else:
                fg = d.one(row.get("iconColour", "white"))
            ic = self.glyph(icon, side, fg)
            if kind in ("building", "object", "tank"):
                img = Image.alpha_composite(img, d.shadow(w, h, low=True))
            dy = -int(h * 0.12) if plate_label else int(h * row.get("iconShift", 0))
            img = d.paste_center(img, ic, dy=dy)
        mark = row.get("mark")
        if mark:
            img = d.paste_center(img, d.sign(int(min(w, h) * 0.62), mark))
        if label:
            if plate_label:
                bh = max(14, int(h * 0.3))
                band = d.word(int(w * 0.96), bh, label, lang or "en", None, "dark")
                layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
                layer.paste(band, ((w - band.width) // 2, h - bh - 1))
                img = Image.alpha_composite(img, layer)
            else:
                f = d.fit_font(label, lang or "en", int(w * 0.9), int(h * row.get("labelHeight", 0.5)))
                d.outlined_text(img, (w / 2, h / 2), label, f)
        return img

    def run_catalog(self):
        sheets_seen = {}
        for path in catalog_files(self.res):
            with open(path, encoding="utf-8") as f:
                doc = json.load(f)
            self.making = os.path.splitext(os.path.basename(path))[0].capitalize()
            for load_name, where in doc.get("sheets", {}).items():
                sheets_seen[load_name] = where
            for row in doc.get("rows", []):
                kind = row["kind"]
                if kind in ("sound", "music"):
                    self.sound(row)
                    continue
                family = expand_row(self.res, row)
                if len(row.get("icons", [])) and len(row["icons"]) < len(family):
                    # A cycling list gives a thing whatever icon its place brings: each picture its own icon.
                    raise ValueError(f"{os.path.basename(path)}: {len(row['icons'])} icons for the {len(family)} "
                                     f"pictures of {row.get('pattern') or row.get('names')}")
                for name, lang, index, count in family:
                    w, h = self.size_for(name, row, kind)
                    img = self.render(kind, int(w), int(h), row, lang, index, count, name)
                    self.add_image(name, img, frame=row.get("frame"), sheet=row.get("sheet"),
                                   file=row.get("file", True))
        self.sheets.update(sheets_seen)

    def sound(self, row):
        out = os.path.join(self.res, SOUND_DIR, row["name"])
        os.makedirs(os.path.dirname(out), exist_ok=True)
        if row["kind"] == "music":
            effects = ["trim", "0", str(row.get("seconds", 2))]
        else:
            effects = row["sox"].split()
        tmp = out + ".tmp.mp3"
        subprocess.run(["sox", "-R", "-D", "-n", "-r", "22050", "-c", "1", "-C", "64", tmp] + effects, check=True,
                       capture_output=True)
        with open(tmp, "rb") as f:
            data = f.read()
        os.remove(tmp)
        self.add_file(os.path.join(SOUND_DIR, row["name"]), data)

    def run_modules(self):
        for mod_name, path in plugin_modules():
            spec = importlib.util.spec_from_file_location("art_" + mod_name, path,
                                                          submodule_search_locations=[os.path.dirname(path)]
                                                          if path.endswith("__init__.py") else None)
            mod = importlib.util.module_from_spec(spec)
            spec.loader.exec_module(mod)
            if hasattr(mod, "generate_art"):
                print(f"art: module {mod_name}")
                self.making = "".join(p.capitalize() for p in mod_name.split("_"))
                mod.generate_art(self)

    def pack(self):
        """Frames into sheets: the named sheets the catalog places them in, the rest into automatic sheets by the
        screens and areas that use them (packing.py)."""
        groups = {}
        for name in sorted(self.frames):
            groups.setdefault(self.frames[name], []).append(name)
        auto = groups.pop(None, [])
        plan = []
        for load_name in sorted(groups):
            plan.append((load_name, self.sheets.get(load_name, os.path.join(IMAGE_DIR, load_name)), groups[load_name],
                         None))
        numbers = {}
        for area, members, users in packing.plan(self.repo, auto, self.needs, self.origin, self.image_size):
            numbers[area] = numbers.get(area, 0) + 1
            load_name = AUTO_SHEET.format(area, numbers[area])
            plan.append((load_name, os.path.join(IMAGE_DIR, load_name), members, users))
        listed = []
        for load_name, path, members, users in plan:
            w, h = self.write_sheet(path, members)
            listed.append(load_name)
            who = f": {', '.join(sorted(users))}" if users else ""
            print(f"art: sheet {load_name} {w}x{h}, {len(members)} frames{who}")
        self.add_file("ResPlist.json", (json.dumps({"plist": listed}, indent=1) + "\n").encode())

    def image_size(self, name):
        im = self.images[name][0]
        return im.width, im.height

    def write_sheet(self, path, members):
        members = sorted(members, key=lambda x: (-self.images[x][0].height, x))
        width = packing.sheet_width(members, self.image_size)
        spots, height = packing.shelves([self.image_size(m) for m in members], width)
        if width > packing.MAX_SIDE or height > packing.MAX_SIDE:
            raise ValueError(f"sheet {path} would be {width}x{height}, over {packing.MAX_SIDE} on a side")
        places = dict(zip(members, spots))
        sheet = Image.new("RGBA", (width, max(height, 1)), (0, 0, 0, 0))
        for m, (px, py) in places.items():
            sheet.paste(self.images[m][0], (px, py))
        png_name = os.path.splitext(os.path.basename(path))[0] + ".png"
        self.add_file(os.path.join(os.path.dirname(path), png_name), png_bytes(sheet))
        entries = []
        for m in sorted(places):
            im = self.images[m][0]
            px, py = places[m]
            entries.append(f"""    <key>{m}</key>
    <dict>
      <key>frame</key><string>{{{{{px},{py}}},{{{im.width},{im.height}}}}}</string>
      <key>offset</key><string>{{0,0}}</string>
      <key>rotated</key><false/>
      <key>sourceColorRect</key><string>{{{{0,0}},{{{im.width},{im.height}}}}}</string>
      <key>sourceSize</key><string>{{{im.width},{im.height}}}</string>
    </dict>""")
        plist = f"""<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>frames</key>
  <dict>
{chr(10).join(entries)}
  </dict>
  <key>metadata</key>
  <dict>
    <key>format</key><integer>2</integer>
    <key>size</key><string>{{{width},{height}}}</string>
    <key>textureFileName</key><string>{png_name}</string>
  </dict>
</dict>
</plist>
"""
        self.add_file(path, plist.encode())
        return width, height

    def write(self):
        for name, (img, file) in sorted(self.images.items()):
            if file:
                self.add_file(os.path.join(IMAGE_DIR, name), png_bytes(img))
        old = load_manifest(self.res)
        for path in old.get("files", {}):
            if path not in self.files and os.path.exists(os.path.join(self.res, path)):
                os.remove(os.path.join(self.res, path))
        manifest = {"comment": "Written by tools/art/generate.py; do not edit. The coverage test checks these.",
                    "inputs": input_hash(self.res), "files": {}}
        for path, data in sorted(self.files.items()):
            full = os.path.join(self.res, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            if not os.path.exists(full) or open(full, "rb").read() != data:
                with open(full, "wb") as f:
                    f.write(data)
            manifest["files"][path] = hashlib.sha256(data).hexdigest()
        with open(os.path.join(self.res, MANIFEST), "w", encoding="utf-8") as f:
            json.dump(manifest, f, indent=1, sort_keys=True)
            f.write("\n")


def pick(row, key, index):
    values = row.get(key)
    return values[index % len(values)] if values else None


def png_bytes(img):
    buf = io.BytesIO()
    img.save(buf, "PNG", optimize=True)
    return buf.getvalue()


def load_manifest(res):
    path = os.path.join(res, MANIFEST)
    if not os.path.exists(path):
        return {}
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def provided(repo):
    """Names something provides: a catalog row or module output, or a file already in res/."""
    res = os.path.join(repo, "res")
    manifest = load_manifest(res)
    out = set()
    for path in manifest.get("files", {}):
        out.add(os.path.basename(path))
        if path.startswith(SOUND_DIR + "/"):
            out.add(path[len(SOUND_DIR) + 1:])  # sounds asked for with their folder ("battle/sfx/x.mp3")
        if path.endswith(".plist") and os.path.exists(os.path.join(res, path)):
            with open(os.path.join(res, path), encoding="utf-8") as f:
                out.update(re.findall(r"<key>([^<]+\.png)</key>", f.read()))
    for root, _, files in os.walk(res):
        out.update(files)
    return out


def find_icons(repo):
    for d in (os.environ.get("KORVANE_ICONS", ""), os.path.join(repo, "build", "art", "node_modules"),
              os.path.join(HERE, "node_modules")):
        p = os.path.join(d, "@iconify-json", "game-icons") if d else ""
        if p and os.path.exists(os.path.join(p, "icons.json")):
            return p
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--icons", help="the folder of @iconify-json/game-icons")
    ap.add_argument("--missing", action="store_true")
    args = ap.parse_args()
    if args.missing:
        needs, unknown = harvest.harvest(REPO)
        have = provided(REPO)
        for n in sorted(needs):
            if n not in have:
                print(n, ",".join(sorted(needs[n].uses)), "; ".join(sorted(needs[n].sources))[:90])
        for u in unknown:
            print("unknown pattern:", u)
        return 0
    icons = args.icons or find_icons(REPO)
    if not icons:
        print("art: the icon set is not installed (scripts/setup installs it)", file=sys.stderr)
        return 1
    g = Generator(REPO, icons)
    g.run_catalog()
    g.run_modules()
    g.pack()
    g.write()
    print(f"art: {len(g.images)} pictures, {len(g.frames)} frames, {len(g.files)} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
