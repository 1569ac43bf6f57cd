#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <array>
#include <iterator>
#include <random>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/BlendLoop.h"
#include "engine/render/Font.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/TriangleSpans.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

Quad rect(Rect r, Color4B c) {
    Quad q;
    q.pos[0] = {r.minX(), r.minY()};
    q.pos[1] = {r.maxX(), r.minY()};
    q.pos[2] = {r.maxX(), r.maxY()};
    q.pos[3] = {r.minX(), r.maxY()};
    q.color = c;
    return q;
}

bool close(Color4B a, Color4B b, int tol = 6) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
           std::abs(a.a - b.a) <= tol;
}

class SdlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        SdlRenderer::Options o;
        o.headless = true;
        o.width = 64;
        o.height = 96;
        r = SdlRenderer::create(o);
        ASSERT_NE(r, nullptr);
        r->setDesignSize({64, 96});
        r->beginFrame({0, 0, 0, 255});
    }
    std::unique_ptr<SdlRenderer> r;
};

}  // namespace

TEST_F(SdlRendererTest, SolidAndTexturedQuadsLandWithYUp) {
    r->drawQuad(nullptr, rect(Rect(0, 0, 32, 10), {255, 0, 0, 255}));  // bottom strip, left half
    EXPECT_TRUE(close(r->readPixel(5, 90), {255, 0, 0, 255}));
    EXPECT_TRUE(close(r->readPixel(5, 5), {0, 0, 0, 255}));

    // A 2 x 1 texture, left green and right blue, turned by 90 degrees clockwise: left goes up.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_RGBA32);
    static_cast<Uint32*>(s->pixels)[0] = SDL_MapRGBA(s->format, 0, 255, 0, 255);
    static_cast<Uint32*>(s->pixels)[1] = SDL_MapRGBA(s->format, 0, 0, 255, 255);
    Texture t(s, "split");
    t.linearFilter = false;
    Quad q = rect(Rect(20, 40, 20, 20), {255, 255, 255, 255});
    // Turned: the texture's left edge runs along the quad's top.
    q.pos[0] = {20, 60};
    q.pos[1] = {20, 40};
    q.pos[2] = {40, 40};
    q.pos[3] = {40, 60};
    r->drawQuad(&t, q);
    EXPECT_TRUE(close(r->readPixel(30, 96 - 58), {0, 255, 0, 255}));
    EXPECT_TRUE(close(r->readPixel(30, 96 - 42), {0, 0, 255, 255}));

    // A skewed quad goes through geometry and still covers its centre.
    Quad k = rect(Rect(0, 70, 20, 20), {255, 255, 0, 255});
    k.pos[2].x += 10;
    k.pos[3].x += 10;
    r->drawQuad(nullptr, k);
    EXPECT_TRUE(close(r->readPixel(15, 96 - 80), {255, 255, 0, 255}));
}

// Neighbouring upright quads with fractional edges, as the parts of a nine-slice land, leave no gap between them.
TEST_F(SdlRendererTest, NeighbouringQuadsWithFractionalEdgesMeet) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    static_cast<Uint32*>(s->pixels)[0] = SDL_MapRGBA(s->format, 255, 255, 255, 255);
    Texture t(s, "white");
    t.linearFilter = false;
    const float edges[] = {3.3f, 10.45f, 17.6f, 24.75f, 31.9f, 39.05f, 46.2f, 53.35f, 60.5f};
    for (std::size_t i = 0; i + 1 < std::size(edges); ++i)
        r->drawQuad(&t, rect(Rect(edges[i], 20.3f, edges[i + 1] - edges[i], 10.4f), {255, 255, 255, 255}));
    for (int x = 4; x < 60; ++x) EXPECT_TRUE(close(r->readPixel(x, 96 - 25), {255, 255, 255, 255})) << "x " << x;
}

TEST_F(SdlRendererTest, ClipAndRenderTargetAndScreenshot) {
    r->pushClip(Rect(0, 0, 10, 10));
    r->drawQuad(nullptr, rect(Rect(0, 0, 64, 96), {0, 0, 255, 255}));
    r->popClip();
    EXPECT_TRUE(close(r->readPixel(5, 90), {0, 0, 255, 255}));
    EXPECT_TRUE(close(r->readPixel(20, 90), {0, 0, 0, 255}));

    auto target = r->createRenderTarget(16, 16);
    r->beginTarget(*target, {255, 255, 255, 255});
    Quad hole = rect(Rect(4, 4, 8, 8), {0, 0, 0, 255});
    hole.blend = BlendMode::Erase;  // cuts a clear hole
    r->drawQuad(nullptr, hole);
    r->endTarget();
    r->drawQuad(target.get(), rect(Rect(32, 0, 16, 16), {255, 255, 255, 255}));
    EXPECT_TRUE(close(r->readPixel(33, 95), {255, 255, 255, 255}));
    EXPECT_TRUE(close(r->readPixel(40, 88), {0, 0, 0, 255}));  // the hole shows the black beneath

    testsupport::TempDir dir;
    std::string file = (dir.path() / "shot.png").string();
    r->requestScreenshot(file);
    r->endFrame();
    EXPECT_TRUE(r->lastScreenshotOk());
    SDL_Surface* png = IMG_Load(file.c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 64);
    EXPECT_EQ(png->h, 96);
    SDL_FreeSurface(png);
}

// An unbreakable word breaks where the next character would no longer fit: every line is as long as it may be.
TEST(Fonts, LongWordBreaksIntoFullLines) {
    TextStyle s;
    s.fontSize = 18;
    std::string word;
    for (int i = 0; i < 3000; ++i) word += static_cast<char>('a' + (i * 7) % 26);
    for (float wrap : {1.f, 57.f, 200.f, 1000.f}) {
        s.wrapWidth = wrap;
        auto lines = Fonts::instance().layoutLines(word, s);
        std::string joined;
        TextStyle plain = s;
        plain.wrapWidth = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            joined += lines[i].text;
            ASSERT_FALSE(lines[i].text.empty());
            if (lines[i].text.size() > 1) {
                EXPECT_LE(lines[i].width, wrap) << i;
            }
            if (i + 1 < lines.size()) {
                EXPECT_GT(Fonts::instance().measure(lines[i].text + lines[i + 1].text[0], plain).width, wrap) << i;
            }
        }
        EXPECT_EQ(joined, word) << wrap;
    }
    // Characters without width do not make a line grow for ever.
    s.wrapWidth = 100;
    std::string zeroWidth;
    for (int i = 0; i < 20000; ++i) zeroWidth += "\u200b";
    auto lines = Fonts::instance().layoutLines("ab" + zeroWidth + "cd", s);
    ASSERT_FALSE(lines.empty());
}

TEST(Fonts, MeasureWrapAndFallback) {
    TextStyle s;
    s.fontSize = 20;
    Size w = Fonts::instance().measure("Tank", s);
    EXPECT_GT(w.width, 10);
    s.wrapWidth = 80;
    auto lines = Fonts::instance().layoutLines("alpha beta gamma delta", s);
    EXPECT_GE(lines.size(), 2u);
    for (auto& l : lines) EXPECT_LE(l.width, 80);
    // Ideographs may break anywhere.
    auto cjk = Fonts::instance().layoutLines("坦克坦克坦克坦克坦克坦克", s);
    EXPECT_GE(cjk.size(), 2u);
    s.wrapWidth = 0;
    EXPECT_EQ(Fonts::instance().layoutLines("a\nb\n", s).size(), 3u);
    // A font that cannot be opened falls back to the system font.
    s.fontFile = "no/such/font.ttf";
    EXPECT_NEAR(Fonts::instance().measure("Tank", s).width, w.width, 0.5);
}

// Widths are kept per font, size and text; another size or another system font is measured afresh.
TEST(Fonts, KeptWidthsFollowSizeAndFont) {
    TextStyle s;
    s.fontSize = 20;
    const float at20 = Fonts::instance().measure("Tank battle", s).width;
    EXPECT_EQ(Fonts::instance().measure("Tank battle", s).width, at20);
    s.fontSize = 40;
    EXPECT_GT(Fonts::instance().measure("Tank battle", s).width, at20 * 1.5f);
    s.fontSize = 20;
    const std::string primary = Fonts::systemFontPath(), fallback = Fonts::fallbackFontPath();
    Fonts::setSystemFontPaths(fallback, fallback);
    const float other = Fonts::instance().measure("Tank battle", s).width;
    Fonts::setSystemFontPaths(primary, fallback);
    EXPECT_NE(other, at20);
    EXPECT_EQ(Fonts::instance().measure("Tank battle", s).width, at20);
}

// Layouts and screens ask for fonts by name ("Helvetica"); a name is the system font, quietly.
TEST(Fonts, AFontNameIsTheSystemFontWithoutAWarning) {
    engine::LogCapture log;
    TextStyle s;
    s.fontSize = 20;
    const float plain = Fonts::instance().measure("Tank", s).width;
    for (const char* name : {"Helvetica", "Arial", "Marker Felt"}) {
        s.fontFile = name;
        EXPECT_NEAR(Fonts::instance().measure("Tank", s).width, plain, 0.5) << name;
    }
    EXPECT_FALSE(log.contains("cannot open font"));
}

namespace {

// A picture that shows its turn and its mirroring: a gradient across, a bright corner, a soft transparent rim.
std::unique_ptr<Texture> turnablePicture() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 48, 32, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            const int rim = std::min(std::min(x, 47 - x), std::min(y, 31 - y));
            const Uint8 a = static_cast<Uint8>(std::min(255, 60 + rim * 40));
            const bool corner = x < 12 && y < 10;
            static_cast<Uint32*>(s->pixels)[y * 48 + x] = SDL_MapRGBA(
                s->format, corner ? 255 : static_cast<Uint8>(x * 5), corner ? 255 : 80, static_cast<Uint8>(y * 7), a);
        }
    return std::make_unique<Texture>(s, "turnable");
}

// A rectangle of this size about its centre, turned counter-clockwise; mirrored swaps its left and right.
Quad turned(Vec2 centre, Size size, float degrees, Color4B color, BlendMode blend, bool mirrored = false) {
    const float a = degrees * static_cast<float>(M_PI) / 180.f;
    const Vec2 u = Vec2(std::cos(a), std::sin(a)) * (size.width / 2),
               v = Vec2(-std::sin(a), std::cos(a)) * (size.height / 2);
    Quad q;
    q.pos[0] = centre - u - v;
    q.pos[1] = centre + u - v;
    q.pos[2] = centre + u + v;
    q.pos[3] = centre - u + v;
    if (mirrored) {
        std::swap(q.pos[0], q.pos[1]);
        std::swap(q.pos[2], q.pos[3]);
    }
    q.color = color;
    q.blend = blend;
    return q;
}

std::unique_ptr<SdlRenderer> turnedCanvas(bool copies) {
    SdlRenderer::Options o;
    o.headless = true;
    o.width = 200;
    o.height = 200;
    auto r = SdlRenderer::create(o);
    if (!r) return r;
    r->setDesignSize({200, 200});
    r->setKeptCopies(copies);
    r->beginFrame({30, 40, 50, 255});
    return r;
}

}  // namespace

// Software drawing keeps turned copies of turned pictures; a frame drawn from them looks as the same frame whose
// pictures SDL scales and turns in each draw: only the resampling at the edges differs.
TEST(SdlKeptCopies, LookAsPicturesTurnedInEachDraw) {
    auto direct = turnedCanvas(false), kept = turnedCanvas(true);
    auto directPicture = turnablePicture(), keptPicture = turnablePicture();
    ASSERT_TRUE(direct && kept);
    ASSERT_TRUE(kept->software());
    struct Case {
        Vec2 centre;
        float scale, degrees;
        Color4B color;
        BlendMode blend;
        bool mirrored;
    };
    const Case cases[] = {
        {{50, 50}, 1.5f, 30, {255, 255, 255, 255}, BlendMode::Alpha, false},
        {{150, 50}, 0.8f, 90, {255, 255, 255, 255}, BlendMode::Alpha, true},
        {{50, 150}, 2.2f, 146, {255, 140, 60, 180}, BlendMode::Alpha, false},
        {{150, 150}, 1.2f, 250, {200, 255, 120, 200}, BlendMode::Additive, false},
        {{100, 100}, 1.0f, 312, {255, 255, 255, 120}, BlendMode::Alpha, true},
    };
    for (const auto& c : cases)
        for (auto* r : {direct.get(), kept.get()})
            r->drawQuad(r == direct.get() ? directPicture.get() : keptPicture.get(),
                        turned(c.centre, Size(48 * c.scale, 32 * c.scale), c.degrees, c.color, c.blend, c.mirrored));
    EXPECT_EQ(direct->keptCopyStats().made, 0);
    EXPECT_EQ(kept->keptCopyStats().made, static_cast<long>(std::size(cases)));
    // Stretched from their turned copies, untinted ones too go through our own blend loop, not SDL's scratch copies.
    EXPECT_EQ(kept->keptCopyStats().blended, kept->keptCopyStats().drawn);
    long far = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const Color4B a = direct->readPixel(x, y), b = kept->readPixel(x, y);
            far += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 80;
        }
    // A turn, a mirror or a colour gone wrong differs over a whole picture (many hundreds of pixels); turning
    // at the picture's own size and then stretching moves an edge by a pixel at most.
    EXPECT_LT(far, 200) << "pixels off by more than 80";

    // A clip that cuts a turned picture (a frame drawn in part) shows the pixels of the uncut draw: it is drawn
    // from a stretch of its turned copy to the drawn size, kept.
    const Color4B background{30, 40, 50, 255};
    for (const auto& c : cases) {
        auto whole = turnedCanvas(true), cut = turnedCanvas(true);
        auto wholePicture = turnablePicture(), cutPicture = turnablePicture();
        const Quad q = turned(c.centre, Size(48 * c.scale, 32 * c.scale), c.degrees, c.color, c.blend, c.mirrored);
        whole->drawQuad(wholePicture.get(), q);
        cut->pushClip(Rect(c.centre.x - 7.3f, c.centre.y - 11.6f, 19, 23));
        cut->drawQuad(cutPicture.get(), q);
        cut->popClip();
        long inCut = 0, differing = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const Color4B p = cut->readPixel(x, y);
                if (p == background) continue;
                ++inCut;
                differing += !(p == whole->readPixel(x, y));
            }
        EXPECT_GT(inCut, 100) << c.degrees;
        EXPECT_EQ(differing, 0) << c.degrees;
    }
}

// Smoke: many turned, stretched, tinted, fading particles, added and blended, overlapping. Drawn from kept copies they
// go through our own blend loop, and the frame looks as the one SDL draws from the picture in each draw.
TEST(SdlKeptCopies, TintedAndFadingParticlesBlendAsSdlDrawsThem) {
    auto direct = turnedCanvas(false), kept = turnedCanvas(true);
    auto directPicture = turnablePicture(), keptPicture = turnablePicture();
    ASSERT_TRUE(direct && kept);
    for (int i = 0; i < 60; ++i) {
        const Vec2 centre{20.f + static_cast<float>((i * 37) % 160), 20.f + static_cast<float>((i * 53) % 160)};
        const float scale = 0.6f + static_cast<float>(i % 7) * 0.3f, degrees = static_cast<float>(i * 23 % 360);
        const Color4B color{static_cast<std::uint8_t>(255 - i * 2), static_cast<std::uint8_t>(90 + i * 2),
                            static_cast<std::uint8_t>(40 + i * 3), static_cast<std::uint8_t>(20 + i * 3)};
        const BlendMode blend = i % 3 == 0 ? BlendMode::Alpha : BlendMode::Additive;
        for (auto* r : {direct.get(), kept.get()})
            r->drawQuad(r == direct.get() ? directPicture.get() : keptPicture.get(),
                        turned(centre, Size(48 * scale, 32 * scale), i % 4 == 0 ? 0 : degrees, color, blend));
    }
    EXPECT_EQ(kept->keptCopyStats().blended, kept->keptCopyStats().drawn);
    EXPECT_GT(kept->keptCopyStats().blended, 40);
    long off = 0, far = 0, total = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const Color4B a = direct->readPixel(x, y), b = kept->readPixel(x, y);
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            total += d;
            off += d > 8;
            far += d > 80;
        }
    // Turning at the picture's own size and then stretching shifts soft edges by a level or a few (about a quarter
    // of the pixels by more than 8 here, as with SDL blending the same copies); a wrong tint, channel or blend would
    // be off over whole particles.
    EXPECT_LT(total, 200 * 200 * 8) << "on average off by 8 or more";
    EXPECT_LT(off, 200 * 200 / 3) << "pixels off by more than 8";
    EXPECT_LT(far, 200) << "pixels off by more than 80";
}

#if defined(__SANITIZE_ADDRESS__)
struct LeaksIgnored {
    LeaksIgnored() { __lsan_disable(); }
    ~LeaksIgnored() { __lsan_enable(); }
};
#else
struct LeaksIgnored {};
#endif

// A window's render targets take its channel order (SDL adds into them on a fast path there): a glow added into a
// target over a picture, the target then blended onto the frame, gives a window the pixels a headless surface gets.
TEST(SdlRenderTargets, AWindowDrawsThemAsAHeadlessSurfaceDoes) {
    SdlRenderer::Options o;
    o.width = 96;
    o.height = 96;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");  // a window without a GPU
    std::unique_ptr<SdlRenderer> window;
    {
        // The video driver's libraries keep some memory for the process's life in modules they unload at exit,
        // where the leak check's suppressions cannot name them.
        [[maybe_unused]] LeaksIgnored ignored;  // nothing to ignore without the leak check
        window = SdlRenderer::create(o);
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
    if (!window || !window->window() || !window->software()) GTEST_SKIP() << "no window drawn in software here";
    o.headless = true;
    auto surface = SdlRenderer::create(o);
    ASSERT_NE(surface, nullptr);
    auto windowPicture = turnablePicture(), surfacePicture = turnablePicture();
    for (auto* r : {window.get(), surface.get()}) {
        const Texture* picture = r == window.get() ? windowPicture.get() : surfacePicture.get();
        r->setDesignSize({96, 96});
        r->beginFrame({30, 60, 90, 255});
        auto target = r->createRenderTarget(96, 96);
        r->beginTarget(*target, {0, 0, 0, 0});
        r->drawQuad(picture, rect(Rect(8, 8, 48, 32), {255, 255, 255, 255}));
        Quad glow = rect(Rect(20, 4, 48, 32), {255, 200, 120, 180});
        glow.blend = BlendMode::Additive;
        r->drawQuad(picture, glow);
        r->endTarget();
        r->drawQuad(target.get(), rect(Rect(0, 0, 96, 96), {255, 255, 255, 255}));
    }
    int worst = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            const Color4B a = window->readPixel(x, y), b = surface->readPixel(x, y);
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
    // SDL's blitters for the two orders round alike but for a level.
    EXPECT_LE(worst, 1);
    EXPECT_TRUE(close(window->readPixel(60, 70), surface->readPixel(60, 70), 0));
}

// A copy serves every draw of its picture, part, shape and step of turning, in any place, colour or size; it goes
// when no frame drew it for some seconds, and a picture that takes a freed picture's place gets its own copy.
TEST(SdlKeptCopies, AreMadeOncePerStepAndGoWhenUnused) {
    auto r = turnedCanvas(true);
    ASSERT_TRUE(r);
    auto picture = turnablePicture();
    const Color4B white{255, 255, 255, 255};
    auto draw = [&](float degrees, Vec2 at = {100, 100}, float scale = 1, Color4B color = {255, 255, 255, 255}) {
        r->drawQuad(picture.get(), turned(at, Size(48 * scale, 32 * scale), degrees, color, BlendMode::Alpha));
    };
    draw(40);
    draw(40, {60, 70}, 1.7f, {255, 0, 0, 128});  // elsewhere, bigger, another colour: the same copy
    draw(40.6f);                                 // within the step
    EXPECT_EQ(r->keptCopyStats().made, 1);
    draw(40 + SdlRenderer::kTurnStepDegrees);                                                   // the next step
    r->drawQuad(picture.get(), turned({100, 100}, Size(48, 48), 40, white, BlendMode::Alpha));  // another shape
    r->drawQuad(picture.get(), turned({100, 100}, Size(48, 32), 0, white, BlendMode::Alpha));   // upright: none needed
    EXPECT_EQ(r->keptCopyStats().made, 3);
    EXPECT_EQ(r->keptCopyStats().drawn, 5);
    EXPECT_GT(r->keptCopyStats().bytes, 0u);
    r->endFrame();

    picture.reset();
    picture = turnablePicture();  // a new picture, perhaps where the old one lay
    r->beginFrame({0, 0, 0, 255});
    draw(40);
    EXPECT_EQ(r->keptCopyStats().made, 4);
    r->endFrame();
    constexpr long kFrames = SdlRenderer::kKeptCopyFrames + 61;
    for (long i = 0; i < kFrames; ++i) {
        r->beginFrame({0, 0, 0, 255});
        if (i >= kFrames - 100) draw(40);  // drawn lately, unlike the others
        r->endFrame();
    }
    EXPECT_EQ(r->keptCopyStats().count, 1u);
    EXPECT_EQ(r->keptCopyStats().made, 4);
    for (long i = 0; i < kFrames; ++i) {
        r->beginFrame({0, 0, 0, 255});
        r->endFrame();
    }
    EXPECT_EQ(r->keptCopyStats().count, 0u);
    EXPECT_EQ(r->keptCopyStats().bytes, 0u);

    // Past their budget the copies no frame drew lately go, the oldest first, to a quarter below it, so that the
    // next frames do not sort them again; what the frame drew stays.
    r->beginFrame({0, 0, 0, 255});
    std::size_t made = 0;
    for (int i = 0; made <= SdlRenderer::kKeptCopyBytes; ++i) {
        r->drawQuad(picture.get(), rect(Rect(0, 0, 199 - i % 150, 200 - i / 150), white));
        made = r->keptCopyStats().bytes;
    }
    r->endFrame();
    EXPECT_EQ(r->keptCopyStats().bytes, made);  // all drawn in that frame
    r->beginFrame({0, 0, 0, 255});
    r->drawQuad(picture.get(), rect(Rect(0, 0, 199, 200), white));
    r->endFrame();
    const auto left = r->keptCopyStats();
    EXPECT_LE(left.bytes, SdlRenderer::kKeptCopyBytes / 4 * 3);
    EXPECT_GT(left.bytes, SdlRenderer::kKeptCopyBytes / 2);
    r->beginFrame({0, 0, 0, 255});
    r->drawQuad(picture.get(), rect(Rect(0, 0, 199, 200), white));
    EXPECT_EQ(r->keptCopyStats().made, left.made);  // the one drawn in both frames stayed
}

// A stretched picture drawn from its kept copy of the drawn size (of its part on the canvas) is the picture SDL
// stretches in each draw, pixel for pixel, in any colour, blend and mirroring; and a clip that cuts it shows the same
// pixels as the uncut draw, where SDL's own stretch under a clip picks its texels afresh.
TEST(SdlKeptCopies, StretchedPicturesMatchAndCutCleanly) {
    auto direct = turnedCanvas(false), kept = turnedCanvas(true);
    ASSERT_TRUE(direct && kept);
    auto directPicture = turnablePicture(), keptPicture = turnablePicture();
    struct Case {
        Rect at;
        Color4B color;
        BlendMode blend;
        bool mirrored;
    };
    const Case cases[] = {
        {Rect(3, 5, 90, 61), {255, 255, 255, 255}, BlendMode::Alpha, false},
        {Rect(110, 20, 37, 29), {255, 140, 60, 180}, BlendMode::Alpha, true},
        {Rect(20, 110, 131, 77), {200, 255, 120, 200}, BlendMode::Additive, false},
        {Rect(150, 120, 48, 32), {255, 255, 255, 255}, BlendMode::Alpha, true},  // mirrored at its own size
        {Rect(-30, -25, 290, 240),
         {255, 255, 255, 90},
         BlendMode::Alpha,
         false},  // past every edge: its part on the canvas
    };
    auto quad = [](const Case& c) {
        Quad q = rect(c.at, c.color);
        q.blend = c.blend;
        if (c.mirrored) {
            std::swap(q.pos[0], q.pos[1]);
            std::swap(q.pos[2], q.pos[3]);
        }
        return q;
    };
    const Color4B background{30, 40, 50, 255};
    for (const auto& c : cases) {
        direct->drawQuad(directPicture.get(), quad(c));
        kept->drawQuad(keptPicture.get(), quad(c));
        // The same picture alone, whole and cut.
        auto whole = turnedCanvas(true), cut = turnedCanvas(true);
        auto wholePicture = turnablePicture(), cutPicture = turnablePicture();
        whole->drawQuad(wholePicture.get(), quad(c));
        cut->pushClip(Rect(c.at.minX() + c.at.size.width * 0.31f, c.at.minY() + c.at.size.height * 0.27f,
                           c.at.size.width / 2, c.at.size.height / 2));
        cut->drawQuad(cutPicture.get(), quad(c));
        cut->popClip();
        long inCut = 0, cutDiffering = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const Color4B p = cut->readPixel(x, y);
                if (p == background) continue;
                ++inCut;
                cutDiffering += !(p == whole->readPixel(x, y));
            }
        EXPECT_GT(inCut, 200) << c.at.minX();
        EXPECT_EQ(cutDiffering, 0) << c.at.minX();
    }
    EXPECT_EQ(kept->keptCopyStats().made, static_cast<long>(std::size(cases)));
    long differing = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) differing += !(direct->readPixel(x, y) == kept->readPixel(x, y));
    EXPECT_EQ(differing, 0);

    // A picture kept while it hung past the right edge is kept again, whole, once it moved onto the canvas.
    for (auto* r : {direct.get(), kept.get()}) {
        r->beginFrame(background);
        if (r == kept.get()) r->drawQuad(keptPicture.get(), rect(Rect(150, 10, 100, 60), {255, 255, 255, 255}));
        r->beginFrame(background);
        r->drawQuad(r == kept.get() ? keptPicture.get() : directPicture.get(),
                    rect(Rect(20, 10, 100, 60), {255, 255, 255, 255}));
    }
    differing = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) differing += !(direct->readPixel(x, y) == kept->readPixel(x, y));
    EXPECT_EQ(differing, 0);
}

// A kept layer laid four pixels at a time gives the one-pixel loop's pixels, with and without the frame's alpha; a
// pixel the layer hides takes the layer's, one it leaves clear keeps the frame's, and a translucent one lies on the
// line between over black (b = 0) and over white (b = 255).
TEST(BlendLoop, LayingALayerFourPixelsAtATimeGivesTheOnePixelLoopsPixels) {
    std::mt19937 random(6969);
    auto byte = [&] { return static_cast<std::uint32_t>(random() & 255); };
    const int n = 103;
    std::vector<std::uint32_t> low(n), rise(n), frame(n);
    for (int i = 0; i < n; ++i) {
        std::uint32_t lo = 0, r = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t a = byte(), b = byte(), l = std::min(a, b), hi = std::max(a, b);
            lo |= l << shift;
            r |= (hi - l) << shift;
        }
        low[static_cast<std::size_t>(i)] = i % 7 == 0 ? 0 : lo;                             // clear
        rise[static_cast<std::size_t>(i)] = i % 7 == 0 ? 0xffffffffu : i % 5 == 0 ? 0 : r;  // clear, hiding
        frame[static_cast<std::size_t>(i)] = byte() << 24 | byte() << 16 | byte() << 8 | byte();
    }
    for (const std::uint32_t channels : {0xffffffffu, 0x00ffffffu})
        for (const int count : {n, 3, 4, 9}) {
            auto one = frame, four = frame;
            blend::layOverScalar(one.data(), low.data(), rise.data(), count, channels);
            blend::layOver(four.data(), low.data(), rise.data(), count, channels);
            EXPECT_EQ(one, four) << "channels " << std::hex << channels << std::dec << ", " << count << " pixels";
            for (int i = 0; i < count; ++i) {
                const auto u = static_cast<std::size_t>(i);
                if (i % 7 == 0) {
                    EXPECT_EQ(one[u], frame[u]) << i;
                } else if (i % 5 == 0) {
                    EXPECT_EQ(one[u], (low[u] & channels) | (frame[u] & ~channels)) << i;
                }
            }
        }
    std::uint32_t over = 0x80ff00;
    const std::uint32_t lo = 0x204060, r = 0x402010;
    blend::layOverScalar(&over, &lo, &r, 1, 0x00ffffffu);
    EXPECT_EQ(over,
              ((0x20u + 0x20) << 16) | ((0x40u + 0x20) << 8) | 0x60u);  // 0x80 * 0x40 / 255 = 0x20, 255 * 0x20 / 255
}

// The blend loop that takes two pixels at a time and only the columns a picture's row covers gives the one-pixel
// loop's pixels exactly: every tint, fade and blend, at the picture's own size, stretched up or down, filtered or not,
// into frames with and without alpha, under clips that cut the picture anywhere.
TEST(BlendLoop, TwoPixelsAtATimeGiveTheOnePixelLoopsPixels) {
    std::mt19937 random(69);
    auto byte = [&] { return static_cast<std::uint32_t>(random() & 255); };
    // A soft blot with a transparent rim, an empty row and a hole, so that the rows' spans differ.
    const int sw = 37, sh = 29;
    std::vector<std::uint32_t> picture(sw * sh);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            const int dx = x - sw / 2 - y / 5, dy = y - sh / 2;
            const bool inside = dx * dx * 4 + dy * dy * 6 < 40 * 40 && y != 9 && !(x == 20 && y == 14);
            picture[y * sw + x] = inside ? byte() << 24 | byte() << 16 | byte() << 8 | byte() : (x * 7) & 255;
        }
    const auto spans = blend::rowSpans(picture.data(), sw, sh);
    EXPECT_EQ(spans[9] & 0xffff, spans[9] >> 16);  // the empty row covers nothing
    struct Case {
        blend::PixelRect at, clip;
        bool linear;
    };
    const Case cases[] = {
        {{5, 7, sw, sh}, {0, 0, 90, 70}, false},      // its own size
        {{-6, 3, sw, sh}, {2, 9, 23, 11}, true},      // its own size, cut, filtering is moot
        {{1, 2, 83, 61}, {0, 0, 90, 70}, true},       // stretched up, filtered
        {{1, 2, 83, 61}, {30, 17, 33, 29}, true},     // cut
        {{10, 4, 50, 40}, {0, 0, 90, 70}, false},     // stretched up, nearest
        {{20, 30, 19, 13}, {0, 0, 90, 70}, true},     // shrunk
        {{-40, -20, 140, 95}, {3, 1, 80, 66}, true},  // past every edge
    };
    const int fw = 90, fh = 70;
    long changed = 0;
    for (const auto& c : cases)
        for (int mode = 0; mode < 8; ++mode) {
            const bool add = mode & 1, dstAlpha = mode & 2, faded = mode & 4;
            blend::Job job{picture.data(),       sw,  sh,       spans.data(), c.at, c.clip, {byte(), byte(), byte()},
                           faded ? byte() : 255, add, c.linear, dstAlpha};
            std::vector<std::uint32_t> frame(fw * fh);
            for (auto& p : frame) p = byte() << 24 | byte() << 16 | byte() << 8 | byte();
            auto one = frame, two = frame, four = frame;
            blend::blendScalar(one.data(), fw * 4, job);
#if defined(__SSE2__)
            blend::blendVector(two.data(), fw * 4, job, false);
            // Four at a time where the processor has the instructions (what blendInto then takes).
            blend::blendVector(four.data(), fw * 4, job, blend::detail::haveAvx2());
#else
            blend::blendInto(two.data(), fw * 4, job);
            four = two;
#endif
            long differing = 0, differingFour = 0;
            for (std::size_t i = 0; i < frame.size(); ++i) {
                differing += one[i] != two[i];
                differingFour += one[i] != four[i];
                changed += one[i] != frame[i];
            }
            EXPECT_EQ(differing, 0) << "case at " << c.at.x << "," << c.at.y << " " << c.at.w << "x" << c.at.h
                                    << ", mode " << mode;
            EXPECT_EQ(differingFour, 0) << "four at a time, case at " << c.at.x << "," << c.at.y << " " << c.at.w << "x"
                                        << c.at.h << ", mode " << mode;
        }
    EXPECT_GT(changed, 50000);  // the cases blend something
}

namespace {

// SDL's own drawing of textured triangles, untinted and opaque, on a software surface: what our span loop matches.
struct SdlTriangles {
    static constexpr int kW = 200, kH = 160, kTexW = 37, kTexH = 29;
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(frame);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, kTexW, kTexH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Texture* texture = nullptr;
    explicit SdlTriangles(std::mt19937& random) {
        for (int i = 0; i < kTexW * kTexH; ++i) static_cast<Uint32*>(picture->pixels)[i] = random() | 0xff000000u;
        texture = SDL_CreateTextureFromSurface(renderer, picture);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    }
    ~SdlTriangles() {
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(picture);
        SDL_FreeSurface(frame);
    }
    const Uint32* texels() const { return static_cast<const Uint32*>(picture->pixels); }
    // SDL's pixels of the triangles (three corners each) under `clip` (null: none), on a frame cleared to `ground`:
    // the picture's texels, or (`fill` set) that colour drawn with `blend`.
    std::vector<Uint32> draw(const std::vector<std::array<float, 4>>& corners, const SDL_Rect* clip,
                             const SDL_Color* fill = nullptr, SDL_BlendMode blend = SDL_BLENDMODE_NONE,
                             SDL_Color ground = {0, 0, 0, 0}) {
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, ground.r, ground.g, ground.b, ground.a);
        SDL_RenderClear(renderer);
        SDL_RenderSetClipRect(renderer, clip);
        SDL_SetRenderDrawBlendMode(renderer, blend);
        std::vector<SDL_Vertex> v;
        for (const auto& c : corners)
            v.push_back({{c[0], c[1]}, fill ? *fill : SDL_Color{255, 255, 255, 255}, {c[2], c[3]}});
        SDL_RenderGeometry(renderer, fill ? nullptr : texture, v.data(), static_cast<int>(v.size()), nullptr, 0);
        SDL_RenderFlush(renderer);
        std::vector<Uint32> out(kW * kH);
        for (int y = 0; y < kH; ++y)
            std::copy_n(static_cast<const Uint32*>(frame->pixels) + y * frame->pitch / 4, kW, out.begin() + y * kW);
        return out;
    }
};

}  // namespace

// Our span loops put the texels (or the opaque colour) SDL's triangle rasteriser puts on exactly the pixels it fills:
// whole and fractional corners, either winding, flipped and turned texture corners, slivers, a shared edge drawn once
// (the top-left rule), triangles past the frame's edges and under clips, magnified and shrunk; and triangles whose
// texel corners would read past the picture are refused, for SDL to draw.
TEST(TriangleSpans, CopyAndFillWhatSdlsRasteriserPutsOnTheSamePixels) {
    std::mt19937 random(69);
    SdlTriangles sdl(random);
    using Corners = std::vector<std::array<float, 4>>;
    struct Case {
        const char* what;
        Corners corners;
        SDL_Rect clip;  // zero size: none
    };
    std::vector<Case> cases = {
        {"whole corners", {{10, 10, 0, 0}, {150, 20, 1, 0}, {40, 130, 0, 1}}, {}},
        {"other winding", {{10, 10, 0, 0}, {40, 130, 0, 1}, {150, 20, 1, 0}}, {}},
        {"fractional corners",
         {{10.7f, 9.2f, 0.1f, 0.05f}, {151.4f, 20.9f, 0.93f, 0.2f}, {39.5f, 131.5f, 0.3f, 0.99f}},
         {}},
        {"flipped texture", {{20, 15, 1, 1}, {180, 15, 0, 1}, {20, 140, 1, 0}}, {}},
        {"turned texture", {{20, 15, 0, 1}, {180, 30, 0, 0}, {30, 150, 1, 1}}, {}},
        {"a quad's two halves (shared edge)",
         {{12, 140, 0, 1}, {188, 150, 1, 1}, {150, 12, 1, 0}, {12, 140, 0, 1}, {150, 12, 1, 0}, {30, 8, 0, 0}},
         {}},
        {"sliver", {{5, 50, 0, 0}, {195, 53, 1, 0.1f}, {5, 51, 0, 0.05f}}, {}},
        {"one pixel", {{60, 60, 0.5f, 0.5f}, {61.5f, 60, 0.6f, 0.5f}, {60, 61.5f, 0.5f, 0.6f}}, {}},
        {"shrunk", {{30, 30, 0, 0}, {45, 32, 1, 0}, {31, 48, 0, 1}}, {}},
        {"past every edge", {{-300, -200, 0, 0}, {700, -150, 1, 0}, {-100, 600, 0, 1}}, {}},
        {"negative fractions", {{-10.6f, 20.4f, 0, 0}, {120.2f, -7.7f, 1, 0.3f}, {90.3f, 170.8f, 0.2f, 1}}, {}},
        {"clipped", {{-20, 10, 0, 0}, {220, 30, 1, 0}, {60, 190, 0, 1}}, {37, 21, 91, 64}},
        {"clipped away", {{10, 10, 0, 0}, {50, 12, 1, 0}, {12, 50, 0, 1}}, {120, 100, 30, 30}},
        {"tilted piece of ground",
         {{-35.3f, 151.2f, 0, 1},
          {231.6f, 151.2f, 1, 1},
          {190.4f, 22.7f, 1, 0},
          {-35.3f, 151.2f, 0, 1},
          {190.4f, 22.7f, 1, 0},
          {4.9f, 22.7f, 0, 0}},
         {0, 0, 200, 150}},
    };
    std::uniform_real_distribution<float> across(-40, 240), down(-30, 190), unit(0, 1);
    for (int i = 0; i < 40; ++i) {
        Case c{"random", {}, {}};
        for (int k = 0; k < 3; ++k) c.corners.push_back({across(random), down(random), unit(random), unit(random)});
        if (i % 2) c.clip = {static_cast<int>(random() % 60), static_cast<int>(random() % 50), 90, 70};
        cases.push_back(c);
    }
    long drawn = 0;
    // Each case as the picture's texels, as a colour copied, and as an opaque colour blended over another.
    const SDL_Color colour{200, 90, 30, 255}, ground{10, 20, 30, 40};
    const Uint32 colourPixel = SDL_MapRGBA(sdl.frame->format, colour.r, colour.g, colour.b, colour.a);
    const Uint32 groundPixel = SDL_MapRGBA(sdl.frame->format, ground.r, ground.g, ground.b, ground.a);
    for (const auto& c : cases)
        for (int kind = 0; kind < 3; ++kind) {
            const SDL_Rect* clip = c.clip.w > 0 ? &c.clip : nullptr;
            const auto expected = kind == 0 ? sdl.draw(c.corners, clip)
                                            : sdl.draw(c.corners, clip, &colour,
                                                       kind == 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND, ground);
            std::vector<Uint32> ours(expected.size(), kind == 0 ? 0 : groundPixel);
            const spans::PixelRect area = clip ? spans::PixelRect{clip->x, clip->y, clip->w, clip->h}
                                               : spans::PixelRect{0, 0, SdlTriangles::kW, SdlTriangles::kH};
            for (std::size_t t = 0; t + 2 < c.corners.size(); t += 3) {
                float xy[3][2], uv[3][2];
                for (int k = 0; k < 3; ++k) {
                    xy[k][0] = c.corners[t + k][0], xy[k][1] = c.corners[t + k][1];
                    uv[k][0] = c.corners[t + k][2], uv[k][1] = c.corners[t + k][3];
                }
                const auto triangle = spans::fromFloats(xy, uv, SdlTriangles::kTexW, SdlTriangles::kTexH);
                ASSERT_TRUE(spans::drawable(triangle, SdlTriangles::kTexW, SdlTriangles::kTexH)) << c.what;
                if (kind == 0)
                    EXPECT_TRUE(spans::copyTriangle(ours.data(), SdlTriangles::kW * 4, SdlTriangles::kW,
                                                    SdlTriangles::kH, area, sdl.texels(), SdlTriangles::kTexW,
                                                    SdlTriangles::kTexW, SdlTriangles::kTexH, triangle));
                else
                    spans::fillTriangle(ours.data(), SdlTriangles::kW * 4, SdlTriangles::kW, SdlTriangles::kH, area,
                                        triangle, colourPixel);
            }
            long differing = 0;
            for (std::size_t i = 0; i < ours.size(); ++i) {
                differing += ours[i] != expected[i];
                drawn += expected[i] != (kind == 0 ? 0 : groundPixel);
            }
            EXPECT_EQ(differing, 0) << c.what << ", "
                                    << (kind == 0   ? "texels"
                                        : kind == 1 ? "colour"
                                                    : "colour blended");
        }
    EXPECT_GT(drawn, 600000);  // the cases draw something
    // Texel corners that all lie on the picture's far edge (no reach to step back from) would read past it.
    float xy[3][2] = {{10, 10}, {50, 12}, {12, 50}}, uv[3][2] = {{1, 0}, {1, 0.5f}, {1, 1}};
    EXPECT_FALSE(spans::drawable(spans::fromFloats(xy, uv, SdlTriangles::kTexW, SdlTriangles::kTexH),
                                 SdlTriangles::kTexW, SdlTriangles::kTexH));
    float outside[3][2] = {{-0.2f, 0}, {1, 0.5f}, {0, 1}};
    EXPECT_FALSE(spans::drawable(spans::fromFloats(xy, outside, SdlTriangles::kTexW, SdlTriangles::kTexH),
                                 SdlTriangles::kTexW, SdlTriangles::kTexH));
}

// A render target drawn opaque and untinted as a tilted quad (the world map's ground), and an opaque colour (its
// water), go through our loop with SDL's pixels, under a clip too; a target drawn into again shows its new pixels in
// the next draw; tinted, blended, faded, added, upright or with texture corners past the picture a quad stays SDL's.
TEST_F(SdlRendererTest, OpaqueTiltedTargetsAndColoursGetSdlsPixels) {
    auto target = r->createRenderTarget(16, 12);
    auto paint = [&](int seed) {
        r->beginTarget(*target, {20, 30, 40, 255});
        for (int i = 0; i < 4; ++i)
            r->drawQuad(nullptr, rect(Rect(static_cast<float>(i * 4), static_cast<float>((i + seed) % 3 * 3), 4, 5),
                                      {static_cast<Uint8>(60 * i), static_cast<Uint8>(40 * seed), 200, 255}));
        r->endTarget();
    };
    Quad tilted;
    tilted.pos[0] = {-3.4f, 10.2f};
    tilted.pos[1] = {66.7f, 10.2f};
    tilted.pos[2] = {51.3f, 83.6f};
    tilted.pos[3] = {9.8f, 83.6f};
    tilted.color = {255, 255, 255, 255};
    tilted.blend = BlendMode::None;
    auto pixels = [&] {
        std::vector<Color4B> out;
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 64; ++x) out.push_back(r->readPixel(x, y));
        return out;
    };
    // The same quad as SDL's rasteriser draws it: the target's texels, or (no texture) the quad's colour.
    auto sdlDraws = [&](const Texture* texture, const Quad& q) {
        SDL_Vertex v[4];
        const SDL_Color c = texture ? SDL_Color{255, 255, 255, 255}
                                    : SDL_Color{q.color.r, q.color.g, q.color.b, q.color.a};
        for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{{q.pos[i].x, 96 - q.pos[i].y}, c, {q.uv[i].x, q.uv[i].y}};
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_Texture* tex = texture ? r->nativeTexture(*texture) : nullptr;
        if (tex) {
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(tex, 255);
        }
        SDL_SetRenderDrawBlendMode(r->sdl(), q.blend == BlendMode::None ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(r->sdl(), tex, v, 4, indices, 6);
    };
    Quad water = tilted, waterCopied = tilted;
    water.color = waterCopied.color = {50, 80, 110, 255};
    water.blend = BlendMode::Alpha;
    struct Case {
        const char* what;
        const Texture* texture;
        Quad quad;
    };
    for (int seed = 0; seed < 2; ++seed) {
        paint(seed);
        for (const auto& c : {Case{"target", target.get(), tilted}, Case{"colour", nullptr, water},
                              Case{"colour copied", nullptr, waterCopied}})
            for (bool clipped : {false, true}) {
                r->beginFrame({0, 0, 0, 255});
                if (clipped) r->pushClip(Rect(7, 21, 40, 37));
                const long before = r->opaqueCopies();
                r->drawQuad(c.texture, c.quad);
                EXPECT_EQ(r->opaqueCopies(), before + 1) << c.what;
                const auto ours = pixels();
                r->beginFrame({0, 0, 0, 255});
                if (clipped) r->pushClip(Rect(7, 21, 40, 37));
                sdlDraws(c.texture, c.quad);
                const auto theirs = pixels();
                if (clipped) r->popClip();
                long differing = 0, lit = 0;
                for (std::size_t i = 0; i < ours.size(); ++i) {
                    differing += !(ours[i] == theirs[i]);
                    lit += !(theirs[i] == Color4B{0, 0, 0, 255});
                }
                EXPECT_GT(lit, clipped ? 800 : 2500) << c.what;
                EXPECT_EQ(differing, 0) << c.what << ", seed " << seed << (clipped ? ", clipped" : "");
            }
    }
    // What stays SDL's.
    Quad tinted = tilted, blended = tilted, past = tilted, faded = water, added = water;
    tinted.color = {255, 200, 255, 255};
    blended.blend = BlendMode::Alpha;
    past.uv[1] = {1.5f, 1};
    past.uv[2] = {1.5f, 0};
    faded.color.a = 254;
    added.blend = BlendMode::Additive;
    Quad upright = rect(Rect(3, 4, 30, 20), {255, 255, 255, 255});
    upright.blend = BlendMode::None;
    std::swap(upright.uv[0], upright.uv[2]);  // turned texture corners: not SDL's upright copy, but still a rectangle
    const long before = r->opaqueCopies();
    for (const auto& q : {tinted, blended, past, upright}) r->drawQuad(target.get(), q);
    for (const auto& q : {faded, added}) r->drawQuad(nullptr, q);
    EXPECT_EQ(r->opaqueCopies(), before);
}
