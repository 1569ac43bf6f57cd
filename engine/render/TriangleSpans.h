#pragma once
// The software renderer's own copy of an opaque textured triangle, and fill of an opaque solid one, into 32-bit frame
// pixels. SDL's rasteriser tests every pixel of the triangle's bounding box and divides twice a pixel for its texel
// (the ground of a tilted map covers the screen), and blends a solid one through a scratch surface of the box. This
// loop does SDL's integer arithmetic (corners in half pixels, edge functions with its top-left rule, texel = weighted
// corners / area, truncated) row by row: each row's span is solved from the three edges, and the texel walks along it
// by a fixed step, so that every pixel and texel is the one SDL picks without a division a pixel.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace engine::spans {

struct Point {
    int x, y;
};

struct PixelRect {
    int x, y, w, h;
};

// A triangle as SDL's software renderer takes it: destination corners in half pixels, texel corners.
struct Triangle {
    Point d[3];
    Point s[3];
};

// Corners in pixels and texture coordinates (0..1), converted as SDL converts them (each truncated).
inline Triangle fromFloats(const float (&xy)[3][2], const float (&uv)[3][2], int texW, int texH) {
    Triangle t{};
    for (int i = 0; i < 3; ++i) {
        t.d[i] = {static_cast<int>(xy[i][0]) * 2, static_cast<int>(xy[i][1]) * 2};
        t.s[i] = {static_cast<int>(uv[i][0] * static_cast<float>(texW)),
                  static_cast<int>(uv[i][1] * static_cast<float>(texH))};
    }
    return t;
}

namespace detail {
inline std::int64_t cross(Point a, Point b, std::int64_t cx, std::int64_t cy) {
    return static_cast<std::int64_t>(b.x - a.x) * (cy - a.y) - static_cast<std::int64_t>(b.y - a.y) * (cx - a.x);
}

inline bool topLeft(Point a, Point b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

inline std::int64_t floorDiv(std::int64_t a, std::int64_t b) {  // b > 0
    const std::int64_t q = a / b;
    return q * b > a ? q - 1 : q;
}

// A texel coordinate along a row: value = (n / area), walked by whole steps and a remainder.
struct Walk {
    std::int64_t q, r, dq, dr, area;
    Walk(std::int64_t n, std::int64_t step, std::int64_t a) : q(n / a), r(n % a), dq(floorDiv(step, a)), area(a) {
        dr = step - dq * a;
    }
    void next() {  // no branch: the carry is as likely as not
        r += dr;
        const std::int64_t carry = r >= area;
        q += dq + carry;
        r -= carry * area;
    }
};

// The same in fixed point with kFraction bits, one add a pixel. Each step is rounded down, so after k steps the
// sum lies less than k + 1 units under the exact n / area; a start raised by `count` + 1 units puts it above, and
// exactly on the same whole texel as long as area * (count + 1) < 2^kFraction: the exact value's fraction is a
// multiple of 1 / area, so it is either 0 or at least that far from the next whole texel.
constexpr int kFraction = 40;
constexpr double kExactBelow = static_cast<double>(std::int64_t{1} << kFraction);
struct Fixed {
    std::uint64_t at, step;
    Fixed(std::int64_t n, std::int64_t stepN, std::int64_t a, std::int64_t count) {
        // floor(v * 2^kFraction / a) for any v, in two halves of the fraction (a < 2^kFraction, so r << 20 fits).
        auto scaled = [a](std::int64_t v) {
            const std::int64_t q = floorDiv(v, a), r = v - q * a;
            const std::int64_t high = (r << 20) / a, low = (((r << 20) % a) << 20) / a;
            return static_cast<std::uint64_t>(q) << kFraction | static_cast<std::uint64_t>(high << 20 | low);
        };
        at = scaled(n) + static_cast<std::uint64_t>(count + 1);
        step = scaled(stepN);
    }
};

// The texel corners on the triangle's far edges step one back: SDL's interpolation reaches them included.
inline void pullFarCorners(Triangle& t) {
    const int maxX = std::max({t.s[0].x, t.s[1].x, t.s[2].x}), minX = std::min({t.s[0].x, t.s[1].x, t.s[2].x});
    const int maxY = std::max({t.s[0].y, t.s[1].y, t.s[2].y}), minY = std::min({t.s[0].y, t.s[1].y, t.s[2].y});
    for (auto& s : t.s) {
        if (maxX > minX && s.x == maxX) --s.x;
        if (maxY > minY && s.y == maxY) --s.y;
    }
}
}  // namespace detail

// Whether every texel the triangle reads lies in a sw x sh picture (SDL would read past it otherwise).
inline bool drawable(Triangle t, int sw, int sh) {
    detail::pullFarCorners(t);
    for (const auto& s : t.s)
        if (s.x < 0 || s.y < 0 || s.x >= sw || s.y >= sh) return false;
    return true;
}

namespace detail {
// Where SDL's rasteriser fills the triangle with corners `d` (half pixels) inside the target and `clip`: calls
// `span(row, lo, hi, w0, w1, stepX0, stepX1, area)` for each row with pixels, row pointing at the clipped box's first
// column, lo..hi the pixels filled, w0 and w1 the first two edge functions at lo and their steps a pixel.
template <class Span>
void forEachSpan(const Point (&d)[3], std::uint32_t* dst, std::ptrdiff_t dstPitch, int dw, int dh, PixelRect clip,
                 Span&& span) {
    const Point *d0 = &d[0], *d1 = &d[1], *d2 = &d[2];
    std::int64_t area = cross(*d0, *d1, d2->x, d2->y);
    if (area == 0) return;
    // The bounding box in pixels, cut to the target and the clip.
    const int minX = std::min({d0->x, d1->x, d2->x}), maxX = std::max({d0->x, d1->x, d2->x});
    const int minY = std::min({d0->y, d1->y, d2->y}), maxY = std::max({d0->y, d1->y, d2->y});
    int bx0 = minX >> 1, by0 = minY >> 1;
    int bx1 = bx0 + ((maxX - minX) >> 1), by1 = by0 + ((maxY - minY) >> 1);
    bx0 = std::max({bx0, 0, clip.x});
    by0 = std::max({by0, 0, clip.y});
    bx1 = std::min({bx1, dw, clip.x + clip.w});
    by1 = std::min({by1, dh, clip.y + clip.h});
    if (bx0 >= bx1 || by0 >= by1) return;

    const bool clockwise = area > 0;
    const std::int64_t sign = clockwise ? 1 : -1;
    area = std::abs(area);
    // Per edge: the step along a row and down a column, and the value at the first pixel's centre.
    const Point* edge[3][2] = {{d1, d2}, {d2, d0}, {d0, d1}};
    std::int64_t stepX[3], stepY[3], row[3], bias[3];
    const std::int64_t px = 2 * static_cast<std::int64_t>(bx0) + 1, py = 2 * static_cast<std::int64_t>(by0) + 1;
    for (int e = 0; e < 3; ++e) {
        const Point a = *edge[e][0], b = *edge[e][1];
        stepX[e] = sign * 2 * (a.y - b.y);
        stepY[e] = sign * 2 * (b.x - a.x);
        row[e] = sign * cross(a, b, px, py);
        bias[e] = topLeft(a, b, clockwise) ? 0 : -1;
    }
    const int width = bx1 - bx0;
    auto* out = reinterpret_cast<std::uint8_t*>(dst) + static_cast<std::ptrdiff_t>(by0) * dstPitch;
    for (int y = by0; y < by1; ++y, out += dstPitch) {
        // The row's pixels where every edge function (with its bias) is at least zero.
        std::int64_t lo = 0, hi = width - 1;
        for (int e = 0; e < 3 && lo <= hi; ++e) {
            const std::int64_t v = row[e] + bias[e];
            if (stepX[e] > 0) lo = std::max(lo, floorDiv(-v + stepX[e] - 1, stepX[e]));
            else if (stepX[e] < 0) hi = std::min(hi, floorDiv(v, -stepX[e]));
            else if (v < 0) hi = -1;
        }
        if (lo <= hi)
            span(reinterpret_cast<std::uint32_t*>(out) + bx0, lo, hi, row[0] + lo * stepX[0], row[1] + lo * stepX[1],
                 stepX[0], stepX[1], area);
        for (int e = 0; e < 3; ++e) row[e] += stepY[e];
    }
}
}  // namespace detail

// Copies the triangle's texels from `src` (sw x sh, `srcPitch` pixels a row) onto `dst` (dw x dh, `dstPitch` bytes a
// row) inside `clip`. False, with nothing drawn, where a texel corner lies outside the picture (SDL would read past
// it): the caller leaves such a triangle to SDL.
inline bool copyTriangle(std::uint32_t* dst, std::ptrdiff_t dstPitch, int dw, int dh, PixelRect clip,
                         const std::uint32_t* src, std::ptrdiff_t srcPitch, int sw, int sh, Triangle t) {
    if (!drawable(t, sw, sh)) return false;
    detail::pullFarCorners(t);
    const Point s0 = t.s[0], s1 = t.s[1], s2 = t.s[2];
    const std::int64_t s20x = s0.x - s2.x, s21x = s1.x - s2.x, s20y = s0.y - s2.y, s21y = s1.y - s2.y;
    detail::forEachSpan(
        t.d, dst, dstPitch, dw, dh, clip,
        [&](std::uint32_t* o, std::int64_t lo, std::int64_t hi, std::int64_t w0, std::int64_t w1, std::int64_t step0,
            std::int64_t step1, std::int64_t area) {
            const std::int64_t nu = w0 * s20x + w1 * s21x + s2.x * area, nv = w0 * s20y + w1 * s21y + s2.y * area;
            const std::int64_t nStepX = step0 * s20x + step1 * s21x, nStepY = step0 * s20y + step1 * s21y;
            const std::int64_t count = hi - lo + 1;
            if (static_cast<double>(area) * static_cast<double>(count + 1) < detail::kExactBelow) {
                detail::Fixed u(nu, nStepX, area, count), v(nv, nStepY, area, count);
                {
                    // The texels the next rows read lie a row or so of the picture away: asked for now, they come from
                    // memory while this row is copied.
                    const auto row = static_cast<std::ptrdiff_t>(v.at >> detail::kFraction);
                    const auto first = static_cast<std::ptrdiff_t>(u.at >> detail::kFraction);
                    const auto last = static_cast<std::ptrdiff_t>(
                        (u.at + static_cast<std::uint64_t>(count - 1) * u.step) >> detail::kFraction);
                    const std::ptrdiff_t from = std::min(first, last), to = std::max(first, last);
                    for (const std::ptrdiff_t ahead : {row - 1, row + 1})
                        if (ahead >= 0 && ahead < sh)
                            for (std::ptrdiff_t c = from; c <= to; c += 16)
                                __builtin_prefetch(src + ahead * srcPitch + c);
                }
                for (std::int64_t x = lo; x <= hi; ++x) {
                    o[x] = src[static_cast<std::ptrdiff_t>(v.at >> detail::kFraction) * srcPitch +
                               static_cast<std::ptrdiff_t>(u.at >> detail::kFraction)];
                    u.at += u.step;
                    v.at += v.step;
                }
            } else {
                detail::Walk u(nu, nStepX, area), v(nv, nStepY, area);
                for (std::int64_t x = lo; x <= hi; ++x) {
                    o[x] = src[v.q * srcPitch + u.q];
                    u.next();
                    v.next();
                }
            }
        });
    return true;
}

// Fills the pixels SDL's rasteriser fills for the triangle (texel corners unused) with one pixel value.
inline void fillTriangle(std::uint32_t* dst, std::ptrdiff_t dstPitch, int dw, int dh, PixelRect clip, const Triangle& t,
                         std::uint32_t pixel) {
    detail::forEachSpan(t.d, dst, dstPitch, dw, dh, clip,
                        [pixel](std::uint32_t* o, std::int64_t lo, std::int64_t hi, std::int64_t, std::int64_t,
                                std::int64_t, std::int64_t, std::int64_t) { std::fill(o + lo, o + hi + 1, pixel); });
}

}  // namespace engine::spans
