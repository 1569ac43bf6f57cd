// The inner base and outside views on the shipped placeholder layouts: site taps and their rectangles,
// refusals, looks and arrows, bars, zoom limits, the tank rows and card, production marks, the legion badge,
// the tutorial's scroll and jump, parallax, cars and planes, and the outside plots opened by a command-centre
// finish.
#include <gtest/gtest.h>

#include "src/features/buildings/FactoryLayer.h"

#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/platform/Random.h"
#include "engine/scene/SpriteFrame.h"
#include "src/core/app/Global.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/game_world/BaseRules.h"
#include "src/features/guide/GuideOverlay.h"
#include "src/ui/ViewsHelper.h"
#include "src/net/ProtoBuilder.h"
#include "support/TempDir.h"

#include "proto/MessageIds.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/ui/LayerManager.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "tests/src/features/game_world/GameWorldFixture.h"

namespace {

using korvane::LayerManager;
using korvane::SceneType;
using Names = std::vector<std::string>;

// Adds nothing to the fixture it derives from; it gives these tests one suite name and
// BaseTanksTest a base. The view under test (base, world, view), the recorded sounds and the
// helpers enter, tapSite, step and advance are inherited.
class BaseLayerTest : public gameworldtest::GameWorldTest {};

// Uses command-centre level 13, at which the same site opens when it is hit, so the silence comes
// from where the tap lands and not from a level refusal. The tap sits 4 units below the button's
// top edge.
TEST_F(BaseLayerTest, ATapOutsideTheSiteRectangleDoesNothingAndPlaysNoSound) {
    enter(record(13));
    auto& s = base->site(8);
    // The name plate stands above the block: on the button, outside its rectangle.
    tapSite(8, engine::Vec2(s.btn->getContentSize().width / 2, s.btn->getContentSize().height - 4));
    // Waits as long as a good tap needs to open its page, so a page that opened by mistake would
    // show in the stack by now.
    advance(0.3f);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(LayerManager::stack(), Names{"GameWorldLayer"});
    EXPECT_TRUE(LayerManager::notices().empty());
}

TEST_F(BaseLayerTest, SecondStorageRefusesBelowLevel13AndOpensUnbuiltAt13) {
    enter(record(12));
    tapSite(8);
    advance(0.3f);
    // The click proves that the tap hit the rectangle and was then refused by the level rule; a
    // tap outside it plays nothing.
    EXPECT_EQ(sounds, Names{"click"});
    EXPECT_EQ(LayerManager::stack(), Names{"GameWorldLayer"});
    ASSERT_EQ(LayerManager::notices().size(), 1u);
    EXPECT_EQ(LayerManager::notices().back(), korvane::TT(korvane::txt::home::SecondStorageOpensCommand).text());
    EXPECT_FALSE(base->site(8).btn->isBright());  // locked look

    enter(record(13));
    EXPECT_TRUE(base->site(8).btn->isBright());
    // Half of the full 255: an open but unbuilt site looks faded yet stays bright, while a locked
    // one loses its bright state.
    EXPECT_EQ(base->site(8).btn->getOpacity(), 127);  // unbuilt
    tapSite(8);
    advance(0.1f);
    EXPECT_EQ(LayerManager::stack(), Names{"GameWorldLayer"});  // the blink comes first
    advance(0.2f);
    ASSERT_EQ(LayerManager::stack(), (Names{"GameWorldLayer", "FactoryLayer"}));
    // The site's level label text "0" opens the page at level 0.
    auto page = std::dynamic_pointer_cast<korvane::FactoryLayer>(LayerManager::live("FactoryLayer"));
    ASSERT_NE(page, nullptr);
    // The level and the position are checked apart, because the page must know which plot to build
    // on even though nothing stands there yet.
    EXPECT_EQ(page->currentLevel(), 0);
    EXPECT_EQ(page->posId(), 8);
}

TEST_F(BaseLayerTest, UpgradeArrowNeedsResourcesNoRunningUpgradeAndALevelBelow70) {
    // The record is kept in a variable because the view reads it again at each
    // refreshUpgradeFlags: the edits further down take effect without a second enter.
    auto c = record(13);
    enter(c);
    base->refreshUpgradeFlags();
    auto arrow = [&](int site) { return base->site(site).btn->getChildByName("upgradeFlag") != nullptr; };
    EXPECT_TRUE(arrow(1));
    EXPECT_FALSE(arrow(6));  // the items factory never gets one
    EXPECT_FALSE(arrow(8));  // level 0

    // Positions in the building list count from 0 and sites from 1, so entry 1 is site 2, entry 3
    // is site 4 and entry 4 is site 5.
    auto* b = c->mutable_buildings()->mutable_buildings(1);  // tank factory at site 2
    // The length of the job does not matter here. Start 1 and end 2 put an upgrade on record, and
    // that alone must take the arrow away.
    b->set_upgradestarttime(1);
    b->set_upgradeendtime(2);
    // Level 70 itself is the edge case: the arrow needs a level below it.
    c->mutable_buildings()->mutable_buildings(3)->set_level(70);  // refit factory
    base->refreshUpgradeFlags();
    EXPECT_FALSE(arrow(2));
    EXPECT_FALSE(arrow(4));
    // Iron is emptied last. Done earlier it would take the arrows from sites 2 and 4 as well, and
    // the checks above could not tell which rule had removed them.
    c->set_ironres(0);
    base->refreshUpgradeFlags();
    EXPECT_FALSE(arrow(1));
}

TEST_F(BaseLayerTest, RunningUpgradeShowsItsBarAtOnceAndAFinishHidesIt) {
    auto c = record(13);
    const std::int64_t now = korvane::Player::instance().getServerTime();
    auto* b = c->mutable_buildings()->mutable_buildings(4);  // science centre, site 5
    // The server clock counts seconds and the record milliseconds, hence the factor 1000. With 100
    // s gone and 300 s to go the length is 400 s, so the bar stands at 100 / 400 = 0.25 and the
    // label at five minutes.
    b->set_upgradestarttime((now - 100) * 1000);
    b->set_upgradeendtime((now + 300) * 1000);
    enter(c);
    auto& s = base->site(5);
    EXPECT_TRUE(s.barBg->isVisible());
    EXPECT_NEAR(s.bar->getScaleX(), 0.25f, 0.01f);
    EXPECT_EQ(s.time->getString(), "05m00s");
    EXPECT_EQ(s.btn->getChildByName("freeFlag"), nullptr);  // no VIP: no free time

    // The times are cleared before the event goes out, so a handler that looks at the building
    // again finds no job left to draw.
    b->set_upgradestarttime(0);
    b->set_upgradeendtime(0);
    // The numbers are the building, its new level and its old one. The view must hide the bar
    // within this call, as no frame runs before the checks.
    korvane::globalDispatcher().dispatch(svr::S2C_BUILDING_UPGRADE_FINISHED, 5, 4, 3);
    EXPECT_FALSE(s.barBg->isVisible());
    EXPECT_EQ(s.endTime, 0);
}

TEST_F(BaseLayerTest, BarsFollowTheServerClockTheFreeTimeSpeedUpsAndCancels) {
    auto c = record(13);
    c->mutable_vip()->set_level(1);  // ten free minutes
    const std::int64_t now = korvane::Player::instance().getServerTime();
    // Writes an upgrade given in seconds into the record. Zero for both times means no job, which
    // the cancel step below relies on.
    auto upgrade = [&](int index, std::int64_t start, std::int64_t end) {
        auto* b = c->mutable_buildings()->mutable_buildings(index);
        b->set_upgradestarttime(start * 1000);
        b->set_upgradeendtime(end * 1000);
    };
    upgrade(4, now - 400, now + 600);  // science centre, site 5: 600 s of 1000 left
    upgrade(3, now - 100, now + 900);  // refit factory, site 4: a tenth done
    enter(c);
    auto& museum = base->site(5);
    auto& refit = base->site(4);
    auto free = [](const korvane::game_world::BaseLayer::Site& s) {
        return s.btn->getChildByName("freeFlag") != nullptr;
    };
    // Moves the server clock and then runs a frame of no length. Labels and bars therefore change
    // because the clock moved and not because frame time went by.
    auto refresh = [&](double seconds) {
        clock->advance(seconds);
        step(0);
    };
    EXPECT_EQ(museum.time->getString(), "10m00s");
    // The comparison is strict: ten minutes left against ten free minutes shows no flag, and one
    // second later 599 s does.
    EXPECT_FALSE(free(museum));  // 600 s is not below the free time
    EXPECT_NEAR(museum.bar->getScaleX(), 0.4f, 1e-3);
    EXPECT_TRUE(museum.bar->isScale9Enabled());
    EXPECT_NEAR(refit.bar->getScaleX(), 0.1f, 1e-3);
    // The bar at 0.1 and the one at 0.4 lie on either side of the 0.2 limit, so both ways of
    // drawing are covered.
    EXPECT_FALSE(refit.bar->isScale9Enabled());  // at or below a fifth: drawn unsliced

    refresh(1);
    EXPECT_EQ(museum.time->getString(), "09m59s");
    EXPECT_TRUE(free(museum));

    // A building speed-up moves the end and keeps the length: the bar jumps forward.
    auto& bus = korvane::globalDispatcher();
    // The arguments are the kind of job (1 for a building), the instance and the new end in
    // milliseconds. At the next refresh about 100 s of the old 1000 s are left, which gives 0.9.
    // Were the length taken anew from start to new end, 501 s, the bar would read about 0.8.
    bus.dispatch(svr::S2C_SPEEDUP_SUCCEEDED, 1, museum.instId, (now + 1 + 100) * 1000);
    bus.dispatch(svr::S2C_SPEEDUP_SUCCEEDED, 2, museum.instId, (now + 5) * 1000);  // a tank job: no site
    // Had the tank job's event been applied to the building, about 4 s would be left and the bar
    // would stand above 0.99 instead of at 0.9.
    refresh(0.6);
    EXPECT_NEAR(museum.bar->getScaleX(), 0.9f, 2e-3);

    // A cancel hides the bar at once.
    upgrade(3, 0, 0);
    bus.dispatch(svr::S2C_BUILDING_UPGRADE_CANCELED, refit.instId);
    // No refresh stands between the event and this check, so the cancel handler itself has to hide
    // the bar and set it back to its smallest scale.
    EXPECT_FALSE(refit.barBg->isVisible());
    EXPECT_FLOAT_EQ(refit.bar->getScaleX(), 0.001f);

    // At the end the label reads 00m00s and the bar stays one more refresh.
    bus.dispatch(svr::S2C_SPEEDUP_SUCCEEDED, 1, museum.instId, korvane::Player::instance().getServerTime() * 1000);
    refresh(0.6);
    EXPECT_EQ(museum.time->getString(), "00m00s");
    // Hiding takes two refreshes: the first one past the end still draws the zero label, the
    // second puts bar and free flag away. Code that waits for the bar to vanish must allow for
    // that extra pass.
    EXPECT_TRUE(museum.barBg->isVisible());
    refresh(0.6);
    EXPECT_FALSE(museum.barBg->isVisible());
    EXPECT_FALSE(free(museum));
}

TEST_F(BaseLayerTest, PinchZoomStaysInsideTheLimits) {
    enter(record(13));
    const auto& cam = base->camera();
    const float min = cam.minScrollInnerScale;
    // At the smallest scale the picture is exactly as high as the scroll view; any smaller and a
    // strip above or below it would show bare.
    EXPECT_NEAR(min, base->scroll().getContentSize().height / base->imgBase().getContentSize().height, 1e-4);
    EXPECT_FLOAT_EQ(cam.maxScrollInnerScale, 2.5f * min);
    EXPECT_FLOAT_EQ(base->imgBase().getScale(), cam.nowScale);
    // Asks for less than the minimum. The lower bound is the larger of 0.6 and the fitted minimum:
    // with a minimum of 0.5 the scale would stop at 0.6, with 0.8 at 0.8.
    base->changeScrollContainerSize(min * 0.9f);
    EXPECT_FLOAT_EQ(cam.nowScale, std::max(0.6f, min));
    base->changeScrollContainerSize(min * 2);
    EXPECT_FLOAT_EQ(base->imgBase().getScale(), min * 2);
    const auto inner = base->scroll().getInnerContainerPosition();
    // The container may move between view width minus picture width and 0. With a view 640 wide
    // and a picture of 2000 that is -1360 to 0; beyond either end the view would look past the
    // picture's edge.
    EXPECT_LE(inner.x, 0);
    EXPECT_GE(inner.x, base->scroll().getContentSize().width - base->imgBase().getContentSize().width * min * 2);
}

TEST_F(BaseLayerTest, MouseWheelZoomsTheBaseThroughTheEngine) {
    enter(record(13));
    const auto& cam = base->camera();
    // Starts between the limits so that a notch in either direction is not cut off by them: one
    // notch in gives 1.65 times the minimum, well under 2.5.
    base->changeScrollContainerSize(cam.minScrollInnerScale * 1.5f);
    const float before = cam.nowScale;
    auto& events = engine::Director::instance().getEventDispatcher();
    events.dispatchMouseWheel(1, {320, 480});
    EXPECT_NEAR(cam.nowScale, before * 1.1f, 1e-4);
    // A notch back has to divide by 1.1. Multiplying by 0.9 would end at 0.99 of the starting
    // scale and fail this check.
    events.dispatchMouseWheel(-1, {320, 480});
    EXPECT_NEAR(cam.nowScale, before, 1e-4);
}

TEST_F(BaseLayerTest, OutsideFieldsOpenByCommandCentreLevelAndAtOnceOnItsFinish) {
    auto c = record(9);
    enter(c);
    auto out = world->outSideLayer;
    // Takes any list of plots that carry a button, so one helper counts both the fields and the
    // sis plots.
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

    // Raises the level in the record first and then announces it. The outside view stays the same
    // object throughout, so the extra plots must come from the event and not from a new entry.
    c->mutable_buildings()->mutable_buildings(0)->set_level(10);
    korvane::globalDispatcher().dispatch(svr::S2C_BUILDING_UPGRADE_FINISHED, 1, 10, 9);
    EXPECT_EQ(visible(out->fields()), 7);
    EXPECT_EQ(visible(out->sis()), 1);
}

TEST_F(BaseLayerTest, LegionSiteOpensTheListFromLevel10AndTheLegionOnlyWhenItsInfoArrives) {
    // Nine and ten stand on either side of the player-level limit. The command centre stays at 13
    // in both rounds, so the player's level is the one thing that differs.
    for (int lv : {9, 10}) {
        SCOPED_TRACE(lv);
        auto c = record(13);
        c->set_lv(lv);
        enter(c);
        tapSite(10);
        advance(0.3f);
        if (lv == 9) {
            EXPECT_EQ(LayerManager::notices().back(), korvane::TT(korvane::txt::home::ReachLevel10Join).text());
        } else {
            EXPECT_EQ(LayerManager::stack(), (Names{"GameWorldLayer", "ArmyGroupLayer"}));
        }
    }
    auto c = record(13);
    // With a legion the tap cannot switch at once: the scene changes when the legion's full record
    // arrives, which is why the check before the dispatch expects the old scene.
    c->set_guildid(7);
    enter(c);
    tapSite(10);
    advance(0.3f);
    EXPECT_NE(LayerManager::showSceneType(), SceneType::kLegion);
    auto info = std::make_shared<korvane::proto::GuildFullInfoProto>();
    korvane::globalDispatcher().dispatch(svr::S2C_GUILD_FULL_INFO, engine::MessagePtr(info));
    EXPECT_EQ(LayerManager::showSceneType(), SceneType::kLegion);
    // Goes back by hand and sends the same record again. The tap's wish to open the legion was
    // used up by the first arrival; without that, every later refresh of the record would pull the
    // player out of the base.
    LayerManager::changeScene(SceneType::kBase);
    korvane::globalDispatcher().dispatch(svr::S2C_GUILD_FULL_INFO, engine::MessagePtr(info));
    EXPECT_EQ(LayerManager::showSceneType(), SceneType::kBase);  // a later one switches nothing
}

// The base's tanks: fixed ids of rows 1 and 2 and special tanks of rows 1 and 2 in their own tables.
class BaseTanksTest : public BaseLayerTest {
protected:
    // The parent's set-up runs first, because this one replaces the configuration afterwards. The
    // two tables are written before the search paths and the reload, so that the reload finds
    // them.
    void SetUp() override {
        BaseLayerTest::SetUp();
        // The type is 1 for every tank, even 100101 which shows in row 2: the fixed entries go by
        // id. For the special tanks the row comes from the type in the other table.
        auto tank = [](int id) {
            return nlohmann::json{{"id", id}, {"type", 1}, {"icon", "tank_" + std::to_string(id) + ".png"}};
        };
        data.write("TankPropertyConfig.json", nlohmann::json{{"TankPropertyConfig",
                                                              {tank(100001), tank(100002), tank(100101), tank(900001),
                                                               tank(900002), tank(900003), tank(900004)}}}
                                                  .dump());
        // Entries 900002 and 900003 share priority 5 to force a tie, 900001 is the weaker
        // candidate, and 900004 is the one candidate for row 2.
        data.write("paiwei.json", nlohmann::json{{"paiwei",
                                                  {{{"ID", 900001}, {"type", 1}, {"priority", 2}},
                                                   {{"ID", 900002}, {"type", 1}, {"priority", 5}},
                                                   {{"ID", 900003}, {"type", 1}, {"priority", 5}},
                                                   {{"ID", 900004}, {"type", 2}, {"priority", 1}}}}}
                                      .dump());
        const std::string res = (testsupport::sourceDir() / "res").string();
        // The temporary folder comes first, so its two tables win over the shipped ones of the
        // same name; everything else is still found in the resource folders.
        engine::FileUtils::instance().setSearchPaths({data.str() + "/", res + "/configEN/", res + "/"});
        // The tables already loaded have to be dropped before loading again, or the tests would go
        // on seeing the shipped tanks.
        korvane::GConfig::reset();
        korvane::GConfig::_init();
    }
    // Puts the node's anchor point at the screen's centre (as far as the pan allows) and taps there.
    void tapOnScreen(engine::Node& node) {
        auto& sc = base->scroll();
        const auto size = sc.getContentSize();
        const auto at = sc.convertToNodeSpace(node.getParent()->convertToWorldSpace(node.getPosition()));
        // Shifts the content by the distance from the node to the view's centre. With a view 640
        // wide and the node at x 500 the content moves by 320 - 500 = -180.
        sc.setInnerContainerPosition(sc.getInnerContainerPosition() +
                                     engine::Vec2(size.width / 2 - at.x, size.height / 2 - at.y));
        step(0);
        // Reads the position anew after the frame instead of assuming the centre: near the
        // picture's edge the pan is cut short and the node ends up elsewhere.
        tapAt(node.getParent()->convertToScreenSpace(node.getPosition()));
    }
    // Replaces the whole list of tanks at the base, so an id left out counts as none. It changes
    // the record and nothing more; a view already shown learns of it through the count-changed
    // event.
    static void setTanks(korvane::CharInfoProto& c, std::initializer_list<std::pair<int, int>> tanks) {
        auto* list = c.mutable_tanksatbase()->mutable_tanks();
        list->Clear();
        for (auto [id, count] : tanks) {
            auto* t = list->Add();
            t->set_id(id);
            t->set_count(count);
        }
    }
    // Holds the two written tables. As a member it lives as long as the fixture, so the files are
    // there whenever a test loads or reloads them.
    testsupport::TempDir data;
};

TEST_F(BaseTanksTest, RowsShowTheTanksAtBaseAndEntrySixTheBestSpecialOne) {
    auto c = record(13);
    // 100003 has no tank row; 900002 and 900003 tie on priority 5; 900004 (row 2's only) has none left.
    setTanks(*c,
             {{100001, 3}, {100002, 0}, {100003, 7}, {100101, 12}, {900001, 8}, {900002, 1}, {900003, 4}, {900004, 0}});
    enter(c);
    const auto& rows = base->tankRows();
    // Rows and entries are named from 1 as in the tank ids' order, while the arrays count from 0.
    auto shown = [&](int row, int entry) { return rows[row - 1][entry - 1].img->isVisible(); };
    // Five fixed tanks and, in the last place, the special one.
    ASSERT_EQ(rows[0].size(), 6u);
    EXPECT_TRUE(shown(1, 1));
    EXPECT_EQ(rows[0][0].labNum->getString(), "3");
    EXPECT_EQ(rows[0][0].img->getImage(), "tank_100001.png");
    EXPECT_FALSE(shown(1, 2));  // a count of 0
    EXPECT_FALSE(shown(1, 3));  // no tank row
    EXPECT_TRUE(shown(2, 1));
    // Priority decides, not number: 900001 has eight tanks but priority 2. Of the two with
    // priority 5 the one listed first wins, although it has one tank against four.
    EXPECT_EQ(rows[0][5].id, 900002);
    EXPECT_TRUE(shown(1, 6));
    EXPECT_EQ(rows[0][5].labNum->getString(), "1");
    // The sole candidate of row 2 has none left, so the entry holds id 0 and is hidden instead of
    // showing a zero.
    EXPECT_EQ(rows[1][5].id, 0);
    EXPECT_FALSE(shown(2, 6));
    const auto bg = rows[0][5].imgNumBg->getContentSize(), lab = rows[0][5].labNum->getContentSize();
    // The plate is sized from its number, 10 wider and 4 higher, so a longer count still fits
    // inside it.
    EXPECT_FLOAT_EQ(bg.width, lab.width + 10);
    EXPECT_FLOAT_EQ(bg.height, lab.height + 4);

    setTanks(*c, {{100001, 0}, {900002, 0}, {900003, 4}});
    // The event names 900002 alone, yet 100001 must vanish too and 900003 must move up: the
    // handler draws from the record and does not just patch the tank it was told about.
    korvane::globalDispatcher().dispatch(svr::S2C_BASE_TANK_COUNT_CHANGED, 900002, 0, -1);
    EXPECT_FALSE(shown(1, 1));
    EXPECT_EQ(rows[0][5].id, 900003);
    EXPECT_EQ(rows[0][5].labNum->getString(), "4");
}

TEST_F(BaseTanksTest, TappingATankOpensItsCardWithTheCountShown) {
    // A recording stand-in under the card's name: what the base view hands it is what is tested here.
    LayerManager::add<korvane::StandIn<"TankDetailLayer">>("TankDetailLayer", "StandInScreen.csb");
    auto c = record(13);
    setTanks(*c, {{100101, 12}});
    enter(c);
    auto& img = *base->tankRows()[1][0].img;
    tapOnScreen(img);
    EXPECT_EQ(sounds, Names{"click"});
    // The card hangs on the world view as a child and is not pushed on the layer stack, which is
    // why the stack is expected unchanged at the end.
    auto card = std::dynamic_pointer_cast<korvane::StandInScreen>(view->getChildByName("TankDetailLayer"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->args()["id"].asInt(), 100101);
    EXPECT_EQ(card->args()["count"].asInt(), 12);
    EXPECT_EQ(card->args()["from"].asText(), "BaseLayer");
    EXPECT_EQ(LayerManager::stack(), Names{"GameWorldLayer"});  // no site beneath opened
}

// The shipped tables of every language fill each row at the base: a tank of the row's type behind every fixed
// id, and special tanks of the row's type that exist, can win (priority above 0) and are not fixed ones.
TEST_F(BaseLayerTest, ShippedDataHoldsEveryBaseTankAndEachRowsSpecialTanks) {
    using korvane::game_world::baseTankId;
    const std::string res = (testsupport::sourceDir() / "res").string();
    for (const char* folder : {"config", "configTW", "configEN"}) {
        SCOPED_TRACE(folder);
        engine::FileUtils::instance().setSearchPaths({res + "/" + folder + "/", res + "/"});
        // Without the reset the second and third rounds could test the first language's tables
        // again.
        korvane::GConfig::reset();
        korvane::GConfig::_init();
        const auto& tanks = korvane::GConfig::getConfig("TankPropertyConfig");
        std::set<int> fixed;
        // The inner loop stops before the last entry, because that place belongs to the special
        // tank and has no fixed id.
        for (int row = 1; row <= korvane::game_world::kTankRows; ++row)
            for (int entry = 1; entry < korvane::game_world::kTankEntries; ++entry) {
                const int id = baseTankId(row, entry);
                fixed.insert(id);
                const auto* tank = tanks.byKey(std::int64_t{id});
                // Stops the test here, since the next lines look into the row and a null pointer
                // would crash the run.
                ASSERT_NE(tank, nullptr) << id;
                EXPECT_EQ(tank->value("type", 0), row) << id;
                EXPECT_FALSE(tank->value("icon", std::string()).empty()) << id;
            }
        std::map<int, int> specials;  // row -> candidates
        for (const auto& s : korvane::GConfig::getConfig("paiwei")) {
            const int id = s.value("ID", 0), row = s.value("type", 0);
            const auto* tank = tanks.byKey(std::int64_t{id});
            ASSERT_NE(tank, nullptr) << id;
            EXPECT_EQ(tank->value("type", 0), row) << id;
            EXPECT_GT(s.value("priority", 0), 0) << id;
            EXPECT_EQ(fixed.count(id), 0u) << id;  // would show twice in its row
            ++specials[row];
        }
        // Looking up a row without candidates yields 0, so a row that the table forgot fails here
        // instead of being skipped.
        for (int row = 1; row <= korvane::game_world::kTankRows; ++row) EXPECT_GT(specials[row], 0) << row;
    }
}

TEST_F(BaseLayerTest, TankFactoriesShowTheirProductionMarkOnce) {
    auto c = record(13);
    // The first job is on record before the entry, so its mark has to come from building the view;
    // the second is added later and tests the event.
    auto* job = c->mutable_buildingtanks()->add_buildingtanks();
    job->set_factoryinstid(2);
    enter(c);
    // Counts the marks instead of looking for one, because a search by name would not notice a
    // second mark on top of the first.
    auto marks = [&](int site) {
        int n = 0;
        for (const auto& ch : base->site(site).btn->getChildren()) n += ch->getName() == "producingPlane" ? 1 : 0;
        return n;
    };
    EXPECT_EQ(marks(2), 1);
    EXPECT_EQ(marks(3), 0);
    EXPECT_EQ(base->site(2).btn->getChildByName("producingPlane")->getPosition(), engine::Vec2(140, 240));

    c->mutable_buildingtanks()->add_buildingtanks()->set_factoryinstid(3);
    korvane::globalDispatcher().dispatch(svr::S2C_TANK_CREATE_STARTED, 1);
    // Site 2 already had its mark when the event came; it must not gain another while site 3 gets
    // its first.
    EXPECT_EQ(marks(2), 1);
    EXPECT_EQ(marks(3), 1);
    // Removes the job of factory 2 and leaves that of factory 3. The finish event must then clear
    // one mark and keep the other, so the marks follow the list of jobs.
    c->mutable_buildingtanks()->mutable_buildingtanks()->DeleteSubrange(0, 1);
    korvane::globalDispatcher().dispatch(svr::S2C_TANK_CREATE_FINISHED, 1);
    EXPECT_EQ(marks(2), 0);
    EXPECT_EQ(marks(3), 1);
    EXPECT_EQ(marks(5), 0);  // the science centre never gets one
}

TEST_F(BaseLayerTest, LegionBadgePulsesOnceWhileAReportIsUnreadAndTheHallSetsTheLevel) {
    auto c = record(13);
    c->set_guildid(7);
    enter(c);
    auto& legion = base->site(10);
    auto badge = legion.btn->getChildByName("guildMessage");
    ASSERT_TRUE(badge);
    EXPECT_FALSE(badge->isVisible());
    auto& p = korvane::Player::instance();
    auto& bus = korvane::globalDispatcher();
    // The flag in the player's data is set before the event. In the event, 2 stands for the
    // civilian reports and 1 for the military ones; the last number is 1 for unread and 0 for
    // read.
    p.hasUnreadCivilianInfo = true;
    bus.dispatch(svr::S2C_GUILD_MILICIVI_READ_INFO, 2, 1);
    bus.dispatch(svr::S2C_GUILD_MILICIVI_READ_INFO, 2, 1);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->getNumberOfRunningActions(), 1u);  // a second show starts no second pulse
    advance(1.0f);
    // One beat lasts two seconds: up from 0.7 to 0.84 in the first and back in the second.
    EXPECT_NEAR(badge->getScale(), 0.84f, 0.01f);
    advance(1.0f);
    EXPECT_NEAR(badge->getScale(), 0.7f, 0.01f);
    p.hasUnreadCivilianInfo = false;
    bus.dispatch(svr::S2C_GUILD_MILICIVI_READ_INFO, 2, 0);
    EXPECT_FALSE(badge->isVisible());
    // Hiding also has to stop the pulse. Left running, it would pile up with the one started at
    // the next show.
    EXPECT_EQ(badge->getNumberOfRunningActions(), 0u);

    // Joining asks for the legion's record; its arrival names the site.
    std::vector<int> sentIds;
    // Records the ids of outgoing messages in a local list. The transport holds a reference to
    // that list, so it is reset right after the dispatch, before the list goes out of scope.
    korvane::ProtoBuilder::setTransport([&sentIds](int id, std::optional<std::string_view>) { sentIds.push_back(id); });
    bus.dispatch(svr::S2C_JOINED_GUILD, 7);
    korvane::ProtoBuilder::reset();
    EXPECT_EQ(sentIds, std::vector<int>{svr::C2S_GET_SELF_GUILD_FULL_INFO});
    auto info = std::make_shared<korvane::proto::GuildFullInfoProto>();
    info->set_name("Iron Wolves");
    info->set_level(4);
    // The record goes into the player's data before the event, so name and level can be read from
    // either place.
    p.guildInfo.fullInfo() = info;
    bus.dispatch(svr::S2C_GUILD_FULL_INFO, engine::MessagePtr(info));
    EXPECT_EQ(legion.labName->getString(), "Iron Wolves");
    EXPECT_EQ(legion.level->getString(), "4");

    // Leaves an unread military report standing while the player leaves the legion: the badge must
    // go although the flag is still set.
    p.hasUnreadMilitaryInfo = true;
    bus.dispatch(svr::S2C_GUILD_MILICIVI_READ_INFO, 1, 1);
    c->set_guildid(0);
    bus.dispatch(svr::S2C_LEFT_GUILD, 7);
    EXPECT_FALSE(badge->isVisible());
    EXPECT_EQ(legion.labName->getString(), korvane::TT(korvane::txt::home::Legion).text());

    const auto before = legion.level->getString();
    // The first number picks the legion building, 0 being the hall, and the second is its new
    // level. The site shows the hall's level, so an upgrade of another building must leave the
    // text alone.
    bus.dispatch(svr::S2C_GUILD_UPGRADE_BLDG, 1, 9);  // the legion's science building
    EXPECT_EQ(legion.level->getString(), before);
    bus.dispatch(svr::S2C_GUILD_UPGRADE_BLDG, 0, 5);
    EXPECT_EQ(legion.level->getString(), "5");
}

// A plate shows only what is known: the arena's before it has a champion and the legion's level plate out of a
// legion would be an empty box and a "0".
TEST_F(BaseLayerTest, PlatesWithNothingToSayStayAway) {
    auto c = record(13);
    c->clear_pvpchampname();
    enter(c);
    auto& arena = base->site(13);
    auto& legion = base->site(10);
    // Both plates must exist before the checks below dereference them.
    ASSERT_TRUE(arena.imgBg && legion.imgLvBg);
    EXPECT_FALSE(arena.imgBg->isVisible());
    EXPECT_FALSE(legion.imgLvBg->isVisible());
    EXPECT_TRUE(legion.imgBg->isVisible());  // "Legion"
    auto& bus = korvane::globalDispatcher();
    bus.dispatch(svr::S2C_PVP_CHAMPION_CHANGED, std::string("Ace"));
    EXPECT_TRUE(arena.imgBg->isVisible());
    EXPECT_EQ(arena.labName->getString(), "Ace");
    // The server's text "null" means that there is no champion; shown as it stands it would put
    // that word on the plate.
    bus.dispatch(svr::S2C_PVP_CHAMPION_CHANGED, std::string("null"));
    EXPECT_FALSE(arena.imgBg->isVisible());

    c->set_guildid(7);
    auto info = std::make_shared<korvane::proto::GuildFullInfoProto>();
    info->set_level(4);  // a record that names no legion yet
    korvane::Player::instance().guildInfo.fullInfo() = info;
    bus.dispatch(svr::S2C_GUILD_FULL_INFO, engine::MessagePtr(info));
    EXPECT_EQ(legion.labName->getString(), korvane::TT(korvane::txt::home::Legion).text());
    // The same record object is shared with the player's data, so naming it here changes both. The
    // event then makes the view read it again.
    info->set_name("Iron Wolves");
    bus.dispatch(svr::S2C_GUILD_FULL_INFO, engine::MessagePtr(info));
    EXPECT_EQ(legion.labName->getString(), "Iron Wolves");
    EXPECT_TRUE(legion.imgLvBg->isVisible());
    EXPECT_EQ(legion.level->getString(), "4");
    c->set_guildid(0);
    bus.dispatch(svr::S2C_LEFT_GUILD, 7);
    EXPECT_FALSE(legion.imgLvBg->isVisible());
}

// Looks up the guide's overlay by name in the current scene. Null stands for no overlay as well as
// for no scene, so the tests can use the result as a yes or no.
engine::NodePtr focusLayer() {
    auto scene = LayerManager::getCurrentScene();
    return scene ? scene->getChildByName(korvane::GuideOverlay::kFocusName) : nullptr;
}

TEST_F(BaseLayerTest, ScrollToASiteCentresItBlinksAndPutsTheFocusOnIt) {
    enter(record(13));
    // Zoomed in far enough that the command centre, in the top row, can come to the middle.
    base->changeScrollContainerSize(base->camera().maxScrollInnerScale);
    // Scroll targets have ids of their own that are not site numbers: 6 is the command centre at
    // site 1, and 9 is the refit factory at site 4.
    base->scrollBuildingToCenter(6);
    advance(0.1f);
    const auto screen = korvane::ViewsHelper::screenSize();
    auto& command = *base->site(1).btn;
    // The command centre's target point lies 100 to the right of the site.
    const auto at = base->imgBase().convertToScreenSpace(command.getPosition() + engine::Vec2(100, 0));
    EXPECT_NEAR(at.x, screen.width / 2, 0.5f);
    EXPECT_NEAR(at.y, screen.height / 2, 0.5f);
    ASSERT_TRUE(focusLayer());
    advance(0.5f);
    EXPECT_TRUE(command.isVisible());  // the blink ends shown
    // The overlay belongs to the scene and would outlive this step; left there, it would spoil the
    // check that "plane" puts up none.
    korvane::GuideOverlay::removeFocusLayer();

    // "plane" blinks the tank image and puts no overlay.
    auto tank = base->imgBase().getChildByName("imgTank2_3");
    base->scrollBuildingToCenter("plane");
    advance(0.1f);
    EXPECT_FALSE(focusLayer());
    EXPECT_GT(tank->getNumberOfRunningActions(), 0u);

    // An id not in the list goes to the content's lower-left corner, with neither blink nor overlay.
    base->scrollBuildingToCenter("nothing");
    advance(0.1f);
    EXPECT_EQ(base->scroll().getInnerContainerPosition(), engine::Vec2(0, 0));
    EXPECT_FALSE(focusLayer());
}

TEST_F(BaseLayerTest, SiteNearTheEdgeStopsAtTheRangeAndTheOverlayStillLandsOnIt) {
    enter(record(13));
    const float s = base->imgBase().getScale();
    base->scrollBuildingToCenter(9);  // the refit factory near the left edge
    advance(0.1f);
    const auto inner = base->scroll().getInnerContainerPosition();
    // Zero is the end of the pan range, so the site cannot reach the middle. The overlay must be
    // placed from where the site really stops and not from the screen's centre.
    EXPECT_FLOAT_EQ(inner.x, 0);
    auto overlay = focusLayer();
    ASSERT_TRUE(overlay);
    // The hole is centred on (230, 160) of the site after the move; the arrow points at its centre.
    const auto c = base->site(4).btn->convertToScreenSpace({230, 160});
    auto arrow = overlay->getChildByName("arrow");
    ASSERT_TRUE(arrow);
    EXPECT_NEAR(arrow->getPosition().x, c.x, 0.5f);
    // Makes sure that the hole is above the smallest allowed side at this scale, so the minimum
    // plays no part in the result.
    EXPECT_GT(250 * s, korvane::GuideOverlay::kMinFocusSide);
}

TEST_F(BaseLayerTest, JumpToASitePicksWholePercentagesAndAnUnknownIdTheLowerLeft) {
    enter(record(13));
    // At twice the minimum scale there is room to pan on both axes; at the minimum the picture is
    // just as high as the view and the vertical percentage would mean nothing.
    base->changeScrollContainerSize(base->camera().minScrollInnerScale * 2);
    auto& sc = base->scroll();
    const auto content = sc.getInnerContainerSize(), viewSize = sc.getContentSize();
    const float s = base->camera().nowScale;
    base->jumpBuildingToCenterWithNoMask("MilitarySchool");
    const auto school = base->site(11).btn->getPosition();
    const int h = korvane::game_world::jumpPercent(school.x, s, content.width, viewSize.width);
    const int v = korvane::game_world::jumpPercent(school.y, s, content.height, viewSize.height);
    EXPECT_GT(h, 0);
    EXPECT_GT(v, 50);  // high on the picture: near the top end
    // A percentage is a share of the pan range, content minus view. With content 2000 wide, a view
    // of 640 and 50 percent the container stands at -1360 * 0.5 = -680.
    EXPECT_NEAR(sc.getInnerContainerPosition().x, -(content.width - viewSize.width) * h / 100.0f, 0.5f);
    EXPECT_NEAR(sc.getInnerContainerPosition().y, -(content.height - viewSize.height) * v / 100.0f, 0.5f);

    // Moves away from the left end first. Otherwise the position (0, 0) expected below could
    // simply be left over from before.
    sc.jumpToPercentBothDirection({50, 0});
    base->jumpBuildingToCenterWithNoMask("plane");  // not a jump target
    EXPECT_EQ(sc.getInnerContainerPosition(), engine::Vec2(0, 0));
}

TEST_F(BaseLayerTest, ParallaxPicturesFollowTheirRatesAndSitAtTheContentTop) {
    enter(record(13));
    base->changeScrollContainerSize(base->camera().minScrollInnerScale * 1.5f);
    auto& sc = base->scroll();
    const float s = base->camera().nowScale;
    const auto content = sc.getInnerContainerSize();
    const auto& pics = base->parallax().pictures();
    ASSERT_EQ(pics.size(), 3u);
    // The pictures lie inside the scrolled container, so their place in the view is the
    // container's offset plus their own position.
    auto viewX = [&](std::size_t i) { return sc.getInnerContainerPosition().x + pics[i].sprite->getPosition().x; };
    auto width = [&](std::size_t i) { return pics[i].sprite->getContentSize().width * s; };
    auto height = [&](std::size_t i) { return pics[i].sprite->getContentSize().height * s; };

    sc.setInnerContainerPosition({0, sc.getInnerContainerPosition().y});
    step(0);
    const auto far = korvane::game_world::parallaxGroup(content.width, pics[0].sprite->getContentSize().width, s);
    EXPECT_NEAR(viewX(0), far.ox, 0.5f);
    EXPECT_NEAR(viewX(2), viewX(1) + width(1), 0.5f);  // the near pair side by side

    // The far right end of the range, for a view 640 wide. Though the pictures scroll at other
    // rates than the ground, the far one and the second of the near pair must end exactly at the
    // view's right edge, leaving no gap.
    sc.setInnerContainerPosition({640 - content.width, sc.getInnerContainerPosition().y});
    step(0);
    EXPECT_NEAR(viewX(0) + width(0), 640, 0.5f);
    EXPECT_NEAR(viewX(2) + width(2), 640, 0.5f);
    EXPECT_NEAR(pics[1].sprite->getPosition().y + height(1), content.height, 0.5f);
    // The far picture reaches 100 scaled units above the content's top, while the near ones end
    // level with it.
    EXPECT_NEAR(pics[0].sprite->getPosition().y + height(0), content.height + 100 * s, 0.5f);
    EXPECT_FLOAT_EQ(pics[0].sprite->getScale(), s);
}

TEST_F(BaseLayerTest, CarsDriveTwoLoopsBeneathTheGroundsTopLayer) {
    enter(record(13));  // the cars start with the first scroll, 0.01 s after the entry
    auto ground = base->child("backgroundLayer1");
    ASSERT_TRUE(ground);
    // The high order keeps the ground's top layer above the cars, which are added to the same
    // parent.
    EXPECT_EQ(ground->getChildByName("baseImgLayer")->getLocalZOrder(), 999);
    auto cars = [&](const std::string& name) {
        int n = 0;
        for (const auto& ch : ground->getChildren()) n += ch->getName() == name ? 1 : 0;
        return n;
    };
    EXPECT_EQ(cars("car1"), 1);
    EXPECT_EQ(cars("car2"), 1);
    EXPECT_EQ(cars("car4"), 0);
    EXPECT_FLOAT_EQ(ground->getChildByName("car1")->getPosition().x, -580);
    // The entry has used 0.6 s and the cars started at 0.01 s, so this brings the time to 6.1 s,
    // just past car2's end at 6.01 s.
    advance(5.5f);  // car2 drives 6 s: car4 follows at once
    EXPECT_EQ(cars("car2"), 0);
    EXPECT_EQ(cars("car4"), 1);
    EXPECT_EQ(cars("car1"), 1);
    // Now at 8.1 s, past car1's end at 8.01 s. Its pause runs to 11.01 s, and the next advance
    // reaches 11.1 s.
    advance(2.0f);  // car1 drives 8 s, then 3 s of pause
    EXPECT_EQ(cars("car1"), 0);
    advance(3.0f);
    EXPECT_EQ(cars("car1"), 1);
}

TEST_F(BaseLayerTest, PlanesFlyOneAtATimeFirst35To50SecondsAfterTheStart) {
    // The waits are random, so several seeds are tried. The seed is set before the entry because
    // the first wait is drawn once the planes are there.
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        engine::Random::seed(seed);
        enter(record(13));
        const auto& planes = base->planes();
        ASSERT_EQ(planes.size(), 4u);
        EXPECT_EQ(planes[2]->getPosition(), engine::Vec2(3800, 1400));
        EXPECT_FLOAT_EQ(planes[0]->getRotation3D().y, 180);
        std::vector<engine::Vec2> last;
        for (const auto& pl : planes) last.push_back(pl->getPosition());
        const float dt = 0.25f;
        float t = 0.6f;  // enter() ran the first 0.6 s; the planes came at 0.01 s
        bool flying = false;
        std::vector<float> starts;
        // The first start comes by 50 s and the next at most 55 s later, so 150 s is enough to see
        // two at least.
        while (t < 150) {
            step(dt);
            t += dt;
            int moving = 0;
            for (std::size_t i = 0; i < planes.size(); ++i) {
                moving += planes[i]->getPosition() != last[i] ? 1 : 0;
                last[i] = planes[i]->getPosition();
            }
            ASSERT_LE(moving, 1) << t;
            // A start is a step with movement after one without, so a flight lasting many steps
            // counts once.
            if (moving && !flying) starts.push_back(t);
            flying = moving > 0;
        }
        ASSERT_GE(starts.size(), 2u);
        EXPECT_GE(starts[0], 35.0f);
        EXPECT_LE(starts[0], 50.0f + 2 * dt);
        for (std::size_t i = 1; i < starts.size(); ++i) {
            // Starts are seen at whole steps, so a measured gap can be off by up to one step
            // either way. The real gap between two starts is 40 to 55 s.
            EXPECT_GE(starts[i] - starts[i - 1], 40.0f - dt);
            EXPECT_LE(starts[i] - starts[i - 1], 55.0f + dt);
        }
    }
}

TEST_F(BaseLayerTest, CreationSwapsTheEnglishArenaAndSharesTheAnimations) {
    enter(record(13));
    EXPECT_EQ(base->site(13).btn->getNormalImage(), "arena_onbase_en.png");
    // Entering the base puts these animations into the shared cache by name; other code can fetch
    // them there without building them again.
    auto tail = engine::AnimationCache::instance().getAnimation("planeFireTail");
    ASSERT_TRUE(tail);
    EXPECT_FLOAT_EQ(tail->delayPerUnit, 0.1f);
    // The largest integer stands for endless looping, converted because the loop count is
    // unsigned.
    EXPECT_EQ(tail->loops, static_cast<unsigned>(korvane::GlobalTable::INTMAX));
    for (const char* name :
         {"blueShiningForever", "greenShiningForever", "purpleShiningForever", "orangeShiningForever"}) {
        auto a = engine::AnimationCache::instance().getAnimation(name);
        ASSERT_TRUE(a) << name;
        EXPECT_FLOAT_EQ(a->delayPerUnit, 0.15f);
    }
}

}  // namespace
