#pragma once
// The software renderer's own blend of a tinted, faded or added picture into 32-bit frame pixels. SDL sends each
// such draw through its generic per-pixel blitter (and a stretched one through scratch surfaces); this loop does
// SDL's arithmetic (tint, fade and weight by the texel's alpha, each truncated) so that a picture at its own size
// looks as SDL draws it, and samples a stretched picture at the pixels' centres (bilinear where it is filtered) from
// the whole picture, so that a clip never moves its texels. Pixels hold three colour bytes at bit 16, 8 and 0 and
// alpha at bit 24, in the frame's channel order.
// Two pixels at a time with SSE2 (a one-pixel loop where it is missing, which the faster one matches exactly), four
// where the processor has AVX2 (built for it function by function and chosen at run time; the same pixels), over
// only the columns each row of the copy covers; a filtered stretch lerps each picture column once per row.
// Benchmark: BM_SmokeBlend in bench/engine/ui/ParticlesBench.cpp.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>  // the four-pixel loop, built for AVX2 on its own and chosen where the processor has it
#endif
#endif

namespace engine::blend {

struct PixelRect {
    int x, y, w, h;
};

struct Job {
    const std::uint32_t* src;
    int sw, sh;
    // Per row of the picture: its first column with any alpha, and one past its last, at bit 16 (rowSpans);
    // nullptr: every row counts whole. Only speeds the loop up: what lies outside blends to nothing.
    const std::uint32_t* spans;
    PixelRect at;          // where the whole picture lands, stretched from sw x sh
    PixelRect clip;        // the part of it drawn
    std::uint32_t mod[3];  // the tint of the bytes at bit 16, 8 and 0
    std::uint32_t alpha;
    bool add, linear, dstAlpha;
};

inline std::vector<std::uint32_t> rowSpans(const std::uint32_t* pixels, int w, int h) {
    std::vector<std::uint32_t> spans(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        int first = 0, end = w;
        while (first < w && row[first] >> 24 == 0) ++first;
        while (end > first && row[end - 1] >> 24 == 0) --end;
        spans[static_cast<std::size_t>(y)] = static_cast<std::uint32_t>(first) | static_cast<std::uint32_t>(end) << 16;
    }
    return spans;
}

namespace detail {
struct Bounds {
    int x0, x1, y0, y1;
    bool same;
    std::int64_t stepX, stepY;
};

inline bool bounds(const Job& j, Bounds& b) {
    b.x0 = std::max(j.clip.x, j.at.x), b.x1 = std::min(j.clip.x + j.clip.w, j.at.x + j.at.w);
    b.y0 = std::max(j.clip.y, j.at.y), b.y1 = std::min(j.clip.y + j.clip.h, j.at.y + j.at.h);
    if (b.x0 >= b.x1 || b.y0 >= b.y1 || j.sw <= 0 || j.sh <= 0) return false;
    b.same = j.sw == j.at.w && j.sh == j.at.h;
    // 16.16 source positions of the pixels' centres.
    b.stepX = (static_cast<std::int64_t>(j.sw) << 16) / j.at.w;
    b.stepY = (static_cast<std::int64_t>(j.sh) << 16) / j.at.h;
    return true;
}

inline std::int64_t centre(bool same, std::int64_t step, int offset) {
    return same ? (static_cast<std::int64_t>(offset) << 16) + 0x8000 : step * offset + step / 2;
}
}  // namespace detail

// One pixel at a time: the reference the faster loop matches exactly, and the loop where it is missing.
inline void blendScalar(std::uint32_t* dst, std::ptrdiff_t pitch, const Job& j) {
    detail::Bounds b;
    if (!detail::bounds(j, b)) return;
    auto texel = [&](int x, int y) { return j.src[static_cast<std::size_t>(y) * static_cast<std::size_t>(j.sw) + x]; };
    auto sample = [&](std::int64_t fx, std::int64_t fy) -> std::uint32_t {
        if (!j.linear) {
            const int ix = std::min(j.sw - 1, static_cast<int>(fx >> 16)),
                      iy = std::min(j.sh - 1, static_cast<int>(fy >> 16));
            return texel(ix, iy);
        }
        fx = std::max<std::int64_t>(0, fx - 0x8000);
        fy = std::max<std::int64_t>(0, fy - 0x8000);
        const int ix = std::min(j.sw - 1, static_cast<int>(fx >> 16)),
                  iy = std::min(j.sh - 1, static_cast<int>(fy >> 16));
        const int jx = std::min(j.sw - 1, ix + 1), jy = std::min(j.sh - 1, iy + 1);
        const std::uint32_t wx = static_cast<std::uint32_t>((fx >> 9) & 127),
                            wy = static_cast<std::uint32_t>((fy >> 9) & 127);
        const std::uint32_t a = texel(ix, iy), b = texel(jx, iy), c = texel(ix, jy), d = texel(jx, jy);
        if ((a | b | c | d) >> 24 == 0) return 0;
        // Two channels at a time, 16 bits apart: 255 * 128 fits. Down first: a column's lerp serves every pixel that
        // samples it.
        auto lerp = [](std::uint32_t p, std::uint32_t q, std::uint32_t w) {
            const std::uint32_t rb = (((p & 0xff00ff) * (128 - w) + (q & 0xff00ff) * w) >> 7) & 0xff00ff;
            const std::uint32_t ag = ((((p >> 8) & 0xff00ff) * (128 - w) + ((q >> 8) & 0xff00ff) * w) >> 7) & 0xff00ff;
            return rb | (ag << 8);
        };
        return lerp(lerp(a, c, wy), lerp(b, d, wy), wx);
    };
    auto* base = reinterpret_cast<std::uint8_t*>(dst);
    for (int y = b.y0; y < b.y1; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * pitch);
        const std::int64_t fy = detail::centre(b.same, b.stepY, y - j.at.y);
        for (int x = b.x0; x < b.x1; ++x) {
            const std::uint32_t s = b.same ? texel(x - j.at.x, y - j.at.y)
                                           : sample(detail::centre(b.same, b.stepX, x - j.at.x), fy);
            std::uint32_t sa = s >> 24;
            if (sa == 0) continue;
            sa = sa * j.alpha / 255;
            if (sa == 0) continue;  // weighs nothing in either blend
            std::uint32_t c[3] = {((s >> 16) & 255) * j.mod[0] / 255, ((s >> 8) & 255) * j.mod[1] / 255,
                                  (s & 255) * j.mod[2] / 255};
            if (sa < 255)
                for (auto& v : c) v = v * sa / 255;
            const std::uint32_t d = row[x];
            std::uint32_t o[3] = {(d >> 16) & 255, (d >> 8) & 255, d & 255}, da = d >> 24;
            if (j.add) {
                for (int k = 0; k < 3; ++k) o[k] = std::min<std::uint32_t>(255, o[k] + c[k]);
            } else {
                for (int k = 0; k < 3; ++k) o[k] = c[k] + (255 - sa) * o[k] / 255;
                da = sa + (255 - sa) * da / 255;
            }
            row[x] = (j.dstAlpha ? da << 24 : 0) | (o[0] << 16) | (o[1] << 8) | o[2];
        }
    }
}

#if defined(__SSE2__)
namespace detail {
// Two pixels at once, a channel in each 16-bit lane. The same truncations as the scalar loop: x / 255 of a 16-bit x
// is (x * 0x8081) >> 23 exactly.
inline __m128i div255(__m128i x) {
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

inline __m128i widen(__m128i pixels) { return _mm_unpacklo_epi8(pixels, _mm_setzero_si128()); }

inline __m128i widen(std::uint32_t p0, std::uint32_t p1) {
    return widen(_mm_set_epi32(0, 0, static_cast<int>(p1), static_cast<int>(p0)));
}

inline __m128i lerp(__m128i p, __m128i q, __m128i w) {
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(128), w);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p, inv), _mm_mullo_epi16(q, w)), 7);
}

// Columns ix and ix + 1 of a row lerped down (four 16-bit channels each) lerped across by `weights` (128 - w and w in
// each 32-bit lane), in 32-bit lanes.
inline __m128i across(const std::uint64_t* down, int ix, __m128i weights) {
    const __m128i pair = _mm_loadu_si128(reinterpret_cast<const __m128i*>(down + ix));
    return _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(pair, _mm_srli_si128(pair, 8)), weights), 7);
}

struct Consts {
    __m128i mod, alpha, rgb, alphaLane, full;
    bool add, dstAlpha;
};

// Blends the two sampled texels `s` (widened) over the two frame pixels at `out`.
inline void blendPair(const Consts& k, __m128i s, std::uint32_t* out, bool both) {
    __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xff), 0xff);
    sa = div255(_mm_mullo_epi16(sa, k.alpha));
    __m128i c = div255(_mm_mullo_epi16(div255(_mm_mullo_epi16(s, k.mod)), sa));
    const __m128i d = _mm_unpacklo_epi8(
        both ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(out)) : _mm_cvtsi32_si128(static_cast<int>(*out)),
        _mm_setzero_si128());
    __m128i o;
    if (k.add) {
        o = _mm_min_epi16(_mm_add_epi16(d, _mm_and_si128(c, k.rgb)), k.full);
    } else {
        c = _mm_or_si128(_mm_and_si128(c, k.rgb), _mm_and_si128(sa, k.alphaLane));
        o = _mm_add_epi16(c, div255(_mm_mullo_epi16(_mm_sub_epi16(k.full, sa), d)));
    }
    // Without alpha in the frame a drawn pixel's alpha byte is 0; one the picture leaves alone keeps its byte.
    if (!k.dstAlpha) o = _mm_and_si128(o, _mm_or_si128(k.rgb, _mm_cmpeq_epi16(sa, _mm_setzero_si128())));
    const __m128i packed = _mm_packus_epi16(o, o);
    if (both) _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
    else *out = static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed));
}

// One frame row's covered columns [first, end): where they go, the texels they sample, and (filtered) the row pair
// lerped down with each column's weights.
struct Row {
    std::uint32_t* out;
    const std::uint32_t* src;
    const int* ix;
    const std::uint32_t* wx;
    const std::uint64_t* down;
    int first, end;
    bool linear;
};

inline __m128i sampledPair(const Row& r, std::size_t u, std::size_t v) {
    return _mm_packs_epi32(across(r.down, r.ix[u], _mm_set1_epi32(static_cast<int>(r.wx[u]))),
                           across(r.down, r.ix[v], _mm_set1_epi32(static_cast<int>(r.wx[v]))));
}

inline void blendRowPairs(const Consts& k, const Row& r) {
    for (int i = r.first; i < r.end; i += 2) {
        const bool both = i + 1 < r.end;
        const auto u = static_cast<std::size_t>(i), v = both ? u + 1 : u;
        __m128i s;
        if (r.linear) {
            s = sampledPair(r, u, v);
            const int zero = _mm_movemask_epi8(_mm_cmpeq_epi16(s, _mm_setzero_si128()));
            if ((zero & 0xc0c0) == 0xc0c0) continue;  // no alpha in either
        } else {
            const std::uint32_t p0 = r.src[r.ix[u]], p1 = r.src[r.ix[v]];
            if ((p0 | p1) >> 24 == 0) continue;
            s = widen(p0, p1);
        }
        blendPair(k, s, r.out + i, both);
    }
}

// Columns from c to c1 of the rows r0 and r1 lerped down by wy into `down`, four 16-bit channels a column.
inline void lerpDown(const std::uint32_t* r0, const std::uint32_t* r1, int c, int c1, short wy, std::uint64_t* down) {
    const __m128i wyv = _mm_set1_epi16(wy);
    for (; c + 1 <= c1; c += 2) {
        const __m128i top = widen(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + c)));
        const __m128i bottom = widen(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + c)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(down + c), lerp(top, bottom, wyv));
    }
    for (; c <= c1; ++c) {
        const __m128i top = widen(_mm_cvtsi32_si128(static_cast<int>(r0[c])));
        const __m128i bottom = widen(_mm_cvtsi32_si128(static_cast<int>(r1[c])));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(down + c), lerp(top, bottom, wyv));
    }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define KORVANE_BLEND_AVX2 1
// lerpDown four columns at a time.
__attribute__((target("avx2"))) inline void lerpDownQuads(const std::uint32_t* r0, const std::uint32_t* r1, int c,
                                                          int c1, short wy, std::uint64_t* down) {
    const __m256i w = _mm256_set1_epi16(wy), inv = _mm256_sub_epi16(_mm256_set1_epi16(128), w);
    for (; c + 3 <= c1; c += 4) {
        const __m256i top = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + c)));
        const __m256i bottom = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + c)));
        const __m256i mixed = _mm256_add_epi16(_mm256_mullo_epi16(top, inv), _mm256_mullo_epi16(bottom, w));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(down + c), _mm256_srli_epi16(mixed, 7));
    }
    lerpDown(r0, r1, c, c1, wy, down);
}

__attribute__((target("avx2"))) inline __m256i div255(__m256i x) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Columns u..u + 3 sampled as sampledPair does, two at a time across the halves.
__attribute__((target("avx2"))) inline __m256i sampledQuad(const Row& r, std::size_t u) {
    auto two = [&r](std::size_t a) __attribute__((target("avx2"))) {
        const __m256i pairs = _mm256_set_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r.down + r.ix[a + 1])),
                                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.down + r.ix[a])));
        const __m256i weights = _mm256_set_m128i(_mm_set1_epi32(static_cast<int>(r.wx[a + 1])),
                                                 _mm_set1_epi32(static_cast<int>(r.wx[a])));
        return _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(pairs, _mm256_srli_si256(pairs, 8)), weights),
                                 7);
    };
    // Packed within halves: u, u + 2 | u + 1, u + 3.
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(two(u), two(u + 2)), 0xd8);
}

// Four pixels at once in 256 bits, the same steps as blendPair: a pixel whose texel weighs nothing comes out as it
// went in, so four blend together where any of them has alpha. The row's last one to three go two at a time.
__attribute__((target("avx2"))) inline void blendRowQuads(const Consts& k, const Row& r) {
    const __m256i mod = _mm256_broadcastsi128_si256(k.mod), alpha = _mm256_broadcastsi128_si256(k.alpha);
    const __m256i rgb = _mm256_broadcastsi128_si256(k.rgb), alphaLane = _mm256_broadcastsi128_si256(k.alphaLane);
    const __m256i full = _mm256_broadcastsi128_si256(k.full), zero = _mm256_setzero_si256();
    int i = r.first;
    for (; i + 4 <= r.end; i += 4) {
        const auto u = static_cast<std::size_t>(i);
        __m256i s;
        if (r.linear) {
            s = sampledQuad(r, u);
            if ((static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(s, zero))) & 0xc0c0c0c0u) == 0xc0c0c0c0u)
                continue;
        } else {
            const std::uint32_t p0 = r.src[r.ix[u]], p1 = r.src[r.ix[u + 1]], p2 = r.src[r.ix[u + 2]],
                                p3 = r.src[r.ix[u + 3]];
            if ((p0 | p1 | p2 | p3) >> 24 == 0) continue;
            s = _mm256_cvtepu8_epi16(
                _mm_set_epi32(static_cast<int>(p3), static_cast<int>(p2), static_cast<int>(p1), static_cast<int>(p0)));
        }
        auto* out = reinterpret_cast<__m128i*>(r.out + i);
        __m256i sa = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xff), 0xff);
        sa = div255(_mm256_mullo_epi16(sa, alpha));
        __m256i c = div255(_mm256_mullo_epi16(div255(_mm256_mullo_epi16(s, mod)), sa));
        const __m256i d = _mm256_cvtepu8_epi16(_mm_loadu_si128(out));
        __m256i o;
        if (k.add) {
            o = _mm256_min_epi16(_mm256_add_epi16(d, _mm256_and_si256(c, rgb)), full);
        } else {
            c = _mm256_or_si256(_mm256_and_si256(c, rgb), _mm256_and_si256(sa, alphaLane));
            o = _mm256_add_epi16(c, div255(_mm256_mullo_epi16(_mm256_sub_epi16(full, sa), d)));
        }
        if (!k.dstAlpha) o = _mm256_and_si256(o, _mm256_or_si256(rgb, _mm256_cmpeq_epi16(sa, zero)));
        _mm_storeu_si128(out, _mm_packus_epi16(_mm256_castsi256_si128(o), _mm256_extracti128_si256(o, 1)));
    }
    blendRowPairs(k, {r.out, r.src, r.ix, r.wx, r.down, i, r.end, r.linear});
}

inline bool haveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#else
inline void blendRowQuads(const Consts& k, const Row& r) { blendRowPairs(k, r); }
inline void lerpDownQuads(const std::uint32_t* r0, const std::uint32_t* r1, int c, int c1, short wy,
                          std::uint64_t* down) {
    lerpDown(r0, r1, c, c1, wy, down);
}
inline bool haveAvx2() { return false; }
#endif
}  // namespace detail

// The same pixels as blendScalar, two (or, with `wide`, four) at a time, over only the columns a row of the picture
// covers.
inline void blendVector(std::uint32_t* dst, std::ptrdiff_t pitch, const Job& j, bool wide = false) {
    detail::Bounds b;
    if (!detail::bounds(j, b)) return;
    const int n = b.x1 - b.x0;
    // Per column: the texel(s) it samples and the weight of the right one.
    // Kept from draw to draw: a frame blends hundreds of particles, each would allocate these anew. Every entry a
    // draw reads it writes first.
    thread_local std::vector<int> ix, jx;
    thread_local std::vector<std::uint32_t> wx;  // 128 - w, and w at bit 16
    // Per column of the picture (and one past it), the first of the draw's columns that samples it or one right of
    // it: a row's covered span of texels becomes its span of columns in two reads.
    thread_local std::vector<int> firstAt;
    // Filtered: per column of the picture, the two rows a frame row samples lerped down, four 16-bit channels.
    thread_local std::vector<std::uint64_t> down;
    ix.resize(static_cast<std::size_t>(n));
    jx.resize(static_cast<std::size_t>(n));
    wx.resize(static_cast<std::size_t>(n));
    if (j.linear && !b.same) down.resize(std::max(down.size(), static_cast<std::size_t>(j.sw) + 2));
    for (int i = 0; i < n; ++i) {
        std::int64_t fx = detail::centre(b.same, b.stepX, b.x0 + i - j.at.x);
        auto u = static_cast<std::size_t>(i);
        if (b.same) {
            ix[u] = jx[u] = b.x0 + i - j.at.x;
        } else if (!j.linear) {
            ix[u] = jx[u] = std::min(j.sw - 1, static_cast<int>(fx >> 16));
        } else {
            fx = std::max<std::int64_t>(0, fx - 0x8000);
            ix[u] = std::min(j.sw - 1, static_cast<int>(fx >> 16));
            jx[u] = std::min(j.sw - 1, ix[u] + 1);
            const auto w = static_cast<std::uint32_t>((fx >> 9) & 127);
            wx[u] = (128 - w) | w << 16;
        }
    }
    firstAt.resize(static_cast<std::size_t>(j.sw) + 1);
    for (int c = 0, i = 0; c <= j.sw; ++c) {
        while (i < n && ix[static_cast<std::size_t>(i)] < c) ++i;
        firstAt[static_cast<std::size_t>(c)] = i;
    }
    const bool linear = j.linear && !b.same;
    detail::Consts k;
    const auto m0 = static_cast<short>(j.mod[0]), m1 = static_cast<short>(j.mod[1]), m2 = static_cast<short>(j.mod[2]);
    k.mod = _mm_set_epi16(0, m0, m1, m2, 0, m0, m1, m2);
    k.alpha = _mm_set1_epi16(static_cast<short>(j.alpha));
    k.rgb = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    k.alphaLane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    k.full = _mm_set1_epi16(255);
    k.add = j.add;
    k.dstAlpha = j.dstAlpha;
    auto* base = reinterpret_cast<std::uint8_t*>(dst);
    for (int y = b.y0; y < b.y1; ++y) {
        std::int64_t fy = detail::centre(b.same, b.stepY, y - j.at.y);
        int iy, jy = 0;
        short wy = 0;
        if (b.same) {
            iy = y - j.at.y;
        } else if (!linear) {
            iy = std::min(j.sh - 1, static_cast<int>(fy >> 16));
        } else {
            fy = std::max<std::int64_t>(0, fy - 0x8000);
            iy = std::min(j.sh - 1, static_cast<int>(fy >> 16));
            jy = std::min(j.sh - 1, iy + 1);
            wy = static_cast<short>((fy >> 9) & 127);
        }
        // The columns whose texels lie in the row's covered span (and, filtered, the column before it).
        int lo = 0, hi = j.sw;
        if (j.spans) {
            const std::uint32_t s0 = j.spans[iy], s1 = linear ? j.spans[jy] : s0;
            const int f0 = static_cast<int>(s0 & 0xffff), e0 = static_cast<int>(s0 >> 16);
            const int f1 = static_cast<int>(s1 & 0xffff), e1 = static_cast<int>(s1 >> 16);
            lo = f0 < e0 ? f0 : f1;
            hi = f0 < e0 ? e0 : e1;
            if (f0 < e0 && f1 < e1) lo = std::min(f0, f1), hi = std::max(e0, e1);
            if (lo >= hi) continue;
            if (linear) --lo;
        }
        const int first = firstAt[static_cast<std::size_t>(std::max(lo, 0))];
        const int end = firstAt[static_cast<std::size_t>(hi)];
        auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * pitch) + b.x0;
        const std::uint32_t* r0 = j.src + static_cast<std::size_t>(iy) * static_cast<std::size_t>(j.sw);
        const std::uint32_t* r1 = j.src + static_cast<std::size_t>(linear ? jy : iy) * static_cast<std::size_t>(j.sw);
        if (first >= end) continue;
        if (linear) {
            // The row pair lerped down over the columns the pixels sample, and the last one again past them (where
            // a pixel's right texel is its left one, at the picture's edge).
            const int c0 = ix[static_cast<std::size_t>(first)], c1 = jx[static_cast<std::size_t>(end - 1)];
            if (wide) detail::lerpDownQuads(r0, r1, c0, c1, wy, down.data());
            else detail::lerpDown(r0, r1, c0, c1, wy, down.data());
            down[static_cast<std::size_t>(c1) + 1] = down[static_cast<std::size_t>(c1)];
        }
        const detail::Row r{row, r0, ix.data(), wx.data(), down.data(), first, end, linear};
        if (wide) detail::blendRowQuads(k, r);
        else detail::blendRowPairs(k, r);
    }
}
#endif

// Lays a kept layer's row over `n` frame pixels: each channel at b becomes low + b * rise / 255, rounded (the line
// between the layer drawn over black and over white), and the bytes outside `channels` keep the frame's.
inline void layOverScalar(std::uint32_t* row, const std::uint32_t* low, const std::uint32_t* rise, int n,
                          std::uint32_t channels) {
    for (int x = 0; x < n; ++x) {
        const std::uint32_t d = row[x], lo = low[x], r = rise[x];
        std::uint32_t out = d & ~channels;
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t v = ((d >> shift) & 255) * ((r >> shift) & 255) + 128;
            out |= ((((lo >> shift) & 255) + ((v + (v >> 8)) >> 8)) << shift) & channels;
        }
        row[x] = out;
    }
}

inline void layOver(std::uint32_t* row, const std::uint32_t* low, const std::uint32_t* rise, int n,
                    std::uint32_t channels) {
#if defined(__SSE2__)
    // Four pixels at a time, a channel in each 16-bit lane: b * rise + 128 fits, and (v + (v >> 8)) >> 8 is the
    // rounded v / 255 exactly.
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i keep = _mm_set1_epi32(static_cast<int>(~channels)), take = _mm_set1_epi32(static_cast<int>(channels));
    auto lane = [&](__m128i d, __m128i r, __m128i lo) {
        __m128i v = _mm_add_epi16(_mm_mullo_epi16(d, r), half);
        v = _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
        return _mm_add_epi16(v, lo);
    };
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rise + x));
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(low + x));
        const __m128i a = lane(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(r, zero), _mm_unpacklo_epi8(lo, zero));
        const __m128i b = lane(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(r, zero), _mm_unpackhi_epi8(lo, zero));
        const __m128i out = _mm_or_si128(_mm_and_si128(_mm_packus_epi16(a, b), take), _mm_and_si128(d, keep));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), out);
    }
    layOverScalar(row + x, low + x, rise + x, n - x, channels);
#else
    layOverScalar(row, low, rise, n, channels);
#endif
}

inline void blendInto(std::uint32_t* dst, std::ptrdiff_t pitch, const Job& j) {
#if defined(__SSE2__)
    blendVector(dst, pitch, j, detail::haveAvx2());
#else
    blendScalar(dst, pitch, j);
#endif
}

}  // namespace engine::blend
