// The world map's introduction popup: the attack and gathering pictures' turn step by step, resets on tab
// changes, the still third tab, nothing left running once it closes, and its help button starting the world
// tour through the real guide manager over the game world.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/SpriteFrame.h"
#include "src/core/app/Startup.h"
#include "src/features/guide/GuideManager.h"
#include "src/features/guide/GuideSteps.h"
#include "src/features/guide/GuideView.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewHooks.h"
#include "src/features/world_map/PopWorldIntroduce.h"
#include "src/features/world_map/WorldLayerView.h"
#include "src/core/model/Player.h"
#include "tests/src/features/game_world/GameWorldFixture.h"
#include "tests/src/ui/ViewsFixture.h"
#include "support/Screenshot.h"

namespace {

using korvane::LayerManager;
using korvane::PopWorldIntroduce;

bool shows(const engine::Sprite& s, const char* frame) {
    return s.getSpriteFrame() && s.getSpriteFrame() == engine::SpriteFrameCache::instance().getSpriteFrameByName(frame);
}

enum class Seen { Hidden, Fading, Full };

Seen seen(const engine::Sprite& s) {
    if (!s.isVisible() || s.getOpacity() <= 5) return Seen::Hidden;
    return s.getOpacity() >= 250 ? Seen::Full : Seen::Fading;
}

class WorldIntroduceTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        engine::FileUtils::instance().addSearchPath((testsupport::sourceDir() / "res/UI").string() + "/");
        korvane::buildTextureIndex();
        intro = std::dynamic_pointer_cast<PopWorldIntroduce>(LayerManager::createModal("PopWorldIntroduce"));
        ASSERT_NE(intro, nullptr);
        w = intro->child("port")->getContentSize().width / 6;
    }
    engine::Sprite& part(int page, const std::string& name) const {
        auto s = intro->sprite(page, name);
        EXPECT_NE(s, nullptr) << name;
        return *s;
    }
    // The resource icons rising on a page, by where they started: at the target or over the base.
    int icons(int page, float x) const {
        int n = 0;
        for (const auto& c : intro->page(page)->getChildren())
            if (c->getName() == "resource" && std::abs(c->getPosition().x - x) < 1) ++n;
        return n;
    }
    std::vector<engine::Node*> running(int page) const {
        std::vector<engine::Node*> out;
        if (intro->page(page)->getNumberOfRunningActions() > 0) out.push_back(intro->page(page));
        for (const auto& c : intro->page(page)->getChildren())
            if (c->getNumberOfRunningActions() > 0) out.push_back(c.get());
        return out;
    }
    std::shared_ptr<PopWorldIntroduce> intro;
    float w = 0;
};

// One turn sampled in the middle of its steps: take-off 0-1, flight 1-2.5, strike 2.5-3.5, leaving 3.5-4.5,
// plunder 4.5-7.5, return 7.5-11 (fading in, flying home, fading out), gain 11-14; then the next turn.
TEST_F(WorldIntroduceTest, EachTurnRunsItsStepsOnTimeOnTheAttackAndTheGatheringPages) {
    struct Sample {
        float at;
        const char* plane;
        Seen planeSeen;
        float planeX;  // in steps of w: 1 over the base, 5 over the target
        bool marker, booms, struck;
        int iconsAtTarget, iconsAtHome;
    };
    const std::vector<Sample> turn = {
        {0.5f, "plane_group_4.png", Seen::Fading, 1, true, false, false, 0, 0},
        {1.75f, "plane_group_4.png", Seen::Full, 3, true, false, false, 0, 0},
        {3.0f, "plane_group_4.png", Seen::Full, 5, false, true, false, 0, 0},
        {4.0f, "plane_group_4.png", Seen::Fading, 5.25f, false, false, true, 0, 0},
        {4.75f, "plane_group_4.png", Seen::Hidden, 5.5f, false, false, true, 1, 0},
        {5.25f, "plane_group_4.png", Seen::Hidden, 5.5f, false, false, true, 2, 0},
        {8.0f, "plane_group_2.png", Seen::Fading, 5, false, false, true, 0, 0},
        {9.25f, "plane_group_2.png", Seen::Full, 3, false, false, true, 0, 0},
        {10.5f, "plane_group_2.png", Seen::Fading, 1, false, false, true, 0, 0},
        {11.75f, "plane_group_2.png", Seen::Hidden, 1, false, false, true, 0, 2},
        {14.5f, "plane_group_4.png", Seen::Fading, 1, true, false, false, 0, 0},  // the next turn
    };
    struct Page {
        int n;
        const char* button;
        const char* target;
        const char* struck;
    };
    for (const Page& p : {Page{1, "btnAttack", "WorldPlayer02.png", "WorldPlayer01.png"},
                          Page{2, "btnGetResource", "worldIron2.png", "worldIron2.png"}}) {
        SCOPED_TRACE(p.button);
        tap(*intro->child(p.button));
        ASSERT_EQ(intro->currentPage(), p.n);
        float now = 0;
        for (const Sample& s : turn) {
            SCOPED_TRACE(s.at);
            advance(s.at - now);
            now = s.at;
            auto& plane = part(p.n, "plane");
            EXPECT_TRUE(shows(plane, s.plane));
            EXPECT_EQ(seen(plane), s.planeSeen);
            EXPECT_NEAR(plane.getPosition().x / w, s.planeX, 0.1f);
            EXPECT_NEAR(part(p.n, "shadow").getPosition().x, plane.getPosition().x, 0.5f);
            EXPECT_EQ(part(p.n, "marker").isVisible(), s.marker);
            for (const char* b : {"boom1", "boom2", "boom3"}) EXPECT_EQ(part(p.n, b).isVisible(), s.booms) << b;
            EXPECT_TRUE(shows(part(p.n, "target"), s.struck ? p.struck : p.target));
            EXPECT_EQ(icons(p.n, 5 * w), s.iconsAtTarget);
            EXPECT_EQ(icons(p.n, w), s.iconsAtHome);
        }
    }
}

TEST_F(WorldIntroduceTest, TheTakeOffGrowsTheShadowAndTheMarkerPulsesUntilTheStrike) {
    advance(0.25f);
    EXPECT_GT(part(1, "marker").getScale(), 1.05f);
    EXPECT_LT(part(1, "marker").getScale(), 1.3f);
    advance(0.9f);
    EXPECT_NEAR(part(1, "shadow").getScale(), 0.7f, 0.01f);
    EXPECT_GT(part(1, "plane").getPosition().y, part(1, "shadow").getPosition().y);  // the plane climbed
    // The strike shows the blast's frames and hides the marker for the rest of the turn.
    advance(1.5f);
    EXPECT_TRUE(shows(part(1, "boom1"), "bh7.png"));
    EXPECT_FALSE(part(1, "marker").isVisible());
    EXPECT_FALSE(part(1, "boom1").isPlaceholder());
}

TEST_F(WorldIntroduceTest, ATabChangeStartsTheTurnAgainAndLeavesTheHiddenPageStill) {
    advance(5.0f);  // struck, an icon rising
    ASSERT_TRUE(shows(part(1, "target"), "WorldPlayer01.png"));
    tap(*intro->child("btnGetResource"));
    EXPECT_TRUE(running(1).empty());
    EXPECT_EQ(icons(1, 5 * w), 0);
    advance(1.0f);
    tap(*intro->child("btnAttack"));
    EXPECT_TRUE(running(2).empty());
    EXPECT_TRUE(shows(part(1, "target"), "WorldPlayer02.png"));
    EXPECT_EQ(seen(part(1, "plane")), Seen::Hidden);
    EXPECT_NEAR(part(1, "plane").getPosition().x, w, 0.01f);
    EXPECT_TRUE(part(1, "marker").isVisible());
    advance(3.0f);
    EXPECT_TRUE(part(1, "boom1").isVisible());  // the strike comes 2.5 s after the tab, not where it was
    // The cooperation tab is a still picture: nothing moves there, the marker stays at its size.
    tap(*intro->child("btnCooperation"));
    EXPECT_TRUE(running(1).empty());
    advance(2.0f);
    EXPECT_TRUE(running(3).empty());
    EXPECT_EQ(part(3, "marker").getScale(), 1);
    EXPECT_EQ(seen(part(3, "plane")), Seen::Full);
    EXPECT_EQ(intro->sprite(3, "shadow"), nullptr);
}

TEST_F(WorldIntroduceTest, ClosingStopsEveryTimedStep) {
    advance(5.0f);
    ASSERT_FALSE(running(1).empty());
    tap(*intro->child("btnClose"));
    EXPECT_EQ(intro->getParent(), nullptr);
    for (int page = 1; page <= 3; ++page) EXPECT_TRUE(running(page).empty()) << page;
    const auto before = part(1, "plane").getPosition();
    advance(20.0f);
    EXPECT_EQ(part(1, "plane").getPosition(), before);
    EXPECT_TRUE(shows(part(1, "target"), "WorldPlayer01.png"));
}

TEST_F(WorldIntroduceTest, TheStrikeAndTheStillPictureInHeadlessScreenshots) {
    engine::SdlRenderer::Options o;
    o.headless = true;
    std::shared_ptr<engine::SdlRenderer> r = engine::SdlRenderer::create(o);
    ASSERT_NE(r, nullptr);
    engine::Director::instance().setRenderer(r);
    advance(2.6f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "world_introduce_strike.png", [] { step(0.016f); }).empty());
    tap(*intro->child("btnCooperation"));
    EXPECT_FALSE(testsupport::shootFrame(*r, "world_introduce_still.png", [] { step(0.016f); }).empty());
}

// The help button over the game world, for a player who has done the tour (the first visit starts it by
// itself): the popup goes first, then the real guide manager runs the tour again from its first step, which
// takes the map to the player's base.
class WorldIntroduceHelpTest : public gameworldtest::GameWorldTest {
protected:
    void TearDown() override {
        korvane::guideManager().reset();
        korvane::WorldGuideMap::instance() = {};
        GameWorldTest::TearDown();
    }
};

TEST_F(WorldIntroduceHelpTest, HelpClosesThePopupAndStartsTheWorldTour) {
    auto c = record(13);
    c->set_cid(42);
    c->set_basex(312);
    c->set_basey(325);
    c->mutable_subguidestats()->add_values(18);  // the world tour is done
    enter(c);
    korvane::guideManager() = korvane::GuideManager::create(1);
    LayerManager::changeScene(korvane::SceneType::kWorld);
    ASSERT_EQ(LayerManager::isGuideNode(), nullptr);
    auto hud = std::dynamic_pointer_cast<korvane::ViewBase>(world->homeLayer);
    ASSERT_NE(hud, nullptr);
    auto button = hud->child("btnWorldIntroduce");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    tap(*button);
    auto intro = std::dynamic_pointer_cast<PopWorldIntroduce>(LayerManager::getModal("PopWorldIntroduce"));
    ASSERT_NE(intro, nullptr);
    world->worldLayer->gotoTile(40, 41);
    bool goneFirst = false;
    auto& hooks = korvane::ViewHooks::instance();
    auto real = hooks.startGuide;
    ASSERT_TRUE(real);
    hooks.startGuide = [&](const std::string& name, bool replay) {
        goneFirst = intro->getParent() == nullptr;
        real(name, replay);
    };
    tap(*intro->child("btnHelp"));
    EXPECT_TRUE(goneFirst);
    EXPECT_EQ(LayerManager::getModal("PopWorldIntroduce"), nullptr);
    auto& manager = *korvane::guideManager();
    EXPECT_EQ(manager.getStatus(), korvane::GuideManager::kBusy);
    ASSERT_TRUE(manager.runningGuide());
    EXPECT_EQ(*manager.runningGuide(), "World");
    auto guide = std::dynamic_pointer_cast<korvane::GuideView>(LayerManager::isGuideNode());
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->worldStep(), 1);
    ASSERT_FALSE(guide->getChildren().empty());
    EXPECT_EQ(guide->getChildren().back()->getName(), "GuideDialogLayer");
    EXPECT_EQ(world->worldLayer->curTileX, 312);
    EXPECT_EQ(world->worldLayer->curTileY, 325);
    // The tour takes the touches now: a tap goes to its next step, not to the map below.
    advance(0.1f);
    tapAt({320, 480});
    EXPECT_EQ(guide->worldStep(), 2);
}

}  // namespace
