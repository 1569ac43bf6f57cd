"""The battle's bitmap number fonts: a text .fnt description and its page picture, side by side in res/UI/ so that
the engine finds the page next to the font it loads by its bare name."""

import io

from PIL import Image, ImageDraw, ImageFont

# name: (characters, size, fill, outline)
FONTS = {
    # The first-strike values on the battle intro.
    "numa": ("0123456789", 34, (255, 226, 120, 255), (70, 34, 0, 255)),
    # The loss figures that rise over a hit unit.
    "number_attack_new": ("0123456789-+", 30, (255, 70, 50, 255), (40, 0, 0, 255)),
    # The VIP level's rise ("v" and the level) and the sweep window's countdown.
    "VipFont": ("v0123456789", 64, (255, 214, 90, 255), (90, 40, 0, 255)),
}
STROKE = 2
PAD = 2


def make_font(name, chars, size, fill, outline, font_path):
    font = ImageFont.truetype(font_path, size)
    ascent, descent = font.getmetrics()
    line_height = ascent + descent + 2 * STROKE
    cells = []
    for c in chars:
        left, _, right, _ = font.getbbox(c, stroke_width=STROKE)
        cells.append((c, max(1, right - left), left))
    width = sum(w + PAD for _, w, _ in cells) + PAD
    page = Image.new("RGBA", (width, line_height + 2 * PAD), (0, 0, 0, 0))
    d = ImageDraw.Draw(page)
    lines = [f'info face="{name}" size={size} bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
             f'padding=0,0,0,0 spacing={PAD},{PAD}',
             f"common lineHeight={line_height} base={ascent + STROKE} scaleW={page.width} scaleH={page.height} "
             f"pages=1 packed=0",
             f'page id=0 file="{name}_0.png"',
             f"chars count={len(cells)}"]
    x = PAD
    for c, w, left in cells:
        d.text((x - left, PAD + STROKE), c, font=font, fill=fill, stroke_width=STROKE, stroke_fill=outline)
        lines.append(f"char id={ord(c)} x={x} y={PAD} width={w} height={line_height} xoffset=0 yoffset=0 "
                     f"xadvance={w} page=0 chnl=15")
        x += w + PAD
    return ("\n".join(lines) + "\n").encode(), page


def generate_art(art):
    for name, (chars, size, fill, outline) in FONTS.items():
        fnt, page = make_font(name, chars, size, fill, outline, art.draw.FONT_LATIN)
        buf = io.BytesIO()
        page.save(buf, format="PNG", optimize=True)
        art.add_file(f"UI/{name}.fnt", fnt)
        art.add_file(f"UI/{name}_0.png", buf.getvalue())
