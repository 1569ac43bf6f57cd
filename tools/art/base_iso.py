"""Isometric drawing helpers for the base's buildings and the outside view's fields: shaded boxes, cylinders,
domes, roofs, windows and small props, drawn at twice the size and scaled down for smooth edges.

Coordinates: u runs to the lower right, v to the lower left, z up; (0, 0, 0) is the canvas's ground origin.
"""

from PIL import Image, ImageDraw, ImageFilter

SS = 2  # supersampling


def shade(c, k):
    return tuple(max(0, min(255, int(v * k))) for v in c[:3]) + (255,)


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3)) + (255,)


class Canvas:
    """A picture of w x h whose ground origin stands at (ox, oy) (pixels, y down)."""

    def __init__(self, w, h, ox, oy):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)
        self.ox, self.oy = ox, oy

    def p(self, u, v, z=0.0):
        return ((self.ox + (u - v)) * SS, (self.oy + (u + v) * 0.5 - z) * SS)

    def poly(self, pts, fill, outline=None, width=1):
        self.d.polygon([self.p(*q) for q in pts], fill=fill)
        if outline:
            self.d.line([self.p(*q) for q in pts + [pts[0]]], fill=outline, width=width * SS, joint="curve")

    def line(self, pts, fill, width=1):
        self.d.line([self.p(*q) for q in pts], fill=fill, width=max(1, int(width * SS)))

    def ellipse_at(self, u, v, z, rx, ry, fill, outline=None):
        x, y = self.p(u, v, z)
        self.d.ellipse([x - rx * SS, y - ry * SS, x + rx * SS, y + ry * SS], fill=fill, outline=outline,
                       width=SS if outline else 0)

    # -- solids -------------------------------------------------------------------------------------------
    def box(self, u0, v0, u1, v1, z0, z1, colour, top=None, edge=None):
        """A shaded box: lit top, right face in half light, left face in shade."""
        edge = edge or shade(colour, 0.35)
        top = top or shade(colour, 1.12)
        self.poly([(u1, v0, z0), (u1, v1, z0), (u1, v1, z1), (u1, v0, z1)], shade(colour, 0.86))
        self.poly([(u0, v1, z0), (u1, v1, z0), (u1, v1, z1), (u0, v1, z1)], shade(colour, 0.66))
        self.poly([(u0, v0, z1), (u1, v0, z1), (u1, v1, z1), (u0, v1, z1)], top)
        self.line([(u0, v1, z1), (u1, v1, z1), (u1, v0, z1)], shade(colour, 1.3), 1)
        self.line([(u0, v0, z1), (u1, v0, z1), (u1, v1, z1), (u0, v1, z1), (u0, v0, z1)], edge, 1)
        self.line([(u0, v1, z1), (u0, v1, z0), (u1, v1, z0), (u1, v0, z0), (u1, v0, z1)], edge, 1)
        self.line([(u1, v1, z0), (u1, v1, z1)], edge, 1)

    def gable(self, u0, v0, u1, v1, z, rise, colour, along_u=True):
        """A pitched roof over a box's top; the ridge runs along u (or v)."""
        dark, light = shade(colour, 0.7), shade(colour, 1.05)
        if along_u:
            vm = (v0 + v1) / 2
            self.poly([(u1, v0, z), (u1, v1, z), (u1, vm, z + rise)], shade(colour, 0.85), shade(colour, 0.4))
            self.poly([(u0, v1, z), (u1, v1, z), (u1, vm, z + rise), (u0, vm, z + rise)], dark, shade(colour, 0.4))
            self.poly([(u0, v0, z), (u1, v0, z), (u1, vm, z + rise), (u0, vm, z + rise)], light, shade(colour, 0.4))
        else:
            um = (u0 + u1) / 2
            self.poly([(u0, v1, z), (u1, v1, z), (um, v1, z + rise)], shade(colour, 0.66), shade(colour, 0.4))
            self.poly([(u1, v0, z), (u1, v1, z), (um, v1, z + rise), (um, v0, z + rise)], shade(colour, 0.9),
                      shade(colour, 0.4))
            self.poly([(u0, v0, z), (u0, v1, z), (um, v1, z + rise), (um, v0, z + rise)], light, shade(colour, 0.4))

    def sawtooth(self, u0, v0, u1, v1, z, teeth, rise, colour, glass=(150, 200, 230)):
        """A factory's north-light roof: teeth across u, glazed faces toward the viewer's left."""
        step = (u1 - u0) / teeth
        for i in range(teeth):
            a, b = u0 + i * step, u0 + (i + 1) * step
            self.poly([(a, v1, z), (b, v1, z), (b, v1, z + rise)], shade(colour, 0.6), shade(colour, 0.35))
            self.poly([(a, v0, z), (b, v0, z + rise), (b, v1, z + rise), (a, v1, z)], shade(colour, 1.05),
                      shade(colour, 0.4))
            self.poly([(b, v0, z + rise), (b, v1, z + rise), (b, v1, z), (b, v0, z)], shade(glass, 0.95),
                      shade(colour, 0.4))

    def cylinder(self, u, v, r, z0, z1, colour, cap=None):
        x0, y0 = self.p(u, v, z0)
        x1, y1 = self.p(u, v, z1)
        rr, ry = r * SS * 1.0, r * SS * 0.5
        body = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        bd = ImageDraw.Draw(body)
        steps = 12
        for i in range(steps):
            t0, t1 = i / steps, (i + 1) / steps
            k = 1.05 - 0.5 * abs(t0 - 0.3) * 1.4
            bd.rectangle([x0 - rr + 2 * rr * t0, y1, x0 - rr + 2 * rr * t1 + 1, y0], fill=shade(colour, k))
        bd.ellipse([x0 - rr, y0 - ry, x0 + rr, y0 + ry], fill=shade(colour, 0.7))
        self.img.alpha_composite(body)
        self.d.ellipse([x1 - rr, y1 - ry, x1 + rr, y1 + ry], fill=cap or shade(colour, 1.15),
                       outline=shade(colour, 0.45), width=SS)
        self.d.line([(x0 - rr, y0), (x0 - rr, y1)], fill=shade(colour, 0.45), width=SS)
        self.d.line([(x0 + rr, y0), (x0 + rr, y1)], fill=shade(colour, 0.45), width=SS)
        self.d.arc([x0 - rr, y0 - ry, x0 + rr, y0 + ry], 0, 180, fill=shade(colour, 0.45), width=SS)

    def dome(self, u, v, z, r, colour):
        x, y = self.p(u, v, z)
        R = r * SS
        for i in range(10, 0, -1):
            k = i / 10
            c = mix(shade(colour, 0.6), shade(colour, 1.35), 1 - k)
            off = (1 - k) * R * 0.35
            self.d.pieslice([x - R * k - off, y - R * k - off, x + R * k - off, y + R * k - off], 180, 360, fill=c)
        self.d.arc([x - R, y - R, x + R, y + R], 180, 360, fill=shade(colour, 0.4), width=SS)
        self.d.line([(x - R, y), (x + R, y)], fill=shade(colour, 0.4), width=SS)

    def windows_right(self, u, v0, v1, z0, z1, rows, cols, lit=(250, 226, 140)):
        """A grid of windows on a right face (u fixed)."""
        dv, dz = (v1 - v0) / cols, (z1 - z0) / rows
        for r in range(rows):
            for c in range(cols):
                a, b = v0 + dv * (c + 0.25), v0 + dv * (c + 0.75)
                lo, hi = z0 + dz * (r + 0.28), z0 + dz * (r + 0.78)
                colour = lit + (255,) if (r * 7 + c * 3) % 5 else (90, 130, 170, 255)
                self.poly([(u, a, lo), (u, b, lo), (u, b, hi), (u, a, hi)], colour, (40, 40, 50, 255))

    def windows_left(self, v, u0, u1, z0, z1, rows, cols, lit=(240, 214, 130)):
        """A grid of windows on a left face (v fixed)."""
        du, dz = (u1 - u0) / cols, (z1 - z0) / rows
        for r in range(rows):
            for c in range(cols):
                a, b = u0 + du * (c + 0.25), u0 + du * (c + 0.75)
                lo, hi = z0 + dz * (r + 0.28), z0 + dz * (r + 0.78)
                colour = shade(lit, 0.85) if (r * 5 + c * 3) % 4 else (70, 104, 140, 255)
                self.poly([(a, v, lo), (b, v, lo), (b, v, hi), (a, v, hi)], colour, (30, 30, 40, 255))

    def door_left(self, v, u0, u1, h, colour=(60, 62, 68)):
        self.poly([(u0, v, 0), (u1, v, 0), (u1, v, h), (u0, v, h)], colour + (255,), (24, 24, 28, 255))
        for i in range(1, 5):
            z = h * i / 5
            self.line([(u0, v, z), (u1, v, z)], (90, 92, 100, 255), 1)

    def door_right(self, u, v0, v1, h, colour=(60, 62, 68)):
        self.poly([(u, v0, 0), (u, v1, 0), (u, v1, h), (u, v0, h)], colour + (255,), (24, 24, 28, 255))
        for i in range(1, 5):
            z = h * i / 5
            self.line([(u, v0, z), (u, v1, z)], (96, 98, 106, 255), 1)

    def pad(self, u0, v0, u1, v1, colour=(150, 146, 136), edge=(96, 92, 84)):
        """A paved footprint on the ground."""
        self.poly([(u0, v0, 0), (u1, v0, 0), (u1, v1, 0), (u0, v1, 0)], colour + (255,), edge + (255,), 2)

    def antenna(self, u, v, z, h, colour=(70, 74, 80)):
        self.line([(u, v, z), (u, v, z + h)], colour + (255,), 2)
        self.ellipse_at(u, v, z + h, 2.5, 2.5, (230, 60, 50, 255))

    def flag(self, u, v, z, h, colour):
        self.line([(u, v, z), (u, v, z + h)], (60, 60, 64, 255), 2)
        self.poly([(u, v, z + h), (u + 14, v - 14, z + h - 3), (u, v, z + h - 12)], colour + (255,),
                  shade(colour, 0.5))

    def dish(self, u, v, z, r, colour=(220, 224, 230)):
        self.line([(u, v, z), (u, v, z + r)], (80, 84, 90, 255), 3)
        x, y = self.p(u, v, z + r * 1.3)
        R = r * SS
        self.d.ellipse([x - R, y - R * 0.7, x + R, y + R * 0.7], fill=shade(colour, 0.95), outline=shade(colour, 0.5),
                       width=SS)
        self.d.ellipse([x - R * 0.5, y - R * 0.35, x + R * 0.5, y + R * 0.35], fill=shade(colour, 0.8))

    def crates(self, u, v, n, colour=(176, 132, 76), s=12):
        spots = [(0, 0, 0), (s + 2, 0, 0), (0, s + 2, 0), (s / 2, s / 2, s)]
        for du, dv, dz in spots[:n]:
            self.box(u + du, v + dv, u + du + s, v + dv + s, dz, dz + s, colour)

    def tree(self, u, v, r=14):
        self.line([(u, v, 0), (u, v, r)], (90, 64, 40, 255), 3)
        self.ellipse_at(u, v, r * 1.6, r, r * 0.9, (46, 86, 44, 255))
        self.ellipse_at(u - r * 0.25, v, r * 1.85, r * 0.6, r * 0.5, (78, 128, 62, 255))

    def shadow(self, u0, v0, u1, v1, grow=10):
        """A soft shadow on the ground under a footprint."""
        layer = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        ImageDraw.Draw(layer).polygon([self.p(u0 - grow, v0, 0), self.p(u1 + grow, v0, 0),
                                       self.p(u1 + grow, v1 + grow * 2, 0), self.p(u0 - grow, v1 + grow * 2, 0)],
                                      fill=(0, 0, 0, 70))
        self.img.alpha_composite(layer.filter(ImageFilter.GaussianBlur(6 * SS)))

    def result(self):
        return self.img.resize((self.w, self.h), Image.LANCZOS)
