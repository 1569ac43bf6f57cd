"""Every picture, sprite frame and sound the client names is made by tools/art/generate.py or shipped in res/, and
the committed output is exactly what the generator wrote for the current catalog."""

import glob
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import unittest

REPO = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..",
                                                                                 ".."))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(REPO, "tools", "art"))

import generate  # noqa: E402
import names  # noqa: E402

RES = os.path.join(REPO, "res")


def frames_of(plist_path):
    with open(plist_path, encoding="utf-8") as f:
        text = f.read()
    out = {}
    for m in re.finditer(r"<key>([^<]+)</key>\s*<dict>\s*<key>frame</key><string>\{\{(\d+),(\d+)\},\{(\d+),(\d+)\}\}",
                         text):
        out[m.group(1)] = tuple(int(m.group(i)) for i in range(2, 6))
    texture = re.search(r"<key>textureFileName</key><string>([^<]+)</string>", text)
    return out, texture.group(1) if texture else None


class Coverage(unittest.TestCase):
    def test_every_name_the_client_asks_for_is_provided(self):
        needs, unknown = names.harvest(REPO)
        have = generate.provided(REPO)
        missing = sorted(f"{n} ({'; '.join(sorted(needs[n].sources))[:80]})" for n in needs if n not in have)
        self.assertEqual(missing, [], "names no catalog row and no file in res/ provides")
        self.assertEqual(unknown, [], "names the code builds that tools/art/names.py does not expand")

    def test_the_harvest_sees_each_source(self):
        # A harvest that silently lost a source would pass the test above with nothing to check.
        needs, _ = names.harvest(REPO)
        kinds = {"layouts/": 0, "src/": 0, "code: ": 0, "ViewLangTextures.json": 0, "config": 0}
        for n in needs.values():
            for s in n.sources:
                for k in kinds:
                    if s.startswith(k):
                        kinds[k] += 1
        for k, count in kinds.items():
            self.assertGreater(count, 0, f"no names from {k}")
        self.assertIn("dianjianniu.mp3", needs)
        self.assertIn("word_base_en.png", needs)
        self.assertIn("small_2.png", needs)


class Output(unittest.TestCase):
    def setUp(self):
        self.manifest = generate.load_manifest(RES)
        self.assertTrue(self.manifest, "res/art/generated.json is missing: run tools/art/generate.py")

    def test_output_follows_the_current_catalog_and_generator(self):
        self.assertEqual(self.manifest["inputs"], generate.input_hash(RES),
                         "the catalog or the generator changed since the output was written: run tools/art/generate.py")

    def test_every_written_file_is_there_unchanged(self):
        changed = []
        for path, digest in sorted(self.manifest["files"].items()):
            full = os.path.join(RES, path)
            if not os.path.exists(full):
                changed.append(path + " (missing)")
                continue
            with open(full, "rb") as f:
                if hashlib.sha256(f.read()).hexdigest() != digest:
                    changed.append(path + " (edited by hand)")
        self.assertEqual(changed, [])

    def test_sheet_index_names_loadable_sheets_whose_frames_lie_inside_their_pictures(self):
        from PIL import Image
        with open(os.path.join(RES, "ResPlist.json"), encoding="utf-8") as f:
            sheets = json.load(f)["plist"]
        self.assertTrue(sheets)
        by_name = {os.path.basename(p): p for p in self.manifest["files"] if p.endswith(".plist")}
        seen = {}
        for sheet in sheets:
            self.assertIn(os.path.basename(sheet), by_name, f"{sheet} is listed but not written")
            path = os.path.join(RES, by_name[os.path.basename(sheet)])
            frames, texture = frames_of(path)
            self.assertTrue(frames, f"{sheet} has no frames")
            with Image.open(os.path.join(os.path.dirname(path), texture)) as im:
                w, h = im.size
            # The engine refuses a sheet whose picture is not the size the sheet states, and a phone one over 2048.
            with open(path, encoding="utf-8") as f:
                stated = re.search(r"<key>size</key><string>\{(\d+),(\d+)\}</string>", f.read())
            self.assertEqual((int(stated.group(1)), int(stated.group(2))), (w, h), f"{sheet}: stated size")
            self.assertLessEqual(max(w, h), 2048, f"{sheet} is {w}x{h}")
            for name, (x, y, fw, fh) in frames.items():
                self.assertTrue(x >= 0 and y >= 0 and x + fw <= w and y + fh <= h, f"{sheet}: {name} outside")
                self.assertNotIn(name, seen, f"frame {name} is in {seen.get(name)} and {sheet}")
                seen[name] = sheet

    def test_automatic_sheets_keep_screens_apart(self):
        with open(os.path.join(RES, "ResPlist.json"), encoding="utf-8") as f:
            sheets = json.load(f)["plist"]
        auto = [s for s in sheets if re.fullmatch(r"Art[A-Z][A-Za-z]*\d+\.plist", s)]
        self.assertTrue(auto)
        for sheet in auto:
            frames, _ = frames_of(os.path.join(RES, "UI", sheet))
            big = [n for n, (_, _, w, h) in frames.items() if w * h > 256 * 256]
            # A large frame shares its sheet with nothing: it would bring its neighbours' pixels with it.
            self.assertTrue(not big or len(frames) == 1, f"{sheet}: {big} among {len(frames)} frames")
        # A frame asked for by name registers every sheet listed before its own; the login scene's first frames
        # must find theirs last, so that the texture preload on entering the game decodes no sheet.
        needs, _ = names.harvest(REPO)
        login = {n for n, need in needs.items()
                 if any(s.startswith(("src/features/login/", "layouts/LoginScene.json")) for s in need.sources)}
        last, _ = frames_of(os.path.join(RES, "UI", sheets[-1]))
        self.assertTrue(login & set(last), f"{sheets[-1]}, the last sheet listed, holds no frame of the login scene")

    def test_code_fixed_sheet_names_resolve(self):
        # The code loads these sheets by name; each must be one of the written sheets.
        written = {os.path.basename(p) for p in self.manifest["files"] if p.endswith(".plist")}
        for sheet in ("GlobalImage.plist", "EquipmentUI.plist", "HomeLayerUI.plist", "PlaneImage.plist",
                      "troopsUI.plist", "BtnEffect0.plist"):
            self.assertIn(sheet, written)
        self.assertIn("GlobalImage/GlobalImage.plist", self.manifest["files"])
        self.assertIn("EquipmentUI/EquipmentUI.plist", self.manifest["files"])

    def test_pictures_have_the_size_their_layout_gives(self):
        from PIL import Image
        needs, _ = names.harvest(REPO)
        wrong = []
        for name, need in sorted(needs.items()):
            path = os.path.join(RES, generate.IMAGE_DIR, name)
            if not need.sizes or os.path.join(generate.IMAGE_DIR, name) not in self.manifest["files"]:
                continue
            with Image.open(path) as im:
                size = im.size
            # A picture shown at several sizes is made at one of them; stretched ones are nine-sliced.
            if not any(abs(size[0] - w) <= 1 and abs(size[1] - h) <= 1 for w, h in need.sizes) and \
                    not any(abs(size[0] / size[1] - w / h) < 0.02 for w, h in need.sizes):
                wrong.append(f"{name}: {size[0]}x{size[1]}, layouts {sorted(need.sizes)}")
        self.assertEqual(wrong, [])

    def test_portrait_frames_are_crisp_rims_around_a_clear_well(self):
        # A frame lies over a portrait: the portrait must show through its middle, the rim must read as a rim (not a
        # soft glow), and each level must look its own while the languages' copies of one level look alike.
        from PIL import Image, ImageChops

        def alpha(name):
            with Image.open(os.path.join(RES, generate.IMAGE_DIR, name)) as im:
                return im.convert("RGBA")

        levels = {}
        for n in range(1, 10):
            for name in (f"headGift{n}.png", f"headGift{n}_en.png", f"headGift{n}_tw.png", f"btnPendant_{n}.png"):
                im = alpha(name)
                w, h = im.size
                a = im.getchannel("A")
                well = a.crop((int(w * 0.3), int(h * 0.3), int(w * 0.7), int(h * 0.7)))
                self.assertEqual(well.getextrema()[1], 0, f"{name}: the portrait's middle is covered")
                for line in ([a.getpixel((x, h // 2)) for x in range(w // 2)],
                             [a.getpixel((w // 2, y)) for y in range(h // 2, h)]):
                    opaque = sum(1 for v in line if v >= 250)
                    soft = sum(1 for v in line if 8 <= v < 250)
                    self.assertGreaterEqual(opaque, 4, f"{name}: no solid rim")
                    self.assertLessEqual(soft, opaque, f"{name}: a blurred rim")
                if name.startswith("headGift"):
                    levels.setdefault(n, []).append(im)
        def differing(a, b):
            return sum(1 for p in ImageChops.difference(a, b).getdata() if max(p) > 24)

        for n, ims in levels.items():
            for other in ims[1:]:
                self.assertEqual(differing(ims[0], other), 0, f"headGift{n}: languages differ")
        for n in range(2, 10):
            a, b = levels[n - 1][0], levels[n][0]
            self.assertGreater(differing(a, b), a.width * a.height // 50, f"headGift{n} looks like headGift{n - 1}")

    def test_sounds_are_short_mp3_effects(self):
        sounds = [p for p in self.manifest["files"] if p.endswith(".mp3")]
        self.assertTrue(sounds)
        for p in sounds:
            with open(os.path.join(RES, p), "rb") as f:
                head = f.read(3)
            self.assertTrue(head == b"ID3" or head[0] == 0xFF, f"{p} is not an mp3 stream")

    @unittest.skipUnless(shutil.which("sox"), "needs sox")
    def test_effects_are_heard_and_music_is_silent(self):
        rows = []
        for path in generate.catalog_files(RES):
            with open(path, encoding="utf-8") as f:
                rows += [r for r in json.load(f).get("rows", []) if r["kind"] in ("sound", "music")]
        self.assertTrue(rows)
        for r in rows:
            stat = subprocess.run(["sox", os.path.join(RES, generate.SOUND_DIR, r["name"]), "-n", "stat"],
                                  capture_output=True, text=True).stderr
            length = float(re.search(r"Length \(seconds\):\s*([\d.]+)", stat).group(1))
            peak = float(re.search(r"Maximum amplitude:\s*([-\d.]+)", stat).group(1))
            if r["kind"] == "sound":
                self.assertLess(length, 2.0, r["name"])
                self.assertGreater(peak, 0.05, f"{r['name']} is silent")
            else:
                self.assertEqual(peak, 0.0, f"{r['name']} should be a silent placeholder")


class Credits(unittest.TestCase):
    def test_icon_credit_is_shipped(self):
        with open(os.path.join(RES, "CREDITS.md"), encoding="utf-8") as f:
            text = f.read()
        self.assertIn("CC BY 3.0", text)
        self.assertIn("Game Icons", text)


if __name__ == "__main__":
    unittest.main(verbosity=1)
