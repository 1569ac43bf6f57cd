"""Which frames go into which automatic sheet: the frames of one screen or area together, so that opening a screen
decodes its own sheets and not a share of every other screen's.

A frame's users are the places that ask for it (names.Need.sources): a layout counts for the area of the code that
opens it, a source file for its folder under src/app/views/, a data table for itself, a language's word image for
the users of the name it stands for. A frame no one names goes with the catalog file or module that made it.
"""

import os
import re

# The login scene and the main scene are decoded at every start: a frame either of them uses goes into their sheets
# even when other screens use it too, and the other screens' sheets stay out of the start.
FIRST_AREAS = ("Login", "Home")

# Folders under src/app/views/ that belong to an area named otherwise: the main scene is the heads-up display over
# the base and the outside view.
AREA_OF_FOLDER = {"login": "Login", "HomeLayer": "Home", "GameWorld": "Home"}

SHARED = "Shared"
MAX_SIDE = 2048   # a phone's texture limit
SHEET_WIDTH = 1024


def area_of_folder(folder):
    return AREA_OF_FOLDER.get(folder, folder[:1].upper() + folder[1:])


class Users:
    """Maps every source a harvested name gives to the area it belongs to."""

    def __init__(self, repo):
        self.repo = repo
        self.views = os.path.join(repo, "src", "app", "views")
        self.folder_of_file = {}   # "HomeLayer.cpp" -> area, for the code patterns' sources
        self.layout_area = {}      # "LoginLayer" -> area
        texts = {}
        for root, _, files in os.walk(os.path.join(repo, "src")):
            for f in sorted(files):
                if not f.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(root, f)
                area = self.area_of_path(os.path.relpath(path, repo))
                self.folder_of_file.setdefault(f, area)
                with open(path, encoding="utf-8") as fh:
                    texts[path] = (area, f, fh.read())
        layouts = sorted(os.path.splitext(f)[0] for f in os.listdir(os.path.join(repo, "res", "layouts"))
                         if f.endswith(".json"))
        for stem in layouts:
            lit = re.compile(r'"' + re.escape(stem) + r'\.(?:csb|json)"')
            areas, own = set(), None
            for area, fname, text in texts.values():
                if area and lit.search(text):
                    areas.add(area)
                    if os.path.splitext(fname)[0] == stem:
                        own = area
            # Opened by its own class, or by the code of one area; a layout many areas open is shared.
            self.layout_area[stem] = own or (areas.pop() if len(areas) == 1 else SHARED)

    def area_of_path(self, rel):
        parts = rel.split(os.sep)
        if parts[:3] == ["src", "app", "views"] and len(parts) > 4:
            return area_of_folder(parts[3])
        return None   # the app's helpers: used by every screen

    def area_of_source(self, source):
        if source.startswith("layouts/"):
            return self.layout_area.get(os.path.splitext(source[len("layouts/"):])[0], SHARED)
        if source.startswith("code: "):
            files = re.findall(r"[A-Za-z0-9_]+\.(?:cpp|h)", source)
            areas = {self.folder_of_file.get(f) or SHARED for f in files}
            return areas.pop() if len(areas) == 1 else SHARED
        if source.startswith("src/"):
            return self.area_of_path(source) or SHARED
        if source.startswith("config"):
            table = os.path.splitext(os.path.basename(source))[0]
            return table[:1].upper() + table[1:]   # the data table: its things' pictures together
        return SHARED


def group_frames(repo, names, needs, origin):
    """{group: [frame names]} and {group: set of areas that use it}.

    names: the frames of the automatic sheets; needs: the harvest; origin: name -> the catalog file or module that
    made it (the group of a frame no one names)."""
    users = Users(repo)
    stands_for = {}   # a language's word image -> the names it is shown for
    for n, need in needs.items():
        for s in need.sources:
            if s.startswith("ViewLangTextures.json"):
                stands_for.setdefault(n, set())
    lang_table = _lang_table(repo)
    for base, value in lang_table:
        if value in stands_for and base != value:
            stands_for[value].add(base)

    def areas_of(name, depth=0):
        need = needs.get(name)
        out = set()
        if need:
            for s in need.sources:
                if s.startswith("ViewLangTextures.json"):
                    if depth == 0:
                        for base in stands_for.get(name, ()):
                            out |= areas_of(base, 1)
                    continue
                out.add(users.area_of_source(s))
        return out

    groups, used_by = {}, {}
    for name in names:
        areas = areas_of(name)
        if not areas:
            group = origin.get(name) or SHARED
        else:
            group = next((a for a in FIRST_AREAS if a in areas), None)
            if group is None:
                group = areas.pop() if len(areas) == 1 else SHARED
        groups.setdefault(group, []).append(name)
        used_by.setdefault(group, set()).update(areas or {group})
    return groups, used_by


def _lang_table(repo):
    import json
    with open(os.path.join(repo, "res", "ViewLangTextures.json"), encoding="utf-8") as f:
        doc = json.load(f)
    out = []
    for table in doc.values():
        if isinstance(table, dict):
            out += sorted(table.items())
    return out


def shelves(sizes, width):
    """Shelf places for (w, h) sizes already sorted tallest first, with a pixel of clear border each: (places,
    height)."""
    x = y = row_h = 0
    places = []
    for w, h in sizes:
        if x + w + 2 > width:
            x, y, row_h = 0, y + row_h, 0
        places.append((x + 1, y + 1))
        x += w + 2
        row_h = max(row_h, h + 2)
    return places, y + row_h


def split(members, size_of):
    """Members (sorted tallest first) cut into runs that each pack into at most SHEET_WIDTH x MAX_SIDE."""
    runs, run = [], []
    for m in members:
        trial = run + [m]
        sizes = [size_of(x) for x in trial]
        if run and shelves(sizes, max([SHEET_WIDTH] + [w + 2 for w, _ in sizes]))[1] > MAX_SIDE:
            runs.append(run)
            trial = [m]
        run = trial
    if run:
        runs.append(run)
    return runs


def sheet_width(members, size_of):
    """SHEET_WIDTH, or wider when one frame is; a sheet that would stand taller than MAX_SIDE is made as wide."""
    sizes = [size_of(m) for m in members]
    # A few small frames stand in one row no wider than they need.
    width = max([min(SHEET_WIDTH, sum(w + 2 for w, _ in sizes))] + [w + 2 for w, _ in sizes])
    if shelves([size_of(m) for m in members], width)[1] > MAX_SIDE:
        width = max(width, MAX_SIDE)
    return width
