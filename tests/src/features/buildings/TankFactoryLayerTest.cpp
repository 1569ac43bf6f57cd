// The tank factory and its count picker through the screen registry on the shipped layouts and sample
// tables: times by level and VIP level, the picker's bounds, each factory's own queue, the queue limit, and
// the queue rows followed by their job's key.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/features/buildings/ChariotProduceLayer.h"
#include "src/features/buildings/ProductionRules.h"
#include "src/features/buildings/TankFactoryLayer.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/features/buildings/BuildingsFixture.h"

namespace {

namespace production = korvane::production;
using korvane::ChariotProduceLayer;
using korvane::LayerManager;
using korvane::Player;
using korvane::TankFactoryLayer;
using korvane::TT;

TEST(ProductionRules, TimesFollowTheLevelAndTheVipFactor) {
    struct Case {
        double reqTime;
        int level, vip;
        double tank, refit;
    };
    const Case cases[] = {
        {300, 10, 12, 100, 100},                      // 300 x 0.5 / 1.5
        {300, 10, 3, 200, 200},                       // VIP 3 has no factor
        {300, 10, 4, 160, 160},                       // 0.2 from VIP 4 ...
        {300, 10, 10, 160, 160},                      // ... to VIP 10
        {300, 10, 11, 120, 120},                      // 0.4
        {3600, 10, 0, 2400, 2400},                    // refit examples
        {3600, 10, 12, 1200, 1200}, {0, 5, 0, 1, 1},  // no time at all: 1 s
        {1, 20, 12, 0.25, 1},                         // a fraction stays for tanks; a refit takes at least 1 s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reqTime << " s, level " << c.level << ", VIP " << c.vip);
        EXPECT_DOUBLE_EQ(production::tankTime(c.reqTime, c.level, c.vip), c.tank);
        EXPECT_DOUBLE_EQ(production::refitTime(c.reqTime, c.level, c.vip), c.refit);
    }
}

TEST(ProductionRules, OrderBoundsSliderAndKeys) {
    const production::Resources per{10, 10, 10, 10};
    EXPECT_EQ(production::maxBuildCount({2500, 2500, 2500, 2500}, per), 100);       // the cap
    EXPECT_EQ(production::maxBuildCount({35, 2500, 2500, 2500}, per), 3);           // the scarcest resource
    EXPECT_EQ(production::maxBuildCount({0, 0, 0, 0}, per), 1);                     // never below 1
    EXPECT_EQ(production::maxBuildCount({35, 0, 2500, 2500}, {10, 0, 10, 10}), 3);  // a need of 0 sets no bound
    EXPECT_EQ(production::maxRefitCount({200, 200, 200, 200}, per, 7), 7);          // the source tanks
    EXPECT_EQ(production::maxRefitCount({200, 200, 200, 200}, per, 0), 0);
    EXPECT_EQ(production::maxRefitCount({0, 0, 0, 0}, per, 5), 0);

    const std::pair<int, int> exact[] = {{7, 7}, {14, 14}, {0, 1}, {1, 1}, {100, 100}, {99, 99}};
    for (const auto& [percent, count] : exact) EXPECT_EQ(production::sliderCount(percent, 100), count) << percent;
    for (int max = 1; max <= 100; ++max) {
        EXPECT_EQ(production::sliderCount(100, max), max) << max;
        EXPECT_EQ(production::sliderCount(1, max), 1) << max;
        EXPECT_EQ(production::sliderCount(0, max), 1) << max;
    }
    EXPECT_EQ(production::sliderCount(50, 0), 0);
    // The start time is written whole, never in an exponent form.
    EXPECT_EQ(production::queueKey(101, 1766793600123), "101&1766793600123");

    const std::pair<int, int> prices[] = {{61, 2}, {60, 1}, {1, 1}, {0, 0}, {-5, 0}};
    for (const auto& [seconds, gold] : prices) EXPECT_EQ(production::itemSpeedupPrice(seconds), gold) << seconds;
}

class TankFactoryTest : public buildingstest::FactoryTest {
protected:
    // VIP 2, factories A (level 10) and B (level 3), 20 tanks 101 at base.
    void SetUp() override {
        FactoryTest::SetUp();
        charInfo().mutable_vip()->set_level(2);
        add(8, 2, 10, 2);
        add(8, 3, 3, 3);
        auto* t = charInfo().mutable_tanksatbase()->add_tanks();
        t->set_id(101);
        t->set_count(20);
    }
    static korvane::proto::TankInBuildProto& job(int tank, int count, int factory, std::int64_t startMs,
                                                 std::int64_t endMs, int refit = 0) {
        return tankJob(tank, count, factory, startMs, endMs, refit);
    }
    std::shared_ptr<TankFactoryLayer> open(int instId, engine::Value extra = {}) {
        auto args = engine::Value::record({{"instId", engine::Value(instId)}, {"level", engine::Value(99)}});
        if (extra.isRecord())
            for (const auto& [k, v] : extra.asRecord()) args[k] = v;
        screen = std::dynamic_pointer_cast<TankFactoryLayer>(
            LayerManager::createLayer("TankFactoryLayer", nullptr, args));
        EXPECT_NE(screen, nullptr);
        step(0);
        return screen;
    }
    // Page 2's row of a tank type.
    engine::ui::Widget* produceRow(int tankId) const {
        for (const auto& row : screen->productionList()->getItems())
            if (row->getTag() == tankId) return row.get();
        return nullptr;
    }
    std::vector<std::string> queueNames() const {
        std::vector<std::string> out;
        for (auto* row : screen->queueRows()) out.push_back(row->nameText());
        return out;
    }
    std::shared_ptr<ChariotProduceLayer> picker() const {
        return std::dynamic_pointer_cast<ChariotProduceLayer>(LayerManager::getModal("ChariotProduceLayer"));
    }
    std::shared_ptr<korvane::MessageBox> box() const { return FactoryTest::box(*screen); }
    static std::string tankName(int id) {
        return korvane::GCfg("TankPropertyConfig").byKey(std::int64_t{id})->at("name").get<std::string>();
    }

    std::shared_ptr<TankFactoryLayer> screen;
};

TEST_F(TankFactoryTest, EachFactoryShowsOnlyItsOwnJobsAndRowsForItsLevel) {
    const std::int64_t now = nowMs();
    job(101, 5, 2, now - 30000, now + 270000);
    job(102, 2, 3, now - 10000, now + 50000);
    job(103, 4, 3, now + 50000, now + 90000);   // waits behind the first
    job(204, 2, 4, now - 1000, now + 9000, 1);  // a refit, never listed here
    open(2);
    EXPECT_EQ(screen->currentLevel(), 10);  // the record's level, not the opener's
    EXPECT_EQ(queueNames(), std::vector<std::string>{tankName(101) + "*5"});
    open(3);
    EXPECT_EQ(queueNames(), (std::vector<std::string>{tankName(102) + "*2", tankName(103) + "*4"}));
    auto rows = screen->queueRows();
    EXPECT_TRUE(rows[1]->waiting());
    EXPECT_FALSE(rows[1]->speedButton().isVisible());
    EXPECT_EQ(rows[1]->timeText(), TT(korvane::txt::production::Waiting).text());
    EXPECT_TRUE(rows[0]->speedButton().isVisible());

    // Page 2 lists every row; those above level 3 show their requirement instead of the button and time.
    EXPECT_EQ(screen->productionList()->getItems().size(), korvane::GCfg("TankBuildConfig").size());
    auto* low = produceRow(101);   // reqFactLevel 1
    auto* high = produceRow(201);  // reqFactLevel 12
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);
    EXPECT_TRUE(low->findChildByName("btnBg")->isVisible());
    EXPECT_FALSE(low->findChildByName("labNeedLevel")->isVisible());
    EXPECT_FALSE(high->findChildByName("btnBg")->isVisible());
    EXPECT_TRUE(high->findChildByName("labNeedLevel")->isVisible());
    const auto time = [](const engine::Node* row) {
        return std::dynamic_pointer_cast<engine::ui::Text>(row->findChildByName("labTime"))->getString();
    };
    EXPECT_EQ(time(low), korvane::UtilTools::formatTime(20 / 1.15));
    open(2);
    EXPECT_TRUE(high->findChildByName("btnBg")->isVisible() == false);  // 12 > 10
    EXPECT_EQ(time(low), korvane::UtilTools::formatTime(20 / 1.5));
    EXPECT_EQ(queueNames(), std::vector<std::string>{tankName(101) + "*5"});
}

TEST_F(TankFactoryTest, TheQueueLimitAndTheOrderFromThePicker) {
    Player::instance().charInfo->mutable_vip()->set_level(0);
    const std::int64_t now = nowMs();
    job(101, 5, 2, now - 30000, now + 270000);
    open(2);
    screen->switchToPage(2);
    auto* row = produceRow(101);
    ASSERT_NE(row, nullptr);
    tap(*row->findChildByName("btnProduce"));
    EXPECT_EQ(lastNotice(), TT(korvane::txt::production::ProductionQueueFull).text());  // VIP 0: one job per factory
    EXPECT_EQ(picker(), nullptr);

    // The other factory has room; its picker gets the time per tank at its level.
    open(3);
    screen->switchToPage(2);
    tap(*produceRow(101)->findChildByName("btnProduce"));
    auto p = picker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->maxCount(), 100);
    p->setCount(7);
    p->confirm();
    EXPECT_EQ(lastNotice(), TT(korvane::txt::production::ProductionOrdered).text());  // before any answer
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_TANK_START_CREATE});
    korvane::proto::IntValuesProto v;
    ASSERT_TRUE(v.ParseFromString(sent[0].second));
    EXPECT_EQ(std::vector<int>(v.values().begin(), v.values().end()), (std::vector<int>{101, 7, 3}));
    EXPECT_EQ(picker(), nullptr);
    EXPECT_TRUE(screen->queueRows().empty());  // only the started event adds a row
}

TEST_F(TankFactoryTest, StartedFinishedAndCancelledEventsActOnTheirOwnFactoryAndJob) {
    const std::int64_t now = nowMs();
    open(3);
    screen->switchToPage(1);
    // An empty queue says so; the hint goes with the first row and comes back with the last one gone.
    const auto emptyHint = [&] {
        auto list = screen->findChildByName("lvProducing");
        auto hint = list ? list->getChildByName("labQueueEmpty") : nullptr;
        return hint && hint->isVisible();
    };
    EXPECT_TRUE(emptyHint());
    // The other factory's start adds nothing here.
    job(101, 5, 2, now, now + 100000);
    raise(svr::S2C_TANK_CREATE_STARTED, {101, 5, 2, now, now + 100000});
    EXPECT_TRUE(screen->queueRows().empty());
    job(102, 3, 3, now, now + 60000);
    raise(svr::S2C_TANK_CREATE_STARTED, {102, 3, 3, now, now + 60000});
    EXPECT_EQ(queueNames(), std::vector<std::string>{tankName(102) + "*3"});
    EXPECT_FALSE(emptyHint());
    EXPECT_EQ(screen->shownPage(), 3);

    // A finish of the other factory changes nothing.
    const auto notices = LayerManager::notices().size();
    raise(svr::S2C_TANK_CREATE_FINISHED, {101, 5, 2, now, now + 100000});
    EXPECT_EQ(LayerManager::notices().size(), notices);
    EXPECT_EQ(screen->queueRows().size(), 1u);

    // Cancel: a confirmation opened before the job took a new start finds no row under the old key.
    auto* row = screen->queueRows()[0];
    tap(row->cancelButton());
    auto confirm = box();
    ASSERT_NE(confirm, nullptr);
    auto& list = *Player::instance().charInfo->mutable_buildingtanks()->mutable_buildingtanks();
    list.Mutable(1)->set_starttime(now + 5000);
    list.Mutable(1)->set_endtime(now + 65000);
    raise(svr::S2C_TANK_CREATE_UPGRADE_TIME_CHANGED, {102, 3, 3, now, now + 60000, now + 5000, now + 65000});
    confirm->confirm();
    EXPECT_EQ(lastNotice(), TT(korvane::txt::production::JobChangedTryAgain).text());
    EXPECT_TRUE(sent.empty());
    // The re-keyed row cancels with its new start.
    ASSERT_NE(screen->rowOf(production::queueKey(102, now + 5000)), nullptr);
    tap(screen->queueRows()[0]->cancelButton());
    box()->confirm();
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_TANK_CANCEL_CREATE});
    korvane::proto::LongValuesProto v;
    ASSERT_TRUE(v.ParseFromString(sent[0].second));
    EXPECT_EQ(std::vector<std::int64_t>(v.values().begin(), v.values().end()),
              (std::vector<std::int64_t>{102, 3, 3, now + 5000}));
    list.RemoveLast();
    raise(svr::S2C_TANK_CREATE_CANCELED, {102, 3, 3, now + 5000, now + 65000});
    EXPECT_TRUE(screen->queueRows().empty());
    EXPECT_TRUE(emptyHint());
}

TEST_F(TankFactoryTest, RowsCountDownAndAJobOfNoLengthKeepsItsBar) {
    const std::int64_t now = nowMs();
    job(101, 1, 2, now - 50000, now + 50000);
    job(102, 1, 2, now + 50000, now + 50000);  // no length, waiting
    open(2);
    auto rows = screen->queueRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NEAR(rows[0]->barFraction(), 0.5, 0.02);
    EXPECT_FLOAT_EQ(rows[1]->barFraction(), 0.01f);
    clock->advance(60);
    advance(0.2f);
    EXPECT_EQ(rows[0]->timeText(), "00m00s");  // run out, kept until its finished event
    EXPECT_FLOAT_EQ(rows[0]->barFraction(), 1.0f);
    EXPECT_FALSE(rows[1]->waiting());
    EXPECT_TRUE(rows[1]->speedButton().isVisible());
    EXPECT_FLOAT_EQ(rows[1]->barFraction(), 0.01f);
}

TEST_F(TankFactoryTest, OpeningsByLevelShortcutAndAMissingInstance) {
    add(8, 5, 0, 4);
    open(5);
    EXPECT_TRUE(screen->zeroView());
    screen->switchToPage(2);  // changes nothing on the zero-level view
    EXPECT_EQ(screen->shownPage(), 1);
    open(2, engine::Value::record({{"layerName", engine::Value("shortcut")}}));
    EXPECT_FALSE(screen->zeroView());
    EXPECT_EQ(screen->shownPage(), 2);
    // The command centre's finish refreshes page 1's requirement rows.
    const auto commandLevel = [&] { return screen->upgradePage()->child<engine::ui::Text>("labCurLv")->getString(); };
    EXPECT_EQ(commandLevel(), "Lv.10");
    Player::instance().findBuildingWithInstId(6)->set_level(11);
    raise(svr::S2C_BUILDING_UPGRADE_FINISHED, {6, 11, 10});
    EXPECT_EQ(commandLevel(), "Lv.11");
    LayerManager::removeLayer("TankFactoryLayer");
    // The task jump opens the production list.
    korvane::openOnPage("TankFactoryLayer", 2, engine::Value::record({{"instId", 3}}));
    EXPECT_EQ(screen->shownPage(), 2);
    EXPECT_EQ(screen->instId(), 3);
    LayerManager::removeLayer("TankFactoryLayer");
    // An instance the model lacks is logged and closed.
    open(77);
    advance(0.1f);
    EXPECT_FALSE(LayerManager::isShowing("TankFactoryLayer"));
}

// The kept screen builds each view once: openings of either factory at either level reuse them and show the
// factory opened, nothing of what the last opening left; the view not shown is detached and hears nothing.
TEST_F(TankFactoryTest, OpeningsReuseTheViewsBuiltOnce) {
    add(8, 5, 0, 4);
    auto* a = Player::instance().findBuildingWithInstId(2);
    a->set_upgradestarttime(nowMs() - 1000);
    a->set_upgradeendtime(nowMs() + 60000);
    open(2);
    const auto normal = screen->upgradePage();
    ASSERT_NE(normal, nullptr);
    ASSERT_TRUE(normal->upgrading());
    EXPECT_TRUE(normal->child("btnGiveup")->isVisible());
    open(3);
    EXPECT_EQ(screen->upgradePage(), normal);
    EXPECT_EQ(normal->instId(), 3);
    EXPECT_EQ(normal->currentLevel(), 3);
    EXPECT_FALSE(normal->upgrading());
    EXPECT_EQ(normal->endTime(), 0);
    EXPECT_FALSE(normal->child("btnGiveup")->isVisible());
    EXPECT_TRUE(normal->child("btnLevelup")->isVisible());

    open(5);
    ASSERT_TRUE(screen->zeroView());
    const auto zero = screen->upgradePage();
    EXPECT_NE(zero, normal);
    EXPECT_EQ(normal->getParent(), nullptr);
    EXPECT_EQ(zero->currentLevel(), 0);
    open(2);
    EXPECT_EQ(screen->upgradePage(), normal);
    EXPECT_EQ(zero->getParent(), nullptr);
    EXPECT_TRUE(normal->upgrading());
    // A finish of the level-0 factory while its view is detached closes nothing.
    raise(svr::S2C_BUILDING_UPGRADE_FINISHED, {5, 1, 0});
    EXPECT_TRUE(LayerManager::isShowing("TankFactoryLayer"));
    Player::instance().findBuildingWithInstId(5)->set_level(0);
    open(5);
    EXPECT_EQ(screen->upgradePage(), zero);
}

class ChariotPickerTest : public TankFactoryTest {
protected:
    std::shared_ptr<ChariotProduceLayer> make(engine::Value args) {
        return std::dynamic_pointer_cast<ChariotProduceLayer>(LayerManager::createModal("ChariotProduceLayer", args));
    }
    static std::string labelOf(const ChariotProduceLayer& p, const std::string& name) {
        return std::dynamic_pointer_cast<engine::ui::Text>(p.child(name))->getString();
    }
};

TEST_F(ChariotPickerTest, BoundsByResourcesAndSourceTanks) {
    auto& c = *Player::instance().charInfo;
    // Tank 101 costs 50 iron, 40 oil, 30 copper and 10 silicon.
    c.set_ironres(50 * 3 + 20);
    auto p = make(engine::Value::record({{"tankId", 101}, {"perTime", 10.5}, {"tankName", "T"}}));
    EXPECT_EQ(p->maxCount(), 3);
    EXPECT_EQ(p->count(), 3);
    EXPECT_EQ(labelOf(*p, "labTime"), korvane::UtilTools::formatTimeAsHour(10));
    EXPECT_EQ(labelOf(*p, "labTTime"), korvane::UtilTools::formatTimeAsHour(31));
    p->setCount(1);
    EXPECT_EQ(labelOf(*p, "labTTime"), korvane::UtilTools::formatTimeAsHour(10));
    tap(*p->child("btnSub"));
    EXPECT_EQ(p->count(), 1);

    c.set_ironres(0);
    p = make(engine::Value::record({{"tankId", 101}, {"perTime", 10.0}}));
    EXPECT_EQ(p->maxCount(), 1);
    EXPECT_TRUE(p->noTouch());
    EXPECT_FALSE(p->child<engine::ui::Slider>("Slider")->isEnabled());
    bool called = false;
    p = make(engine::Value::record({{"tankId", 101}, {"callback", engine::Value(engine::ValueCallable([&](const auto&) {
                                                          called = true;
                                                          return engine::Value();
                                                      }))}}));
    p->confirm();
    EXPECT_EQ(lastNotice(), TT(korvane::txt::production::NotEnoughCount).text());
    EXPECT_FALSE(called);

    // Refit 204 from 104: 7 source tanks at base and resources for 20.
    c.set_ironres(100 * 20);
    c.set_oilres(100000);
    auto* t = c.mutable_tanksatbase()->add_tanks();
    t->set_id(104);
    t->set_count(7);
    p = make(engine::Value::record({{"tankId", 204}, {"fromWhere", "refitLayer"}}));
    EXPECT_EQ(p->maxCount(), 7);
    EXPECT_FALSE(p->noTouch());
    t->set_count(0);
    p = make(engine::Value::record({{"tankId", 204}, {"fromWhere", "refitLayer"}}));
    EXPECT_EQ(p->maxCount(), 0);
    EXPECT_EQ(p->count(), 0);
    EXPECT_TRUE(p->noTouch());
    EXPECT_EQ(labelOf(*p, "labTTime"), "0h0m0s");
}

}  // namespace
