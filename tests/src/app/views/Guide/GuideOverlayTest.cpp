/*
 * Tests the guide's dark overlay with its hole, its tip panel and the hooks that move the guide on
 * or end it, then reads the drawn holes from screenshots. The fixture lays a white background and
 * one button in the view; events records what the button receives and steps counts the moves of
 * the guide. The hooks are shared by all tests, so they are set before each one and cleared after
 * it.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"
#include "src/app/views/Guide/GuideOverlay.h"
#include "tests/src/app/views/ViewsFixture.h"

namespace {

using korvane::GuideOverlay;

class GuideOverlayTest : public viewstest::ViewsTest {
protected:
    std::shared_ptr<engine::ui::Button> target;
    std::vector<engine::ui::TouchEventType> events;
    int steps = 0;

    void SetUp() override {
        viewstest::ViewsTest::SetUp();
        auto bg = engine::ui::Layout::create();
        bg->setContentSize(engine::Director::instance().getVisibleSize());
        // White makes a hole stand out in the screenshots: above 240 inside it, below 80 where the
        // overlay darkens the view.
        bg->setBackgroundColor({255, 255, 255, 255});
        view->addChild(bg);
        target = engine::ui::Button::create();
        target->setSize({100, 100});
        // The position is the button's centre, so it covers x from 150 to 250 and y from 250 to
        // 350.
        target->setPosition(200, 300);
        target->addTouchEventListener([this](engine::ui::Widget*, engine::ui::TouchEventType t) { events.push_back(t); });
        view->addChild(target);
        // The first hook counts the moves of the guide; exitGuide stays empty until a test fills
        // it in.
        GuideOverlay::hooks() = {[this] { ++steps; }, {}};
        step(0);
    }
    void TearDown() override {
        // The step hook captures this, so it must be gone before the fixture is.
        GuideOverlay::hooks() = {};
        viewstest::ViewsTest::TearDown();
    }
    static void touch(engine::TouchPhase phase, engine::Vec2 at) {
        // Sends a single phase, so a test can look at what has happened between press and release.
        engine::Director::instance().getEventDispatcher().dispatchTouches(phase, {{0, at}});
    }
    int overlays() const {
        int n = 0;
        // Each comparison adds 0 or 1, which gives the number of overlays among the view's direct
        // children.
        for (auto& c : view->getChildren()) n += c->getName() == GuideOverlay::kFocusName;
        return n;
    }
};

TEST_F(GuideOverlayTest, FocusBoxGrowsToSixtySixAboutItsCentre) {
    // The shorter side, 30, grows to 66, a factor of 2.2, and the height follows from 80 to 176.
    // The centre stays at (15, 40).
    engine::Rect small = GuideOverlay::enlarge({{0, 0}, {30, 80}});
    EXPECT_FLOAT_EQ(small.size.width, 66);
    EXPECT_FLOAT_EQ(small.size.height, 176);
    EXPECT_FLOAT_EQ(small.origin.x + small.size.width / 2, 15);
    EXPECT_FLOAT_EQ(small.origin.y + small.size.height / 2, 40);
    // Both sides are above 66 already, so the size is left alone.
    engine::Rect big = GuideOverlay::enlarge({{5, 5}, {100, 120}});
    EXPECT_EQ(big.size, engine::Size(100, 120));
    // From the widget: its box in the parent, taken to screen.
    engine::Rect fromWidget = GuideOverlay::focusBox(*target, std::nullopt);
    // The button's centre is (200, 300) and its size 100, so its corner lies at 200 - 50 = 150 and
    // 300 - 50 = 250.
    EXPECT_FLOAT_EQ(fromWidget.origin.x, 150);
    EXPECT_FLOAT_EQ(fromWidget.origin.y, 250);
}

TEST_F(GuideOverlayTest, CircleNeverGrowsBeyondFourTimesAndOnlyOneOverlay) {
    // The box's centre is (600, 600), which is where centreY comes from. Its half side is 500, far
    // more than the circle may reach.
    auto overlay = GuideOverlay::showFocusOn(target.get(), false, engine::Rect{{100, 100}, {1000, 1000}});
    ASSERT_NE(overlay, nullptr);
    auto arrow = overlay->getChildByName("arrow");
    const float centreY = 600;
    // The arrow touches the circle's edge, so its distance from the centre less half its own
    // height is the radius. At four times 100 across, that is 200.
    const float gap = std::abs(arrow->getPosition().y - centreY) - arrow->getContentSize().height / 2;
    EXPECT_NEAR(gap, 4 * 100 / 2.f, 0.01);
    // While one overlay is up, a second request returns null and leaves the first in place.
    EXPECT_EQ(GuideOverlay::showFocusOn(target.get(), true), nullptr);
    EXPECT_EQ(overlays(), 1);
    GuideOverlay::removeFocusLayer();
    EXPECT_EQ(overlays(), 0);
}

TEST_F(GuideOverlayTest, TapInTheHoleReachesTheControlBeneathBeforeTheFingerLifts) {
    // The flag picks the hole's shape: true for a rectangle, false for a circle.
    GuideOverlay::showFocusOn(target.get(), true);
    step(0);
    // Outside the hole: taken by the overlay, nothing happens.
    touch(engine::TouchPhase::Began, {500, 600});
    touch(engine::TouchPhase::Ended, {500, 600});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(steps, 0);
    touch(engine::TouchPhase::Began, {210, 310});
    // The guide has moved on at the press already. The overlay hands the button a full tap, Began
    // and Ended, before the finger lifts.
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(events, (std::vector<engine::ui::TouchEventType>{engine::ui::TouchEventType::Began,
                                                                engine::ui::TouchEventType::Ended}));
    touch(engine::TouchPhase::Ended, {210, 310});
    // Still drawn, no longer blocking.
    EXPECT_EQ(overlays(), 1);
    events.clear();
    // This tap reaches the button itself with its two events, and steps stays at 1 because the
    // overlay no longer takes part.
    tap(*target);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(steps, 1);
}

TEST_F(GuideOverlayTest, SkipRemovesBothOverlaysAndEndsTheChain) {
    int exits = 0;
    // Refers to a local variable; TearDown clears the hook before a later test could call it.
    GuideOverlay::hooks().exitGuide = [&] { ++exits; };
    GuideOverlay::showTipPanel(nullptr, "Tap the factory");
    auto overlay = GuideOverlay::showFocusOn(target.get(), false);
    step(0);
    ASSERT_NE(view->getChildByName(GuideOverlay::kTipsName), nullptr);
    // One tap on the skip button must clear the tip panel as well as the overlay it belongs to.
    tap(*overlay->getChildByName("skipBtn"));
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(overlays(), 0);
    EXPECT_EQ(view->getChildByName(GuideOverlay::kTipsName), nullptr);
}

TEST_F(GuideOverlayTest, TipPanelTakesTouchesAndMovesTheChainOn) {
    auto panel = GuideOverlay::showTipPanel(nullptr, "Hello");
    step(0);
    // The point lies on the button, but the panel takes the touch: the guide moves on and the
    // button gets nothing.
    tapAt({210, 310});
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(events.empty());
    GuideOverlay::removeTipsPanel();
    EXPECT_EQ(view->getChildByName(GuideOverlay::kTipsName), nullptr);
}

// Reads pixels of a headless screenshot in design units (y up).
class Shot {
public:
    // Converts the picture to RGBA32, so that a pixel is four bytes with red first. When the file
    // can't be loaded s_ stays null, and ok() must be asked before pixels are read.
    explicit Shot(const std::string& file) {
        SDL_Surface* loaded = IMG_Load(file.c_str());
        if (loaded) {
            s_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Shot() {
        if (s_) SDL_FreeSurface(s_);
    }
    // The destructor frees the surface, so a copy would free it a second time.
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;
    bool ok() const { return s_ != nullptr; }
    int brightness(engine::Vec2 at, float designHeight) const {
        float k = static_cast<float>(s_->h) / designHeight;
        // Scales design units to pixels and turns y over, since rows count from the top. With a
        // picture half as high as the design, 568 rows for 1136 units, y = 300 gives row 567 - 150
        // = 417.
        int x = static_cast<int>(at.x * k), y = s_->h - 1 - static_cast<int>(at.y * k);
        auto* p = static_cast<std::uint8_t*>(s_->pixels) + y * s_->pitch + x * 4;
        // Red alone will do, because the points compared are either white or dark.
        return p[0];
    }

private:
    SDL_Surface* s_ = nullptr;
};

TEST_F(GuideOverlayTest, HolesShowInAHeadlessScreenshot) {
    engine::SdlRenderer::Options o;
    o.headless = true;
    std::shared_ptr<engine::SdlRenderer> r = engine::SdlRenderer::create(o);
    ASSERT_NE(r, nullptr);
    engine::Director::instance().setRenderer(r);
    const float h = engine::Director::instance().getVisibleSize().height;
    // Without the variable the pictures go to the current folder.
    const char* dir = std::getenv("KORVANE_SHOT_DIR");
    auto shoot = [&](const std::string& name) {
        const std::string file = (std::filesystem::path(dir ? dir : ".") / name).string();
        // This is only a request; the step that follows draws the frame and saves it, so the
        // result can't be checked before that step.
        r->requestScreenshot(file);
        step(0.016f);
        EXPECT_TRUE(r->lastScreenshotOk());
        return file;
    };

    GuideOverlay::showFocusOn(target.get(), true);  // the 100 x 100 box at (150, 250)
    {
        Shot shot(shoot("guide_focus_rect.png"));
        ASSERT_TRUE(shot.ok());
        EXPECT_GT(shot.brightness({200, 300}, h), 240);  // the hole's centre
        // Three units in from the corner at (150, 250), so it is bright only if the hole is a
        // rectangle.
        EXPECT_GT(shot.brightness({153, 253}, h), 240);  // a corner of the rectangle
        EXPECT_LT(shot.brightness({500, 700}, h), 80);   // dark elsewhere
        EXPECT_LT(shot.brightness({140, 300}, h), 80);   // just left of the hole
    }
    GuideOverlay::removeFocusLayer();
    GuideOverlay::showFocusOn(target.get(), false);
    {
        Shot shot(shoot("guide_focus_circle.png"));
        ASSERT_TRUE(shot.ok());
        EXPECT_GT(shot.brightness({200, 300}, h), 240);
        EXPECT_GT(shot.brightness({200, 345}, h), 240);  // inside the circle, near its top
        // 45 units from the centre both ways make a distance of about 64, while the bright point
        // above is 45 away. The circle's edge lies between the two.
        EXPECT_LT(shot.brightness({155, 255}, h), 80);   // the box corner lies outside the circle
    }
    // Lets the director drop the renderer set above, so later tests don't draw through it.
    engine::Director::instance().reset();
}

}  // namespace
