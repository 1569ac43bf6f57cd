"""A headless login-to-home run of the built client against the built test server, at 640x960 and 640x1136, with
the message box and character creation layouts: no picture, frame, sheet or sound is missing from the log, and no
screenshot shows the labelled box the engine draws for a missing picture."""

import argparse
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image

ARGS = None
SIZES = (960, 1136)
LAYOUTS = ("Popup11", "InputNameLayer")
# The engine's stand-in for a missing picture: a box with this border colour (engine/render/Texture.cpp).
FALLBACK_BORDER = (200, 40, 160)
MISSING = re.compile(r"image '[^']*' cannot be loaded|sprite frame '[^']*' not found|sprite sheet '[^']*'"
                     r"|sound \"[^\"]*\": file not found")


def fallback_boxes(path, run=10):
    """Rows where the fallback's border colour runs for `run` pixels or more: one per box edge seen."""
    with Image.open(path) as im:
        rgb = im.convert("RGB")
    w, h = rgb.size
    px = rgb.load()
    hits = []
    for y in range(h):
        length = 0
        for x in range(w):
            r, g, b = px[x, y]
            if max(abs(r - FALLBACK_BORDER[0]), abs(g - FALLBACK_BORDER[1]), abs(b - FALLBACK_BORDER[2])) < 12:
                length += 1
                if length == run:
                    hits.append((x - run + 1, y))
            else:
                length = 0
    return hits


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Run:
    """A tree whose res/ links to the source's, with its own server ports and a probe layout."""

    def __init__(self, source, out):
        self.tmp = tempfile.mkdtemp(prefix="korvane-art-")
        self.out = out
        os.makedirs(out, exist_ok=True)
        res = os.path.join(self.tmp, "res")
        os.makedirs(os.path.join(res, "layouts"))
        for entry in os.listdir(os.path.join(source, "res")):
            if entry not in ("GameConfig.json", "layouts"):
                os.symlink(os.path.join(source, "res", entry), os.path.join(res, entry))
        for entry in os.listdir(os.path.join(source, "res", "layouts")):
            os.symlink(os.path.join(source, "res", "layouts", entry), os.path.join(res, "layouts", entry))
        probe = {"version": 1, "root": {"kind": "Panel", "name": "ArtProbe", "size": [640, 960], "children": [
            {"kind": "Image", "name": "missing", "image": "no_such_picture_anywhere.png", "size": [200, 120],
             "position": [320, 480]}]}}
        with open(os.path.join(res, "layouts", "ArtProbe.json"), "w") as f:
            json.dump(probe, f)
        self.http, self.game = free_port(), free_port()
        with open(os.path.join(source, "res", "GameConfig.json")) as f:
            config = f.read().replace("18480", str(self.http))
        with open(os.path.join(res, "GameConfig.json"), "w") as f:
            f.write(config)
        self.server = None

    def start_server(self):
        self.server_log = open(os.path.join(self.out, "server.log"), "w")
        self.server = subprocess.Popen([ARGS.server, "--http-port", str(self.http), "--game-port", str(self.game)],
                                       stdout=self.server_log, stderr=subprocess.STDOUT)
        for _ in range(100):
            with open(os.path.join(self.out, "server.log")) as f:
                if "game server" in f.read():
                    return
            time.sleep(0.1)
        raise RuntimeError("the test server did not start")

    def client(self, name, args):
        log = os.path.join(self.out, name + ".log")
        writable = os.path.join(self.tmp, "w-" + name)
        os.makedirs(writable, exist_ok=True)
        with open(log, "w") as f:
            rc = subprocess.run([ARGS.client, "--res", "res", "--headless", "--writable", writable] + args,
                                cwd=self.tmp, stdout=f, stderr=subprocess.STDOUT, timeout=400).returncode
        with open(log, errors="replace") as f:
            return rc, f.read()

    def close(self):
        if self.server:
            self.server.terminate()
            self.server.wait()
            self.server_log.close()
        shutil.rmtree(self.tmp, ignore_errors=True)


class HeadlessRun(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tree = Run(ARGS.source, ARGS.out)
        cls.tree.start_server()
        cls.logs, cls.shots = {}, []
        for h in SIZES:
            login, home = os.path.join(ARGS.out, f"login_{h}.png"), os.path.join(ARGS.out, f"home_{h}.png")
            cls.logs[f"run_{h}"] = cls.tree.client(f"run_{h}", [
                "--window", f"640x{h}", "--frames", "900", "--auto-login", "device",
                "--screenshot-at", "LoginScene:" + login, "--screenshot-at", "HomeScene:" + home])
            cls.shots += [login, home]
            for layout in LAYOUTS:
                shot = os.path.join(ARGS.out, f"{layout}_{h}.png")
                cls.logs[f"{layout}_{h}"] = cls.tree.client(f"{layout}_{h}", [
                    "--window", f"640x{h}", "--frames", "5", "--layout", layout + ".csb", "--screenshot", shot])
                cls.shots.append(shot)
        cls.probe_shot = os.path.join(ARGS.out, "probe.png")
        cls.probe = cls.tree.client("probe", ["--frames", "3", "--layout", "ArtProbe.csb", "--screenshot",
                                             cls.probe_shot])

    @classmethod
    def tearDownClass(cls):
        cls.tree.close()

    def test_runs_end_well_and_picture_what_was_asked(self):
        for name, (rc, _) in self.logs.items():
            self.assertEqual(rc, 0, f"{name}: the client failed; see {ARGS.out}/{name}.log")
        for shot in self.shots:
            self.assertTrue(os.path.exists(shot), f"no picture {shot}")

    def test_no_picture_frame_sheet_or_sound_is_missing(self):
        for name, (_, log) in self.logs.items():
            lines = [line for line in log.splitlines() if MISSING.search(line)]
            self.assertEqual(lines, [], f"{name}")

    def test_silent_music_is_said_once(self):
        for h in SIZES:
            log = self.logs[f"run_{h}"][1]
            self.assertEqual(log.count("background music"), 1)

    def test_the_detector_sees_the_engines_fallback_box(self):
        rc, log = self.probe
        self.assertEqual(rc, 0)
        self.assertTrue(MISSING.search(log), "the probe's missing picture was not logged")
        self.assertGreaterEqual(len(fallback_boxes(self.probe_shot)), 2, "the fallback box was not found")

    def test_no_screenshot_shows_the_fallback_box(self):
        for shot in self.shots:
            if os.path.exists(shot):
                self.assertEqual(fallback_boxes(shot)[:5], [], f"{shot} shows a missing picture's box")


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    ap.add_argument("--client", required=True)
    ap.add_argument("--server", required=True)
    ap.add_argument("--out", required=True)
    ARGS, rest = ap.parse_known_args()
    ARGS.client, ARGS.server = os.path.abspath(ARGS.client), os.path.abspath(ARGS.server)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=1)
