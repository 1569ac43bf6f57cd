"""The game's things hold together in the generated output: each thing's pictures come from its one look, the
data tables show a thing's own pictures and names, no two things share a name, the texts hold no placeholders
and spell the game's words one way, and every text and word image the client asks for exists in en, cn and tw."""

import glob
import json
import os
import re
import sys
import unittest

REPO = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..",
                                                                                 ".."))
sys.dont_write_bytecode = True
RES = os.path.join(REPO, "res")
LANGS = {"en": ("configEN", "EN"), "cn": ("config", "CN"), "tw": ("configTW", "TW")}


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def table(lang, name):
    folder = LANGS[lang][0]
    for path in glob.glob(os.path.join(RES, folder, "*.json")):
        doc = load(path)
        if name in doc:
            return doc[name]
    raise KeyError(f"{folder}: no table {name}")


def texts(lang):
    return load(os.path.join(RES, "texts", f"WordConfig{LANGS[lang][1]}.json"))["texts"]


def strings(value):
    """Every string of a text entry or a data row, however deep."""
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for v in value.values():
            yield from strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings(v)


THINGS = load(os.path.join(RES, "art", "things.json"))["things"]
MANIFEST = load(os.path.join(RES, "art", "generated.json"))["files"]


def provided_pictures():
    out = {os.path.basename(p) for p in MANIFEST}
    for path in MANIFEST:
        if path.endswith(".plist"):
            with open(os.path.join(RES, path), encoding="utf-8") as f:
                out.update(re.findall(r"<key>([^<]+\.png)</key>", f.read()))
    return out


class Looks(unittest.TestCase):
    def test_every_picture_of_a_thing_is_made_from_its_one_look(self):
        have = provided_pictures()
        wrong, missing = [], []
        for key, t in THINGS.items():
            for pic, made in t["pictures"].items():
                if made["look"] != t["look"]:
                    wrong.append(f"{key}: {pic}")
                if pic not in have:
                    missing.append(f"{key}: {pic}")
        self.assertEqual(wrong, [], "pictures drawn from another look than their thing's")
        self.assertEqual(missing, [], "pictures of things the output does not hold")
        kinds = {t["kind"] for t in THINGS.values() if t["pictures"]}
        self.assertLessEqual({"general", "tank", "tankkind", "item", "equipment", "part", "tech", "resource"}, kinds)

    def test_a_picture_shown_by_several_things_shows_one_look(self):
        looks = {}
        for key, t in THINGS.items():
            for pic in t["pictures"]:
                looks.setdefault(pic, set()).add(t["look"])
        self.assertEqual({p: l for p, l in looks.items() if len(l) > 1}, {})

    def test_each_general_and_each_tank_model_has_a_look_of_its_own(self):
        for kind in ("general", "photo", "secretary", "tank", "tankkind"):
            looks = [t["look"] for t in THINGS.values() if t["kind"] == kind]
            self.assertEqual(len(looks), len(set(looks)), f"two {kind} things drawn alike")

    def test_a_generals_frame_is_its_qualitys_colour(self):
        # The card's frame is named by the quality itself; the name board's frames take 2 and 3 the other way.
        colours = {}
        for path in glob.glob(os.path.join(RES, "art", "catalog", "*.json")):
            for row in load(path).get("rows", []):
                if row.get("kind") == "quality" and "name" in row:
                    colours[row["name"]] = row.get("colour")
        order = ["white", "green", "blue", "purple", "orange"]
        for q, colour in enumerate(order, start=1):
            self.assertEqual(colours[f"generalQuality{q}.png"], colour, q)
        boards = {1: 1, 2: 3, 3: 2, 4: 4, 5: 5}
        for q, colour in enumerate(order, start=1):
            self.assertEqual(colours[f"generalQualityFrame{boards[q]}.png"], colour, q)

    def test_the_data_tables_show_each_things_own_pictures(self):
        cases = [  # table, key column, thing key prefix, picture columns
            ("GeneralConfig", "photoId", "general", ("icon", "smallIcon", "bigIcon")),
            ("TankPropertyConfig", "id", "tank", ("icon",)),
            ("ItemConfig", "Id", "item", ("icon",)),
            ("equipsDataConfig", "id", "equip", ("icon",)),
            ("PartsConfig", "id", "part", ("icon",)),
            ("TechConfig", "scienceType", "tech", ("icon",)),
            ("ChapterConfig", "chapterId", "chapter", ("icon",)),
        ]
        for name, key, prefix, columns in cases:
            with self.subTest(table=name):
                rows = table("en", name)
                self.assertTrue(rows)
                for row in rows:
                    thing = THINGS.get(f"{prefix}.{row[key]}")
                    self.assertIsNotNone(thing, f"{name} row {row[key]} is no thing of the catalog")
                    for c in columns:
                        if row.get(c):
                            self.assertIn(row[c], thing["pictures"], f"{name} {row[key]} {c}")


class Names(unittest.TestCase):
    def test_no_two_things_share_a_name(self):
        for lang in LANGS:
            seen = {}
            for key, t in THINGS.items():
                seen.setdefault(t["names"][lang], []).append(key)
            self.assertEqual({n: k for n, k in seen.items() if len(k) > 1}, {}, lang)

    def test_the_data_tables_use_the_catalogs_names(self):
        cases = [("BuildingConfig", "id", "building"), ("TankPropertyConfig", "id", "tank"), ("ItemConfig", "Id", "item"),
                 ("GeneralConfig", "photoId", "general"), ("equipsDataConfig", "id", "equip"),
                 ("PartsConfig", "id", "part"), ("TechConfig", "scienceType", "tech"),
                 ("ChapterConfig", "chapterId", "chapter"), ("InstanceConfig", "instanceId", "mission"),
                 ("secretaryConfig", "id", "secretary")]
        for lang in LANGS:
            for name, key, prefix in cases:
                with self.subTest(lang=lang, table=name):
                    for row in table(lang, name):
                        self.assertEqual(row["name"], THINGS[f"{prefix}.{row[key]}"]["names"][lang], f"{name} {row[key]}")

    def test_one_spelling_of_every_building_and_currency(self):
        buildings = [t["names"]["en"] for t in THINGS.values() if t["kind"] == "building"]
        wrong = {"en": [r"\b[Cc]ommand [Cc]enter\b", r"\b[Ss]cience [Cc]enter\b", r"\bcrystal\b", r"\bCrystal\b"],
                 "cn": ["科技中心", "战车工厂", "水晶"]}
        for name in buildings:  # a building's name in another case ("command centre")
            pattern = re.escape(name)
            wrong["en"].append(f"(?i:\\b{pattern}\\b)(?<!{pattern})")
        for lang, patterns in wrong.items():
            found = []
            for i, entry in texts(lang).items():
                for s in strings(entry):
                    found += [f"{i}: {s}" for p in patterns if re.search(p, s)]
            for path in glob.glob(os.path.join(RES, LANGS[lang][0], "*.json")):
                for s in strings(load(path)):
                    found += [f"{os.path.basename(path)}: {s}" for p in patterns if re.search(p, s)]
            self.assertEqual(found, [], lang)


def bare(text):
    """A text as a name: without the blanks and the colon around it."""
    return text.strip().rstrip(":：").strip()


def plain_texts(lang):
    return {i: e for i, e in texts(lang).items() if isinstance(e, str)}


class OneSpelling(unittest.TestCase):
    maxDiff = None

    def test_a_text_that_names_a_catalog_thing_names_it_as_the_catalog_does_in_every_language(self):
        # A text holding a thing's name in one language holds its name in the other: "Diamond Mine" over
        # "钻石矿" would be the mine under a second Chinese name.
        by = {lang: {} for lang in ("en", "cn")}
        for key, t in THINGS.items():
            by["en"].setdefault(t["names"]["en"].lower(), key)
            by["cn"].setdefault(t["names"]["cn"], key)
        en, cn = plain_texts("en"), plain_texts("cn")
        wrong = []
        for i in sorted(set(en) & set(cn), key=int):
            e, c = bare(en[i]), bare(cn[i])
            key = by["en"].get(e.lower()) or by["cn"].get(c)
            if key is None:
                continue
            names = THINGS[key]["names"]
            if e.lower() not in (names["en"].lower(), names["en"].lower() + "s") or c != names["cn"]:
                wrong.append(f"{i}: {e} / {c} (the catalog's {key}: {names['en']} / {names['cn']})")
        self.assertEqual(wrong, [])

    def test_no_text_or_data_row_spells_a_catalog_name_another_way(self):
        sys.path.insert(0, os.path.join(REPO, "tools"))
        import things  # noqa: E402
        patterns = [(key, p) for key, ps in things.OTHER_SPELLINGS.items() for p in ps]
        self.assertTrue(patterns)
        for lang in LANGS:
            found = []
            sources = [("texts", texts(lang))] + [(os.path.basename(p), load(p))
                                                  for p in glob.glob(os.path.join(RES, LANGS[lang][0], "*.json"))]
            for where, doc in sources:
                for s in strings(doc):
                    found += [f"{where}: {s} (for {key})" for key, p in patterns if re.search(p, s)]
            self.assertEqual(found, [], lang)

    def test_no_two_things_share_an_icon(self):
        # Only things of one family (a part slot over every kind and quality, a resource and its packs) share
        # a picture or a look; gold and copper, or two equipment boxes, do not.
        owners = {}
        for key, t in THINGS.items():
            if not t["pictures"]:
                continue
            for k in list(t["pictures"]) + [t["look"]]:
                owners.setdefault(k, {}).setdefault(t["family"], key)
        shared = {k: sorted(f.values()) for k, f in owners.items() if len(f) > 1}
        self.assertEqual(shared, {})
        for case in (("currency.gold", "resource.2"), ("item.1709", "item.1714"), ("currency.energy", "item.9502")):
            with self.subTest(case=case):
                a, b = (THINGS[k] for k in case)
                self.assertFalse(set(a["pictures"]) & set(b["pictures"]))
                self.assertNotEqual(a["look"], b["look"])


class Texts(unittest.TestCase):
    PLACEHOLDERS = [r"Chapter \d+, line \d+", r"Story task \d+-\d+", r"The story of chapter \d+", r"^Rule \d+\.",
                    r"第\d+章第\d+句", r"剧情任务\d+-\d+", r"第\d+章的故事", r"^规则\d+。"]

    def test_no_text_or_data_row_holds_a_placeholder(self):
        for lang in LANGS:
            found = []
            sources = [("texts", texts(lang))] + [(os.path.basename(p), load(p))
                                                  for p in glob.glob(os.path.join(RES, LANGS[lang][0], "*.json"))]
            for where, doc in sources:
                for s in strings(doc):
                    found += [f"{where}: {s}" for p in self.PLACEHOLDERS if re.search(p, s.strip())]
            self.assertEqual(found, [], lang)

    def test_the_opening_comic_reads_in_well_under_a_minute(self):
        # Typed at 0.1 s a character; its waits and the alarm scene come on top.
        for lang in LANGS:
            pages = texts(lang)["20186"]["pages"]
            self.assertEqual([len(p) for p in pages], [1, 1, 1, 3, 1, 3, 5], lang)
            typed = sum(len(line) for page in pages for line in page) - len(pages[5][0])
            self.assertLess(typed * 0.1, 35, lang)

    def test_every_text_the_client_asks_for_exists_in_each_language(self):
        # Code asks for its texts by the names of src/core/app/TextIds.h (the compiler checks the names); each
        # named id must then be in every language's table.
        with open(os.path.join(REPO, "src", "core", "app", "TextIds.h"), encoding="utf-8") as fh:
            ids = {m.group(2): m.group(1) for m in re.finditer(r"TextId (\w+)\{(\d+)\}", fh.read())}
        self.assertEqual(ids.get("9151"), "GoOn")
        for lang in LANGS:
            have = texts(lang)
            self.assertEqual(sorted(f"{i} ({n})" for i, n in ids.items() if i not in have), [], lang)

    def test_every_word_image_exists_in_each_language(self):
        have = provided_pictures()
        views = load(os.path.join(RES, "ViewLangTextures.json"))
        bases = set().union(*(set(views[lang]) for lang in LANGS))
        for lang in LANGS:
            shown = {b: views[lang].get(b, b) for b in bases}
            self.assertEqual(sorted(f"{b} -> {f}" for b, f in shown.items() if f not in have), [], lang)
        for lang in ("en", "tw"):  # a word image of its own, not the Chinese one
            self.assertEqual(sorted(b for b in bases if views[lang].get(b, b) == views["cn"].get(b, b)), [], lang)
        # Word images named by a text (the level-up tip's, text 8069): one per language.
        for lang in LANGS:
            name = texts(lang)["8069"]
            self.assertIn(name, have, lang)
        self.assertEqual(len({texts(lang)["8069"] for lang in LANGS}), 3)
        for path in glob.glob(os.path.join(RES, "art", "catalog", "*.json")):
            for row in load(path).get("rows", []):
                if row.get("kind") == "word" and isinstance(row.get("names"), dict):
                    self.assertIn("en", row["names"], f"{os.path.basename(path)}: {row['names']}")


if __name__ == "__main__":
    unittest.main()
