"""Signs drawn on their own: the world map's arrow toward the own base and the battle intro's first-strike
plates, each side's word on the left and a dark slot on the right where the value is written."""

import math

from PIL import Image, ImageDraw

import draw

TIP = 150          # the arrow's picture, anchored at its top-right corner, which is where it points
TIP_DISC = (60, 60)  # the distance label's place, from the picture's lower left
FIRST_W, FIRST_H = 170, 40
FIRST_VALUE_X = 130  # the value's centre: the place of the layout's text child the intro hides
FIRST_WORDS = {"cn": "先手值", "tw": "先手值", "en": "First\nstrike"}


def distance_tip():
    """A round plate holding the distance, with an arrowhead running out to the top-right corner."""
    k = 4  # drawn four times larger and scaled down, for smooth edges
    big = Image.new("RGBA", (TIP * k, TIP * k), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    cx, cy = TIP_DISC[0] * k, (TIP - TIP_DISC[1]) * k
    r = 50 * k
    ux, uy = math.sqrt(0.5), -math.sqrt(0.5)  # toward the top-right corner
    px, py = -uy, ux
    tip = ((TIP - 2) * k, 2 * k)
    bx, by = cx + ux * (r - 8 * k), cy + uy * (r - 8 * k)
    half = 30 * k
    head = [tip, (bx + px * half, by + py * half), (bx - px * half, by - py * half)]
    mx, my = sum(p[0] for p in head) / 3, sum(p[1] for p in head) / 3

    def shrunk(f):
        return [(mx + (x - mx) * f, my + (y - my) * f) for x, y in head]
    d.polygon(head, fill=draw.OUTLINE + (255,))
    d.polygon(shrunk(0.84), fill=draw.one("yellow") + (255,))
    img = big.resize((TIP, TIP), Image.LANCZOS)
    disc = draw.circle(100, 100, "steel", rim=draw.one("yellow"))
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    layer.paste(disc, (TIP_DISC[0] - 50, TIP - TIP_DISC[1] - 50))
    return Image.alpha_composite(img, layer)


def first_strike(lang, colour):
    img = draw.plate(FIRST_W, FIRST_H, colour, radius=10)
    half = 32
    slot = draw.plate(2 * half, FIRST_H - 10, "dark", radius=8, gloss=False)
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    layer.paste(slot, (FIRST_VALUE_X - half, 5))
    img = Image.alpha_composite(img, layer)
    text = FIRST_WORDS[lang]
    word_w = FIRST_VALUE_X - half - 8
    f = draw.fit_font(text, lang, word_w, FIRST_H - 6)
    ImageDraw.Draw(img).multiline_text((4 + word_w / 2, FIRST_H / 2), text, font=f, fill=draw.TEXT, anchor="mm",
                                       align="center", spacing=0, stroke_width=2, stroke_fill=draw.OUTLINE)
    return img


def generate_art(art):
    art.add_image("distanceTip.png", distance_tip())
    for side, colour in (("L", "blue"), ("R", "red")):
        for lang, suffix in (("cn", ""), ("tw", "_tw"), ("en", "_en")):
            art.add_image(f"xs{side}{suffix}.png", first_strike(lang, colour))
