// Special nodes: stencil holes in a headless screenshot, the tilted layer's projection round trip,
// the count-down action's text, draw node and progress timer shapes, and the stand-ins' timing.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Label.h"
#include "engine/ui/Special.h"
#include "engine/ui/Standins.h"
#include "engine/ui/Widgets.h"
#include "support/TempDir.h"
#include "UiTestSupport.h"

using namespace engine;
using namespace engine::ui;
using uitest::UiTest;

namespace {

SDL_Color pixel(SDL_Surface* s, int x, int yUp) {
    int y = s->h - 1 - yUp;  // design y is up, rows go down
    Uint32 v = 0;
    auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
    std::memcpy(&v, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    SDL_Color c;
    SDL_GetRGBA(v, s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

// A blue screen with a dark overlay cut by the stencil.
std::shared_ptr<ClippingNode> focusOverlay(Scene& scene, NodePtr stencil, bool inverted) {
    scene.addChild(LayerColor::create({0, 128, 255, 255}));
    auto clip = ClippingNode::create(std::move(stencil));
    clip->setInverted(inverted);
    clip->addChild(LayerColor::create({0, 0, 0, 200}));
    scene.addChild(clip);
    return clip;
}

}  // namespace

// Real pixels through the SDL back end (headless: its software surface).
class StencilShot : public UiTest {
protected:
    SDL_Surface* shoot() {
        if (!renderer) {
            SdlRenderer::Options o;
            o.headless = true;
            renderer = SdlRenderer::create(o);
        }
        if (!renderer) return nullptr;
        director().setRenderer(renderer);
        file = (dir.path() / "shot.png").string();
        renderer->requestScreenshot(file);
        director().drawScene();
        if (!renderer->lastScreenshotOk()) return nullptr;
        return IMG_Load(file.c_str());
    }
    void TearDown() override {
        director().reset();
        renderer.reset();
        UiTest::TearDown();
    }
    std::shared_ptr<SdlRenderer> renderer;
    testsupport::TempDir dir;
    std::string file;
};

TEST_F(StencilShot, InvertedCircleLeavesAHoleAndDimsTheRest) {
    auto circle = DrawNode::create();
    circle->drawSolidCircle({320, 480}, 100, {255, 255, 255, 255}, 64);
    focusOverlay(*scene, circle, true);
    SDL_Surface* s = shoot();
    ASSERT_NE(s, nullptr);
    for (auto [x, y] : {std::pair{320, 480}, {380, 480}, {320, 420}}) {
        SDL_Color c = pixel(s, x, y);
        EXPECT_GT(c.b, 245) << x << "," << y << " inside the hole: the screen beneath as it is";
        EXPECT_LT(c.r, 10);
    }
    for (auto [x, y] : {std::pair{10, 10}, {320, 600}, {450, 480}, {630, 950}}) {
        SDL_Color c = pixel(s, x, y);
        EXPECT_LT(c.b, 80) << x << "," << y << " outside the hole";
        EXPECT_GT(c.b, 30) << "dimmed, not black";
    }
    SDL_FreeSurface(s);
}

TEST_F(StencilShot, PlainRectangleStencilShowsOnlyInside) {
    auto rect = DrawNode::create();
    rect->drawSolidRect({100, 100}, {300, 200}, {255, 255, 255, 255});
    focusOverlay(*scene, rect, false);
    SDL_Surface* s = shoot();
    ASSERT_NE(s, nullptr);
    EXPECT_LT(pixel(s, 200, 150).b, 80);  // overlay kept inside
    EXPECT_GT(pixel(s, 50, 50).b, 245);   // nothing of it outside
    EXPECT_GT(pixel(s, 320, 480).b, 245);
    SDL_FreeSurface(s);
}

TEST_F(StencilShot, ImageStencilCutsAtLeastItsBox) {
    auto mask = Sprite::create("mask.png", {200, 200});  // not shipped: a box of that size
    mask->setPosition(320, 480);
    focusOverlay(*scene, mask, true);
    SDL_Surface* s = shoot();
    ASSERT_NE(s, nullptr);
    EXPECT_GT(pixel(s, 320, 480).b, 200);
    EXPECT_LT(pixel(s, 20, 20).b, 80);
    SDL_FreeSurface(s);
}

// A 100 x 40 white stencil image: columns 0-39 opaque, 40-69 at alpha 100, 70-99 fully transparent.
static void writeBandedStencil(const std::string& file) {
    SDL_Surface* img = SDL_CreateRGBSurfaceWithFormat(0, 100, 40, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(img, nullptr);
    for (int y = 0; y < img->h; ++y) {
        auto* row = static_cast<Uint8*>(img->pixels) + y * img->pitch;
        for (int x = 0; x < img->w; ++x) {
            Uint8* p = row + x * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = x < 40 ? 255 : x < 70 ? 100 : 0;
        }
    }
    ASSERT_EQ(IMG_SavePNG(img, file.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(img);
}

TEST_F(StencilShot, ImageStencilCutsOnlyWherePixelsAreAboveTheAlphaThreshold) {
    writeBandedStencil((dir.path() / "band.png").string());
    FileUtils::instance().addSearchPath(dir.str());
    // x of a sample in each band, the stencil centred on (320, 480) at scale 1 or 2.
    struct Case {
        float threshold;
        bool inverted;
        float scale;
        bool cutOpaque, cutHalf, cutClear;
    };
    const Case cases[] = {
        {0, true, 1, true, true, false},               // only fully transparent pixels leave the overlay
        {100.f / 255.f, true, 1, true, false, false},  // alpha at the threshold does not cut
        {0.5f, false, 1, true, false, false},          // kept inside: only the opaque band shows the overlay
        {1, true, 1, false, false, false},             // nothing is above full alpha
        {0, true, 2, true, true, false},               // the cut follows the stencil's scale
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "threshold " << c.threshold << " inverted " << c.inverted << " scale "
                                        << c.scale);
        scene->removeAllChildren();
        // The same image drawn first: the back end takes its pixels, and the stencil reads the file again.
        auto seen = Sprite::create("band.png");
        seen->setPosition(60, 900);
        auto mask = Sprite::create("band.png");
        mask->setPosition(320, 480);
        mask->setScale(c.scale);
        auto clip = focusOverlay(*scene, mask, c.inverted);
        clip->setAlphaThreshold(c.threshold);
        scene->addChild(seen);
        SDL_Surface* s = shoot();
        ASSERT_NE(s, nullptr);
        const float left = 320 - 50 * c.scale;
        auto cut = [&](float column) {
            SDL_Color px = pixel(s, static_cast<int>(left + column * c.scale), 480);
            const bool dimmed = px.b < 80;
            return c.inverted ? !dimmed : dimmed;
        };
        EXPECT_EQ(cut(20), c.cutOpaque) << "opaque band";
        EXPECT_EQ(cut(55), c.cutHalf) << "band at alpha 100";
        EXPECT_EQ(cut(85), c.cutClear) << "transparent band";
        // Outside the image's box nothing is cut.
        EXPECT_EQ(pixel(s, 100, 300).b < 80, c.inverted);
        SDL_FreeSurface(s);
    }
}

// An image both stencil and content (a logo under a sweep of light) shows through the cut pixel for pixel where it
// was drawn, also where the cut's edges fall between pixels: rows of two colours in turn would show a shift of one.
TEST_F(StencilShot, AnImageStencilShowsItsContentWhereItWasDrawn) {
    SDL_Surface* img = SDL_CreateRGBSurfaceWithFormat(0, 60, 40, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(img, nullptr);
    for (int y = 0; y < img->h; ++y)
        for (int x = 0; x < img->w; ++x) {
            Uint8* p = static_cast<Uint8*>(img->pixels) + y * img->pitch + x * 4;
            const bool border = x < 3 || y < 3 || x >= 57 || y >= 37;
            p[0] = y % 2 ? 250 : 20, p[1] = static_cast<Uint8>(x * 4), p[2] = y % 2 ? 20 : 250;
            p[3] = border ? 0 : 255;
        }
    const std::string file = (dir.path() / "striped.png").string();
    ASSERT_EQ(IMG_SavePNG(img, file.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(img);
    FileUtils::instance().addSearchPath(dir.str());
    auto picture = [](Vec2 at) {
        auto sprite = Sprite::create("striped.png");
        sprite->setPosition(at);
        return sprite;
    };
    scene->addChild(LayerColor::create({0, 128, 255, 255}));
    scene->addChild(picture({320.5f, 480.5f}));  // the cut's edges between pixels
    SDL_Surface* plain = shoot();
    ASSERT_NE(plain, nullptr);
    scene->removeAllChildren();
    scene->addChild(LayerColor::create({0, 128, 255, 255}));
    auto clip = ClippingNode::create(picture({0, 0}));
    clip->setAlphaThreshold(0.05f);
    clip->setPosition(320.5f, 480.5f);
    clip->addChild(picture({0, 0}));
    scene->addChild(clip);
    SDL_Surface* clipped = shoot();
    ASSERT_NE(clipped, nullptr);
    int worst = 0;
    // Inside the cut, a pixel from its edges (which fall where the picture's own edges are rounded to pixels).
    for (int y = 465; y < 496; ++y)
        for (int x = 295; x < 346; ++x) {
            const SDL_Color a = pixel(plain, x, y), b = pixel(clipped, x, y);
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
    EXPECT_LE(worst, 2) << "the clipped picture differs from the picture drawn plain";
    EXPECT_GT(pixel(clipped, 200, 300).b, 245);  // nothing of it outside its cut
    SDL_FreeSurface(plain);
    SDL_FreeSurface(clipped);
}

TEST_F(StencilShot, ChangingTheThresholdCutsAfreshOnTheNextFrame) {
    writeBandedStencil((dir.path() / "band.png").string());
    FileUtils::instance().addSearchPath(dir.str());
    auto mask = Sprite::create("band.png");
    mask->setPosition(320, 480);
    auto clip = focusOverlay(*scene, mask, true);
    SDL_Surface* s = shoot();
    ASSERT_NE(s, nullptr);
    EXPECT_GT(pixel(s, 325, 480).b, 245);
    SDL_FreeSurface(s);
    clip->setAlphaThreshold(0.6f);
    s = shoot();
    ASSERT_NE(s, nullptr);
    EXPECT_LT(pixel(s, 325, 480).b, 80);
    EXPECT_GT(pixel(s, 290, 480).b, 245);
    SDL_FreeSurface(s);
    clip->setAlphaThreshold(7);
    EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 1);
}

TEST_F(UiTest, TiltedLayerProjectsAndTheInverseLandsOnTheSamePoint) {
    auto layer = TiltedLayer::create(40);
    scene->addChild(layer);
    // The bottom edge stays put; higher points are pulled in towards the centre line.
    Vec2 bottom = layer->layerToScreen({100, 0});
    EXPECT_NEAR(bottom.x, 100, 0.01);
    EXPECT_NEAR(bottom.y, 0, 0.01);
    Vec2 top = layer->layerToScreen({100, 900});
    EXPECT_LT(top.y, 900);
    EXPECT_GT(top.x, 100);
    for (Vec2 p : {Vec2{0, 0}, Vec2{320, 480}, Vec2{37, 811}, Vec2{600, 120}}) {
        Vec2 back = layer->screenToLayer(layer->layerToScreen(p));
        EXPECT_NEAR(back.x, p.x, 0.05) << p.x << "," << p.y;
        EXPECT_NEAR(back.y, p.y, 0.05) << p.x << "," << p.y;
    }
    // A touch on the tilted picture lands on the child that is drawn there.
    auto b = Button::create("b.png");
    b->setSize({80, 80});
    b->setPosition(320, 600);
    layer->addChild(b);
    int clicks = 0;
    b->addClickEventListener([&](Widget*) { ++clicks; });
    Vec2 seen = b->convertToScreenSpace({40, 40});
    tap(seen);
    EXPECT_EQ(clicks, 1);
    tap({320, 600});  // where it would be without the tilt
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, CountToShowsTheValueAtKeyTimes) {
    auto label = Label::createWithSystemFont("", 20);
    scene->addChild(label);
    label->runAction(CountTo::create(10, 10, 0));
    frames(1, 0.f);
    EXPECT_EQ(label->getString(), "10");
    frames(1, 0.5f);
    EXPECT_EQ(label->getString(), "10");  // counting down: a value shows until it is reached
    frames(1, 0.5f);
    EXPECT_EQ(label->getString(), "9");
    frames(1, 4.25f);
    EXPECT_EQ(label->getString(), "5");
    frames(1, 5.25f);
    EXPECT_EQ(label->getString(), "0");

    auto clock = Text::create("", "", 20);
    scene->addChild(clock);
    clock->runAction(CountTo::create(2, 3725, 3723, CountTo::Format::Clock));
    frames(1, 0.f);
    EXPECT_EQ(clock->getString(), "01:02:05");
    frames(1, 1.f);
    EXPECT_EQ(clock->getString(), "01:02:04");
    frames(1, 1.f);
    EXPECT_EQ(clock->getString(), "01:02:03");
    EXPECT_EQ(CountTo::formatValue(59, CountTo::Format::Clock, true), "00:59");
    EXPECT_EQ(CountTo::formatValue(-4, CountTo::Format::Clock, false), "00:00:00");

    auto up = Label::createWithSystemFont("", 20);
    scene->addChild(up);
    up->runAction(CountTo::create(1, 0, 100));
    frames(1, 0.f);
    frames(1, 0.505f);
    EXPECT_EQ(up->getString(), "50");
}

TEST_F(UiTest, DrawNodeAndProgressTimerShapes) {
    auto d = DrawNode::create();
    d->drawSegment({0, 0}, {100, 0}, 2, {255, 0, 0, 255});
    d->drawSolidPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {0, 255, 0, 255});
    d->drawDot({5, 5}, 3, {0, 0, 255, 255});
    EXPECT_EQ(d->triangleCount(), 2u + 2u + 16u);
    scene->addChild(d);
    null->setRecording(true);
    director().drawScene();
    EXPECT_EQ(null->submitted().size(), 20u);

    auto bar = ProgressTimer::create(Sprite::create("hp.png", {200, 20}));
    bar->setType(ProgressTimer::Type::Bar);
    bar->setPercentage(25);
    float maxX = 0;
    for (auto& t : bar->shownTriangles())
        for (auto& p : t) maxX = std::max(maxX, p.x);
    EXPECT_FLOAT_EQ(maxX, 50);

    auto radial = ProgressTimer::create(Sprite::create("cd.png", {100, 100}));
    radial->setPercentage(25);  // the top-right quarter, clockwise from twelve
    for (auto& t : radial->shownTriangles())
        for (auto& p : t) {
            EXPECT_GE(p.x, 49.99f);
            EXPECT_GE(p.y, 49.99f);
        }
    radial->setPercentage(0);
    EXPECT_TRUE(radial->shownTriangles().empty());
}

TEST_F(UiTest, SkeletonFigurePlaysNamedAnimationsWithEndEvents) {
    auto fig = SkeletonFigure::create("tank_gold", {{"fire", 0.5f}, {"idle", 2.f}});
    scene->addChild(fig);
    std::vector<std::string> seen;
    fig->setEventListener([&](SkeletonFigure*, int track, const std::string& a, SkeletonFigure::EventType t) {
        static const char* names[] = {"start", "end", "complete"};
        seen.push_back(std::to_string(track) + ":" + a + ":" + names[static_cast<int>(t)]);
    });
    fig->setAnimation(0, "fire", false);
    fig->setAnimation(1, "idle", true);
    frames(29);
    EXPECT_EQ(seen.size(), 2u);
    frames(2);
    EXPECT_EQ(seen.back(), "0:fire:end");
    EXPECT_EQ(fig->getCurrent(0), nullptr);
    fig->setTimeScale(2);
    frames(45);  // 1.5 s of figure time: idle has looped once (0.5 + 1.5 > 2)
    EXPECT_EQ(seen.back(), "1:idle:complete");
    ASSERT_NE(fig->getCurrent(1), nullptr);
    EXPECT_TRUE(fig->getCurrent(1)->loop);
}

TEST_F(UiTest, ParticleSystemRunsForItsDurationThenFinishes) {
    auto p = ParticleSystem::create("spark", 0.5f);
    p->setEmissionRate(60);
    p->setLife(0.25f);
    p->setAutoRemoveOnFinish(true);
    bool finished = false;
    p->setFinishedCallback([&](ParticleSystem* s) {
        finished = true;
        EXPECT_EQ(s->getSystemName(), "spark");
    });
    scene->addChild(p);
    frames(15);
    EXPECT_TRUE(p->isActive());
    EXPECT_NEAR(static_cast<double>(p->particleCount()), 15, 1);
    frames(16);
    EXPECT_FALSE(p->isActive());
    EXPECT_FALSE(finished);
    frames(20);
    EXPECT_TRUE(finished);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(UiTest, VideoCompletesAfterItsLengthOrAtOnceWhenMissing) {
    testsupport::TempDir dir;
    dir.write("intro.mp4", "not really a video");
    dir.write("intro.mp4.len", "1.5");
    FileUtils::instance().addSearchPath(dir.str());
    auto v = VideoPlayer::create();
    scene->addChild(v);
    std::vector<VideoPlayer::EventType> seen;
    v->addEventListener([&](VideoPlayer*, VideoPlayer::EventType t) { seen.push_back(t); });
    v->setFileName("intro.mp4");
    v->play();
    frames(60);
    EXPECT_TRUE(v->isPlaying());
    frames(31);
    EXPECT_FALSE(v->isPlaying());
    using E = VideoPlayer::EventType;
    EXPECT_EQ(seen, (std::vector<E>{E::Playing, E::Completed}));

    seen.clear();
    v->play();
    v->stop();
    EXPECT_EQ(seen, (std::vector<E>{E::Playing, E::Stopped}));

    seen.clear();
    LogCapture logs;
    v->setFileName("gone.mp4");
    v->play();
    EXPECT_EQ(seen, (std::vector<E>{E::Completed}));
    EXPECT_TRUE(logs.contains("gone.mp4"));
}

// Run by CTest after the client drew the gallery (see CMakeLists.txt): the focus hole shows the light
// panel inside and the dim overlay outside.
TEST(GalleryFile, ClientScreenshotShowsTheFocusHole) {
    const char* file = std::getenv("KORVANE_GALLERY_SHOT");
    if (!file) GTEST_SKIP() << "only with the client's screenshot";
    SDL_Surface* s = IMG_Load(file);
    ASSERT_NE(s, nullptr);
    // pnlFocus spans x 270..430, y 100..210; the hole is centred at (350, 155), radius 38.
    EXPECT_NEAR(pixel(s, 350, 178).r, 230, 6);  // the panel's own grey, undimmed
    EXPECT_LT(pixel(s, 280, 110).r, 120);
    SDL_FreeSurface(s);
}
