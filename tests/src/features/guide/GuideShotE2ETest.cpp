// The guides after a real device login against the test server. The novice guide runs for a player at its
// start. With a player past it who has finished no other guide, "btnBase" switches to the outside view, whose
// first visit starts the guide with the secretary's first dialogue on the guide node; its picture is drawn
// headless.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <set>

#include "tests/e2e/DeviceLogin.h"
#include "engine/render/SdlRenderer.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/guide/GuideManager.h"
#include "src/features/guide/GuideSteps.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/features/game_world/OutSideLayer.h"
#include "src/features/home/HomeLayer.h"
#include "support/Screenshot.h"

namespace {

class GuideShotE2ETest : public e2etest::DeviceLoginTest {
protected:
    testserver::TestServerOptions serverOptions() override {
        auto o = DeviceLoginTest::serverOptions();
        o.scenarioFile = testsupport::sourceDir() / "testserver/scenarios/subguides.json";
        return o;
    }
};

engine::NodePtr guideNode() { return korvane::LayerManager::isGuideNode(); }

// The screen point at the centre of a plot's drawing.
engine::Vec2 plotCentre(const korvane::game_world::OutSideLayer::Plot& plot) {
    const engine::Node* drawing = plot.look ? static_cast<const engine::Node*>(plot.look.get()) : plot.btn.get();
    const auto box = drawing->getBoundingBox();
    return drawing->getParent()->convertToWorldSpace({box.midX(), box.midY()});
}

// The scenario's new player at the novice guide's start: the guide runs as the main scene opens.
class NoviceGuideE2ETest : public e2etest::DeviceLoginTest {
protected:
    testserver::TestServerOptions serverOptions() override {
        auto o = DeviceLoginTest::serverOptions();
        o.scenarioFile = testsupport::sourceDir() / "testserver/scenarios/guide.json";
        return o;
    }
};

TEST_F(NoviceGuideE2ETest, ANewPlayerEntersTheGameIntoTheNoviceGuide) {
    const auto renderer = useHeadlessRenderer();
    ASSERT_NE(renderer, nullptr);
    deviceLoginToHome();
    ASSERT_TRUE(frames([] {
        const auto& manager = korvane::guideManager();
        return manager && manager->runningGuide() && guideNode() != nullptr;
    }));
    EXPECT_EQ(*korvane::guideManager()->runningGuide(), "Novice");
    seconds(1.0f);
    EXPECT_FALSE(testsupport::shootFrame(*renderer, "guide_novice_start.png", [] {
                     engine::Director::instance().step(1.0f / 60);
                 }).empty());
}

TEST_F(GuideShotE2ETest, TheOutsideGuideOpensWithTheSecretarysFirstWords) {
    const auto renderer = useHeadlessRenderer();
    ASSERT_NE(renderer, nullptr);
    deviceLoginToHome();
    ASSERT_TRUE(frames([] { return korvane::guideManager() != nullptr; }));
    seconds(0.5f);
    EXPECT_EQ(guideNode(), nullptr);  // the base view has no guide of its own
    // The start-up popup, closed as a player would.
    korvane::LayerManager::removeLayer("DailyBonusLayer");
    if (auto popup = korvane::LayerManager::getModal("DailyBonusLayer")) popup->removeFromParent();

    auto gw = std::dynamic_pointer_cast<korvane::GameWorldLayer>(korvane::LayerManager::live("GameWorldLayer"));
    ASSERT_NE(gw, nullptr);
    auto display = std::dynamic_pointer_cast<korvane::HomeLayer>(gw->homeLayer);
    ASSERT_NE(display, nullptr);
    ASSERT_NE(display->btnBase, nullptr);
    auto button = std::dynamic_pointer_cast<engine::ui::Widget>(display->btnBase);
    ASSERT_NE(button, nullptr);
    tap(*button);
    ASSERT_NE(guideNode(), nullptr);
    EXPECT_EQ(*korvane::guideManager()->runningGuide(), "OutSide");
    auto dialog = std::dynamic_pointer_cast<korvane::GuideDialogAssembly>(
        guideNode()->getChildByName("GuideDialogAssembly"));
    ASSERT_NE(dialog, nullptr);
    auto label = std::dynamic_pointer_cast<engine::Label>(dialog->label());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), korvane::TT(korvane::txt::guide::CommanderFieldsOutsideBase).text());
    seconds(0.5f);

    const std::string file = testsupport::shootFrame(*renderer, "guide_outside_first_step.png",
                                                     [] { engine::Director::instance().step(1.0f / 60); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    std::set<std::uint32_t> colours;
    const auto* pixels = static_cast<const std::uint32_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; y += 7)
        for (int x = 0; x < rgba->w; x += 7) colours.insert(pixels[y * (rgba->pitch / 4) + x]);
    EXPECT_GT(colours.size(), 50u);  // not blank
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);

    // On to the last step, whose outline marks the resource bar at the top and leaves it in sight. The two
    // outlines before it frame the plots their words name: the silicon plots, then the gem plot.
    std::shared_ptr<korvane::GuideRectangleLayer> last;
    const auto screen = engine::Director::instance().getVisibleSize();
    const engine::Rect onScreen{{0, 0}, screen};
    int areas = 0;
    for (int step = 0; step < 20 && guideNode(); ++step) {
        engine::NodePtr overlay;
        for (const auto& c : guideNode()->getChildren())
            if (std::dynamic_pointer_cast<engine::ui::Layout>(c)) overlay = c;
        ASSERT_NE(overlay, nullptr);
        if (auto rect = std::dynamic_pointer_cast<korvane::GuideRectangleLayer>(overlay)) {
            if (areas == 2) {
                last = rect;
                break;
            }
            ASSERT_TRUE(rect->rect().has_value());
            std::vector<const korvane::game_world::OutSideLayer::Plot*> named;
            if (areas == 0)
                for (const auto& plot : gw->outSideLayer->sis()) named.push_back(&plot);
            else named.push_back(&gw->outSideLayer->gem());
            int seen = 0;
            for (const auto* plot : named) {
                if (!plot->btn->isVisible()) continue;  // not open at this level
                const auto centre = plotCentre(*plot);
                if (!onScreen.containsPoint(centre)) continue;
                ++seen;
                EXPECT_TRUE(rect->rect()->containsPoint(centre))
                    << "area " << areas << ": a plot at (" << centre.x << ", " << centre.y << ") is outside the frame";
            }
            EXPECT_GT(seen, 0) << "area " << areas << " frames no plot in sight";
            // And none of another kind.
            std::vector<const korvane::game_world::OutSideLayer::Plot*> others;
            for (const auto& plot : gw->outSideLayer->fields()) others.push_back(&plot);
            if (areas == 0) others.push_back(&gw->outSideLayer->gem());
            else
                for (const auto& plot : gw->outSideLayer->sis()) others.push_back(&plot);
            for (const auto* plot : others) {
                if (!plot->btn->isVisible()) continue;
                EXPECT_FALSE(rect->rect()->containsPoint(plotCentre(*plot))) << "area " << areas << ": " << plot->name;
            }
            // The words stand clear of the frame.
            if (auto note = rect->textNode() ? rect->textNode()->getChildByName("img") : nullptr) {
                const auto size = note->getContentSize();
                const auto a = note->convertToWorldSpace({0, 0}),
                           b = note->convertToWorldSpace({size.width, size.height});
                const engine::Rect box{{std::min(a.x, b.x), std::min(a.y, b.y)},
                                       {std::abs(b.x - a.x), std::abs(b.y - a.y)}};
                const auto both = box.intersection(*rect->rect());
                EXPECT_FALSE(both.size.width > 0 && both.size.height > 0)
                    << "area " << areas << ": the words cover the frame";
            }
            ++areas;
            // The areas the outlines frame, to look at.
            seconds(0.3f);
            EXPECT_FALSE(testsupport::shootFrame(*renderer, "guide_outside_area" + std::to_string(step) + ".png", [] {
                             engine::Director::instance().step(1.0f / 60);
                         }).empty());
        }
        seconds(0.15f);
        tapAt({320, 480});
        seconds(0.15f);
    }
    ASSERT_NE(last, nullptr);
    ASSERT_TRUE(last->rect().has_value());
    EXPECT_GT(last->rect()->origin.y, screen.height / 2);
    seconds(0.3f);
    EXPECT_FALSE(testsupport::shootFrame(*renderer, "guide_outside_resources.png", [] {
                     engine::Director::instance().step(1.0f / 60);
                 }).empty());
}

}  // namespace
