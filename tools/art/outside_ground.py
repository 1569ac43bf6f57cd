"""The outside view: mottled grass with tufts (drawn at half size and shown stretched) and the plots on it."""

import random

from PIL import Image, ImageDraw, ImageFilter

W, H = 1500, 750  # the ground is 3000 x 1500 in the layout
BASE = (110, 124, 78)


def generate_art(art):
    rnd = random.Random(23)
    coarse = Image.new("L", (50, 25))
    coarse.putdata([rnd.randint(0, 255) for _ in range(50 * 25)])
    mottle = coarse.resize((W, H), Image.BICUBIC).filter(ImageFilter.GaussianBlur(12))
    light = Image.new("RGBA", (W, H), tuple(min(255, c + 11) for c in BASE) + (255,))
    dark = Image.new("RGBA", (W, H), tuple(max(0, c - 11) for c in BASE) + (255,))
    img = Image.composite(light, dark, mottle)
    d = ImageDraw.Draw(img)
    for _ in range(1100):
        x, y = rnd.uniform(0, W), rnd.uniform(0, H)
        shade = rnd.randint(-28, -12)
        colour = tuple(max(0, c + shade) for c in BASE) + (255,)
        d.line([(x, y), (x - 2, y - 5)], fill=colour, width=1)
        d.line([(x, y), (x + 2, y - 5)], fill=colour, width=1)
    art.add_image("outsideGround.png", img)
    generate_plots(art)


PLOT = [(150, 20), (290, 100), (150, 180), (10, 100)]
EDGE = (60, 50, 40, 255)


def plot(fill, marks):
    """One plot of the outside view: a raised diamond of ground with its own marks, clipped to the diamond."""
    w, h = 300, 200
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ImageDraw.Draw(img).polygon([(x, y + 6) for x, y in PLOT], fill=tuple(int(c * 0.55) for c in fill) + (255,))
    top = Image.new("RGBA", (w, h), fill + (255,))
    marks(ImageDraw.Draw(top))
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).polygon(PLOT, fill=255)
    img.paste(top, (0, 0), mask)
    d = ImageDraw.Draw(img)
    d.line([PLOT[3], PLOT[0], PLOT[1]], fill=tuple(min(255, c + 40) for c in fill) + (255,), width=2)
    d.polygon(PLOT, outline=EDGE, width=2)
    return img


def furrows(d):
    for k in range(-200, 400, 22):
        d.line([(k, 0), (k + 350, 200)], fill=(112, 94, 60, 255), width=6)
        d.line([(k + 10, 0), (k + 360, 200)], fill=(172, 152, 108, 255), width=2)


def rocks(d):
    rnd = random.Random(5)
    for _ in range(26):
        x, y, r = rnd.uniform(40, 260), rnd.uniform(40, 160), rnd.uniform(6, 14)
        g = rnd.randint(140, 180)
        d.ellipse([x - r, y - r * 0.6, x + r, y + r * 0.6], fill=(g, g + 4, g + 14, 255), outline=(70, 74, 86, 255))


def crystals(d):
    rnd = random.Random(9)
    for _ in range(9):
        x, y, s = rnd.uniform(80, 220), rnd.uniform(70, 140), rnd.uniform(10, 18)
        d.polygon([(x, y - s * 1.6), (x + s * 0.6, y), (x, y + s * 0.5), (x - s * 0.6, y)], fill=(170, 236, 255, 255),
                  outline=(40, 90, 120, 255))
        d.line([(x, y - s * 1.4), (x, y + s * 0.3)], fill=(240, 252, 255, 255), width=1)


def generate_plots(art):
    art.add_image("plotField.png", plot((150, 130, 90), furrows))
    art.add_image("plotSilicon.png", plot((120, 130, 150), rocks))
    art.add_image("plotGem.png", plot((120, 170, 190), crystals))
