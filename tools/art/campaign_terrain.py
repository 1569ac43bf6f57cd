"""The campaign's boards drawn as terrain: the chapter map (one region per main-line chapter, joined by a road),
the mission paths of the main-line chapters (forest, desert, mountains, snow) and of the two raids (a scrapyard
and a factory district), each with its road winding through the twelve mission places, and the chapter map's
radar line.

The places come from the layouts' own rules (tools/gen_campaign_layouts.py and the path's twelve positions), so
the missions stand on the road's clearings.
"""

import importlib.util
import os
import random

from PIL import Image, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
PATH_W, PATH_H = 640, 1800

THEMES = {
    # ground colour, second ground colour, road colour, what stands on it
    "forest": ((92, 128, 70), (70, 106, 56), (168, 140, 96), "trees"),
    "desert": ((214, 186, 128), (196, 164, 108), (170, 140, 100), "dunes"),
    "mountains": ((120, 134, 100), (132, 122, 104), (164, 150, 120), "peaks"),
    "snow": ((228, 234, 240), (200, 212, 224), (160, 150, 140), "pines"),
    "scrap": ((128, 118, 96), (104, 98, 84), (150, 140, 118), "scrap"),
    "factory": ((120, 124, 120), (98, 104, 104), (170, 166, 150), "works"),
}
PATH_THEMES = ["forest", "desert", "mountains", "snow", "scrap", "factory"]


def path_positions(h):
    """The path screen's twelve mission places (x, y from the bottom)."""
    xs = [100, 320, 530]
    out = []
    for i in range(1, 13):
        idx = (i % 2) * (-1) ** ((i + 1) // 2) + 2
        out.append((xs[idx - 1], 200 + (h - 400) / 11 * (i - 1)))
    return out


def mottled(w, h, a, b, seed, cell=60, blur=14):
    rnd = random.Random(seed)
    cw, ch = max(2, w // cell), max(2, h // cell)
    coarse = Image.new("L", (cw, ch))
    coarse.putdata([rnd.randint(0, 255) for _ in range(cw * ch)])
    mask = coarse.resize((w, h), Image.BICUBIC).filter(ImageFilter.GaussianBlur(blur))
    return Image.composite(Image.new("RGBA", (w, h), a + (255,)), Image.new("RGBA", (w, h), b + (255,)), mask)


def smooth(points, steps=16):
    """A Catmull-Rom curve through the points."""
    out = []
    pts = [points[0]] + points + [points[-1]]
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * (2 * p1[k] + (-p0[k] + p2[k]) * t + (2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k]) * t2
                                    + (-p0[k] + 3 * p1[k] - 3 * p2[k] + p3[k]) * t3) for k in range(2)))
    out.append(points[-1])
    return out


def near(p, line, r):
    return any((p[0] - q[0]) ** 2 + (p[1] - q[1]) ** 2 < r * r for q in line[::3])


def shade(c, k):
    return tuple(max(0, min(255, int(v * k))) for v in c[:3]) + (255,)


def tree(d, x, y, s, colour):
    d.ellipse([x - s * 0.7, y - s * 0.15, x + s * 0.7, y + s * 0.3], fill=(0, 0, 0, 60))
    d.rectangle([x - s * 0.1, y - s * 0.5, x + s * 0.1, y], fill=(90, 64, 40, 255))
    d.ellipse([x - s * 0.6, y - s * 1.5, x + s * 0.6, y - s * 0.35], fill=shade(colour, 0.8))
    d.ellipse([x - s * 0.45, y - s * 1.45, x + s * 0.3, y - s * 0.7], fill=shade(colour, 1.1))


def pine(d, x, y, s, snow=False):
    d.ellipse([x - s * 0.6, y - s * 0.12, x + s * 0.6, y + s * 0.25], fill=(0, 0, 0, 50))
    d.rectangle([x - s * 0.08, y - s * 0.4, x + s * 0.08, y], fill=(80, 56, 36, 255))
    for k, (w, top) in enumerate(((0.6, 1.0), (0.45, 1.45), (0.3, 1.85))):
        base = y - s * (0.3 + 0.45 * k)
        d.polygon([(x - s * w, base), (x, y - s * top - 0.3 * s), (x + s * w, base)], fill=(40, 82, 56, 255))
        if snow:
            d.polygon([(x - s * w * 0.5, base - s * 0.25), (x, y - s * top - 0.3 * s), (x + s * w * 0.3, base - s * 0.3)],
                      fill=(240, 244, 250, 255))


def peak(d, x, y, s, snowcap=True):
    d.polygon([(x - s, y), (x - s * 0.1, y - s * 1.1), (x + s, y)], fill=(126, 118, 106, 255))
    d.polygon([(x - s * 0.1, y - s * 1.1), (x + s, y), (x + s * 0.15, y)], fill=(96, 90, 82, 255))
    if snowcap:
        d.polygon([(x - s * 0.38, y - s * 0.7), (x - s * 0.1, y - s * 1.1), (x + s * 0.3, y - s * 0.72),
                   (x + s * 0.05, y - s * 0.78)], fill=(240, 242, 246, 255))


def dune(d, x, y, s):
    d.chord([x - s * 1.6, y - s * 0.6, x + s * 1.6, y + s * 0.6], 180, 360, fill=(226, 200, 144, 255))
    d.chord([x - s * 0.2, y - s * 0.55, x + s * 1.6, y + s * 0.6], 200, 360, fill=(190, 160, 106, 255))


def scrap(d, x, y, s, rnd):
    kind = rnd.randrange(3)
    if kind == 0:  # a wrecked tank hull
        d.polygon([(x - s, y), (x - s * 0.8, y - s * 0.5), (x + s * 0.9, y - s * 0.45), (x + s, y)], fill=(82, 78, 66, 255),
                  outline=(40, 38, 32, 255))
        d.rectangle([x - s * 0.3, y - s * 0.8, x + s * 0.3, y - s * 0.45], fill=(94, 88, 72, 255))
        d.line([(x + s * 0.3, y - s * 0.65), (x + s * 1.2, y - s * 0.9)], fill=(60, 58, 50, 255), width=3)
    elif kind == 1:  # a crater
        d.ellipse([x - s, y - s * 0.5, x + s, y + s * 0.5], fill=(86, 78, 64, 255))
        d.ellipse([x - s * 0.7, y - s * 0.3, x + s * 0.7, y + s * 0.35], fill=(62, 56, 46, 255))
    else:  # a broken wall
        d.polygon([(x - s, y), (x - s, y - s * 0.7), (x - s * 0.3, y - s * 0.5), (x + s * 0.1, y - s * 0.9),
                   (x + s, y - s * 0.6), (x + s, y)], fill=(150, 140, 124, 255), outline=(90, 84, 74, 255))


def works(d, x, y, s, rnd):
    w, h = s * rnd.uniform(1.2, 1.8), s * rnd.uniform(0.8, 1.3)
    d.rectangle([x - w, y - h, x + w, y], fill=(142, 136, 128, 255), outline=(80, 76, 70, 255))
    d.polygon([(x - w, y - h), (x - w * 0.4, y - h * 1.35), (x + w * 0.2, y - h), (x + w * 0.8, y - h * 1.35),
               (x + w, y - h)], fill=(106, 110, 118, 255))
    d.rectangle([x + w * 0.5, y - h * 2.0, x + w * 0.7, y - h], fill=(130, 90, 70, 255))
    for i in range(3):
        wx = x - w * 0.8 + i * w * 0.5
        d.rectangle([wx, y - h * 0.7, wx + w * 0.3, y - h * 0.4], fill=(236, 210, 130, 255))


def scatter(img, d, theme, rnd, keep_clear, count, margin=20):
    _a, _b, _road, what = THEMES[theme]
    w, h = img.size
    spots = []
    for _ in range(count * 3):
        x, y = rnd.uniform(margin, w - margin), rnd.uniform(margin + 30, h - margin)
        if keep_clear(x, y):
            continue
        spots.append((x, y))
        if len(spots) >= count:
            break
    for x, y in sorted(spots, key=lambda p: p[1]):
        s = rnd.uniform(14, 26)
        if what == "trees":
            tree(d, x, y, s, (60 + rnd.randint(-10, 10), 110 + rnd.randint(-14, 14), 56))
        elif what == "pines":
            pine(d, x, y, s, snow=True)
        elif what == "peaks":
            (peak(d, x, y, s * 2.2) if rnd.random() < 0.5 else pine(d, x, y, s))
        elif what == "dunes":
            (dune(d, x, y, s * 1.6) if rnd.random() < 0.8 else
             d.ellipse([x - 5, y - 3, x + 5, y + 3], fill=(120, 150, 70, 255)))
        elif what == "scrap":
            scrap(d, x, y, s, rnd)
        else:
            (works(d, x, y, s, rnd) if rnd.random() < 0.5 else scrap(d, x, y, s * 0.8, rnd))


def road(d, line, colour, width):
    d.line(line, fill=shade(colour, 0.7), width=width + 8, joint="curve")
    d.line(line, fill=colour + (255,), width=width, joint="curve")
    d.line(line, fill=shade(colour, 1.12), width=max(2, width // 5), joint="curve")


def clearing(d, x, y, r, colour):
    d.ellipse([x - r, y - r * 0.55, x + r, y + r * 0.55], fill=shade(colour, 0.75))
    d.ellipse([x - r * 0.9, y - r * 0.5, x + r * 0.9, y + r * 0.45], fill=shade(colour, 1.05))


def river(d, w, h, rnd, horizontal):
    pts = []
    if horizontal:
        y = rnd.uniform(h * 0.3, h * 0.7)
        for x in range(-40, w + 80, 80):
            pts.append((x, y + rnd.uniform(-40, 40)))
    else:
        x = rnd.uniform(w * 0.2, w * 0.8)
        for y in range(-40, h + 80, 90):
            pts.append((x + rnd.uniform(-60, 60), y))
    line = smooth(pts, 10)
    d.line(line, fill=(70, 100, 130, 255), width=34, joint="curve")
    d.line(line, fill=(90, 140, 180, 255), width=24, joint="curve")
    d.line(line, fill=(150, 196, 226, 255), width=4, joint="curve")
    return line


def mission_path(theme, seed):
    a, b, road_c, what = THEMES[theme]
    rnd = random.Random(seed)
    img = mottled(PATH_W, PATH_H, a, b, seed)
    d = ImageDraw.Draw(img)
    places = [(x, PATH_H - y) for x, y in path_positions(PATH_H)]
    # the road enters at the bottom and leaves at the top, through every mission place
    line = smooth([(places[0][0], PATH_H + 40)] + places + [(places[-1][0], -40)])
    water = []
    if theme in ("forest", "mountains", "snow"):
        water = river(d, PATH_W, PATH_H, rnd, horizontal=True)
        # a bridge where the road meets the river
        for q in line:
            if near(q, water, 14):
                d.rectangle([q[0] - 30, q[1] - 22, q[0] + 30, q[1] + 22], fill=(130, 98, 64, 255),
                            outline=(80, 60, 40, 255))
                break
    road(d, line, road_c, 40)
    for x, y in places:
        clearing(d, x, y, 95, road_c)

    def keep_clear(x, y):
        return near((x, y), line, 46) or any((x - px) ** 2 + ((y - py) * 1.6) ** 2 < 110 ** 2 for px, py in places) \
            or (water and near((x, y), water, 30))
    scatter(img, d, theme, rnd, keep_clear, 150)
    return img


# ---- the chapter map ------------------------------------------------------------------------------------------

REGION_THEMES = ["forest", "desert", "mountains", "snow", "scrap", "factory"]


def chapter_map(places, w, h):
    """One wide board, its regions changing from forest to desert, mountains, snow and the ruined industry of the
    last chapters, with one road through the chapters' places."""
    rnd = random.Random(77)
    img = Image.new("RGBA", (w, h))
    region_w = w / len(REGION_THEMES)
    # the regions, blended into each other at their borders
    for i, theme in enumerate(REGION_THEMES):
        a, b, _r, _what = THEMES[theme]
        part = mottled(int(region_w) + 160, h, a, b, 300 + i)
        mask = Image.new("L", part.size, 0)
        md = ImageDraw.Draw(mask)
        md.rectangle([80, 0, part.width - 80, h], fill=255)
        mask = mask.filter(ImageFilter.GaussianBlur(40))
        img.paste(part, (int(i * region_w) - 80, 0), mask)
    d = ImageDraw.Draw(img)
    river_line = river(d, w, h, rnd, horizontal=False)
    pts = [(x, h - y) for x, y in places]
    line = smooth([(-40, pts[0][1])] + pts + [(w + 40, pts[-1][1])])
    road(d, line, (170, 146, 104), 26)
    for x, y in pts:
        clearing(d, x, y, 62, (170, 146, 104))
    for i, theme in enumerate(REGION_THEMES):
        x0, x1 = i * region_w, (i + 1) * region_w

        def keep_clear(x, y):
            return (not x0 <= x < x1 or near((x, y), line, 36) or near((x, y), river_line, 30)
                    or any((x - px) ** 2 + ((y - py) * 1.5) ** 2 < 100 ** 2 for px, py in pts))
        scatter(img, d, theme, random.Random(900 + i), keep_clear, 60)
    return img


def radar_line():
    """The chapter map's radar sweep: a thin bright line with a short fading trail behind it (to its left)."""
    w, h = 48, 256
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    px = img.load()
    for x in range(w):
        t = x / (w - 1)
        a = int(70 * t ** 3)
        for y in range(h):
            px[x, y] = (120, 255, 160, a)
    d = ImageDraw.Draw(img)
    d.line([(w - 3, 0), (w - 3, h)], fill=(200, 255, 210, 230), width=2)
    return img


def layout_module():
    spec = importlib.util.spec_from_file_location("campaign_places", os.path.join(HERE, "..", "gen_campaign_layouts.py"))
    mod = importlib.util.module_from_spec(spec)
    import sys
    sys.path.insert(0, os.path.join(HERE, ".."))
    spec.loader.exec_module(mod)
    return mod


def generate_art(art):
    for i, theme in enumerate(PATH_THEMES, start=1):
        art.add_image(f"maps/chapterPath{i}.png", mission_path(theme, 40 + i), frame=False)
    places = layout_module()
    art.add_image("chapterMap.png", chapter_map([places.place(n) for n in range(1, 31)], places.MAP_W, places.MAP_H),
                  frame=False)
    art.add_image("scanbar.png", radar_line())
