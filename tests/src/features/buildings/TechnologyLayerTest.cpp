// The science centre through the screen registry on the shipped layout and sample tables: research rows
// locked by the science centre's level, starts refused by their needs and by the VIP queue, a queued row,
// technologies found by id, the top level, and the tabs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/features/buildings/TechInfoLayer.h"
#include "src/features/buildings/TechnologyLayer.h"
#include "src/features/guide/GuideManager.h"
#include "src/features/guide/GuideSteps.h"
#include "src/features/guide/GuideView.h"
#include "src/ui/LayerManager.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/ProtoBuilder.h"
#include "engine/platform/FileUtils.h"
#include "support/TempDir.h"
#include "tests/src/features/buildings/BuildingsFixture.h"

namespace {

using korvane::LayerManager;
using korvane::Player;
using korvane::TechInfoLayer;
using korvane::TechnologyLayer;
using korvane::TT;

// Fixture for the science centre tests: SetUp puts a known player in the model, open or
// openResearch shows the screen and keeps it in page, and part, text, shown and press then reach
// into research rows by a position that counts from 1.
class TechnologyLayerTest : public buildingstest::BuildingsTest {
protected:
    // The base set-up runs first and the player record is then replaced whole, so a test sees only
    // the values set here. Technologies get an id but no level, which the rows show as Lv.0.
    void SetUp() override {
        BuildingsTest::SetUp();
        auto c = std::make_shared<korvane::CharInfoProto>();
        c->set_ironres(50000);
        c->set_oilres(50000);
        c->set_copperres(50000);
        c->set_sires(50000);
        c->set_diamondres(50000);
        // One below the reqPrestige of 6 in the popup tests' own table, so the rank need shows as
        // unmet there.
        c->set_ranklv(5);
        c->set_buildingworkercount(2);
        add(*c, 6, 1, 10);
        // The science centre the tests look up: type 7, instance 5, level 3. Its level decides
        // which research rows are usable.
        add(*c, 7, 5, 3);
        for (int id = 1; id <= 17; ++id) {
            auto* t = c->mutable_technologies()->add_techs();
            t->set_id(id);
        }
        Player::instance().charInfo = c;
    }
    static void add(korvane::CharInfoProto& c, int type, int instId, int level) {
        auto* b = c.mutable_buildings()->add_buildings();
        b->set_id(type);
        b->set_instid(instId);
        b->set_level(level);
        b->set_positionid(instId);
    }
    // Finds by id, not by place in the list, so tech(3) still gives technology 3 after an earlier
    // entry is erased.
    static korvane::proto::TechProto* tech(int id) { return Player::instance().findTechWithId(id); }
    // Both offsets are seconds from the server's present time, stored as milliseconds. research(2,
    // -10, 600) is under way with 600 s left; research(1, 600, 1200) starts in the future and so
    // waits.
    static void research(int id, std::int64_t startFromNow, std::int64_t endFromNow) {
        const std::int64_t now = Player::instance().getServerTime();
        tech(id)->set_upgradestarttime((now + startFromNow) * 1000);
        tech(id)->set_upgradeendtime((now + endFromNow) * 1000);
    }
    // With no arguments the screen has to find its building itself. The EXPECT does not stop the
    // test, so a failed cast still reaches the caller as a null page.
    std::shared_ptr<TechnologyLayer> open(engine::Value args = engine::Value()) {
        page = std::dynamic_pointer_cast<TechnologyLayer>(LayerManager::createLayer("TechnologyLayer", nullptr, args));
        EXPECT_NE(page, nullptr);
        step(0);
        return page;
    }
    // Goes through the tab button rather than switchToPage, so the tap handling is covered too.
    // Tests that read rows start here, since the list belongs to the research tab.
    std::shared_ptr<TechnologyLayer> openResearch() {
        open();
        tap(*page->child("btnStudy"));
        EXPECT_TRUE(page->pageTwo());
        return page;
    }
    // Position 1 is element 0 of rows(), and at() throws when the list is shorter. A name is
    // looked for directly under the row first, then inside its progress bar background; text and
    // shown use the result unchecked, so the name must exist in one of the two.
    engine::NodePtr part(int position, const char* name) const {
        auto row = page->rows().at(static_cast<std::size_t>(position - 1)).node;
        if (auto n = row->getChildByName(name)) return n;
        return row->getChildByName("imgBarBg")->getChildByName(name);
    }
    std::string text(int position, const char* name) const {
        return std::dynamic_pointer_cast<engine::ui::Text>(part(position, name))->getString();
    }
    bool shown(int position, const char* name) const { return part(position, name)->isVisible(); }
    // Requires the button to be visible, so a test cannot pass by tapping something the player
    // could not see. A failed ASSERT leaves only this helper; the calling test runs on.
    void press(int position, const char* name) {
        auto b = std::dynamic_pointer_cast<engine::ui::Widget>(part(position, name));
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible()) << name;
        tap(*b);
    }
    // The screen opened last. The shared pointer keeps it alive after the manager removes it,
    // until the next open replaces it.
    std::shared_ptr<TechnologyLayer> page;
};

TEST_F(TechnologyLayerTest, OpensForTheFirstScienceCentreAndBuildsItsListOnlyOnTheResearchTab) {
    open();
    EXPECT_EQ(page->instId(), 5);
    EXPECT_EQ(page->currentLevel(), 3);
    EXPECT_FALSE(page->pageTwo());
    // Asking for the page already shown must leave it in place.
    page->switchToPage(1);
    EXPECT_EQ(page->page(), 1);
    page->switchToPage(2);
    EXPECT_TRUE(page->pageTwo());
    EXPECT_TRUE(page->child("LvProduce")->isVisible());
    EXPECT_FALSE(page->child("pBuilding")->isVisible());
}

// The level-0 page has no research tabs: its first finish closes the screen; later finishes keep it open.
TEST_F(TechnologyLayerTest, TheFirstLevelsFinishClosesTheScreen) {
    // Set before opening, because the level at that moment decides which page the screen builds.
    Player::instance().findBuildingWithInstId(5)->set_level(0);
    open();
    ASSERT_EQ(page->currentLevel(), 0);
    // The values are the instance, its new level and its old level: here from 0 to 1.
    raise(svr::S2C_BUILDING_UPGRADE_FINISHED, {5, 1, 0});
    EXPECT_FALSE(LayerManager::isShowing("TechnologyLayer"));

    // The model goes back to level 3 so that the next finish, 3 to 4, is not a first one. The test
    // never writes 4 itself; the level checked at the end has to come from the handling of the
    // event.
    Player::instance().findBuildingWithInstId(5)->set_level(3);
    open();
    raise(svr::S2C_BUILDING_UPGRADE_FINISHED, {5, 4, 3});
    EXPECT_TRUE(LayerManager::isShowing("TechnologyLayer"));
    EXPECT_EQ(page->currentLevel(), 4);
}

// Science centre level 3: rows 1 to 3 usable, the others locked with their level in red and no buttons.
TEST_F(TechnologyLayerTest, RowsAboveTheScienceCentresLevelAreLocked) {
    openResearch();
    ASSERT_EQ(page->rows().size(), 17u);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(shown(i, "levelupBtn"));
        EXPECT_TRUE(shown(i, "btnMsg"));
        EXPECT_TRUE(shown(i, "labTime"));
        EXPECT_FALSE(shown(i, "labNeedLevel"));
    }
    const auto* config = korvane::GCfg("TechConfig").byPosition(4);
    ASSERT_NE(config, nullptr);
    // The needed level is read from the table, so the expected text follows the sample data. The
    // cast to an integer makes to_string print whole digits without decimals.
    const auto need = static_cast<std::int64_t>(korvane::UtilTools::rowNumber(*config, "reqScienceCenterLevel"));
    EXPECT_EQ(text(4, "labNeedLevel"), TT(korvane::txt::research::NeedsScienceCentreLevel).text() +
                                           std::to_string(need) + TT(korvane::txt::research::LevelSuffix).text());
    EXPECT_TRUE(shown(4, "labNeedLevel"));
    for (const char* name : {"levelupBtn", "btnMsg", "labTime", "speedupBtn", "btnCancel"})
        EXPECT_FALSE(shown(4, name));
    EXPECT_EQ(text(1, "labLevel"), "Lv.0");
}

// VIP 0 with one research under way: 300 and nothing sent; at VIP 1 the start goes out, and its queued
// row shows 518 on the bar without a speed-up button.
TEST_F(TechnologyLayerTest, TheVipQueueAndAQueuedRow) {
    // Started 10 s ago with 600 s to go, this takes the only research place VIP 0 has.
    research(2, -10, 600);
    openResearch();
    EXPECT_TRUE(shown(2, "speedupBtn"));
    press(1, "levelupBtn");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(lastNotice(), TT(korvane::txt::research::ResearchQueueFullRaise).text());

    // The screen stays open while the VIP level changes, so the limit has to be read at the press
    // and not kept from the opening.
    Player::instance().charInfo->mutable_vip()->set_level(1);
    press(1, "levelupBtn");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, svr::C2S_TECH_START_UPGRADE);
    korvane::proto::IntValueProto v;
    ASSERT_TRUE(v.ParseFromString(sent[0].second));
    EXPECT_EQ(v.value(), 1);

    // Plays the server's answer by hand: the model changes first and the event follows, because
    // the row is drawn from the model. The start 600 s ahead is the moment technology 2 ends,
    // which makes this one a queued research.
    research(1, 600, 1200);
    LayerManager::removeLoadingEx("ack");
    korvane::globalDispatcher().dispatchEvent(svr::S2C_TECH_UPGRADE_STARTED, {engine::Value(1)});
    advance(0.2f);
    EXPECT_EQ(text(1, "labRate"), TT(korvane::txt::production::Waiting2).text());
    EXPECT_FALSE(shown(1, "speedupBtn"));
    EXPECT_TRUE(shown(1, "btnCancel"));
    EXPECT_TRUE(shown(1, "imgBarBg"));
}

// A short need gives 604; a technology the model lacks reads as level 0; the top level sends nothing.
TEST_F(TechnologyLayerTest, RefusalsAndTechnologiesFoundById) {
    // Only silicon runs out; the other resources stay at 50000, so one short need is enough for a
    // refusal.
    Player::instance().charInfo->set_sires(0);
    openResearch();
    press(1, "levelupBtn");
    EXPECT_EQ(lastNotice(), TT(korvane::txt::research::ResearchNeedsNotMet).text());
    EXPECT_TRUE(sent.empty());
    // The button is dimmed but not disabled: the press above still reached it and brought the
    // notice.
    EXPECT_FALSE(std::dynamic_pointer_cast<engine::ui::Button>(part(1, "levelupBtn"))->isBright());
    LayerManager::removeLayer("TechnologyLayer");

    // Silicon is restored so that the next refusal can come only from the top level.
    Player::instance().charInfo->set_sires(50000);
    // Technology 2 missing from the list, technology 3 at its top level.
    auto* techs = Player::instance().charInfo->mutable_technologies()->mutable_techs();
    // Ids were added in order from 1, so index 1 is technology 2. Technology 3 moves into its
    // place, and a lookup by position would now read the wrong entry.
    techs->erase(techs->begin() + 1);
    tech(3)->set_level(20);
    openResearch();
    EXPECT_EQ(text(2, "labLevel"), "Lv.0");
    EXPECT_EQ(text(3, "labLevel"), "Lv.20");
    EXPECT_FALSE(std::dynamic_pointer_cast<engine::ui::Button>(part(3, "levelupBtn"))->isBright());
    press(3, "levelupBtn");
    EXPECT_TRUE(sent.empty());
    press(2, "levelupBtn");
    ASSERT_EQ(sent.size(), 1u);
    korvane::proto::IntValueProto v;
    ASSERT_TRUE(v.ParseFromString(sent[0].second));
    // The model holds no technology 2, so the id sent has to come from the row itself.
    EXPECT_EQ(v.value(), 2);
}

// The science centre's free speed-up goes out under the page's wait mask (VIP 0: five free minutes).
TEST_F(TechnologyLayerTest, TheFreeSpeedupOfTheBuildingIsMasked) {
    // The upgrade has 60 s left, well inside the 300 s that are free. The times are set before
    // opening so that the page starts in its upgrading state.
    auto* b = Player::instance().findBuildingWithInstId(5);
    const std::int64_t now = Player::instance().getServerTime();
    b->set_upgradestarttime((now - 100) * 1000);
    b->set_upgradeendtime((now + 60) * 1000);
    Player::instance().charInfo->mutable_vip()->set_level(0);
    open();
    ASSERT_TRUE(page->upgrading());
    ASSERT_TRUE(page->child("btnSpeedup")->isVisible());
    EXPECT_EQ(page->child<engine::ui::Button>("btnSpeedup")->getTitleText(), TT(korvane::txt::dialogs::Free).text());
    tap(*page->child("btnSpeedup"));
    // A free speed-up asks for no confirmation: the tap sends the request at once.
    EXPECT_EQ(LayerManager::getModal("Popup02"), nullptr);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, svr::C2S_BUILDING_SPEEDUP_UPGRADE);
    EXPECT_NE(scene().getChildByName("LoadingLayer"), nullptr);
}

// 3600 s at science centre level 10 and VIP 7 is 3600 / 1.9 s; 1500 s at 20 and VIP 11 is 600 s.
TEST_F(TechnologyLayerTest, ResearchTimesByScienceCentreAndVip) {
    struct Case {
        int centre, vip;
        double seconds;
        const char* shows;
    };
    // 3600 / 1.9 is 1894.7 s, shown as 31m34s, so the fraction is cut and not rounded. 1500 s
    // becoming 600 s is a division by 2.5. The function takes only the base time and reads both
    // levels from the player, hence the writes to the model in the loop.
    for (const Case& c : {Case{10, 7, 3600, "31m34s"}, Case{20, 11, 1500, "10m00s"}}) {
        Player::instance().findBuildingWithInstId(5)->set_level(c.centre);
        Player::instance().charInfo->mutable_vip()->set_level(c.vip);
        EXPECT_EQ(korvane::UtilTools::formatTime(korvane::UtilTools::getRealTechNeedTime(c.seconds)), c.shows);
    }
}

// The information popup over tables of its own: a technology with a long name and two research rows.
// The tutorial's screen guide on the real screen: it starts only for a built science centre, and its click on
// the research tab turns the screen to the research list.
TEST_F(TechnologyLayerTest, TheScreenGuideTurnsToTheResearchList) {
    // The manager has to be in place before the screen opens, since opening is what starts the
    // guide.
    korvane::guideManager() = korvane::GuideManager::create(1);
    // Gives the topmost child of the guide node, or null when there is no such node or it is
    // empty.
    const auto overlay = [] {
        auto node = LayerManager::isGuideNode();
        return node && node->getChildrenCount() ? node->getChildren().back() : nullptr;
    };
    Player::instance().findBuildingWithInstId(5)->set_level(0);
    open(engine::Value::record({{"level", 0}, {"instId", 5}, {"posId", 5}, {"id", 7}}));
    EXPECT_EQ(overlay(), nullptr);
    // Not built yet: the title reads the build text itself, without the level.
    EXPECT_EQ(page->child<engine::ui::Text>("labTitle")->getString(), TT(korvane::txt::homelayer::Build).text());
    EXPECT_TRUE(page->child("labTitle")->isVisible());
    EXPECT_FALSE(page->child("labLevel")->isVisible());
    LayerManager::removeLayer("TechnologyLayer");

    Player::instance().findBuildingWithInstId(5)->set_level(3);
    open(engine::Value::record({{"level", 3}, {"instId", 5}, {"posId", 5}, {"id", 7}}));
    ASSERT_EQ(*korvane::guideManager()->runningGuide(), "TechnologyLayer");
    // Each round either finds the click step and taps its port, or waits and taps the dialogue
    // onward. The limit of three rounds makes a guide that never reaches its click fail the checks
    // below instead of looping forever.
    for (int i = 0; i < 3 && overlay(); ++i) {
        if (auto click = std::dynamic_pointer_cast<korvane::GuideClickLayer>(overlay())) {
            EXPECT_FALSE(page->pageTwo());
            tapAt(click->portCentre());
            break;
        }
        advance(0.1f);  // past the dialogue's touch delay
        tapAt({320, 480});
    }
    EXPECT_TRUE(page->pageTwo());
    EXPECT_TRUE(page->child("LvProduce")->isVisible());
    EXPECT_FALSE(page->child("pBuilding")->isVisible());
    // The tab of the page being shown takes no touches.
    EXPECT_FALSE(page->child<engine::ui::Button>("btnStudy")->isTouchEnabled());
    // The manager is global; left in place, it would go on guiding the screens of later tests.
    korvane::guideManager().reset();
}

// Replaces two shipped tables with small ones from a temporary directory, so the needs and names
// checked below are fixed here and do not move with the sample data.
class TechInfoLayerTest : public TechnologyLayerTest {
protected:
    void SetUp() override {
        TechnologyLayerTest::SetUp();
        using nlohmann::json;
        // The popup's id is matched with scienceType, not with the row's own id: asking for 1
        // gives Iron, whose id is 0. The name of 40 letters leaves no room for the level beside
        // it.
        tables.write("TechConfig.json",
                     json{{"TechConfig",
                           {{{"scienceType", 1}, {"id", 0}, {"name", "Iron"}, {"icon", "tech_1.png"}},
                            {{"scienceType", 2}, {"id", 1}, {"name", std::string(40, 'W')}, {"icon", "tech_2.png"}}}}}
                         .dump());
        // Diamond comes before silicon in the parameters. Every row needs rank 6 and science
        // centre 4, one above the values the fixture and info() give by default.
        auto row = [](int level, int iron, int oil, int copper, int diamond, int si) {
            return json{{"TypeId", 1},           {"level", level},
                        {"reqTime", 600},        {"reqIron", iron},
                        {"reqOil", oil},         {"reqCopper", copper},
                        {"reqDiamond", diamond}, {"reqSi", si},
                        {"reqPrestige", 6},      {"reqScienceCenterLevel", 4}};
        };
        tables.write("TechUpgradeConfig.json",
                     json{{"TechUpgradeConfig", {row(2, 5000, 8000, 2000, 0, 0), row(3, 0, 0, 100, 300, 200)}}}.dump());
        const std::string res = (testsupport::sourceDir() / "res").string();
        // The temporary directory comes first, so its two tables hide the shipped ones while all
        // other files are still found under res. The configuration is reset and loaded again only
        // after the paths change, or the earlier tables would stay in use.
        engine::FileUtils::instance().setSearchPaths({tables.str() + "/", res + "/configEN/", res + "/"});
        korvane::GConfig::reset();
        korvane::GConfig::_init();
    }
    // The level is an engine::Value so that a test can pass a number or text. The science centre's
    // level is an argument too and need not agree with the building in the model.
    std::shared_ptr<TechInfoLayer> info(engine::Value level, int id = 1, int centre = 3) {
        auto p = std::dynamic_pointer_cast<TechInfoLayer>(LayerManager::createModal(
            "TechInfoLayer",
            engine::Value::record({{"level", level}, {"id", engine::Value(id)}, {"tlevel", engine::Value(centre)}})));
        EXPECT_NE(p, nullptr);
        return p;
    }
    static std::string text(const TechInfoLayer& p, const char* name) {
        return p.child<engine::ui::Text>(name)->getString();
    }
    // Only pure red counts as the mark of an unmet need.
    static bool red(const TechInfoLayer& p, const char* name) {
        const auto c = p.child<engine::ui::Text>(name)->getTextColor();
        return c.r == 255 && c.g == 0 && c.b == 0;
    }
    testsupport::TempDir tables;
};

// The three largest needs, largest first; a level given as text; the science centre and rank compared.
TEST_F(TechInfoLayerTest, TheLargestNeedsInOrderAndTheUnmetInRed) {
    auto p = info(engine::Value(std::string("2")));
    // The label names stand for places, not resources: labIName holds the largest need, labOName
    // the second and labCuName the third. At level 2 these are oil 8000, iron 5000 and copper
    // 2000.
    EXPECT_EQ(text(*p, "labIName"), TT(korvane::txt::things::OilWell).text());
    EXPECT_EQ(text(*p, "labOName"), TT(korvane::txt::things::IronMine).text());
    EXPECT_EQ(text(*p, "labCuName"), TT(korvane::txt::things::CopperMine).text());
    EXPECT_EQ(text(*p, "labNeedI"), korvane::UtilTools::resFormat(8000));
    EXPECT_EQ(text(*p, "labName"), "Iron");
    EXPECT_EQ(text(*p, "labLevel"), "Lv.2");
    EXPECT_TRUE(red(*p, "labNeedLv"));   // science centre 3 below 4
    EXPECT_TRUE(red(*p, "labNeedRLv"));  // rank 5 below 6
    EXPECT_FALSE(red(*p, "labNeedI"));
    p->removeFromParent(true);

    // One short of the 300 diamonds level 3 needs, so the largest need turns red.
    Player::instance().charInfo->set_diamondres(299);
    // Science centre 4 against a need of 4 is met, so the comparison includes equality. The
    // model's building is still at level 3, which shows that the argument is what counts.
    p = info(engine::Value(3), 1, 4);
    EXPECT_EQ(text(*p, "labIName"), TT(korvane::txt::things::DiamondMine).text());
    EXPECT_EQ(text(*p, "labOName"), TT(korvane::txt::things::SiliconMine).text());
    EXPECT_EQ(text(*p, "labCuName"), TT(korvane::txt::things::CopperMine).text());
    EXPECT_TRUE(red(*p, "labNeedI"));
    EXPECT_FALSE(red(*p, "labNeedLv"));
}

// A long name puts the level under it, at its left edge.
TEST_F(TechInfoLayerTest, ALongNameMovesTheLevelUnderIt) {
    // The upgrade table has no row for technology 2 or for level 0, so name and level must be laid
    // out without any needs to show.
    auto p = info(engine::Value(0), 2);
    auto name = p->child<engine::ui::Text>("labName");
    auto level = p->child<engine::ui::Text>("labLevel");
    EXPECT_LT(level->getPosition().y, name->getPosition().y);
    // The left edge is the position less the part of the width before the anchor: with an anchor
    // of 0.5, half the width to the left.
    EXPECT_FLOAT_EQ(level->getPosition().x,
                    name->getPosition().x - name->getContentSize().width * name->getAnchorPoint().x);
}

}  // namespace
