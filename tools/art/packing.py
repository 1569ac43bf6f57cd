"""Which frames go into which automatic sheet: the frames of one screen or area together, so that opening a screen
decodes its own sheets and not a share of every other screen's.

A frame's users are the places that ask for it (names.Need.sources): a layout counts for the area of the code that
opens it, a source file for its area (src/features/<area>/ or a ui folder; the app's own helpers for the main scene), a data table
for itself, a language's word image for the users of the name it stands for. A frame no one names goes with the
catalog file or module that made it. docs/ART.md has the rules.
"""

import json
import os
import re

# The login scene and the main scene are decoded at every start: a frame either of them uses goes into their sheets
# even when other screens use it too, and the other screens' sheets stay out of the start.
FIRST_AREAS = ("Login", "Home")

# The sheet group of each source folder. The groups keep the names the sheets were packed under (they name the
# committed sheet files): the main scene is the heads-up display over the base, the outside view and the world map,
# which it builds at once; the legion's areas share the legion's sheets, the campaign's and the battle's one set, the
# activities' their own.
SHEET_OF_FOLDER = {
    "features/login": "Login", "features/home": "Home", "features/game_world": "Home", "features/world_map": "Home",
    "core/world": "Home",
    "features/activities": "Activities", "features/sign_in": "Activities", "features/slots": "Activities",
    "features/sales": "Activities", "features/arena": "Arena", "features/army": "Army", "features/bag": "UserPackage",
    "features/buildings": "Buildings", "features/battle": "Missions", "features/campaign": "Missions",
    "features/chat": "Chat", "features/commander": "PersonalInfo", "features/cross_war": "CrossWar",
    "features/equipment": "Equipment", "features/generals": "MilitarySchool", "features/guide": "Guide",
    "features/story": "Guide", "features/home_boards": "HomeBoards", "features/legion": "Legoin",
    "features/legion_economy": "Legoin", "features/legion_welfare": "Legoin", "features/legion_war": "Legoin",
    "features/dominion": "Legoin", "features/castle_war": "Legoin", "features/little_helper": "LittleHelper",
    "features/mail": "Mail", "features/parts": "Parts", "features/recharge": "RechargeCenter",
    "features/shop": "Shop", "features/social": "Social", "features/tasks": "Task", "features/vip": "Vip",
    "ui/widgets": "Custom", "ui/animation": "Actions", "ui/dialogs": "Popup",
}
# Files that serve every screen as the app's own helpers although they sit in a folder of the table.
HELPER_FILES = {"src/ui/dialogs/MessageBox.h", "src/ui/dialogs/MessageBox.cpp"}

SHARED = "Shared"
# The app's own helpers (src/core/, src/ui/ itself) serve every screen, the main scene first among them.
HELPERS = "Home"
MAX_SIDE = 2048      # a phone's texture limit
SHEET_WIDTH = 1024
AUTO_HEIGHT = 1024   # an automatic sheet of small frames: a screen that needs one of them decodes 4 MB at most
BIG = 256 * 256      # a frame this large is a sheet of its own: it would bring its neighbours for nothing


class Users:
    """Maps every source a harvested name gives to the area it belongs to."""

    def __init__(self, repo):
        self.repo = repo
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
        rel = rel.replace(os.sep, "/")
        if rel in HELPER_FILES:
            return None
        parts = rel.split("/")
        if parts[0] == "src" and len(parts) > 3:
            folder = "/".join(parts[1:3])
            if folder in SHEET_OF_FOLDER:
                return SHEET_OF_FOLDER[folder]
            if parts[1] == "features":
                return parts[2][:1].upper() + parts[2][1:]
        return None   # the app's helpers

    def areas_of_source(self, source):
        if source.startswith("layouts/"):
            return {self.layout_area.get(os.path.splitext(source[len("layouts/"):])[0], SHARED)}
        if source.startswith("code: "):
            return {self.folder_of_file.get(f) or HELPERS for f in re.findall(r"[A-Za-z0-9_]+\.(?:cpp|h)", source)}
        if source.startswith("src/"):
            return {self.area_of_path(source) or HELPERS}
        if source.startswith("config"):
            table = os.path.splitext(os.path.basename(source))[0]
            return {table[:1].upper() + table[1:]}   # the data table: its things' pictures together
        return {SHARED}


def plan(repo, names, needs, origin, size_of):
    """The automatic sheets: [(group, members, the areas that use them)], in order.

    names: the frames of the automatic sheets; needs: the harvest; origin: name -> the catalog file or module that
    made it (the group of a frame no one names); size_of: name -> (w, h)."""
    users = Users(repo)
    stands_for = {}   # a language's word image -> the names it is shown for
    for base, value in _lang_table(repo):
        if base != value:
            stands_for.setdefault(value, set()).add(base)

    def areas_of(name, follow=True):
        out = set()
        for s in sorted(needs[name].sources) if name in needs else ():
            if s.startswith("ViewLangTextures.json"):
                for base in stands_for.get(name, ()) if follow else ():
                    out |= areas_of(base, False)
            else:
                out |= users.areas_of_source(s)
        return out

    groups, areas = {}, {}
    for name in names:
        areas[name] = areas_of(name)
        group = next((a for a in FIRST_AREAS if a in areas[name]), None)
        if group is None:
            if not areas[name]:
                group = origin.get(name) or SHARED
            else:
                group = next(iter(areas[name])) if len(areas[name]) == 1 else SHARED
        groups.setdefault(group, []).append(name)

    # The index lists the login scene's sheets last, the main scene's just before them. A frame asked for by name
    # registers every sheet listed before its own (a sheet's picture is decoded only when drawn), so the login
    # scene's first frames register all of them, and the texture preload on entering the game then finds each
    # picture known instead of decoding every sheet the login scene had not reached.
    out = []
    for group in sorted(groups, key=lambda g: (g in FIRST_AREAS, -FIRST_AREAS.index(g) if g in FIRST_AREAS else 0,
                                               g)):
        members = groups[group]
        big = sorted(m for m in members if size_of(m)[0] * size_of(m)[1] > BIG)
        small = [m for m in members if size_of(m)[0] * size_of(m)[1] <= BIG]
        # Frames the same screens use stand side by side, so that they fall into the same sheet.
        small.sort(key=lambda m: (sorted(areas[m]), m))
        for run in [[m] for m in big] + split(small, size_of):
            used = set().union(*(areas[m] for m in run)) or {group}
            out.append((group, sorted(run, key=lambda x: (-size_of(x)[1], x)), used))
    return out


def _lang_table(repo):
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
    """Members cut, in their order, into runs that each pack into SHEET_WIDTH (or the widest frame) x AUTO_HEIGHT."""
    def fits(run):
        run = sorted(run, key=lambda x: (-size_of(x)[1], x))
        width = max([SHEET_WIDTH] + [size_of(m)[0] + 2 for m in run])
        return shelves([size_of(m) for m in run], width)[1] <= max(AUTO_HEIGHT, max(size_of(m)[1] + 2 for m in run))

    runs, start = [], 0
    while start < len(members):
        # As many as the area allows, then fewer until the shelves fit.
        end, area, budget = start, 0, SHEET_WIDTH * AUTO_HEIGHT * 0.9
        while end < len(members) and (end == start or area + _area(members[end], size_of) <= budget):
            area += _area(members[end], size_of)
            end += 1
        while end - start > 1 and not fits(members[start:end]):
            end -= 1
        runs.append(members[start:end])
        start = end
    return runs


def _area(name, size_of):
    w, h = size_of(name)
    return (w + 2) * (h + 2)


def sheet_width(members, size_of):
    """SHEET_WIDTH, or wider when one frame is; a sheet that would stand taller than MAX_SIDE is made as wide."""
    sizes = [size_of(m) for m in members]
    # A few small frames stand in one row no wider than they need.
    width = max([min(SHEET_WIDTH, sum(w + 2 for w, _ in sizes))] + [w + 2 for w, _ in sizes])
    if shelves([size_of(m) for m in members], width)[1] > MAX_SIDE:
        width = max(width, MAX_SIDE)
    return width
