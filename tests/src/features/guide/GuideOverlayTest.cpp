/*
 * Exercises the guide overlays on a scene with a white background and one 100 x 100 button,
 * checking where touches end up, which chain moves on and what is drawn. The fixture plugs
 * counting lambdas into the static GuideOverlay hooks, so a test shows an overlay, sends touches
 * through the Director's dispatcher and then reads the counters and the events the button
 * recorded. Because hooks and callback slot are static, they are emptied after each test. The last
 * three tests install a headless renderer and reset the Director at the end; two of them read
 * pixels back through Shot, the third compares layout boxes.
 */
#include <gtest/gtest.h>

#include "support/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Standins.h"
#include "engine/ui/Widgets.h"
#include "src/features/guide/GuideOverlay.h"
#include "src/features/guide/GuideSteps.h"
#include "src/features/guide/GuideView.h"
#include "engine/platform/FileUtils.h"
#include "src/core/app/Startup.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::GuideOverlay;

// The base fixture supplies the view, the scene and the step, advance and tap helpers; this class
// adds the button that guides point at and the counters that tell the helper's chain from the
// world guide's chain.
class GuideOverlayTest : public viewstest::ViewsTest {
protected:
    // Centred on (200, 300), so its box runs from (150, 250) to (250, 350). The touch points, hole
    // positions and pixel samples below are derived from this box.
    std::shared_ptr<engine::ui::Button> target;
    // Touches that reached the button, in order. An empty list after a touch on the button's place
    // means the overlay kept it.
    std::vector<engine::ui::TouchEventType> events;
    // Counts calls of the helper's step hook; the novice, world and style 3 tests use it to show
    // that their overlays leave that chain alone.
    int steps = 0;
    int worldSteps = 0, worldSkips = 0;

    // The base SetUp has to come first, since the background and the button are added to its view.
    void SetUp() override {
        viewstest::ViewsTest::SetUp();
        auto bg = engine::ui::Layout::create();
        bg->setContentSize(engine::Director::instance().getVisibleSize());
        // White makes the screenshots readable: an uncovered pixel has a brightness near 255, and
        // whatever a mask or rim covers falls below it.
        bg->setBackgroundColor({255, 255, 255, 255});
        view->addChild(bg);
        target = engine::ui::Button::create();
        target->setSize({100, 100});
        target->setPosition(200, 300);
        target->addTouchEventListener(
            [this](engine::ui::Widget*, engine::ui::TouchEventType t) { events.push_back(t); });
        view->addChild(target);
        // The hooks are filled by position: helper step, an empty slot, world step, world skip.
        // The lambdas capture this, so they must not outlive the fixture.
        GuideOverlay::hooks() = {[this] { ++steps; }, {}, [this] { ++worldSteps; }, [this] { ++worldSkips; }};
        step(0);
    }
    // Empties the static slots before the fixture is destroyed; otherwise they would keep lambdas
    // pointing at a dead fixture, or at the locals of a finished test body.
    void TearDown() override {
        GuideOverlay::hooks() = {};
        GuideOverlay::noviceShowFocusOnCallback() = nullptr;
        viewstest::ViewsTest::TearDown();
    }
    // Sends a single phase for finger 0, so that a test can look at the state between Began and
    // Ended.
    static void touch(engine::TouchPhase phase, engine::Vec2 at) {
        engine::Director::instance().getEventDispatcher().dispatchTouches(phase, {{0, at}});
    }
    // Looks only at direct children of the view. Novice overlays hang on the scene and are
    // therefore not counted here.
    int overlays() const {
        int n = 0;
        for (auto& c : view->getChildren()) n += c->getName() == GuideOverlay::kFocusName;
        return n;
    }
};

TEST_F(GuideOverlayTest, FocusBoxGrowsToSixtySixAboutItsCentre) {
    // The shorter side is raised to 66 and the other keeps the proportion: 66 / 30 = 2.2 and 80 *
    // 2.2 = 176. The centre stays at (15, 40), which puts the origin at (-18, -48).
    engine::Rect small = GuideOverlay::enlarge({{0, 0}, {30, 80}});
    EXPECT_FLOAT_EQ(small.size.width, 66);
    EXPECT_FLOAT_EQ(small.size.height, 176);
    EXPECT_FLOAT_EQ(small.origin.x + small.size.width / 2, 15);
    EXPECT_FLOAT_EQ(small.origin.y + small.size.height / 2, 40);
    // Both sides already exceed 66, so the size is left as it is.
    engine::Rect big = GuideOverlay::enlarge({{5, 5}, {100, 120}});
    EXPECT_EQ(big.size, engine::Size(100, 120));
    // From the widget: its box in the parent, taken to screen.
    engine::Rect fromWidget = GuideOverlay::focusBox(*target, std::nullopt);
    // The button's centre less half its size: 200 - 50 = 150, and below it 300 - 50 = 250.
    EXPECT_FLOAT_EQ(fromWidget.origin.x, 150);
    EXPECT_FLOAT_EQ(fromWidget.origin.y, 250);
}

TEST_F(GuideOverlayTest, CircleNeverGrowsBeyondFourTimesAndOnlyOneOverlay) {
    // The explicit box replaces the widget's own. Its centre is 100 + 1000 / 2 = 600 on both axes,
    // which is where centreY comes from.
    auto overlay = GuideOverlay::showFocusOn(target.get(), false, engine::Rect{{100, 100}, {1000, 1000}});
    ASSERT_NE(overlay, nullptr);
    auto arrow = overlay->getChildByName("arrow");
    const float centreY = 600;
    // The arrow's near edge stands in for the circle's rim: distance between the centres less half
    // the arrow's height.
    const float gap = std::abs(arrow->getPosition().y - centreY) - arrow->getContentSize().height / 2;
    // The limit gives a radius of 4 * 100 / 2 = 200, although half the requested box would be 500.
    EXPECT_NEAR(gap, 4 * 100 / 2.f, 0.01);
    // While an overlay is up, a second request returns null and leaves the first in place, even
    // when it asks for the other hole shape.
    EXPECT_EQ(GuideOverlay::showFocusOn(target.get(), true), nullptr);
    EXPECT_EQ(overlays(), 1);
    GuideOverlay::removeFocusLayer();
    EXPECT_EQ(overlays(), 0);
}

TEST_F(GuideOverlayTest, TapInTheHoleReachesTheControlBeneathBeforeTheFingerLifts) {
    GuideOverlay::showFocusOn(target.get(), true);
    step(0);
    // Outside the hole: taken by the overlay, nothing happens.
    touch(engine::TouchPhase::Began, {500, 600});
    touch(engine::TouchPhase::Ended, {500, 600});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(steps, 0);
    // (210, 310) lies inside the button's box. Began alone must already deliver the whole press to
    // the button and advance the chain once.
    touch(engine::TouchPhase::Began, {210, 310});
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(events, (std::vector<engine::ui::TouchEventType>{engine::ui::TouchEventType::Began,
                                                               engine::ui::TouchEventType::Ended}));
    touch(engine::TouchPhase::Ended, {210, 310});
    // Still drawn, no longer blocking.
    EXPECT_EQ(overlays(), 1);
    // Cleared so that the two events expected next can only come from the second tap, which passes
    // through without advancing the chain again.
    events.clear();
    tap(*target);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(steps, 1);
}

TEST_F(GuideOverlayTest, SkipRemovesBothOverlaysAndEndsTheChain) {
    int exits = 0;
    // Captures a local by reference; this is sound because TearDown empties the hooks before
    // another test can call it.
    GuideOverlay::hooks().exitGuide = [&] { ++exits; };
    GuideOverlay::showTipPanel(nullptr, "Tap the factory");
    // The limit of one overlay does not count the tip panel, so both can be up together.
    auto overlay = GuideOverlay::showFocusOn(target.get(), false);
    step(0);
    ASSERT_NE(view->getChildByName(GuideOverlay::kTipsName), nullptr);
    // The button belongs to the focus overlay, yet pressing it must take the tip panel away as
    // well.
    tap(*overlay->getChildByName("skipBtn"));
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(overlays(), 0);
    EXPECT_EQ(view->getChildByName(GuideOverlay::kTipsName), nullptr);
}

TEST_F(GuideOverlayTest, TipPanelTakesTouchesAndMovesTheChainOn) {
    auto panel = GuideOverlay::showTipPanel(nullptr, "Hello");
    step(0);
    // The point is over the button, so the empty event list shows that the panel held the touch
    // back.
    tapAt({210, 310});
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(events.empty());
    GuideOverlay::removeTipsPanel();
    EXPECT_EQ(view->getChildByName(GuideOverlay::kTipsName), nullptr);
}

TEST_F(GuideOverlayTest, TipPanelSpeaksWithTheSecretaryFigure) {
    auto panel = GuideOverlay::showTipPanel(nullptr, "Hello");
    auto icon = panel->findChildByName("icon");
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->getChildren().size(), 1u);
    auto figure = std::dynamic_pointer_cast<engine::ui::SkeletonFigure>(icon->getChildren()[0]);
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->getFigureName(), "eff_UI_Main_nvmishu");  // character 3
    EXPECT_FLOAT_EQ(figure->getScale(), 1.2f);
    // Anchored at the bottom centre and placed at half the icon's width, the figure stands upright
    // in the middle of the icon.
    EXPECT_EQ(figure->getAnchorPoint(), engine::Vec2(0.5f, 0));
    EXPECT_FLOAT_EQ(figure->getPosition().x, icon->getContentSize().width / 2);
    // Time is run on before track 0 is read, so the check is on the animation the figure settles
    // into.
    advance(3);
    ASSERT_NE(figure->getCurrent(0), nullptr);
    EXPECT_EQ(figure->getCurrent(0)->animation, "Loop");
    EXPECT_TRUE(figure->getCurrent(0)->loop);
}

TEST_F(GuideOverlayTest, NoviceNoteSitsByTheHolesHeight) {
    const float h = 960, half = h / 2;
    struct Case {
        float holeY, noteY;
    };
    // With half = 480, a hole from 384 to 576 inclusive puts the note at 720. A higher hole, such
    // as 580.8, sends it down to 336; a lower one, such as 379.2, sends it up to 624.
    for (Case c : {Case{half, 1.5f * half}, Case{0.8f * half, 1.5f * half}, Case{1.2f * half, 1.5f * half},
                   Case{1.21f * half, 0.7f * half}, Case{0.79f * half, 1.3f * half}, Case{50, 1.3f * half}})
        EXPECT_FLOAT_EQ(GuideOverlay::noviceNoteY(c.holeY, h), c.noteY) << c.holeY;
    // Style 3 has no middle band: from 480 upwards the note goes to 336, and at 479 it already
    // goes to 624.
    EXPECT_FLOAT_EQ(GuideOverlay::style3NoteY(half, h), 0.7f * half);
    EXPECT_FLOAT_EQ(GuideOverlay::style3NoteY(half - 1, h), 1.3f * half);
}

TEST_F(GuideOverlayTest, NoviceOverlayIsLighterWithItsNoteOnTheRunningScene) {
    auto overlay = GuideOverlay::noviceShowFocusOn(target.get(), "Find her", std::nullopt, true);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getParent(), &scene());  // not the scene view
    EXPECT_EQ(overlays(), 0);
    auto mask = std::dynamic_pointer_cast<engine::ui::Layout>(overlay->findChildByName("mask"));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->getBackgroundColor().a, GuideOverlay::kNoviceAlpha);
    EXPECT_FLOAT_EQ(overlay->getChildByName("arrow")->getPosition().x, 560);
    auto note = overlay->getChildByName("GuideNote1Node");
    ASSERT_NE(note, nullptr);
    // The hole (centre y 300) lies below the middle of the screen: the note goes above.
    EXPECT_FLOAT_EQ(note->getPosition().y, GuideOverlay::noviceNoteY(300, scene().getContentSize().height));
    EXPECT_NE(note->findChildByName("noteText"), nullptr);
    // The novice overlay also refuses a second request while one is showing, whatever the new text
    // says.
    EXPECT_EQ(GuideOverlay::noviceShowFocusOn(target.get(), "again"), nullptr);
    GuideOverlay::noviceRemoveFocusLayer();
    EXPECT_EQ(scene().getChildByName(GuideOverlay::kFocusName), nullptr);
}

TEST_F(GuideOverlayTest, NoviceHoleRunsItsOneShotCallbackInsteadOfTheTap) {
    int callbacks = 0;
    GuideOverlay::noviceShowFocusOnCallback() = [&] { ++callbacks; };
    GuideOverlay::noviceShowFocusOn(target.get(), "", 700.f);
    step(0);
    touch(engine::TouchPhase::Began, {500, 800});  // outside: nothing
    touch(engine::TouchPhase::Ended, {500, 800});
    EXPECT_EQ(callbacks + worldSteps, 0);
    // The hole's centre. The waiting callback takes the place of the button's press, while the
    // world chain still moves on by one.
    touch(engine::TouchPhase::Began, {200, 300});
    touch(engine::TouchPhase::Ended, {200, 300});
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(worldSteps, 1);
    // The slot is emptied once it has run, which is why the second overlay below falls back to
    // passing the tap on.
    EXPECT_FALSE(GuideOverlay::noviceShowFocusOnCallback());
    EXPECT_EQ(steps, 0);  // the little helper's chain is not touched

    // Without a callback the tap reaches the control; told not to, the older tutorial stays.
    GuideOverlay::noviceRemoveFocusLayer();
    GuideOverlay::noviceShowFocusOn(target.get(), "", std::nullopt, false, true);
    step(0);
    touch(engine::TouchPhase::Began, {200, 300});
    // As with the helper's overlay, Began and Ended both arrive before the finger is lifted.
    EXPECT_EQ(events.size(), 2u);
    touch(engine::TouchPhase::Ended, {200, 300});
    // Still 1 from the first overlay: the final argument of the second call kept this press from
    // advancing the chain.
    EXPECT_EQ(worldSteps, 1);
    tap(*scene().getChildByName(GuideOverlay::kFocusName)->getChildByName("skipBtn"));
    EXPECT_EQ(worldSkips, 1);
    EXPECT_EQ(scene().getChildByName(GuideOverlay::kFocusName), nullptr);
}

TEST_F(GuideOverlayTest, WorldTipPanelLivesUnderTheGuideRoot) {
    auto panel = GuideOverlay::noviceWorldGuideShowTipPanel(nullptr, "March here", 600.f);
    ASSERT_NE(panel, nullptr);
    auto root = scene().getChildByName(GuideOverlay::kGuideRootName);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getLocalZOrder(), GuideOverlay::kGuideRootZOrder);
    EXPECT_EQ(panel->getParent(), root.get());
    EXPECT_EQ(panel->getOpacity(), GuideOverlay::kNoviceAlpha);
    EXPECT_FLOAT_EQ(panel->getChildByName("GuideNote1Node")->getPosition().y, 600);
    // A second panel reuses the root.
    GuideOverlay::noviceWorldGuideShowTipPanel(nullptr, "");
    int roots = 0;
    for (auto& c : scene().getChildren()) roots += c->getName() == GuideOverlay::kGuideRootName;
    EXPECT_EQ(roots, 1);
    step(0);
    tapAt({320, 850});
    EXPECT_EQ(worldSteps, 1);
    tap(*panel->getChildByName("skipBtn"));
    EXPECT_EQ(worldSkips, 1);
    // Pressing skip must not count as a tap on the panel behind the button too.
    EXPECT_EQ(worldSteps, 1);
    EXPECT_TRUE(events.empty());
    GuideOverlay::noviceWorldGuideRemoveTipsPanel();
    // Removal may be called repeatedly; after both calls the root must hold no panel.
    GuideOverlay::noviceWorldGuideRemoveTipsPanel();
    EXPECT_TRUE(root->getChildren().empty());
}

TEST_F(GuideOverlayTest, StyleThreeRingTurnsOverTheWidget) {
    int taps = 0, skips = 0;
    // This panel reports to the two callbacks passed in rather than to the shared hooks, which is
    // why all three hook counters must stay at zero below.
    auto panel = GuideOverlay::showGuidePanelStyle3(
        target.get(), "Here", [&] { ++taps; }, [&] { ++skips; });
    ASSERT_NE(panel, nullptr);
    auto ring = panel->getChildByName("ring");
    EXPECT_EQ(ring->getPosition(), engine::Vec2(200, 300));
    advance(0.5f);
    // A quarter turn in half a second, or one full turn in two seconds at a steady rate; the
    // tolerance allows for the size of the frame steps.
    EXPECT_NEAR(ring->getRotation(), 90, 0.5);
    // The widget is in the lower half: the note goes higher.
    EXPECT_FLOAT_EQ(panel->getChildByName("GuideNote1Node")->getPosition().y,
                    GuideOverlay::style3NoteY(300, scene().getContentSize().height));
    tapAt({320, 800});
    tap(*panel->getChildByName("skipBtn"));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(skips, 1);
    EXPECT_EQ(worldSteps + worldSkips + steps, 0);
    GuideOverlay::removeGuidePanelStyle3();
    // Only the panel goes; the guide root stays on the scene and is left empty.
    EXPECT_TRUE(scene().getChildByName(GuideOverlay::kGuideRootName)->getChildren().empty());
}

// Reads pixels of a headless screenshot in design units (y up).
class Shot {
public:
    // If the file cannot be loaded, the surface stays null, so ok() has to be checked before
    // brightness() is used.
    explicit Shot(const std::string& file) {
        SDL_Surface* loaded = IMG_Load(file.c_str());
        if (loaded) {
            // RGBA32 fixes the byte order as red, green, blue, alpha on any machine, which lets
            // brightness() read the first byte and step four bytes per pixel.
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
    // Returns the red byte alone, which is enough to tell white from dark. The point must lie
    // within the picture.
    int brightness(engine::Vec2 at, float designHeight) const {
        // One scale serves both axes. For a design height of 960 and a picture 1920 high, k is 2
        // and (200, 300) becomes column 400, row 1919 - 600 = 1319, counted from the top.
        float k = static_cast<float>(s_->h) / designHeight;
        int x = static_cast<int>(at.x * k), y = s_->h - 1 - static_cast<int>(at.y * k);
        // Rows are stepped by pitch, since a surface may pad them beyond width * 4 bytes.
        auto* p = static_cast<std::uint8_t*>(s_->pixels) + y * s_->pitch + x * 4;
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
    engine::FileUtils::instance().addSearchPath((testsupport::sourceDir() / "res/UI").string() + "/");
    korvane::buildTextureIndex();
    const float h = engine::Director::instance().getVisibleSize().height;
    auto shoot = [&](const std::string& name) {
        // A short frame is stepped inside the shot so that the overlay just added is drawn into
        // the picture.
        const std::string file = testsupport::shootFrame(*r, name, [&] { step(0.016f); });
        EXPECT_FALSE(file.empty());
        return file;
    };

    GuideOverlay::showFocusOn(target.get(), true);  // the 100 x 100 box at (150, 250)
    {
        Shot shot(shoot("guide_focus_rect.png"));
        ASSERT_TRUE(shot.ok());
        EXPECT_GT(shot.brightness({200, 300}, h), 240);  // the hole's centre
        // Three units in from the box's corner at (150, 250): bright only if the hole is a
        // rectangle.
        EXPECT_GT(shot.brightness({153, 253}, h), 240);  // a corner of the rectangle
        EXPECT_LT(shot.brightness({500, 700}, h), 80);   // dark elsewhere
        EXPECT_LT(shot.brightness({140, 300}, h), 80);   // just left of the hole
    }
    // Needed before the next request, which would return null while this overlay is still up.
    GuideOverlay::removeFocusLayer();
    GuideOverlay::showFocusOn(target.get(), false);
    {
        Shot shot(shoot("guide_focus_circle.png"));
        ASSERT_TRUE(shot.ok());
        EXPECT_GT(shot.brightness({200, 300}, h), 240);
        EXPECT_GT(shot.brightness({200, 345}, h), 240);  // inside the circle, near its top
        // The point is 45 units from the centre on both axes, about 64 away in a straight line,
        // whereas the bright point above is only 45 away.
        EXPECT_LT(shot.brightness({155, 255}, h), 80);   // the box corner lies outside the circle
    }
    engine::Director::instance().reset();
}

// The guides' outlines mark what lies under them: the rectangle step's outline and the alert frame draw their
// rims, and what they surround stays in sight.
TEST_F(GuideOverlayTest, OutlinesLeaveWhatTheyMarkInSight) {
    engine::SdlRenderer::Options o;
    o.headless = true;
    std::shared_ptr<engine::SdlRenderer> r = engine::SdlRenderer::create(o);
    ASSERT_NE(r, nullptr);
    engine::Director::instance().setRenderer(r);
    engine::FileUtils::instance().addSearchPath((testsupport::sourceDir() / "res/UI").string() + "/");
    korvane::buildTextureIndex();
    const float h = engine::Director::instance().getVisibleSize().height;

    // Spans x 100 to 500 and y 200 to 500, so (300, 350) is its middle and the rim samples at y
    // 203 and x 497 lie three units inside its edges.
    auto rect = korvane::GuideRectangleLayer::create(engine::Rect{{100, 200}, {400, 300}});
    view->addChild(rect);
    {
        Shot shot(testsupport::shootFrame(*r, "guide_outline_rect.png", [&] { step(0.016f); }));
        ASSERT_TRUE(shot.ok());
        EXPECT_GT(shot.brightness({300, 350}, h), 240);  // the middle of what is outlined
        EXPECT_GT(shot.brightness({130, 230}, h), 240);  // just inside the rim
        // The rim only has to differ from the white behind it, hence the limit of 240 rather than
        // the 80 used for a dark mask.
        EXPECT_LT(shot.brightness({300, 203}, h), 240);  // the bottom rim
        EXPECT_LT(shot.brightness({497, 350}, h), 240);  // the right rim
    }
    // Taken away so that its rim cannot darken the samples of the alert frame's picture.
    rect->removeFromParent();

    auto node = korvane::GuideView::create();
    view->addChild(node);
    node->showAlertFrame();
    {
        Shot shot(testsupport::shootFrame(*r, "guide_alert_frame.png", [&] { step(0.016f); }));
        ASSERT_TRUE(shot.ok());
        EXPECT_GT(shot.brightness({320, h / 2}, h), 240);
        EXPECT_GT(shot.brightness({20, 20}, h), 240);
        // Two units from the left edge is on the rim, while the point 20 units in from the corner
        // must still be white.
        EXPECT_LT(shot.brightness({2, h / 2}, h), 240);
    }
    node->removeAlertFrame();
    engine::Director::instance().reset();
}

// The helper's tip panel with a text of three lines: the text wraps within the note, clear of the speaker.
TEST_F(GuideOverlayTest, TipPanelTextWrapsInsideTheNoteBesideTheSpeaker) {
    engine::SdlRenderer::Options o;
    o.headless = true;
    std::shared_ptr<engine::SdlRenderer> r = engine::SdlRenderer::create(o);
    ASSERT_NE(r, nullptr);
    engine::Director::instance().setRenderer(r);
    engine::FileUtils::instance().addSearchPath((testsupport::sourceDir() / "res/UI").string() + "/");
    korvane::buildTextureIndex();
    auto panel = GuideOverlay::showTipPanel(nullptr,
                                            "Tap the Command Centre to see what it needs for its next "
                                            "level; the stronger it is, the more fields you can build on.");
    advance(0.5f);
    auto text = panel->findChildByName("noteText");
    ASSERT_NE(text, nullptr);
    auto note = text->getParent();
    // The box is in the coordinates of the text's parent, the note, so it can be compared directly
    // with zero and the note's own size.
    const auto box = text->getBoundingBox();
    EXPECT_GE(box.origin.x, 0);
    EXPECT_LE(box.maxX(), note->getContentSize().width);
    EXPECT_GE(box.origin.y, 0);
    EXPECT_LE(box.maxY(), note->getContentSize().height);
    auto icon = note->findChildByName("icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(box.intersects(icon->getBoundingBox())) << "the speaker stands over the text";
    // Asserts only that a picture was written; the wrapping itself is proved by the box checks
    // above.
    EXPECT_FALSE(testsupport::shootFrame(*r, "guide_tip_panel.png", [&] { step(0.016f); }).empty());
    GuideOverlay::removeTipsPanel();
    engine::Director::instance().reset();
}

}  // namespace
