"""The login scene's backdrop: a dusk sky over a ridge, with tanks in silhouette on the near ground."""

import math

from PIL import Image, ImageDraw, ImageFilter

import draw

W, H = 640, 1136


def ridge(w, base, amp, waves, phase):
    pts = [(0, H)]
    for x in range(0, w + 1, 8):
        t = x / w * math.pi * waves
        y = base - amp * (0.6 * math.sin(t + phase) + 0.4 * math.sin(t * 2.7))
        pts.append((x, y))
    pts.append((w, H))
    return pts


def generate_art(art):
    sky = draw.gradient(W, int(H * 0.62), (18, 26, 48), (150, 92, 60))
    img = Image.new("RGBA", (W, H), (20, 24, 30, 255))
    img.paste(sky, (0, 0))
    glow = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    ImageDraw.Draw(glow).ellipse([W * 0.2, H * 0.5, W * 0.8, H * 0.74], fill=(255, 170, 80, 90))
    glow = glow.filter(ImageFilter.GaussianBlur(40))
    img = Image.alpha_composite(img, glow)
    d = ImageDraw.Draw(img)
    d.polygon(ridge(W, H * 0.62, 40, 3, 0.5), fill=(52, 50, 62, 255))
    d.polygon(ridge(W, H * 0.68, 26, 5, 1.7), fill=(38, 40, 48, 255))
    ground = draw.gradient(W, H - int(H * 0.72), (44, 48, 40), (18, 20, 18))
    layer = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    layer.paste(ground, (0, int(H * 0.72)))
    img = Image.alpha_composite(img, layer)
    for x, y, side in ((40, 0.74, 150), (420, 0.71, 110), (250, 0.8, 220)):
        tank = art.glyph("battle-tank", side, (14, 16, 20))
        layer = Image.new("RGBA", (W, H), (0, 0, 0, 0))
        layer.paste(tank, (x, int(H * y)), tank)
        img = Image.alpha_composite(img, layer)
    art.add_image("loginBg.png", img)
