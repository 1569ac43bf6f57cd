// The inner base and outside views on the shipped placeholder layouts: site taps and their rectangles,
// refusals, looks and arrows, bars, zoom limits and the outside plots opened by a command-centre finish.
#include <gtest/gtest.h>

#include "proto/MessageIds.h"
#include "src/app/views/GameWorld/GameWorldLayer.h"
#include "src/app/views/LayerManager.h"
#include "src/event/EventDispatcher.h"
#include "src/model/Player.h"
#include "src/server/GConfig.h"
#include "tests/src/app/views/GameWorld/GameWorldFixture.h"

namespace {

using korvane::LayerManager;
using korvane::SceneType;
using Names = std::vector<std::string>;

class BaseLayerTest : public gameworldtest::GameWorldTest {};

TEST_F(BaseLayerTest, ATapOutsideTheSiteRectangleDoesNothingAndPlaysNoSound) {
    enter(record(13));
    auto& s = base->site(8);
    // The name plate stands above the block: on the button, outside its rectangle.
    tapSite(8, engine::Vec2(s.btn->getContentSize().width / 2, s.btn->getContentSize().height - 4));
    // Waits longer than the blink that comes before a layer opens, so a late opening would be
    // noticed too.
    advance(0.3f);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(LayerManager::stack(), Names{"GameWorldLayer"});
    EXPECT_TRUE(LayerManager::notices().empty());
}

TEST_F(BaseLayerTest, SecondStorageRefusesBelowLevel13AndOpensUnbuiltAt13) {
    enter(record(12));
    tapSite(8);
    advance(0.3f);
    // The refusal comes after the click: the tap did hit the site, unlike one outside its
    // rectangle.
    EXPECT_EQ(sounds, Names{"click"});
    EXPECT_EQ(LayerManager::stack(), Names{"GameWorldLayer"});
    ASSERT_EQ(LayerManager::notices().size(), 1u);
    EXPECT_EQ(LayerManager::notices().back(), korvane::TT(8009).text());
    EXPECT_FALSE(base->site(8).btn->isBright());  // locked look

    // Entering again with another record replaces the views, so the site is fetched from base anew
    // each time.
    enter(record(13));
    EXPECT_TRUE(base->site(8).btn->isBright());
    EXPECT_EQ(base->site(8).btn->getOpacity(), 127);  // unbuilt
    tapSite(8);
    advance(0.1f);
    EXPECT_EQ(LayerManager::stack(), Names{"GameWorldLayer"});  // the blink comes first
    advance(0.2f);
    ASSERT_EQ(LayerManager::stack(), (Names{"GameWorldLayer", "FactoryLayer"}));
    auto args = standIn("FactoryLayer")->args();
    // The layer gets the level as text but the site as a number; level 0 stands for a site not
    // built yet.
    EXPECT_EQ(args["level"].asText(), "0");
    EXPECT_EQ(args["posId"].asInt(), 8);
}

TEST_F(BaseLayerTest, UpgradeArrowNeedsResourcesNoRunningUpgradeAndALevelBelow70) {
    auto c = record(13);
    enter(c);
    base->refreshUpgradeFlags();
    // An arrow is a named child of the site's button, so no such child means no arrow.
    auto arrow = [&](int site) { return base->site(site).btn->getChildByName("upgradeFlag") != nullptr; };
    EXPECT_TRUE(arrow(1));
    EXPECT_FALSE(arrow(6));  // the items factory never gets one
    EXPECT_FALSE(arrow(8));  // level 0

    // Building indexes start at 0 and sites at 1, so in this record index 1 is site 2 and index 3
    // is site 4.
    auto* b = c->mutable_buildings()->mutable_buildings(1);  // tank factory at site 2
    // Both times lie far in the past, yet the site must show no arrow: times left in the record
    // count as a running upgrade.
    b->set_upgradestarttime(1);
    b->set_upgradeendtime(2);
    // 70 is the first level without an arrow.
    c->mutable_buildings()->mutable_buildings(3)->set_level(70);  // refit factory
    base->refreshUpgradeFlags();
    EXPECT_FALSE(arrow(2));
    EXPECT_FALSE(arrow(4));
    // Site 1 had its arrow at the start, so it is the lack of iron that takes it away here.
    c->set_ironres(0);
    base->refreshUpgradeFlags();
    EXPECT_FALSE(arrow(1));
}

TEST_F(BaseLayerTest, RunningUpgradeShowsItsBarAtOnceAndAFinishHidesIt) {
    auto c = record(13);
    const std::int64_t now = korvane::Player::instance().getServerTime();
    auto* b = c->mutable_buildings()->mutable_buildings(4);  // science centre, site 5
    // Server time is in seconds and building times are in milliseconds. The upgrade began 100 s
    // ago and ends in 300 s.
    b->set_upgradestarttime((now - 100) * 1000);
    b->set_upgradeendtime((now + 300) * 1000);
    enter(c);
    auto& s = base->site(5);
    EXPECT_TRUE(s.barBg->isVisible());
    // 100 of 400 seconds have passed, so the bar stands at a quarter; the 300 left read "05m00s".
    EXPECT_NEAR(s.bar->getScaleX(), 0.25f, 0.01f);
    EXPECT_EQ(s.time->getString(), "05m00s");
    EXPECT_EQ(s.btn->getChildByName("freeFlag"), nullptr);  // no VIP: no free time

    // The record is brought up to date before the event goes out. No time passes afterwards, so
    // the handler itself must hide the bar.
    b->set_upgradestarttime(0);
    b->set_upgradeendtime(0);
    korvane::globalDispatcher().dispatch(svr::S2C_BUILDING_UPGRADE_FINISHED, 5, 4, 3);
    EXPECT_FALSE(s.barBg->isVisible());
    EXPECT_EQ(s.endTime, 0);
}

TEST_F(BaseLayerTest, PinchZoomStaysInsideTheLimits) {
    enter(record(13));
    const auto& cam = base->camera();
    const float min = cam.minScrollInnerScale;
    // At the smallest scale the base image is exactly as high as the scroll view.
    EXPECT_NEAR(min, base->scroll().getContentSize().height / base->imgBase().getContentSize().height, 1e-4);
    EXPECT_FLOAT_EQ(cam.maxScrollInnerScale, 2.5f * min);
    EXPECT_FLOAT_EQ(base->imgBase().getScale(), cam.nowScale);
    base->changeScrollContainerSize(min * 0.9f);
    // A scale below the minimum is raised to it, but not to less than 0.6: a minimum of 0.5 would
    // give 0.6, and one of 0.8 would give 0.8.
    EXPECT_FLOAT_EQ(cam.nowScale, std::max(0.6f, min));
    base->changeScrollContainerSize(min * 2);
    EXPECT_FLOAT_EQ(base->imgBase().getScale(), min * 2);
    const auto inner = base->scroll().getInnerContainerPosition();
    EXPECT_LE(inner.x, 0);
    // The container may move left only until the image's right edge meets the view's. With a view
    // 640 wide and an image 2000 wide after scaling, x stays between -1360 and 0, and no gap opens
    // on either side.
    EXPECT_GE(inner.x, base->scroll().getContentSize().width - base->imgBase().getContentSize().width * min * 2);
}

TEST_F(BaseLayerTest, OutsideFieldsOpenByCommandCentreLevelAndAtOnceOnItsFinish) {
    auto c = record(9);
    enter(c);
    auto out = world->outSideLayer;
    // Counts the plots whose button is visible, for fields and sis alike.
    auto visible = [](const auto& plots) {
        int n = 0;
        for (const auto& p : plots) n += p.btn->isVisible() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(visible(out->fields()), 6);
    EXPECT_EQ(visible(out->sis()), 0);
    EXPECT_TRUE(out->gem().btn->isVisible());
    EXPECT_TRUE(out->fields()[0].build);  // the iron mine on plot 1
    ASSERT_EQ(out->factoryNames().count(101), 1u);

    // The level is raised in the record first, then announced. The plots must open within the
    // dispatch, as no frame is run before they are counted.
    c->mutable_buildings()->mutable_buildings(0)->set_level(10);
    korvane::globalDispatcher().dispatch(svr::S2C_BUILDING_UPGRADE_FINISHED, 1, 10, 9);
    EXPECT_EQ(visible(out->fields()), 7);
    EXPECT_EQ(visible(out->sis()), 1);
}

TEST_F(BaseLayerTest, LegionSiteOpensTheListFromLevel10AndTheLegionOnlyWhenItsInfoArrives) {
    for (int lv : {9, 10}) {
        SCOPED_TRACE(lv);
        auto c = record(13);
        // This is the character's own level, set apart from the level given to record: 9 brings a
        // notice and 10 opens the list.
        c->set_lv(lv);
        enter(c);
        tapSite(10);
        advance(0.3f);
        if (lv == 9) {
            EXPECT_EQ(LayerManager::notices().back(), korvane::TT(8010).text());
        } else {
            EXPECT_EQ(LayerManager::stack(), (Names{"GameWorldLayer", "ArmyGroupLayer"}));
        }
    }
    auto c = record(13);
    c->set_guildid(7);
    enter(c);
    tapSite(10);
    advance(0.3f);
    // For a member of a legion the tap alone doesn't change the scene; the switch waits for the
    // legion's info.
    EXPECT_NE(LayerManager::showSceneType(), SceneType::kLegoin);
    auto info = std::make_shared<korvane::proto::GuildFullInfoProto>();
    korvane::globalDispatcher().dispatch(svr::S2C_GUILD_FULL_INFO, engine::MessagePtr(info));
    EXPECT_EQ(LayerManager::showSceneType(), SceneType::kLegoin);
    // Back at the base with no tap pending, the same message must leave the scene as it is.
    // Otherwise any later info would pull the player away.
    LayerManager::changeScene(SceneType::kBase);
    korvane::globalDispatcher().dispatch(svr::S2C_GUILD_FULL_INFO, engine::MessagePtr(info));
    EXPECT_EQ(LayerManager::showSceneType(), SceneType::kBase);  // a later one switches nothing
}

}  // namespace
