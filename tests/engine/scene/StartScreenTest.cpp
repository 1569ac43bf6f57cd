/*
 * Checks the start screen's picture by sampling pixels, once from an offscreen render and once
 * from a screenshot file named by an environment variable. Both tests load an image and hand it to
 * the same checker, which compares single points with expected colours and counts gold pixels for
 * the title.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>

#include "SceneTestSupport.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/StartScreen.h"

using namespace engine;

namespace {

Color4B pixel(SDL_Surface* s, int x, int y) {
    Uint32 v = 0;
    // Rows are pitch bytes apart, which may exceed width * 4; the factor 4 requires a 32-bit
    // surface.
    std::memcpy(&v, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
    Color4B c;
    SDL_GetRGBA(v, s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

// Compares each colour channel on its own and ignores alpha.
bool close(Color4B a, Color4B b, int tolerance = 12) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The 640 x 960 start screen: background, emblem sprite, title label, placeholder box.
void checkStartScreen(SDL_Surface* loaded) {
    ASSERT_NE(loaded, nullptr);
    // Gives pixel() its four-byte layout in a new surface, freed below; the caller still owns
    // loaded.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_EQ(s->w, 640);
    ASSERT_EQ(s->h, 960);
    EXPECT_TRUE(close(pixel(s, 10, 10), {24, 32, 56}));
    // The emblem's turret sits at the sprite's centre.
    EXPECT_TRUE(close(pixel(s, 320, 365), {90, 104, 74}));
    // The title: golden text pixels in its band.
    int gold = 0;
    for (int y = 560; y < 630; ++y)
        for (int x = 180; x < 460; ++x) {
            Color4B c = pixel(s, x, y);
            gold += c.r > 200 && c.g > 150 && c.b < 140;
        }
    // The band holds 280 x 70 = 19600 pixels, so about 2.6% must be gold.
    EXPECT_GT(gold, 500);
    // The missing logo: a framed box of its intended 320 x 120 around (320, 768).
    EXPECT_TRUE(close(pixel(s, 161, 768), {200, 40, 160}));
    EXPECT_TRUE(close(pixel(s, 200, 720), {60, 50, 70}));
    EXPECT_TRUE(close(pixel(s, 150, 768), {24, 32, 56}));
    SDL_FreeSurface(s);
}

}  // namespace

class StartScreen : public scenetest::SceneTest {};

TEST_F(StartScreen, DrawsSpriteLabelAndPlaceholderOffscreen) {
    FileUtils::instance().addSearchPath((testsupport::sourceDir() / "res").string());
    SdlRenderer::Options o;
    o.headless = true;
    std::shared_ptr<SdlRenderer> r = SdlRenderer::create(o);
    ASSERT_NE(r, nullptr);
    director().setRenderer(r);
    director().runWithScene(makeStartScene());
    testsupport::TempDir dir;
    std::string file = (dir.path() / "start.png").string();
    for (int i = 0; i < 3; ++i) {
        // Asked for before the third and last frame.
        if (i == 2) r->requestScreenshot(file);
        frame(0.016f);
    }
    ASSERT_TRUE(r->lastScreenshotOk());
    EXPECT_NE(director().findSceneView(kStartViewName), nullptr);
    SDL_Surface* s = IMG_Load(file.c_str());
    // A failed ASSERT in the checker returns only from the checker, so the lines after this still
    // run.
    checkStartScreen(s);
    SDL_FreeSurface(s);
    director().reset();
}

// Run by CTest after the built client wrote its screenshot (see CMakeLists.txt).
TEST(StartScreenFile, ClientScreenshotShowsTheStartScreen) {
    const char* file = std::getenv("KORVANE_START_SHOT");
    if (!file) GTEST_SKIP() << "only with the client's screenshot";
    SDL_Surface* s = IMG_Load(file);
    checkStartScreen(s);
    if (s) SDL_FreeSurface(s);
}
