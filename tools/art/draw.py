"""Drawing of the art kinds: one look for every picture (dark steel, light rim, warm yellow actions, red marks)."""

import io
import json
import math
import os
import subprocess

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

FONT_LATIN = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT_LATIN_PLAIN = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
FONT_CJK = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

# Named colours: (top, bottom) of a fill, or one colour.
PALETTE = {
    "steel": ((58, 68, 84), (30, 36, 46)),
    "steelLight": ((92, 104, 122), (56, 64, 78)),
    "rim": (176, 190, 208),
    "yellow": ((234, 170, 44), (168, 98, 12)),
    "blue": ((96, 164, 232), (36, 88, 168)),
    "green": ((120, 212, 96), (44, 132, 44)),
    "red": ((240, 86, 72), (168, 28, 28)),
    "grey": ((150, 156, 166), (92, 98, 108)),
    "orange": ((255, 170, 64), (204, 96, 16)),
    "purple": ((190, 120, 240), (112, 52, 176)),
    "white": ((240, 244, 248), (188, 196, 208)),
    "dark": ((22, 26, 34), (12, 14, 20)),
    "gold": ((255, 224, 120), (200, 140, 30)),
    "sky": ((70, 110, 160), (24, 40, 70)),
    "ground": ((96, 112, 72), (60, 72, 44)),
    "dark2": ((70, 70, 78), (30, 30, 36)),
    "sky2": ((140, 200, 255), (70, 130, 210)),
}
QUALITY = ["white", "green", "blue", "purple", "orange", "red"]
TEXT = (255, 246, 224)
OUTLINE = (24, 18, 10)


def pair(colour):
    """A named or given colour as a (top, bottom) pair of RGB tuples."""
    if isinstance(colour, str) and colour.startswith("#"):
        c = tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))
        return c, tuple(max(0, int(v * 0.62)) for v in c)
    v = PALETTE.get(colour, PALETTE["steel"])
    if isinstance(v[0], int):
        return v, v
    return v


def one(colour):
    return pair(colour)[0]


def gradient(w, h, top, bottom):
    g = Image.new("RGBA", (1, max(h, 1)))
    for y in range(max(h, 1)):
        t = y / max(h - 1, 1)
        g.putpixel((0, y), tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,))
    return g.resize((max(w, 1), max(h, 1)))


def rounded_mask(w, h, r, inset=0):
    m = Image.new("L", (w, h), 0)
    ImageDraw.Draw(m).rounded_rectangle([inset, inset, w - 1 - inset, h - 1 - inset], radius=max(r - inset, 0),
                                        fill=255)
    return m


def plate(w, h, colour, radius=None, rim=None, rim_width=2, gloss=True):
    """A rounded plate: gradient fill, a dark outer line, a light rim and a soft highlight on the upper half."""
    r = radius if radius is not None else max(3, min(w, h) // 6)
    top, bottom = pair(colour)
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    outer = rounded_mask(w, h, r)
    img.paste((12, 14, 18, 255), (0, 0), outer)
    rim_colour = rim or tuple(min(255, int(v * 0.55 + 120)) for v in top)
    img.paste(rim_colour + (255,), (0, 0), rounded_mask(w, h, r, 1))
    body = gradient(w, h, top, bottom)
    img.paste(body, (0, 0), rounded_mask(w, h, r, 1 + rim_width))
    if gloss and h >= 12:
        shine = Image.new("RGBA", (w, h), (255, 255, 255, 0))
        d = ImageDraw.Draw(shine)
        d.rounded_rectangle([2 + rim_width, 2 + rim_width, w - 3 - rim_width, h // 2],
                            radius=max(r - 2 - rim_width, 0), fill=(255, 255, 255, 40))
        img = Image.alpha_composite(img, shine)
    return img


def steel_panel(w, h, colour="steel", rim=True, rivets=True, radius=None):
    """Dark steel with a light rim, brushed lines and corner rivets on larger panels."""
    r = radius if radius is not None else (10 if min(w, h) >= 60 else max(2, min(w, h) // 5))
    img = plate(w, h, colour, radius=r, rim=PALETTE["rim"] if rim else None, rim_width=2 if rim else 0, gloss=False)
    lines = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(lines)
    for y in range(4, h - 4, 4):
        d.line([(4, y), (w - 5, y)], fill=(255, 255, 255, 7 if (y // 4) % 2 else 0))
    img = Image.alpha_composite(img, Image.composite(lines, Image.new("RGBA", (w, h)), rounded_mask(w, h, r, 3)))
    d = ImageDraw.Draw(img)
    if w >= 24 and h >= 24:
        d.rounded_rectangle([4, 4, w - 5, h - 5], radius=max(r - 4, 0), outline=(0, 0, 0, 90), width=1)
    if rivets and w >= 120 and h >= 80:
        for x, y in ((10, 10), (w - 11, 10), (10, h - 11), (w - 11, h - 11)):
            d.ellipse([x - 3, y - 3, x + 3, y + 3], fill=(150, 162, 180, 255), outline=(20, 24, 30, 255))
    return img


def outlined_text(img, xy, text, font, fill=TEXT, outline=OUTLINE, width=2, anchor="mm"):
    d = ImageDraw.Draw(img)
    d.text(xy, text, font=font, fill=fill, anchor=anchor, stroke_width=width, stroke_fill=outline)


def font_for(lang, size, bold=True):
    path = FONT_CJK if lang in ("cn", "tw") else (FONT_LATIN if bold else FONT_LATIN_PLAIN)
    return ImageFont.truetype(path, size)


def has_cjk(text):
    return any(ord(c) >= 0x2E80 for c in text)


def fit_font(text, lang, w, h, start=None, stroke=2):
    """The largest font size at which the text fits the box with its outline."""
    size = start or max(8, int(h * 0.8))
    probe = Image.new("L", (1, 1))
    d = ImageDraw.Draw(probe)
    while size > 7:
        f = font_for("cn" if has_cjk(text) else lang, size)
        box = d.multiline_textbbox((0, 0), text, font=f, stroke_width=stroke, align="center")
        if box[2] - box[0] <= w - 2 and box[3] - box[1] <= h - 2:
            return f
        size -= 1
    return font_for("cn" if has_cjk(text) else lang, 8)


def word(w, h, text, lang, colour=None, plate_colour=None):
    """A word image: the text with a dark outline, on a plate when one is asked for."""
    if plate_colour:
        img = plate(w, h, plate_colour, radius=max(4, h // 3))
        pad = max(4, h // 6)
    else:
        img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        pad = 1
    fill = one(colour) if colour else TEXT
    stroke = 2 if h >= 20 else 1
    f = fit_font(text, lang, w - 2 * pad, h - 2 * pad, stroke=stroke)
    d = ImageDraw.Draw(img)
    d.multiline_text((w / 2, h / 2), text, font=f, fill=fill, anchor="mm", align="center", stroke_width=stroke,
                     stroke_fill=OUTLINE)
    return img


def banner(w, h, text, lang, colour, glyph_img):
    """An event's banner: dark steel, a wedge of the event's colour behind a medallion with its emblem, and the
    event's name beside it, so that a list of them reads as pictures with names rather than as buttons."""
    r = max(6, h // 8)
    img = steel_panel(w, h, "steel", rivets=False, radius=r)
    top, bottom = pair(colour)
    side = int(h * 0.78)
    mx = int(h * 0.14)
    wedge = Image.new("L", (w, h), 0)
    edge = mx + side + h // 8
    ImageDraw.Draw(wedge).polygon([(0, 0), (edge + h // 3, 0), (edge, h), (0, h)], fill=230)
    wedge = ImageChops.multiply(wedge, rounded_mask(w, h, r, 3))
    img.paste(gradient(w, h, top, bottom), (0, 0), wedge)
    # Light streaks across the steel, slanted like the wedge's edge.
    streaks = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(streaks)
    for k, x in enumerate(range(edge + h // 2, w, max(12, h // 5))):
        d.line([(x + h // 3, 0), (x, h)], fill=top + (18 if k % 2 else 10,), width=max(2, h // 24))
    img = Image.alpha_composite(img, Image.composite(streaks, Image.new("RGBA", (w, h)), rounded_mask(w, h, r, 3)))
    medal = circle(side, side, colour, rim=(255, 236, 170))
    medal = paste_center(medal, glyph_img)
    layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    layer.paste(medal, (mx, (h - side) // 2))
    img = Image.alpha_composite(img, layer)
    x0 = edge + h // 3 + max(6, h // 12)
    f = fit_font(text, lang, w - x0 - max(12, h // 6), int(h * 0.42), stroke=2)
    d = ImageDraw.Draw(img)
    d.text((x0, h / 2), text, font=f, fill=TEXT, anchor="lm", stroke_width=2, stroke_fill=OUTLINE)
    box = d.textbbox((x0, h / 2), text, font=f, anchor="lm", stroke_width=2)
    accent = (255, 214, 96, 255)
    d.rounded_rectangle([x0, min(h - 8, box[3] + 4), min(w - 12, box[2]), min(h - 5, box[3] + 7)], radius=2,
                        fill=accent)
    return img


class Icons:
    """Game Icons (Iconify JSON) drawn through rsvg-convert."""

    def __init__(self, icon_dir):
        path = os.path.join(icon_dir, "icons.json")
        with open(path, encoding="utf-8") as f:
            self.data = json.load(f)
        self.cache = {}

    def has(self, name):
        return name in self.data["icons"] or name in self.data.get("aliases", {})

    def body(self, name):
        icons = self.data["icons"]
        if name not in icons and name in self.data.get("aliases", {}):
            name = self.data["aliases"][name]["parent"]
        if name not in icons:
            raise KeyError(f"no icon '{name}' in the icon set")
        return icons[name]["body"], icons[name].get("width", self.data.get("width", 512)), \
            icons[name].get("height", self.data.get("height", 512))

    def render(self, name, size, colour):
        key = (name, size, colour)
        if key in self.cache:
            return self.cache[key].copy()
        body, w, h = self.body(name)
        fill = "#%02x%02x%02x" % colour
        svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {w} {h}">'
               + body.replace("currentColor", fill) + "</svg>")
        png = subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-f", "png"], input=svg.encode(),
                             capture_output=True, check=True).stdout
        img = Image.open(io.BytesIO(png)).convert("RGBA")
        self.cache[key] = img
        return img.copy()

    def glyph(self, name, size, colour, shade=True):
        """The icon in a colour with a darker lower half and a dark outline, so it reads on any background."""
        top = one(colour) if not isinstance(colour, tuple) else colour
        base = self.render(name, size, top)
        if shade:
            low = tuple(int(v * 0.7) for v in top)
            lower = self.render(name, size, low)
            mask = Image.new("L", (size, size), 0)
            ImageDraw.Draw(mask).rectangle([0, size // 2, size, size], fill=255)
            base.paste(lower, (0, 0), ImageChops.multiply(mask, lower.getchannel("A")))
        alpha = base.getchannel("A")
        ring = alpha.filter(ImageFilter.MaxFilter(3 if size < 48 else 5))
        out = Image.new("RGBA", (size, size), OUTLINE + (0,))
        out.putalpha(ring)
        return Image.alpha_composite(out, base)


def paste_center(img, part, dy=0):
    x = (img.width - part.width) // 2
    y = (img.height - part.height) // 2 + dy
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    layer.paste(part, (x, y))
    return Image.alpha_composite(img, layer)


def cross(w, h, colour=(255, 255, 255), width=None):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    lw = width or max(3, min(w, h) // 6)
    m = min(w, h) * 0.3
    for a, b in (((m, m), (w - m, h - m)), ((w - m, m), (m, h - m))):
        d.line([a, b], fill=OUTLINE + (255,), width=lw + 3)
    for a, b in (((m, m), (w - m, h - m)), ((w - m, m), (m, h - m))):
        d.line([a, b], fill=colour + (255,), width=lw)
    return img


def sign(side, mark, colour=(255, 255, 255)):
    """A bold plus or minus with a dark outline: the mark of a count's step buttons."""
    img = Image.new("RGBA", (side, side), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    bar = max(4, side // 5)
    lo, hi = (side - bar) // 2, (side + bar) // 2
    bars = [(2, lo, side - 3, hi)]
    if mark == "plus":
        bars.append((lo, 2, hi, side - 3))
    elif mark != "minus":
        raise ValueError(f"no sign '{mark}'")
    for x0, y0, x1, y1 in bars:
        d.rounded_rectangle([x0 - 2, y0 - 2, x1 + 2, y1 + 2], radius=3, fill=OUTLINE + (255,))
    for x0, y0, x1, y1 in bars:
        d.rounded_rectangle([x0, y0, x1, y1], radius=2, fill=colour + (255,))
    return img


def circle(w, h, colour, rim=(255, 255, 255)):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    top, bottom = pair(colour)
    d.ellipse([0, 0, w - 1, h - 1], fill=OUTLINE + (255,))
    d.ellipse([1, 1, w - 2, h - 2], fill=rim + (255,))
    inner = gradient(w, h, top, bottom)
    m = Image.new("L", (w, h), 0)
    lw = max(2, min(w, h) // 12)
    ImageDraw.Draw(m).ellipse([1 + lw, 1 + lw, w - 2 - lw, h - 2 - lw], fill=255)
    img.paste(inner, (0, 0), m)
    return img


def arrow(w, h, direction, colour):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    pts = {"up": [(w / 2, 2), (w - 3, h - 3), (3, h - 3)], "down": [(3, 3), (w - 3, 3), (w / 2, h - 2)],
           "left": [(2, h / 2), (w - 3, 3), (w - 3, h - 3)], "right": [(3, 3), (w - 2, h / 2), (3, h - 3)]}[direction]
    d.polygon(pts, fill=one(colour) + (255,), outline=OUTLINE + (255,))
    return img


def shade(w, h, colour, alpha):
    """A backdrop that fades in from clear at the top to the colour at this alpha at the bottom."""
    g = gradient(w, h, one(colour), one(colour))
    mask = Image.new("L", (1, max(h, 1)))
    for y in range(max(h, 1)):
        mask.putpixel((0, y), int(alpha * min(1.0, y / max(h * 0.45, 1))))
    g.putalpha(mask.resize((max(w, 1), max(h, 1))))
    return g


def glow(w, h, colour, t, ring=False, dashed=False, strength=1.0):
    """One frame of a pulsing glow: t in [0, 1) is the phase; a ring may be dashed so that turning it shows."""
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    c = one(colour)
    pulse = 0.5 + 0.5 * math.sin(t * 2 * math.pi)
    layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    if dashed:
        lw = max(2, min(w, h) // 16)
        for a in range(0, 360, 30):
            d.arc([lw, lw, w - 1 - lw, h - 1 - lw], a, a + 18, fill=c + (int(230 * strength),), width=lw)
    elif ring:
        lw = max(3, min(w, h) // 10)
        d.rounded_rectangle([lw, lw, w - 1 - lw, h - 1 - lw], radius=min(w, h) // 5,
                            outline=c + (int((120 + 135 * pulse) * strength),), width=lw)
    else:
        s = 0.55 + 0.35 * pulse
        d.ellipse([w * (1 - s) / 2, h * (1 - s) / 2, w * (1 + s) / 2, h * (1 + s) / 2],
                  fill=c + (int((160 * pulse + 60) * strength),))
    if not dashed:
        layer = layer.filter(ImageFilter.GaussianBlur(max(1, min(w, h) // 14)))
    return Image.alpha_composite(img, layer)


def _fine(w, h, paint, k=4):
    """Drawn at k times the size and scaled down, so that round edges stay smooth and sharp."""
    big = Image.new("RGBA", (w * k, h * k), (0, 0, 0, 0))
    paint(ImageDraw.Draw(big), w * k, h * k, k)
    return big.resize((w, h), Image.LANCZOS)


def focus_ring(w, h, colour, part):
    """One sharp piece of the tap-here mark: "dashes" (a broken circle, so that turning shows), "arrows" (a thin
    circle with four heads pointing at the centre) or "pulse" (a plain circle that grows and fades)."""
    c = one(colour)

    def paint(d, W, H, k):
        lw = max(2, min(W, H) // 22)
        pad = lw * 2
        box = [pad, pad, W - 1 - pad, H - 1 - pad]
        if part == "dashes":
            for a in range(0, 360, 45):
                d.arc(box, a, a + 28, fill=OUTLINE + (255,), width=lw + 2 * k)
                d.arc(box, a + 1, a + 27, fill=c + (255,), width=lw)
        elif part == "arrows":
            inset = min(W, H) * 0.2
            ring = [inset, inset, W - 1 - inset, H - 1 - inset]
            d.ellipse(ring, outline=OUTLINE + (255,), width=lw + 2 * k)
            d.ellipse(ring, outline=c + (255,), width=lw)
            cx, cy, r = W / 2, H / 2, min(W, H) / 2 - pad
            head, half = min(W, H) * 0.2, min(W, H) * 0.11
            for ux, uy in ((0, -1), (1, 0), (0, 1), (-1, 0)):
                tip = (cx + ux * (r - head), cy + uy * (r - head))
                back = (cx + ux * r, cy + uy * r)
                pts = [tip, (back[0] - uy * half, back[1] + ux * half), (back[0] + uy * half, back[1] - ux * half)]
                d.polygon(pts, fill=c + (255,), outline=OUTLINE + (255,), width=k * 2)
        else:
            d.ellipse(box, outline=c + (230,), width=lw)

    return _fine(w, h, paint)


def aim(w, h, colour):
    """Cross-hairs: a circle, four ticks running in from it and a dot at the centre."""
    c = one(colour)

    def paint(d, W, H, k):
        lw = max(2, min(W, H) // 12)
        cx, cy, r = W / 2, H / 2, min(W, H) / 2 - lw * 1.5
        for width, fill in ((lw + 2 * k, OUTLINE), (lw, c)):
            d.ellipse([cx - r * 0.72, cy - r * 0.72, cx + r * 0.72, cy + r * 0.72], outline=fill + (255,), width=width)
            for ux, uy in ((0, -1), (1, 0), (0, 1), (-1, 0)):
                d.line([(cx + ux * r, cy + uy * r), (cx + ux * r * 0.35, cy + uy * r * 0.35)], fill=fill + (255,),
                       width=width)
        dot = lw * 0.9
        d.ellipse([cx - dot - k, cy - dot - k, cx + dot + k, cy + dot + k], fill=OUTLINE + (255,))
        d.ellipse([cx - dot, cy - dot, cx + dot, cy + dot], fill=c + (255,))

    return _fine(w, h, paint)


def quality_frame(w, h, colour):
    """A frame in a quality colour around a dark steel well."""
    rim = max(4, min(w, h) // 12)
    img = plate(w, h, colour, radius=max(4, min(w, h) // 8), rim_width=1, gloss=False)
    inner = steel_panel(w - 2 * rim, h - 2 * rim, "steel", rim=False, rivets=False, radius=max(2, min(w, h) // 10))
    img = paste_center(img, inner)
    d = ImageDraw.Draw(img)
    c = one(colour)
    d.rounded_rectangle([rim - 1, rim - 1, w - rim, h - rim], radius=max(2, min(w, h) // 10),
                        outline=tuple(min(255, v + 60) for v in c) + (255,), width=1)
    return img


def shadow(w, h, low=False):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    box = [w * 0.15, h * 0.78, w * 0.85, h * 0.98] if low else [w * 0.05, h * 0.2, w * 0.95, h * 0.8]
    ImageDraw.Draw(img).ellipse(box, fill=(0, 0, 0, 90 if low else 110))
    return img.filter(ImageFilter.GaussianBlur(max(1, min(w, h) // 16)))


def tile(w, h, colour):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    top, bottom = pair(colour)
    ImageDraw.Draw(img).polygon([(w / 2, 0), (w - 1, h / 2), (w / 2, h - 1), (0, h / 2)], fill=top + (255,),
                                outline=bottom + (255,))
    return img


def charmap(w, h, chars, colour):
    """Digits for a character-map label: one cell per character, left to right."""
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    cell = w // len(chars)
    f = fit_font("0", "en", cell, h, stroke=2)
    for i, c in enumerate(chars):
        outlined_text(img, (i * cell + cell / 2, h / 2), c, f, fill=one(colour))
    return img


def logo(w, h, text, glyph_img):
    """The game's name on a steel plate, a tank beside it."""
    img = steel_panel(w, h, "steel")
    band = plate(w - 40, int(h * 0.42), "yellow", radius=int(h * 0.12))
    img = paste_center(img, band, dy=int(h * 0.18))
    f = fit_font(text, "en", w - 80, int(h * 0.36), stroke=3)
    outlined_text(img, (w / 2, h / 2 + int(h * 0.18)), text, f, fill=(40, 28, 10), outline=(255, 240, 200), width=2)
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    layer.paste(glyph_img, ((w - glyph_img.width) // 2, 8))
    return Image.alpha_composite(img, layer)


def portrait_frame(w, h, colour, level):
    """A portrait's frame: a bevelled square rim in the frame's colour with a clear well for the portrait, its
    ornament growing with the level (1 plain; studs, a top gem, corner caps, a second trim, a crown, laurels,
    wings). Drawn large and scaled down so that the rims stay crisp at the sizes the screens show it."""
    k = 4
    W, H = w * k, h * k
    s = min(W, H)
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img, "RGBA")
    top, bottom = pair(colour)
    light = tuple(min(255, int(v * 0.5 + 128)) for v in top)
    dark = tuple(int(v * 0.45) for v in bottom)
    gold_t, gold_b = pair("gold")
    gem = one({7: "blue", 8: "purple", 9: "red"}.get(level, "red" if colour != "red" else "gold"))
    cx, cy = W / 2, H / 2
    m = s * 0.08                      # room outside the rim for the ornaments
    rim = s * 0.075
    r = s * 0.12
    box = [m, m, W - 1 - m, H - 1 - m]

    def rrect(b, inset, radius, **kw):
        d.rounded_rectangle([b[0] + inset, b[1] + inset, b[2] - inset, b[3] - inset], radius=max(radius - inset, 1),
                            **kw)

    def diamond(x, y, rad, fill):
        pts = [(x, y - rad), (x + rad, y), (x, y + rad), (x - rad, y)]
        d.polygon([(px + (px - x) * 0.25, py + (py - y) * 0.25) for px, py in pts], fill=OUTLINE + (255,))
        d.polygon(pts, fill=fill + (255,))
        d.polygon([(x, y - rad * 0.6), (x + rad * 0.35, y - rad * 0.1), (x, y), (x - rad * 0.35, y - rad * 0.1)],
                  fill=(255, 255, 255, 150))

    def stud(x, y, rad, fill):
        d.ellipse([x - rad - k, y - rad - k, x + rad + k, y + rad + k], fill=OUTLINE + (255,))
        d.ellipse([x - rad, y - rad, x + rad, y + rad], fill=fill + (255,))
        d.ellipse([x - rad * 0.5, y - rad * 0.6, x, y - rad * 0.1], fill=(255, 255, 255, 170))

    # Wings behind the rim (the highest level).
    if level >= 9:
        for side in (-1, 1):
            x0 = cx + side * (W / 2 - m * 0.2)
            for i, f in enumerate((0.0, 0.22, 0.44)):
                y = cy - s * 0.16 + f * s * 0.5
                pts = [(cx + side * (W / 2 - m * 2.2), y - s * 0.04), (x0, y - s * 0.10 + i * s * 0.02),
                       (cx + side * (W / 2 - m * 2.2), y + s * 0.08)]
                d.polygon(pts, fill=OUTLINE + (255,))
                d.polygon([(px - side * k * 1.5, py) for px, py in pts], fill=gold_t + (255,))
    # Laurels up the lower half of both sides, just outside the rim.
    if level >= 8:
        for side in (-1, 1):
            for i in range(4):
                y = cy + s * 0.02 + i * (box[3] - cy) / 3.6
                x = cx + side * (W / 2 - m * 0.5 - i * m * 0.12)
                lw_, lh = m * 0.42, m * 0.95
                pts = [(x, y - lh), (x + lw_, y - lh * 0.2), (x, y + lh * 0.3), (x - lw_, y - lh * 0.2)]
                d.polygon([(px + (px - x) * 0.3, py + (py - y) * 0.2) for px, py in pts], fill=OUTLINE + (255,))
                d.polygon(pts, fill=(104, 176, 72, 255))
                d.line([(x, y - lh * 0.8), (x, y + lh * 0.2)], fill=(60, 112, 40, 255), width=k)
    # The rim: a dark outline, the colour's bevel (light above, dark below) and a light inner line.
    rrect(box, -k, r + k, fill=OUTLINE + (255,))
    rrect(box, 0, r, fill=light + (255,))
    body = gradient(W, H, top, bottom)
    mask = Image.new("L", (W, H), 0)
    ImageDraw.Draw(mask).rounded_rectangle([box[0] + k * 2, box[1] + k * 2, box[2] - k * 2, box[3] - k * 2],
                                           radius=r, fill=255)
    img.paste(body, (0, 0), mask)
    d = ImageDraw.Draw(img, "RGBA")
    if level >= 5:
        # A second, golden trim inside the rim.
        rrect(box, rim * 0.45, r * 0.8, outline=gold_t + (255,), width=max(k, int(rim * 0.16)))
    rrect(box, rim - k, r * 0.7, fill=light + (255,))
    rrect(box, rim, r * 0.6, fill=OUTLINE + (255,))
    # The well: clear, so that the portrait below shows.
    hole = Image.new("L", (W, H), 0)
    ImageDraw.Draw(hole).rounded_rectangle([box[0] + rim + k * 1.5, box[1] + rim + k * 1.5,
                                            box[2] - rim - k * 1.5, box[3] - rim - k * 1.5],
                                           radius=max(int(r * 0.5), 1), fill=255)
    img.putalpha(ImageChops.subtract(img.getchannel("A"), hole))
    d = ImageDraw.Draw(img, "RGBA")
    mid = rim / 2
    corners = [(box[0] + mid, box[1] + mid), (box[2] - mid, box[1] + mid), (box[0] + mid, box[3] - mid),
               (box[2] - mid, box[3] - mid)]
    if level >= 5:
        for x, y in corners:
            diamond(x, y, rim * 1.05, gold_t if level >= 7 else light)
    elif level >= 2:
        for x, y in corners:
            stud(x, y, rim * 0.38, gold_t if level >= 4 else light)
    if level >= 4:
        for x, y in ((box[0] + mid, cy), (box[2] - mid, cy), (cx, box[3] - mid)):
            stud(x, y, rim * 0.42, gem)
    # A crown, else a gem plate, on top.
    if level >= 7:
        base_y = box[1] + mid
        cw = s * (0.17 + 0.03 * (level - 7))
        ch = s * (0.075 + 0.01 * (level - 7))
        pts = [(cx - cw, base_y), (cx - cw, base_y - ch * 0.9), (cx - cw * 0.5, base_y - ch * 0.45),
               (cx, base_y - ch * 1.05), (cx + cw * 0.5, base_y - ch * 0.45), (cx + cw, base_y - ch * 0.9),
               (cx + cw, base_y)]
        d.polygon([(x + (x - cx) * 0.08, y - k * 1.5 if y < base_y else y + k * 1.5) for x, y in pts],
                  fill=OUTLINE + (255,))
        d.polygon(pts, fill=gold_t + (255,))
        d.line([(cx - cw, base_y - k), (cx + cw, base_y - k)], fill=gold_b + (255,), width=k * 2)
        for x, y in ((cx - cw, base_y - ch * 0.9), (cx, base_y - ch * 1.05), (cx + cw, base_y - ch * 0.9)):
            stud(x, y, rim * 0.22, (255, 250, 220))
        diamond(cx, base_y - ch * 0.35, rim * 0.55, gem)
    elif level >= 3:
        diamond(cx, box[1] + mid, rim * 0.95, gem)
    return img.reduce(k)
