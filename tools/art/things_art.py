"""Pictures of the game's things (tools/things.py): every picture of a thing drawn from its one look.

Generals and commanders' photos are drawn faces, tanks are drawn by kind (side view for lists and cards, seen
from above in battle) with their model's marks, the rest are icons chosen for what they are. Writes
res/art/things.json: per thing its names, look and pictures, which the catalog test reads back.
"""

import json
import os
import sys

from PIL import Image, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import things  # noqa: E402  (tools/things.py)

MANIFEST = os.path.join("art", "things.json")

# Sizes by view, where the layouts do not give one; sheets the client loads these pictures from.
VIEW_SIZES = {"picture": (200, 120), "card": (120, 160), "small": (90, 90), "large": (240, 320), "cell": (100, 70), "side": (300, 200),
              "battle": (72, 72)}
PICTURE_SIZES = {"goldcoin.png": (40, 40), "jewel.png": (40, 40), "icon_gold.png": (28, 28)}
PICTURE_SIZES.update({f"small_{n}.png": (96, 96) for n in range(13)})
PICTURE_SIZES.update({f"big_{n}.png": (110, 110) for n in range(13)})
PICTURE_SIZES.update({f"secretary_{n}.png": (160, 220) for n in range(1, 6)})


def sheet_of(name):
    if name.startswith("small_"):
        return "troopsUI.plist"
    if name.startswith("tank_"):
        return "PlaneImage.plist"
    if name.startswith("equip_") and not name.startswith("equip_shard") and not name.startswith("equip_box") \
            or name == "exp_card.png":
        return "EquipmentUI.plist"
    return None


# ------------------------------------------------------------------------------------------------- faces
SKINS = [(248, 214, 186), (236, 190, 152), (214, 164, 120), (188, 132, 92), (150, 102, 70), (112, 76, 52)]
HAIR = {"black": (36, 32, 30), "brown": (104, 70, 40), "blond": (226, 190, 110), "red": (170, 74, 36),
        "grey": (150, 150, 150), "white": (226, 226, 222)}
COATS = {"navy": (40, 58, 98), "olive": (92, 100, 54), "black": (38, 40, 44), "sky": (86, 124, 168),
         "forest": (48, 84, 52), "grey": (96, 100, 108), "sand": (170, 148, 100), "maroon": (110, 40, 44)}
W, H = 300, 400  # the face's own canvas; every view is cut and scaled from it


def shade(c, f):
    return tuple(max(0, min(255, int(v * f))) for v in c[:3])


def face_canvas(look, back):
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    top, bottom = back
    for y in range(H):
        t = y / H
        d.line([(0, y), (W, y)], fill=tuple(int(top[i] * (1 - t) + bottom[i] * t) for i in range(3)) + (255,))
    skin = SKINS[look["skin"] % len(SKINS)]
    hair = HAIR[look["hair"]]
    coat = COATS[look["coat"]]
    cx = W // 2
    long_hair = look.get("long")
    # Hair behind the head.
    if long_hair and look["hat"] not in ("helmet", "ushanka"):
        d.rounded_rectangle([cx - 86, 120, cx + 86, 300], radius=40, fill=hair)
    # Shoulders, the uniform and its collar.
    d.rounded_rectangle([cx - 140, 300, cx + 140, 460], radius=60, fill=coat)
    d.polygon([(cx - 40, 300), (cx, 350), (cx + 40, 300)], fill=(230, 230, 226))
    d.polygon([(cx - 70, 300), (cx - 40, 300), (cx, 352), (cx - 20, 372)], fill=shade(coat, 0.75))
    d.polygon([(cx + 70, 300), (cx + 40, 300), (cx, 352), (cx + 20, 372)], fill=shade(coat, 0.75))
    for k in range(3):  # shoulder pips
        d.ellipse([cx + 84 + 14 * k, 322, cx + 94 + 14 * k, 332], fill=(236, 200, 90))
    # Neck, ears, head.
    d.rectangle([cx - 26, 250, cx + 26, 312], fill=shade(skin, 0.88))
    d.ellipse([cx - 86, 170, cx - 56, 220], fill=shade(skin, 0.92))
    d.ellipse([cx + 56, 170, cx + 86, 220], fill=shade(skin, 0.92))
    d.ellipse([cx - 70, 100, cx + 70, 280], fill=skin)
    # Hair on top.
    if look["hat"] in ("none", "beret", "cap", "pilot", "peaked"):
        d.chord([cx - 72, 92, cx + 72, 220], 180, 360, fill=hair)
        if long_hair:
            d.rectangle([cx - 74, 150, cx - 58, 250], fill=hair)
            d.rectangle([cx + 58, 150, cx + 74, 250], fill=hair)
    # Eyes and brows.
    ey = 186
    for sx in (-1, 1):
        ex = cx + sx * 30
        if look["eyes"] == "narrow":
            d.rounded_rectangle([ex - 14, ey - 4, ex + 14, ey + 5], radius=4, fill=(250, 250, 250))
            d.ellipse([ex - 5, ey - 4, ex + 5, ey + 5], fill=(40, 40, 50))
        else:
            d.ellipse([ex - 13, ey - 9, ex + 13, ey + 9], fill=(250, 250, 250))
            d.ellipse([ex - 6, ey - 6, ex + 6, ey + 6], fill=(50, 60, 90))
        d.line([(ex - 16, ey - 18 + (2 if sx < 0 else 0)), (ex + 16, ey - 20)], fill=shade(hair, 0.8), width=6)
    # Nose and mouth.
    d.line([(cx, ey + 6), (cx - 7, ey + 40), (cx + 4, ey + 42)], fill=shade(skin, 0.72), width=4)
    d.line([(cx - 20, 252), (cx + 20, 252)], fill=(150, 70, 70), width=5)
    # Beard.
    beard = look["beard"]
    bc = shade(hair, 0.9)
    if beard == "full":
        d.chord([cx - 66, 170, cx + 66, 290], 0, 180, fill=bc)
        d.line([(cx - 20, 250), (cx + 20, 250)], fill=(150, 70, 70), width=5)
    elif beard == "moustache":
        d.polygon([(cx - 30, 246), (cx, 236), (cx + 30, 246), (cx + 24, 252), (cx, 244), (cx - 24, 252)], fill=bc)
    elif beard == "goatee":
        d.polygon([(cx - 16, 262), (cx + 16, 262), (cx, 290)], fill=bc)
        d.polygon([(cx - 24, 246), (cx, 238), (cx + 24, 246), (cx, 244)], fill=bc)
    elif beard == "stubble":
        stub = Image.new("RGBA", (W, H), (0, 0, 0, 0))
        ImageDraw.Draw(stub).chord([cx - 64, 180, cx + 64, 282], 0, 180, fill=bc + (90,))
        img.alpha_composite(stub)
        d = ImageDraw.Draw(img)
        d.line([(cx - 20, 252), (cx + 20, 252)], fill=(150, 70, 70), width=5)
    # Headgear.
    hat = look["hat"]
    if hat == "peaked":
        d.chord([cx - 80, 70, cx + 80, 190], 180, 360, fill=shade(coat, 1.1))
        d.rectangle([cx - 80, 126, cx + 80, 146], fill=shade(coat, 0.7))
        d.chord([cx - 84, 132, cx + 84, 166], 0, 180, fill=(30, 30, 34))
        d.ellipse([cx - 12, 108, cx + 12, 132], fill=(236, 200, 90))
    elif hat == "beret":
        d.ellipse([cx - 86, 84, cx + 70, 150], fill=shade(coat, 1.25))
        d.rectangle([cx - 72, 126, cx + 72, 140], fill=shade(coat, 0.8))
        d.ellipse([cx + 26, 100, cx + 46, 120], fill=(236, 200, 90))
    elif hat == "cap":
        d.chord([cx - 72, 90, cx + 72, 180], 180, 360, fill=shade(coat, 1.2))
        d.polygon([(cx - 72, 134), (cx + 20, 134), (cx + 100, 150), (cx - 72, 146)], fill=shade(coat, 0.8))
    elif hat == "helmet":
        d.chord([cx - 84, 76, cx + 84, 206], 180, 360, fill=(84, 96, 60))
        d.rectangle([cx - 90, 136, cx + 90, 150], fill=(64, 74, 46))
        d.line([(cx - 60, 110), (cx + 60, 110)], fill=(100, 114, 74), width=4)
    elif hat == "pilot":
        d.chord([cx - 76, 84, cx + 76, 210], 180, 360, fill=(120, 84, 52))
        d.rectangle([cx - 80, 140, cx - 62, 230], fill=(120, 84, 52))
        d.rectangle([cx + 62, 140, cx + 80, 230], fill=(120, 84, 52))
    elif hat == "ushanka":
        d.chord([cx - 84, 72, cx + 84, 200], 180, 360, fill=(96, 72, 56))
        d.rounded_rectangle([cx - 86, 124, cx + 86, 150], radius=10, fill=(190, 180, 160))
        d.rounded_rectangle([cx - 92, 140, cx - 62, 226], radius=12, fill=(190, 180, 160))
        d.rounded_rectangle([cx + 62, 140, cx + 92, 226], radius=12, fill=(190, 180, 160))
        d.rectangle([cx - 10, 128, cx + 10, 146], fill=(200, 40, 40))
    # Marks of one's own.
    mark = look.get("mark", "none")
    if mark == "scar":
        d.line([(cx + 22, ey - 26), (cx + 40, ey + 30)], fill=(170, 80, 80), width=4)
    elif mark == "earring":
        d.ellipse([cx + 64, 218, cx + 78, 232], outline=(236, 200, 90), width=4)
    elif mark == "monocle":
        d.ellipse([cx + 14, ey - 18, cx + 46, ey + 14], outline=(236, 200, 90), width=4)
        d.line([(cx + 44, ey + 8), (cx + 60, ey + 80)], fill=(236, 200, 90), width=2)
    elif mark == "glasses":
        for sx in (-1, 1):
            d.rounded_rectangle([cx + sx * 30 - 18, ey - 13, cx + sx * 30 + 18, ey + 13], radius=6,
                                outline=(40, 40, 44), width=4)
        d.line([(cx - 12, ey), (cx + 12, ey)], fill=(40, 40, 44), width=4)
    elif mark == "goggles":
        for sx in (-1, 1):
            d.ellipse([cx + sx * 32 - 22, 106, cx + sx * 32 + 22, 146], fill=(140, 190, 220), outline=(60, 50, 40),
                      width=6)
        d.rectangle([cx - 10, 120, cx + 10, 130], fill=(60, 50, 40))
    elif mark == "eyepatch":
        d.ellipse([cx - 46, ey - 14, cx - 14, ey + 14], fill=(24, 24, 24))
        d.line([(cx - 70, ey - 40), (cx + 68, ey + 10)], fill=(24, 24, 24), width=5)
    return img


def frame(img, colour, width):
    """The quality frame: a rim in the quality colour around the picture."""
    d = ImageDraw.Draw(img)
    light, dark = things_palette(colour)
    w, h = img.size
    d.rectangle([0, 0, w - 1, h - 1], outline=dark, width=width)
    d.rectangle([width // 2, width // 2, w - 1 - width // 2, h - 1 - width // 2], outline=light,
                width=max(1, width // 2))
    return img


def things_palette(colour):
    from draw import pair  # noqa: E402  (the generator's own drawing helpers)
    return pair(colour)


def face_view(look, view, size, quality):
    colour = things.QUALITY_COLOURS[quality - 1] if quality else look.get("frame", "steel")
    light, dark = things_palette(colour)
    back = (shade(light, 0.55), shade(dark, 0.35))
    canvas = face_canvas(look, back)
    w, h = size
    if view == "small":
        crop = canvas.crop((30, 62, 270, 302))  # the head and its headgear, square
    elif w / h < W / H:  # narrower than the canvas: cut the sides
        cw = int(H * w / h)
        crop = canvas.crop(((W - cw) // 2, 0, (W + cw) // 2, H))
    else:  # wider: keep the top (the head and the shoulders)
        crop = canvas.crop((0, 0, W, int(W * h / w)))
    out = crop.resize((w, h), Image.LANCZOS)
    return frame(out, colour, max(3, min(w, h) // 16))


# ------------------------------------------------------------------------------------------------- tanks
HULLS = {"olive": (104, 116, 62), "sand": (176, 150, 96), "slate": (92, 106, 120), "forest": (58, 92, 60)}
DARK = (40, 42, 40)
MARK_COLOUR = (245, 240, 220)


def _wheels(d, x0, x1, y, r, n, track):
    if track:
        d.rounded_rectangle([x0 - r, y - r - 4, x1 + r, y + r + 4], radius=r + 4, fill=DARK)
    for k in range(n):
        x = x0 + (x1 - x0) * k / max(1, n - 1)
        d.ellipse([x - r, y - r, x + r, y + r], fill=(70, 72, 70) if track else (30, 30, 30),
                  outline=(110, 112, 108), width=3)
        d.ellipse([x - r / 3, y - r / 3, x + r / 3, y + r / 3], fill=(140, 140, 136))


def _mark(d, mark, x, y, s):
    """The model's mark on the hull's side: its numeral, stars, a flag, a chevron or a crown."""
    from draw import font_for  # noqa: E402
    if mark in ("I", "II", "III", "IV", "V") or (mark.startswith("G") and mark[1:].isdigit()):
        text = mark if not mark.startswith("G") else things.ROMAN[int(mark[1:])]
        if mark.startswith("G"):  # the guard line: a bar under the numeral
            d.rectangle([x - s, y + s * 0.75, x + s, y + s * 0.95], fill=MARK_COLOUR)
        f = font_for("en", int(s * 1.3))
        d.text((x, y), text, font=f, fill=MARK_COLOUR, anchor="mm", stroke_width=2, stroke_fill=DARK)
    elif mark in ("star", "stars"):
        for k, dx in enumerate((0,) if mark == "star" else (-s * 0.8, s * 0.8)):
            _star(d, x + dx, y, s * 0.7)
    elif mark == "flag":
        d.line([(x - s * 0.6, y - s), (x - s * 0.6, y + s)], fill=MARK_COLOUR, width=3)
        d.polygon([(x - s * 0.6, y - s), (x + s, y - s * 0.5), (x - s * 0.6, y)], fill=(220, 60, 50))
    elif mark == "chevron":
        for k in range(2):
            yy = y - s * 0.4 + k * s * 0.6
            d.line([(x - s, yy - s * 0.4), (x, yy + s * 0.2), (x + s, yy - s * 0.4)], fill=MARK_COLOUR, width=4)
    elif mark == "crown":
        d.polygon([(x - s, y + s * 0.5), (x - s, y - s * 0.4), (x - s * 0.5, y), (x, y - s * 0.7), (x + s * 0.5, y),
                   (x + s, y - s * 0.4), (x + s, y + s * 0.5)], fill=(240, 200, 70), outline=DARK)


def _star(d, x, y, r):
    import math
    pts = []
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        rr = r if k % 2 == 0 else r * 0.45
        pts.append((x + rr * math.cos(a), y + rr * math.sin(a)))
    d.polygon(pts, fill=(240, 200, 70), outline=DARK)


def tank_side(look, scale=4):
    """The kind seen from the side, facing right, on a 300 x 200 canvas drawn at `scale` times."""
    s = scale
    img = Image.new("RGBA", (300 * s, 200 * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    hull = HULLS[look["hull"]]
    hl, hd = shade(hull, 1.2), shade(hull, 0.7)
    body = look["body"]
    if body == "tank":
        _wheels(d, 70 * s, 230 * s, 150 * s, 16 * s, 5, True)
        d.polygon([(40 * s, 130 * s), (60 * s, 104 * s), (250 * s, 104 * s), (270 * s, 130 * s),
                   (250 * s, 138 * s), (50 * s, 138 * s)], fill=hull, outline=hd, width=2 * s)
        d.rounded_rectangle([100 * s, 70 * s, 200 * s, 108 * s], radius=16 * s, fill=hl, outline=hd, width=2 * s)
        d.rectangle([196 * s, 82 * s, 292 * s, 92 * s], fill=hd)
        mark_at = (150 * s, 89 * s, 18 * s)
    elif body == "heavy":
        _wheels(d, 56 * s, 244 * s, 152 * s, 17 * s, 7, True)
        d.polygon([(28 * s, 134 * s), (44 * s, 98 * s), (262 * s, 98 * s), (282 * s, 134 * s),
                   (262 * s, 142 * s), (38 * s, 142 * s)], fill=hull, outline=hd, width=2 * s)
        d.polygon([(84 * s, 100 * s), (96 * s, 56 * s), (214 * s, 56 * s), (226 * s, 100 * s)], fill=hl,
                  outline=hd, width=2 * s)
        d.rectangle([220 * s, 68 * s, 286 * s, 84 * s], fill=hd)
        d.rectangle([276 * s, 64 * s, 294 * s, 88 * s], fill=hd)  # muzzle brake
        mark_at = (154 * s, 80 * s, 20 * s)
    elif body == "artillery":
        _wheels(d, 80 * s, 220 * s, 152 * s, 22 * s, 3, False)
        d.rounded_rectangle([46 * s, 108 * s, 250 * s, 142 * s], radius=6 * s, fill=hull, outline=hd, width=2 * s)
        d.polygon([(120 * s, 110 * s), (140 * s, 76 * s), (190 * s, 76 * s), (200 * s, 110 * s)], fill=hl,
                  outline=hd, width=2 * s)
        d.line([(170 * s, 88 * s), (286 * s, 26 * s)], fill=hd, width=12 * s)
        d.line([(20 * s, 132 * s), (50 * s, 132 * s)], fill=hd, width=6 * s)  # the trail
        mark_at = (96 * s, 125 * s, 16 * s)
    else:  # rocket launcher: a wheeled truck with a launcher box
        _wheels(d, 70 * s, 240 * s, 154 * s, 18 * s, 3, False)
        d.rounded_rectangle([40 * s, 116 * s, 270 * s, 142 * s], radius=4 * s, fill=hd)
        d.rounded_rectangle([214 * s, 74 * s, 272 * s, 118 * s], radius=8 * s, fill=hull, outline=hd, width=2 * s)
        d.rectangle([236 * s, 82 * s, 264 * s, 98 * s], fill=(150, 190, 210))
        d.polygon([(50 * s, 96 * s), (190 * s, 40 * s), (204 * s, 74 * s), (64 * s, 116 * s)], fill=hull,
                  outline=hd, width=2 * s)
        for k in range(4):
            x0 = 190 * s - k * 1 * s
            y0 = 46 * s + k * 8 * s
            d.ellipse([x0 - 4 * s, y0 - 4 * s, x0 + 4 * s, y0 + 4 * s], fill=(200, 60, 40))
        mark_at = (120 * s, 86 * s, 16 * s)
    if look.get("mark"):
        _mark(d, look["mark"], *mark_at)
    return img


def tank_top(look, size):
    """The kind seen from above, gun up: the battle's figure."""
    s = 4
    n = 72 * s
    img = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    hull = HULLS[look["hull"]]
    hl, hd = shade(hull, 1.2), shade(hull, 0.7)
    c = n // 2
    body = look["body"]
    if body in ("tank", "heavy"):
        wide = 16 if body == "heavy" else 13
        for sx in (-1, 1):
            x = c + sx * (wide + 5) * s
            d.rounded_rectangle([x - 5 * s, c - 26 * s, x + 5 * s, c + 26 * s], radius=3 * s, fill=DARK)
            for k in range(9):
                y = c - 24 * s + k * 6 * s
                d.line([(x - 5 * s, y), (x + 5 * s, y)], fill=(80, 80, 78), width=s)
        d.rounded_rectangle([c - wide * s, c - 24 * s, c + wide * s, c + 24 * s], radius=4 * s, fill=hull,
                            outline=hd, width=s)
        r = (12 if body == "heavy" else 10) * s
        d.rectangle([c - (3 if body == "heavy" else 2) * s, c - 34 * s, c + (3 if body == "heavy" else 2) * s, c],
                    fill=hd)
        if body == "heavy":
            d.rectangle([c - 12 * s, c - 12 * s, c + 12 * s, c + 10 * s], fill=hl, outline=hd, width=s)
        else:
            d.ellipse([c - r, c - r + 2 * s, c + r, c + r + 2 * s], fill=hl, outline=hd, width=s)
    elif body == "artillery":
        for sx in (-1, 1):
            for sy in (-1, 1):
                x, y = c + sx * 15 * s, c + sy * 14 * s
                d.rounded_rectangle([x - 4 * s, y - 7 * s, x + 4 * s, y + 7 * s], radius=3 * s, fill=DARK)
        d.rounded_rectangle([c - 12 * s, c - 20 * s, c + 12 * s, c + 24 * s], radius=3 * s, fill=hull, outline=hd,
                            width=s)
        d.rectangle([c - 2 * s, c - 35 * s, c + 2 * s, c + 4 * s], fill=hd)
        d.rounded_rectangle([c - 8 * s, c - 8 * s, c + 8 * s, c + 8 * s], radius=2 * s, fill=hl, outline=hd, width=s)
    else:
        for sx in (-1, 1):
            for y in (-18, 4, 18):
                x = c + sx * 13 * s
                d.rounded_rectangle([x - 4 * s, c + (y - 6) * s, x + 4 * s, c + (y + 6) * s], radius=3 * s,
                                    fill=DARK)
        d.rounded_rectangle([c - 11 * s, c - 28 * s, c + 11 * s, c - 14 * s], radius=3 * s, fill=hull, outline=hd,
                            width=s)
        d.rectangle([c - 8 * s, c - 26 * s, c + 8 * s, c - 21 * s], fill=(150, 190, 210))
        d.rounded_rectangle([c - 11 * s, c - 11 * s, c + 11 * s, c + 26 * s], radius=2 * s, fill=hl, outline=hd,
                            width=s)
        for row in range(3):
            for col in range(3):
                x, y = c + (col - 1) * 7 * s, c - 2 * s + row * 9 * s
                d.ellipse([x - 3 * s, y - 3 * s, x + 3 * s, y + 3 * s], fill=(200, 60, 40))
    shadow = img.split()[3].filter(ImageFilter.GaussianBlur(3 * s)).point(lambda a: a * 0.45)
    out = Image.new("RGBA", img.size, (0, 0, 0, 0))
    out.putalpha(shadow)
    out = Image.alpha_composite(out.transform(out.size, Image.AFFINE, (1, 0, -3 * s, 0, 1, -3 * s)), img)
    return out.resize(size, Image.LANCZOS)


def tank_view(look, view, size):
    if view == "battle":
        return tank_top(look, size)
    side = tank_side(look)
    w, h = size
    scale = min(w / 300, h / 200)
    pic = side.resize((max(1, int(300 * scale)), max(1, int(200 * scale))), Image.LANCZOS)
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    out.paste(pic, ((w - pic.width) // 2, (h - pic.height) // 2), pic)
    return out


# ------------------------------------------------------------------------------------------------- icons
def badge(img, direction):
    """The boost's arrow in the lower right corner: up for a raise, down for a cut."""
    from draw import arrow  # noqa: E402
    w, h = img.size
    a = arrow(w // 2, h // 2, direction, "green" if direction == "up" else "red")
    img.alpha_composite(a, (w - a.width, h - a.height))
    return img


def icon_view(art, look, name, size):
    colour = look.get("colour", "white")
    if colour not in art.draw.PALETTE and not (colour.startswith("#") and len(colour) == 7):
        raise ValueError(f"picture '{name}': no colour '{colour}' (a palette name or #rrggbb)")
    kind = look.get("kind", "icon")
    row = {"kind": kind, "icon": look["icon"], "colour": look.get("colour", "white")}
    if look.get("backdrop"):
        row["backdrop"] = look["backdrop"]
    img = art.render(kind, size[0], size[1], row, None, 0, 1, name)
    if look.get("badge"):
        img = badge(img, look["badge"])
    return img


# ------------------------------------------------------------------------------------------------ driver
def picture(art, thing, name, view):
    look = thing.look
    size = PICTURE_SIZES.get(name)
    if not size:
        need = art.needs.get(name)
        size = (max(need.sizes, key=lambda s: (s[0] * s[1], s)) if need and need.sizes
                else VIEW_SIZES.get(view, (64, 64)))
    size = (int(size[0]), int(size[1]))
    if look.get("draw") == "face":
        return face_view(look, view, size, thing.quality)
    if look.get("draw") == "tank":
        return tank_view(look, view, size)
    return icon_view(art, look, name, size)


def generate_art(art):
    things.check()
    drawn = {}  # picture -> look key
    for thing in things.THINGS.values():
        for name, view in sorted(thing.pictures.items()):
            key = thing.look_key()
            if name in drawn:
                if drawn[name] != key:
                    raise ValueError(f"picture '{name}' of {thing.key} comes from another look")
                continue
            drawn[name] = key
            art.add_image(name, picture(art, thing, name, view), sheet=sheet_of(name))
    doc = {"comment": "Written by tools/art/things_art.py from tools/things.py; do not edit.",
           "things": {t.key: {"kind": t.kind, "id": t.id, "names": t.names, "look": t.look_key(),
                              "quality": t.quality, "family": t.family, "pictures": {n: {"view": v, "look": drawn[n]}
                                                                 for n, v in sorted(t.pictures.items())}}
                      for t in things.THINGS.values()}}
    art.add_file(MANIFEST, (json.dumps(doc, ensure_ascii=False, indent=1, sort_keys=True) + "\n").encode())
