#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Font.h"
#include "engine/render/SdlRenderer.h"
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
