// The refit factory, the item factory and the item order picker through the screen registry on the shipped
// layouts and sample tables: gates and queue limits, the queues' order and countdowns, rows removed by
// their own job, speed-up prices and the picker's bounds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/buildings/ManuFactoryLayer.h"
#include "src/features/buildings/RefitLayer.h"
#include "src/features/buildings/ResProduceLayer.h"
#include "src/features/buildings/TankFactoryLayer.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/LayerManager.h"
#include "src/ui/NodeName.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/ProtoBuilder.h"
#include "support/TempDir.h"
#include "tests/src/features/buildings/BuildingsFixture.h"

namespace {

using korvane::LayerManager;
using korvane::ManuFactoryLayer;
using korvane::Player;
using korvane::RefitLayer;
using korvane::ResProduceLayer;
using korvane::TF;
using korvane::TT;

class FactoryScreensTest : public buildingstest::FactoryTest {
protected:
    // VIP 12, 100 diamonds, 10 gold, the refit factory 4 (level 10) and the item factory 10 (level 1).
    void SetUp() override {
        FactoryTest::SetUp();
        charInfo().set_diamondres(100);
        charInfo().set_gold1(10);
        charInfo().mutable_vip()->set_level(12);
        add(9, 4, 10, 4);
        add(10, 10, 1, 6);
    }
    static void refitJob(int tank, int count, std::int64_t start, std::int64_t end) {
        tankJob(tank, count, 4, start, end, 1);
    }
    template <class T>
    std::shared_ptr<T> open(const char* name, int instId, int type, int level) {
        auto s = std::dynamic_pointer_cast<T>(LayerManager::createLayer(
            name, nullptr, engine::Value::record({{"level", level}, {"instId", instId}, {"posId", 1}, {"id", type}})));
        EXPECT_NE(s, nullptr);
        step(0);
        return s;
    }
};

TEST_F(FactoryScreensTest, RefitsAreGatedByTheTankFactoryAndTheQueue) {
    auto s = open<RefitLayer>("RefitLayer", 4, 9, 10);
    EXPECT_EQ(s->playerMaxTankFactoryLevel(), 0);
    s->showPageTwo();
    ASSERT_EQ(s->tankMsg().size(), korvane::GCfg("TankUpgradeConfig").size());
    auto* row = s->refitList()->getItems().front().get();
    EXPECT_TRUE(row->findChildByName("labNeedLevel")->isVisible());
    EXPECT_FALSE(row->findChildByName("labTime")->isVisible());
    s->choose(1);  // tank 201 needs a factory of level 6
    EXPECT_EQ(lastNotice(), TF(korvane::txt::production::NeedsTankFactoryLv3, {6}).text());
    EXPECT_EQ(LayerManager::getModal("ChariotProduceLayer"), nullptr);

    // A factory finishing level 6 opens the refit at the next tap.
    add(8, 2, 5, 2);
    raise(svr::S2C_BUILDING_UPGRADE_FINISHED, {2, 6, 5});
    EXPECT_EQ(s->playerMaxTankFactoryLevel(), 6);
    s->choose(1);
    EXPECT_NE(LayerManager::getModal("ChariotProduceLayer"), nullptr);

    // VIP 0 takes one refit at a time.
    Player::instance().charInfo->mutable_vip()->set_level(0);
    refitJob(204, 2, nowMs() - 1000, nowMs() + 9000);
    raise(svr::S2C_TANK_UPGRADE_STARTED, {204, 2, 4, nowMs() - 1000, nowMs() + 9000});
    s->produceTank(engine::Value::record({{"tankCount", 3}}));
    EXPECT_EQ(lastNotice(), TT(korvane::txt::production::RefitQueueFull).text());
    EXPECT_TRUE(sent.empty());
    Player::instance().charInfo->mutable_vip()->set_level(12);
    s->produceTank(engine::Value::record({{"tankCount", 3}}));
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_TANK_START_UPGRADE});
    korvane::proto::IntValuesProto v;
    ASSERT_TRUE(v.ParseFromString(sent[0].second));
    EXPECT_EQ(std::vector<int>(v.values().begin(), v.values().end()), (std::vector<int>{201, 3, 4}));
}

TEST_F(FactoryScreensTest, RefitQueueCountsDownTheFirstAndAnswersRemoveTheirOwnJob) {
    const std::int64_t now = nowMs();
    refitJob(203, 3, now + 20000, now + 40000);
    refitJob(201, 1, now - 10000, now + 10000);
    refitJob(202, 2, now + 10000, now + 20000);
    auto s = open<RefitLayer>("RefitLayer", 4, 9, 10);
    const auto& e = s->entries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].tankId, 201);  // in end-time order
    EXPECT_EQ(e[2].tankId, 203);
    advance(0.2f);
    EXPECT_TRUE(e[0].row.speed->isVisible());
    EXPECT_EQ(e[0].row.time->getString(), "00m10s");
    EXPECT_NEAR(e[0].row.barFraction(), 0.5, 0.01);
    for (std::size_t i : {1u, 2u}) {
        EXPECT_FALSE(e[i].row.speed->isVisible());
        EXPECT_EQ(e[i].row.time->getString(), TT(korvane::txt::production::Waiting2).text());
    }
    // Cancelling the second sends its job; its answer removes exactly that row.
    s->tapCancel(2);
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_TANK_CANCEL_UPGRADE});
    EXPECT_EQ(longs(0), (std::vector<std::int64_t>{202, 2, 4, now + 10000}));
    raise(svr::S2C_TANK_UPGRADE_CANCELED, {202, 2, 4, now + 10000, now + 20000});
    ASSERT_EQ(s->entries().size(), 2u);
    EXPECT_EQ(s->entries()[1].tankId, 203);
    // The finished answer of the first removes the first, whatever was tapped last.
    s->tapCancel(2);
    raise(svr::S2C_TANK_UPGRADE_FINISHED, {201, 1, 4, now - 10000, now + 10000});
    ASSERT_EQ(s->entries().size(), 1u);
    EXPECT_EQ(s->entries()[0].tankId, 203);
    EXPECT_TRUE(s->entries()[0].row.speed->isVisible());
}

TEST_F(FactoryScreensTest, ItemFactoryListsRecipesAndKeepsItsQueueLimit) {
    auto* bag = Player::instance().charInfo->mutable_items()->add_items();
    bag->set_id(9202);
    bag->set_num(4);
    auto s = open<ManuFactoryLayer>("ManuFactoryLayer", 10, 10, 1);
    ASSERT_TRUE(s->production());
    const auto rows = korvane::GCfg("ItemMade").size();
    EXPECT_EQ(s->recipeList()->getItems().size(), rows - 1);  // never the last recipe
    const auto held = [&](std::size_t k) {
        return std::dynamic_pointer_cast<engine::ui::Text>(s->recipeList()->getItem(k)->findChildByName("labCount"))
            ->getString();
    };
    EXPECT_EQ(held(0), "0");  // 9201 is not in the bag
    EXPECT_EQ(held(1), "4");
    EXPECT_EQ(s->itemsInfo()[0]["needs"]["Id"].asInt(), 9501);
    EXPECT_EQ(s->itemsInfo()[0]["needs"]["counts"].asInt(), 1);

    Player::instance().charInfo->mutable_vip()->set_level(0);
    itemJob(1, 2, nowMs(), nowMs() + 60000);
    s->produce(0);
    EXPECT_EQ(lastNotice(), TT(korvane::txt::production::ProductionQueueFull).text());
    EXPECT_EQ(LayerManager::getModal("ResProduceLayer"), nullptr);
    s->createBuff(engine::Value::record({{"itemId", 1}, {"itemCount", 1}}));
    EXPECT_TRUE(sent.empty());
    Player::instance().charInfo->mutable_vip()->set_level(11);
    s->produce(0);
    EXPECT_NE(LayerManager::getModal("ResProduceLayer"), nullptr);
    // The guide's and the tasks' page turns.
    auto paged = std::dynamic_pointer_cast<ManuFactoryLayer>(korvane::openOnPage(
        "ManuFactoryLayer", 3, engine::Value::record({{"level", 1}, {"instId", 10}, {"posId", 6}, {"id", 10}})));
    ASSERT_NE(paged, nullptr);
    EXPECT_EQ(paged->shownPage(), 3);
    auto refit = std::dynamic_pointer_cast<RefitLayer>(korvane::openOnPage(
        "RefitLayer", 2, engine::Value::record({{"level", 10}, {"instId", 4}, {"posId", 4}, {"id", 9}})));
    ASSERT_NE(refit, nullptr);
    EXPECT_EQ(refit->curPage(), "LvProduce");
    s = paged;
    // Building events leave the production mode as it is.
    raise(svr::S2C_BUILDING_UPGRADE_STARTED, {10, nowMs(), nowMs() + 1000});
    EXPECT_TRUE(LayerManager::isShowing("ManuFactoryLayer"));
}

TEST_F(FactoryScreensTest, ItemQueueRowsFollowTheirJobs) {
    const std::int64_t now = nowMs();
    itemJob(2, 1, now + 60000, now + 120000);
    itemJob(1, 2, now - 5000, now + 60000);
    auto s = open<ManuFactoryLayer>("ManuFactoryLayer", 10, 10, 1);
    auto records = [&] { return s->records(); };
    ASSERT_EQ(records().size(), 2u);
    EXPECT_EQ(records()[0].itemId, 1);                             // the earliest end first
    EXPECT_EQ(records()[0].row.name->getString(), "Shield 8h*2");  // the product's name and the count
    EXPECT_EQ(records()[0].row.time->getString(), "00m00s");
    EXPECT_EQ(records()[1].row.time->getString(), TT(korvane::txt::production::Waiting3).text());
    const std::string secondName = records()[1].row.name->getString();

    // Speed-up prices by the seconds left, fixed at the tap (61 s: 2, 60 s: 1).
    s->tapSpeed(1);
    auto b = box(*s);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text(), TF(korvane::txt::dialogs::SpendGoldFinishProduction, {1}).text());
    b->removeFromParent();
    s->tapSpeed(2);  // 120 s to its end, the waiting included
    b = box(*s);
    EXPECT_EQ(b->text(), TF(korvane::txt::dialogs::SpendGoldFinishProduction, {2}).text());
    // Confirmed after the job was cancelled elsewhere: notice 1200 and nothing sent.
    auto& queue = *Player::instance().charInfo->mutable_itemsinbuild()->mutable_itemsinbuild();
    queue.DeleteSubrange(0, 1);
    b->confirm();
    EXPECT_EQ(lastNotice(), TT(korvane::txt::production::JobCannotSpedUp).text());
    EXPECT_TRUE(sent.empty());
    b->removeFromParent();
    itemJob(2, 1, now + 60000, now + 120000);
    // Not enough gold: the gold screen, nothing sent.
    Player::instance().charInfo->set_gold1(0);
    s->tapSpeed(1);
    box(*s)->confirm();
    EXPECT_NE(LayerManager::getModal("GoldNotEnoughLayer"), nullptr);
    EXPECT_TRUE(sent.empty());

    // A time change keeps the rows' names; the finished event removes its own job's row.
    raise(svr::S2C_BUFFITEM_CREATE_TIME_CHANGED, {2, 1, now + 60000, now + 120000, now + 50000, now + 110000});
    EXPECT_EQ(records()[1].row.name->getString(), secondName);
    s->tapCancel(2);
    raise(svr::S2C_BUFFITEM_CREATE_FINISHED, {1, 2, now - 5000, now + 60000});
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].row.name->getString(), secondName);
    s->tapCancel(1);
    box(*s)->confirm();
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_BUFFITEM_CANCEL_CREATE});
}

// The production countdown runs once a second.
TEST_F(FactoryScreensTest, ItemQueueCountsDownOnceASecond) {
    itemJob(1, 2, nowMs() - 5000, nowMs() + 60000);
    auto s = open<ManuFactoryLayer>("ManuFactoryLayer", 10, 10, 1);
    ASSERT_EQ(s->records().size(), 1u);
    const auto time = [&] { return s->records()[0].row.time->getString(); };
    EXPECT_EQ(time(), "00m00s");
    advance(0.5f);
    EXPECT_EQ(time(), "00m00s");
    advance(0.6f);
    EXPECT_NE(time(), "00m00s");
}

// A BuildingConfig row whose icon is no name: the page opens on either layout with the building's name and
// says so in one log line.
TEST_F(FactoryScreensTest, ItemFactoryOpensWhenItsIconIsNoName) {
    testsupport::TempDir data;
    const auto shipped = engine::FileUtils::instance().getStringFromFile("BuildingConfig.json");
    ASSERT_TRUE(shipped);
    auto rows = nlohmann::json::parse(*shipped);
    for (auto& row : rows["BuildingConfig"])
        if (row["id"] == 10) row["icon"] = 7;
    data.write("BuildingConfig.json", rows.dump());
    const std::string res = (testsupport::sourceDir() / "res").string();
    engine::FileUtils::instance().setSearchPaths({data.str() + "/", res + "/configEN/", res + "/"});
    korvane::GConfig::reset();
    korvane::GConfig::_init();
    engine::LogCapture log;
    for (const int level : {0, 1}) {
        SCOPED_TRACE(level);
        charInfo().mutable_buildings()->mutable_buildings(2)->set_level(level);
        auto s = open<ManuFactoryLayer>("ManuFactoryLayer", 10, 10, level);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(LayerManager::isShowing("ManuFactoryLayer"));
        LayerManager::removeAllLayers();
    }
    EXPECT_EQ(log.count("ManuFactoryLayer: BuildingConfig 10 has no icon name"), 2u);
}

TEST_F(FactoryScreensTest, ItemPickerBoundsAndExactlyEnough) {
    auto* bag = Player::instance().charInfo->mutable_items()->add_items();
    bag->set_id(9501);
    bag->set_num(3);
    Player::instance().charInfo->set_diamondres(15);
    auto s = open<ManuFactoryLayer>("ManuFactoryLayer", 10, 10, 1);
    engine::Value order;
    auto info = s->itemsInfo()[0];  // 5 diamonds and 1 material per unit
    auto p = std::dynamic_pointer_cast<ResProduceLayer>(LayerManager::createModal(
        "ResProduceLayer",
        engine::Value::record({{"itemInfo", info}, {"func", engine::Value(engine::ValueCallable([&](const auto& a) {
                                                        order = a[0];
                                                        return engine::Value();
                                                    }))}})));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count(), 1);
    p->minus();
    EXPECT_EQ(p->count(), 1);
    p->slider()->setPercent(0);
    p->plus();
    EXPECT_EQ(p->count(), 2);
    p->plus();
    EXPECT_EQ(p->count(), 3);  // 15 diamonds and 3 material: exactly enough
    EXPECT_TRUE(p->diamondsSuffice());
    EXPECT_TRUE(p->materialSuffices());
    p->plus();
    EXPECT_FALSE(p->diamondsSuffice());
    p->confirm();
    EXPECT_EQ(lastNotice(), TT(korvane::txt::production::NotEnoughDiamondsMaterial).text());
    EXPECT_EQ(p->count(), 4);
    EXPECT_TRUE(order.isNull());
    p->sliderMoved(0);
    EXPECT_EQ(p->count(), 1);
    p->slider()->setPercent(100);
    p->sliderMoved(100);
    p->plus();
    EXPECT_EQ(p->count(), 100);
    p->sliderMoved(3);
    p->confirm();
    EXPECT_EQ(order["itemId"].asInt(), 1);
    EXPECT_EQ(order["itemCount"].asInt(), 3);
}

}  // namespace

namespace {

// At level 0 the refit and item factories offer to start for the level row's gold when resources are short.
TEST_F(FactoryScreensTest, LevelZeroOffersAGoldStartWhenResourcesAreShort) {
    struct Case {
        const char* screen;
        int type, instId;
    };
    for (const Case& c : {Case{"ManuFactoryLayer", 10, 41}, Case{"RefitLayer", 9, 40}}) {
        SCOPED_TRACE(c.screen);
        sent.clear();
        add(c.type, c.instId, 0, 9);
        Player::instance().charInfo->set_ironres(0);
        Player::instance().charInfo->set_gold1(10);
        std::shared_ptr<korvane::UpgradePage> s;
        if (c.type == 9) s = open<RefitLayer>(c.screen, c.instId, c.type, 0);
        else s = open<ManuFactoryLayer>(c.screen, c.instId, c.type, 0);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->child("btnUpgradeUseGold")->isVisible());
        tap(*s->child("btnLevelup"));
        auto b = box(*s);
        ASSERT_NE(b, nullptr) << lastNotice();
        EXPECT_EQ(b->text(),
                  TF(korvane::txt::production::NotEnoughResourcesBuild, {5}).text());  // reqGold of the level-0 row
        b->confirm();
        ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_BUILDING_START_UPGRADE_USING_GOLD});
        LayerManager::removeLoading();
        LayerManager::removeAllLayers();
    }
}

}  // namespace

namespace {

TEST_F(FactoryScreensTest, RefitGoldUpgradeStopsAtTheBestTankFactory) {
    add(8, 2, 10, 2);
    auto s = open<RefitLayer>("RefitLayer", 4, 9, 10);
    tap(*s->child("btnBuild"));
    tap(*s->child("btnUpgradeUseGold"));
    EXPECT_EQ(lastNotice(), TT(korvane::txt::production::RefitFactoryCannotPass).text());
    EXPECT_EQ(LayerManager::getModal("GoldNotEnoughLayer"), nullptr);
    Player::instance().charInfo->mutable_buildings()->mutable_buildings()->rbegin()->set_level(12);
    tap(*s->child("btnUpgradeUseGold"));
    EXPECT_NE(LayerManager::getModal("GoldNotEnoughLayer"), nullptr);  // past the cap; 10 gold is too little
}

}  // namespace

namespace {

using korvane::TankFactoryLayer;
using korvane::UpgradePage;

// A description text as its rich text shows it: the runs without their marks and attributes.
std::string shown(const std::string& marked) {
    std::string out;
    std::size_t from = 0;
    while (from <= marked.size()) {
        const std::size_t to = std::min(marked.find('`', from), marked.size());
        const std::string piece = marked.substr(from, to - from);
        out += piece.substr(0, piece.find("@@"));
        from = to + 1;
    }
    return out;
}

std::string buildingName(int type) {
    return korvane::GCfg("BuildingConfig").byKey(std::int64_t{type})->at("name").get<std::string>();
}

// Each factory's upgrade page at level 0 and above: its title, its own labels and description, the headers
// its layout names, and the level-up button's first text.
TEST_F(FactoryScreensTest, EachFactoryPageShowsItsOwnTexts) {
    add(8, 2, 10, 2);
    add(8, 3, 0, 3);
    add(9, 40, 0, 9);
    add(10, 41, 0, 9);
    const auto tank = [&](int instId) -> std::shared_ptr<UpgradePage> {
        auto s = std::dynamic_pointer_cast<TankFactoryLayer>(
            LayerManager::createLayer("TankFactoryLayer", nullptr, engine::Value::record({{"instId", instId}})));
        step(0);
        return s ? s->upgradePage() : nullptr;
    };
    struct Case {
        const char* what;
        std::function<std::shared_ptr<UpgradePage>()> open;
        int type;
        std::string description, boom, percent, message, levelUp;
    };
    const Case cases[] = {
        {"tank factory at 0", [&] { return tank(3); }, 8, TT(korvane::txt::production::BuildTankFactoryProduce).text(),
         "", "", "", TT(korvane::txt::command::Upgrade).text()},
        {"tank factory at 10", [&] { return tank(2); }, 8,
         shown(TF(korvane::txt::production::ProductionSpeed, {50}).text()), "(none)", "(none)", "(none)",
         TT(korvane::txt::command::Upgrade).text()},
        {"refit factory at 0", [&] { return open<RefitLayer>("RefitLayer", 40, 9, 0); }, 9,
         TT(korvane::txt::production::BuildRefitFactoryTurn).text(), "5", "5%", "",
         TT(korvane::txt::homelayer::Build).text()},
        {"refit factory at 10", [&] { return open<RefitLayer>("RefitLayer", 4, 9, 10); }, 9, "", "", "50%", "(none)",
         TT(korvane::txt::buildings::Upgrade2).text()},
        {"item factory at 0", [&] { return open<ManuFactoryLayer>("ManuFactoryLayer", 41, 10, 0); }, 10,
         TT(korvane::txt::production::ItemFactory).text(), "", "",
         TT(korvane::txt::production::MakesBuffItemsMaterials).text(), TT(korvane::txt::homelayer::Build).text()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = c.open();
        ASSERT_NE(page, nullptr);
        if (!c.description.empty()) {
            EXPECT_EQ(description(*page), c.description);
        }
        EXPECT_EQ(label(*page, "labBoom"), c.boom);
        EXPECT_EQ(label(*page, "labPercent"), c.percent);
        EXPECT_EQ(label(*page, "labMsg_1"), c.message);
        // The name stands in the title at every level; no build label covers it.
        auto title = page->findChildByName("btnTitle");
        if (title && page->currentLevel() == 0) {
            EXPECT_EQ(title->getChildByName("labBuild"), nullptr);
            EXPECT_EQ(label(*title, "labTitle"), buildingName(c.type));
            EXPECT_FALSE(title->getChildByName("labLevel")->isVisible());
        }
        auto levelUp = std::dynamic_pointer_cast<engine::ui::Button>(page->findChildByName("btnLevelup"));
        ASSERT_NE(levelUp, nullptr);
        EXPECT_EQ(levelUp->getTitleText(), c.levelUp);
        // The headers read the same whatever the layout calls them.
        for (const char* name : {"labSort", "labKind"})
            if (page->findChildByName(name)) {
                EXPECT_EQ(label(*page, name), TT(korvane::txt::buildings::Kind).text());
            }
        for (const char* name : {"labIsHave", "labHave"})
            if (page->findChildByName(name)) {
                EXPECT_EQ(label(*page, name), TT(korvane::txt::buildings::Owned).text());
            }
        LayerManager::removeAllLayers();
    }
    // The item factory's level-0 page hides the labels it has no use for.
    auto manu = open<ManuFactoryLayer>("ManuFactoryLayer", 41, 10, 0);
    for (const char* name : {"labMsg_2", "labMsg_3", "labPercent", "labBoom"})
        EXPECT_FALSE(manu->child(name)->isVisible()) << name;
}

// Above level 0 the descriptions change only their percent when the level rises, and the tank factory's
// level-up text follows the family rule from the first refresh after the opening.
TEST_F(FactoryScreensTest, DescriptionsFollowTheLevel) {
    add(8, 2, 10, 2);
    auto refit = open<RefitLayer>("RefitLayer", 4, 9, 10);
    auto rich = [](const engine::Node& page) {
        for (const auto& c : page.findChildByName("descriptionBox")->getChildren())
            if (auto r = std::dynamic_pointer_cast<korvane::StyledRichText>(c)) return r;
        return std::shared_ptr<korvane::StyledRichText>();
    };
    ASSERT_NE(rich(*refit), nullptr);
    ASSERT_EQ(rich(*refit)->textArea()._flags["1"].size(), 1u);
    EXPECT_EQ(rich(*refit)->textArea()._flags["1"][0]->string, "50%");
    EXPECT_EQ(rich(*refit)->textArea()._flags["1"][0]->color, korvane::CLR::GREEN);
    EXPECT_EQ(description(*refit).find('`'), std::string::npos);
    Player::instance().findBuildingWithInstId(4)->set_level(11);
    raise(svr::S2C_BUILDING_UPGRADE_FINISHED, {4, 11, 10});
    EXPECT_EQ(rich(*refit)->textArea()._flags["1"][0]->string, "55%");
    EXPECT_EQ(label(*refit, "labPercent"), "55%");
    LayerManager::removeAllLayers();

    auto tank = std::dynamic_pointer_cast<TankFactoryLayer>(
        LayerManager::createLayer("TankFactoryLayer", nullptr, engine::Value::record({{"instId", 2}})));
    step(0);
    auto page = tank->upgradePage();
    EXPECT_EQ(rich(*page)->textArea()._flags["1"][0]->string, "50%");
    raise(svr::S2C_RESOURCE_CHANGED, {0, 0, 0, 0, 0, false});
    EXPECT_EQ(std::dynamic_pointer_cast<engine::ui::Button>(page->findChildByName("btnLevelup"))->getTitleText(),
              TT(korvane::txt::buildings::Upgrade2).text());
}

// A gold upgrade at the top level gives each factory's own refusal.
TEST_F(FactoryScreensTest, GoldUpgradeAtTheTopLevel) {
    add(8, 2, 30, 2);
    add(9, 40, 30, 9);
    auto refit = open<RefitLayer>("RefitLayer", 40, 9, 30);
    tap(*refit->child("btnUpgradeUseGold"));
    EXPECT_EQ(lastNotice(), TT(korvane::txt::production::RefitFactoryHighestLevel).text());
    LayerManager::removeAllLayers();
    auto tank = std::dynamic_pointer_cast<TankFactoryLayer>(
        LayerManager::createLayer("TankFactoryLayer", nullptr, engine::Value::record({{"instId", 2}})));
    step(0);
    tap(*tank->upgradePage()->child("btnUpgradeUseGold"));
    EXPECT_EQ(lastNotice(), TT(korvane::txt::command::BuildingHighestLevel).text());
    EXPECT_TRUE(sent.empty());
}

// The refit factory's level-up button waits for its request's answer.
TEST_F(FactoryScreensTest, RefitLevelUpWaitsForItsAnswer) {
    Player::instance().findBuildingWithInstId(6)->set_level(30);
    auto refit = open<RefitLayer>("RefitLayer", 4, 9, 10);
    auto levelUp = refit->child<engine::ui::Button>("btnLevelup");
    tap(*levelUp);
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_BUILDING_START_UPGRADE});
    EXPECT_FALSE(levelUp->isEnabled());
    LayerManager::removeLoading();
    raise(svr::S2C_RESOURCE_CHANGED, {0, 0, 0, 0, 0, false});
    EXPECT_FALSE(levelUp->isEnabled());
    auto* b = Player::instance().findBuildingWithInstId(4);
    b->set_upgradestarttime(nowMs());
    b->set_upgradeendtime(nowMs() + 60000);
    raise(svr::S2C_BUILDING_UPGRADE_STARTED, {4, nowMs(), nowMs() + 60000});
    EXPECT_FALSE(levelUp->isEnabled());
    b->set_upgradestarttime(0);
    b->set_upgradeendtime(0);
    raise(svr::S2C_BUILDING_UPGRADE_CANCELED, {4});
    EXPECT_TRUE(levelUp->isVisible());
    EXPECT_TRUE(levelUp->isEnabled());
}

// The item factory's build speed-up is its own gold box for the whole time left; at the confirm a build
// that has ended meanwhile gives 400 and sends nothing.
TEST_F(FactoryScreensTest, ItemFactoryBuildSpeedUpBox) {
    add(10, 41, 0, 9);
    auto* b = Player::instance().findBuildingWithInstId(41);
    b->set_upgradestarttime(nowMs() - 10000);
    b->set_upgradeendtime(nowMs() + 100000);
    Player::instance().charInfo->mutable_vip()->set_level(0);
    auto manu = open<ManuFactoryLayer>("ManuFactoryLayer", 41, 10, 0);
    auto speed = manu->child<engine::ui::Button>("btnSpeedup");
    ASSERT_TRUE(speed->isVisible());
    const std::string title = speed->getTitleText();
    advance(0.2f);
    EXPECT_EQ(speed->getTitleText(), title);  // the countdown leaves its title alone
    struct Case {
        const char* what;
        std::int64_t gold;
        bool running;
        std::vector<int> sent;
        std::string notice;
        bool goldScreen;
    };
    const Case cases[] = {
        {"running, enough gold", 10, true, {svr::C2S_BUILDING_SPEEDUP_UPGRADE}, "", false},
        {"running, one gold short", 1, true, {}, "", true},
        {"ended meanwhile", 10, false, {}, TT(korvane::txt::dialogs::BuildingNotUpgrading).text(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sent.clear();
        Player::instance().charInfo->set_gold1(c.gold);
        tap(*speed);
        auto confirm = box(*manu);
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->text(), TF(korvane::txt::production::FinishConstructionGold, {2})
                                       .text());  // 100 s and a little: two started minutes
        if (!c.running) {
            b->set_upgradestarttime(0);
            b->set_upgradeendtime(0);
        }
        const auto notices = LayerManager::notices().size();
        confirm->confirm();
        confirm->removeFromParent();
        EXPECT_EQ(sentIds(), c.sent);
        if (!c.notice.empty()) {
            EXPECT_EQ(lastNotice(), c.notice);
        } else {
            EXPECT_EQ(LayerManager::notices().size(), notices);
        }
        auto goldScreen = LayerManager::getModal("GoldNotEnoughLayer");
        EXPECT_EQ(goldScreen != nullptr, c.goldScreen);
        if (goldScreen) goldScreen->removeFromParent();
        LayerManager::removeLoading();
    }
}

// The item factory's level-0 page refreshes its rows only on building events: resource changes pass it by.
TEST_F(FactoryScreensTest, ItemFactoryPageIgnoresResourceChanges) {
    add(10, 41, 0, 9);
    auto manu = open<ManuFactoryLayer>("ManuFactoryLayer", 41, 10, 0);
    const std::string before = label(*manu, "labTotalIron");
    charInfo().set_ironres(5);
    raise(svr::S2C_RESOURCE_CHANGED, {0, 0, 0, 0, 0, false});
    EXPECT_EQ(label(*manu, "labTotalIron"), before);
    raise(svr::S2C_BUILDING_UPGRADE_CANCELED, {41});
    EXPECT_EQ(label(*manu, "labTotalIron"), "5");
}

// A level-0 row without a build time cannot be built from the item factory's page.
TEST_F(FactoryScreensTest, ItemFactoryRowWithoutABuildTime) {
    add(10, 41, 0, 9);
    // The sample tables have no such row: this test's copy of the table gets one (reset after each test).
    const auto* raw = korvane::GConfig::getBuildingUpgradeConfig(10, 0);
    auto& row = const_cast<nlohmann::json&>(*raw);
    auto& typed = const_cast<korvane::BuildingUpgradeConfigRow&>(
        *korvane::tableRows<korvane::BuildingUpgradeConfigRow>().of(raw));  // the screens read this one
    row["reqTime"] = 0;
    typed.reqTime = 0;
    auto manu = open<ManuFactoryLayer>("ManuFactoryLayer", 41, 10, 0);
    EXPECT_FALSE(manu->child("imgNeedBg")->isVisible());
    EXPECT_FALSE(manu->child("btnLevelup")->isVisible());
    EXPECT_EQ(label(*manu, "labNoBuild"), TT(korvane::txt::production::BuildingCannotBuiltYet).text());
    row["reqTime"] = 30;
    typed.reqTime = 30;
    auto other = open<ManuFactoryLayer>("ManuFactoryLayer", 41, 10, 0);
    EXPECT_TRUE(other->child("imgNeedBg")->isVisible());
    EXPECT_TRUE(other->child("btnLevelup")->isVisible());
    EXPECT_EQ(other->findChildByName("labNoBuild"), nullptr);
}

// Each page binds the buttons of the layout it loaded, whichever of its layouts that is and whatever the layout
// calls them: the resource button offers resources, the close button closes, and no bound node is missing.
TEST_F(FactoryScreensTest, EveryUpgradePageBindsTheButtonsOfTheLayoutItLoaded) {
    charInfo().set_ironres(0);  // so that the iron row's add button shows
    add(1, 21, 3, 7);           // an iron field
    add(9, 42, 0, 8);           // a refit factory to build
    add(7, 43, 2, 9);           // a science centre
    add(7, 44, 0, 10);          // and one to build
    add(10, 45, 0, 11);         // an item factory to build
    add(8, 46, 3, 12);          // a tank factory
    add(8, 47, 0, 13);          // and one to build
    struct Case {
        const char* screen;
        int instId, type, level;
        bool offersIron;  // the layout has an iron row with an add button
    };
    const Case cases[] = {
        {"FactoryLayer", 21, 1, 3, true},       {"CommandLayer", 6, 6, 10, true},
        {"RefitLayer", 4, 9, 10, true},         {"RefitLayer", 42, 9, 0, true},
        {"TechnologyLayer", 43, 7, 2, true},    {"TechnologyLayer", 44, 7, 0, true},
        {"ManuFactoryLayer", 10, 10, 1, false}, {"ManuFactoryLayer", 45, 10, 0, true},
        {"TankFactoryLayer", 46, 8, 3, true},   {"TankFactoryLayer", 47, 8, 0, true},
    };
    // The shown one of the nodes of that name (a screen may hold a hidden layout beside the shown one).
    const auto shown = [](const engine::Node& root, const std::string& name) {
        engine::Node* found = nullptr;
        root.enumerateChildren([&](engine::Node& n) {
            if (n.getName() == name && n.isVisibleInTree()) found = &n;
            return found == nullptr;
        });
        return found;
    };
    for (const auto& c : cases) {
        for (const bool close : {false, true}) {
            SCOPED_TRACE(std::string(c.screen) + " level " + std::to_string(c.level) + (close ? " close" : " iron"));
            korvane::clearNodeMisses();
            auto page = LayerManager::createLayer(
                c.screen, nullptr,
                engine::Value::record({{"level", c.level}, {"instId", c.instId}, {"posId", 1}, {"id", c.type}}));
            ASSERT_NE(page, nullptr);
            step(0);
            for (const auto& miss : korvane::nodeMisses()) ADD_FAILURE() << miss.layout << "::" << miss.name;
            if (close) {
                auto* button = shown(*page, "btnClose");
                ASSERT_NE(button, nullptr);
                tap(*button);
                EXPECT_FALSE(LayerManager::isShowing(c.screen));
            } else {
                auto* add = shown(*page, "btnAddResI");
                EXPECT_EQ(add != nullptr, c.offersIron);
                if (add) tap(*add);
                auto offer = LayerManager::getModal("UseResLayer");
                EXPECT_EQ(offer != nullptr, c.offersIron);
                if (offer) offer->removeFromParent(true);  // popups outlive the screens
            }
            LayerManager::removeAllLayers();
        }
    }
}

}  // namespace
