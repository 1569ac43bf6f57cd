// The speed-up dialog: its price and icon rules as tables, then real dialogs over a small player model
// with the requests recorded.
#include <gtest/gtest.h>

#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/SpeedUpPopup.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Events.h"
#include "src/core/model/Player.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/data/GConfig.h"
#include "src/net/ProtoBuilder.h"
#include "engine/ui/ScrollView.h"
#include "tests/src/ui/dialogs/DataTables.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::SpeedUpPopup;
namespace speedup = korvane::speedup;

// Any started minute costs a whole gold: 60 s is still 1, 61 s is already 2, and 59.5 s rounds up
// to 1. Nothing left, or a negative rest, costs 0.
TEST(SpeedupRules, GoldPerStartedMinute) {
    const std::pair<double, std::int64_t> cases[] = {{0, 0}, {1, 1}, {60, 1}, {61, 2}, {59.5, 1}, {-5, 0}};
    for (auto [seconds, gold] : cases) EXPECT_EQ(speedup::timeOfGold(seconds), gold) << seconds;
}

// The full price counts all the remaining time, the price to pay only what lies beyond the free
// time. With 100 s left and 60 free, full is 2 (100 s) and price is 1 (the last 40 s). A rest
// equal to the free time is already free and sets both to 0, while half a second more costs 1.
TEST(SpeedupRules, FreeTimeBoundary) {
    struct Case {
        double remaining, free;
        bool isFree;
        std::int64_t full, price;
    };
    const Case cases[] = {{100, 60, false, 2, 1}, {60, 60, true, 0, 0}, {60.5, 60, false, 2, 1}, {30, 0, false, 1, 1}};
    for (const auto& c : cases) {
        const auto p = speedup::buildingPrice(c.remaining, c.free);
        EXPECT_EQ(p.free, c.isFree) << c.remaining;
        EXPECT_EQ(p.full, c.full) << c.remaining;
        EXPECT_EQ(p.price, c.price) << c.remaining;
    }
}

// Minute values turn into hours by dividing by 60, and the rest is dropped: 480 gives 8 H, 90
// gives 1 H. For 4 the value is a fraction shown as a percentage, so 0.25 reads 25 %.
TEST(SpeedupRules, Badges) {
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(speedup::badge(1, 45), (P{"45", "M"}));
    EXPECT_EQ(speedup::badge(3, 480), (P{"8", "H"}));
    EXPECT_EQ(speedup::badge(2, 90), (P{"1", "H"}));
    EXPECT_EQ(speedup::badge(4, 0.25), (P{"25", "%"}));
    EXPECT_EQ(speedup::badge(4, 0.5), (P{"50", "%"}));
}

TEST(SpeedupRules, TroopIcons) {
    struct Case {
        int status, x, y;
        const char* icon;
    };
    // With status 1 the target tile matters: 300,300 gets the gold attack icon, one tile off in y
    // the plain one. Status 8 keeps the icon passed in as the last argument, while status 5 ends
    // at the plain attack icon.
    const Case cases[] = {{1, 300, 300, "l_attack_gold.png"},
                          {1, 300, 299, "l_attack.png"},
                          {2, 1, 1, "l_hold.png"},
                          {4, 1, 1, "l_hold.png"},
                          {3, 1, 1, "l_back.png"},
                          {7, 1, 1, "l_hold_gold.png"},
                          {8, 1, 1, "kept.png"},
                          {5, 1, 1, "l_attack.png"}};
    for (const auto& c : cases) EXPECT_EQ(speedup::troopIcon(c.status, c.x, c.y, "kept.png"), c.icon) << c.status;
}

// The arguments are the present time, the start and the end: 150 between 100 and 200 is half.
// Times outside the job are held to 0 and 1, so a clock slightly off the server's cannot give a
// bar of negative or excess width.
TEST(SpeedupRules, ProgressHeldToTheJob) {
    EXPECT_FLOAT_EQ(speedup::progress(50, 100, 200), 0);
    EXPECT_FLOAT_EQ(speedup::progress(150, 100, 200), 0.5f);
    EXPECT_FLOAT_EQ(speedup::progress(250, 100, 200), 1);
}

// The dialog reads the time, the gold and the free time through functions bound to this fixture's
// fields, so a test can change now, gold or freeTime while a dialog is open. Of each request only
// the message id is recorded, in sending order.
class SpeedUpPopupDialog : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        // The model is shared by all dialogs and outlives the test. The functions set below
        // capture this fixture, so TearDown has to put the saved model back, or later callers
        // would reach into a destroyed object.
        saved = SpeedUpPopup::model();
        auto& m = SpeedUpPopup::model();
        m.serverTime = [this] { return now; };
        m.gold = [this] { return gold; };
        m.freeSpeedupTime = [this] { return freeTime; };
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view>) { sent.push_back(id); });
        auto& player = korvane::Player::instance();
        // A new character record for each test: items, troops and buildings added by an earlier
        // one do not carry over.
        player.charInfo = std::make_shared<korvane::proto::CharInfoProto>();
        auto* b = player.charInfo->mutable_buildings()->add_buildings();
        b->set_id(1);
        b->set_instid(7);
        b->set_level(3);
        // The player model holds milliseconds, now is in seconds. The building is 200 s into a 300
        // s upgrade, so 100 s remain; the price and label tests below count on that number.
        b->set_upgradestarttime(static_cast<std::int64_t>(now - 200) * 1000);
        b->set_upgradeendtime(static_cast<std::int64_t>(now + 100) * 1000);
        auto* t = player.charInfo->mutable_movingtroopsqueue()->add_movingtroops();
        t->set_uniqid(55);
        t->set_type(1);
        t->set_status(1);
        // Tile 300,300 together with status 1 gives the gold attack icon, which the troop test
        // expects on opening.
        t->set_targetx(300);
        t->set_targety(300);
        t->set_starttime(static_cast<std::int64_t>(now - 60) * 1000);
        t->set_endtime(static_cast<std::int64_t>(now + 60) * 1000);
        auto* job = player.charInfo->mutable_buildingtanks()->add_buildingtanks();
        // The start time serves as the job's id: the tank tests open kind 2 with this very number.
        job->set_starttime(123456);
        job->set_endtime(static_cast<std::int64_t>(now + 600) * 1000);
    }
    void TearDown() override {
        SpeedUpPopup::model() = saved;
        ViewsTest::TearDown();
    }
    // Goes through the registry with kind and id as a positional list. The result is null if the
    // registry yields no dialog of this class.
    std::shared_ptr<SpeedUpPopup> open(int kind, std::int64_t id) {
        return std::dynamic_pointer_cast<SpeedUpPopup>(
            korvane::LayerManager::createModal("Popup02", engine::Value::list({kind, id})));
    }
    std::string title(const SpeedUpPopup& d, const char* name) {
        return d.child<engine::ui::Button>(name)->getTitleText();
    }
    // The gold confirmation is a direct child of the dialog, so it is looked for there and not in
    // the registry; null means no question was asked.
    std::shared_ptr<korvane::MessageBox> box(const SpeedUpPopup& d) {
        for (const auto& c : d.getChildren())
            if (auto b = std::dynamic_pointer_cast<korvane::MessageBox>(c)) return b;
        return nullptr;
    }
    SpeedUpPopup::Model saved;
    double now = 1'000'000;
    std::int64_t gold = 0, freeTime = 0;
    std::vector<int> sent;
};

TEST_F(SpeedUpPopupDialog, OpeningWithoutKindOrIdFails) {
    EXPECT_THROW(SpeedUpPopup(engine::Value::record({{"kind", 1}})), std::invalid_argument);
}

TEST_F(SpeedUpPopupDialog, WithinFreeTimeTheGoldButtonIsFreeAndSendsAtOnce) {
    // Equal to the 100 s that remain, the very edge at which finishing is still free.
    freeTime = 100;
    auto d = open(1, 7);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(title(*d, "btnUseCoin"), korvane::TT(korvane::txt::dialogs::Free).text());
    d->useCoin();
    EXPECT_EQ(sent, std::vector<int>{svr::C2S_BUILDING_SPEEDUP_UPGRADE});
    EXPECT_EQ(d->getParent(), nullptr);
}

TEST_F(SpeedUpPopupDialog, OneGoldPassesTheCheckForOneMinutePaid) {
    // With 100 s left, 40 s are paid for: price 1, full price 2. One gold is enough only if the
    // check uses the reduced price and not the full one.
    freeTime = 60;
    gold = 1;
    auto d = open(1, 7);
    EXPECT_EQ(title(*d, "btnUseCoin"), korvane::TT(korvane::txt::dialogs::Finish).text());
    d->useCoin();
    auto confirm = box(*d);
    ASSERT_NE(confirm, nullptr);
    EXPECT_NE(confirm->text().find("2"), std::string::npos);  // the full price, struck through
    // Asking alone sends nothing; the request goes out when the box is confirmed.
    EXPECT_TRUE(sent.empty());
    confirm->confirm();
    EXPECT_EQ(sent, std::vector<int>{svr::C2S_BUILDING_SPEEDUP_UPGRADE});
    EXPECT_EQ(d->getParent(), nullptr);
}

TEST_F(SpeedUpPopupDialog, BarIsHeldToFullPastTheEnd) {
    auto d = open(1, 7);
    // This is 400 s past the end. Unheld, the bar would stand at 700 / 300, more than twice its
    // width.
    now += 500;  // the server's answer is late
    d->refresh();
    EXPECT_FLOAT_EQ(d->child("imgBar")->getScaleX(), 1.f);
}

TEST_F(SpeedUpPopupDialog, TankJobClosesOnlyOnItsOwnFinish) {
    auto d = open(2, 123456);
    auto& bus = korvane::globalDispatcher();
    // The fourth value is the job's start time. 999 belongs to another job, so the dialog stays;
    // the refit message with 123456 then closes it, which shows that both finish messages are
    // heard.
    bus.dispatch(svr::S2C_TANK_CREATE_FINISHED, std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, std::int64_t{999},
                 std::int64_t{0});
    EXPECT_NE(d->getParent(), nullptr);
    bus.dispatch(svr::S2C_TANK_UPGRADE_FINISHED, std::int64_t{1}, std::int64_t{2}, std::int64_t{3},
                 std::int64_t{123456}, std::int64_t{0});
    EXPECT_EQ(d->getParent(), nullptr);
}

// A tank job is known by its start time alone: the dialog's target in any other value of a finish (the
// tank, the count, the factory, the end) is another job's.
TEST_F(SpeedUpPopupDialog, TankJobFinishMatchesTheStartTime) {
    struct Case {
        const char* what;
        bool refit;
        int tank, count, factory;
        std::int64_t start, end;
        bool closes;
    };
    // The target number moves through the tank, factory and end positions with the start left at
    // 999; only the last two rows carry it as the start time and may close the dialog.
    const Case cases[] = {
        {"another job's build", false, 101, 2, 3, 999, 5000, false},
        {"another job's refit", true, 101, 2, 3, 999, 5000, false},
        {"target as the tank id", false, 123456, 2, 3, 999, 5000, false},
        {"target as the factory", true, 101, 2, 123456, 999, 5000, false},
        {"target as the end", false, 101, 2, 3, 999, 123456, false},
        {"its own build", false, 101, 2, 3, 123456, 5000, true},
        {"its own refit", true, 101, 2, 3, 123456, 5000, true},
    };
    auto& bus = korvane::globalDispatcher();
    for (const auto& c : cases) {
        auto d = open(2, 123456);
        auto building = open(1, 123456);  // another kind with the same number stays whatever ends
        if (c.refit) korvane::raiseOn<svr::S2C_TANK_UPGRADE_FINISHED>(bus, c.tank, c.count, c.factory, c.start, c.end);
        else korvane::raiseOn<svr::S2C_TANK_CREATE_FINISHED>(bus, c.tank, c.count, c.factory, c.start, c.end);
        EXPECT_EQ(d->getParent() == nullptr, c.closes) << c.what;
        EXPECT_NE(building->getParent(), nullptr) << c.what;
        // Both dialogs go before the next case, so that a finish is heard by that case's own pair
        // alone.
        d->removeFromParent();
        building->removeFromParent();
    }
}

TEST_F(SpeedUpPopupDialog, TroopStatusRebuildsOrCloses) {
    // A bystander of another kind: it must still be open after all the troop messages.
    auto building = open(1, 7);
    auto d = std::make_shared<SpeedUpPopup>(4, 55);
    view->addChild(d, 6);
    EXPECT_EQ(d->child<engine::ui::ImageView>("imgIcon")->getImage(), "l_attack_gold.png");
    auto* troop = korvane::Player::instance().findMovingTroopWithId(55);
    // The player's troop gets the same status as the message below, so the two agree when the icon
    // is rebuilt.
    troop->set_status(3);
    auto& bus = korvane::globalDispatcher();
    // As the branch raises it: the message's numbers (troop id, new status, ...) as one list, then the old status.
    const auto changed = [&](std::int64_t troopId, std::int64_t status, std::int64_t old) {
        bus.dispatch(svr::S2C_TROOP_STATUS_CHANGED,
                     engine::Value(engine::ValueList{engine::Value(troopId), engine::Value(status), engine::Value(0)}),
                     engine::Value(old));
    };
    changed(55, 3, 1);
    EXPECT_EQ(d->child<engine::ui::ImageView>("imgIcon")->getImage(), "l_back.png");
    EXPECT_NE(d->getParent(), nullptr);
    changed(56, 2, 1);  // another troop's gathering leaves this dialog alone
    EXPECT_NE(d->getParent(), nullptr);
    // The player's troop still has status 3 here, so it is the status 2 in the message that closes
    // the dialog.
    changed(55, 2, 3);
    EXPECT_EQ(d->getParent(), nullptr);
    EXPECT_NE(building->getParent(), nullptr);
}

TEST_F(SpeedUpPopupDialog, SpeedupSuccessCountsTheLabelOnlyForItsTarget) {
    auto d = open(1, 7);
    auto& bus = korvane::globalDispatcher();
    // Right kind but building 8, not 7: the label must not start counting.
    bus.dispatch(svr::S2C_SPEEDUP_SUCCEEDED, std::int64_t{1}, std::int64_t{8}, std::int64_t{0}, std::int64_t{0});
    EXPECT_FALSE(d->animating());
    // The old end was 100 s away; 60000 ms less leaves 40 s.
    const auto end = static_cast<std::int64_t>(now + 40) * 1000;
    bus.dispatch(svr::S2C_SPEEDUP_SUCCEEDED, std::int64_t{1}, std::int64_t{7}, end, std::int64_t{-60000});
    EXPECT_TRUE(d->animating());
    // Long enough for the counting to finish. The server time is the fixture's own now, which
    // these frames do not move, so the label ends at exactly 40 s.
    advance(1.1f);
    EXPECT_FALSE(d->animating());
    EXPECT_EQ(d->child<engine::ui::Text>("labTime")->getString(), korvane::UtilTools::formatTime(40));
}

TEST_F(SpeedUpPopupDialog, UnknownKindOpensEmpty) {
    auto d = open(9, 1);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->items().empty());
    tap(*d->child("btnClose"));
    EXPECT_EQ(d->getParent(), nullptr);
}

}  // namespace

namespace {

// Adds nothing to the fixture; it gives the test that needs the shipped tables a suite of its own.
class SpeedUpPopupRows : public SpeedUpPopupDialog {};

TEST_F(SpeedUpPopupRows, ItemRowsFollowTheOwnedCount) {
    viewstest::loadDataTables();

    // Added blank, because the id to own is known only once the dialog has listed its items; until
    // then no row counts as owned.
    auto* item = korvane::Player::instance().charInfo->mutable_items()->add_items();
    auto d = open(1, 7);
    ASSERT_FALSE(d->items().empty());
    auto list = d->child<engine::ui::ListView>("list");
    ASSERT_EQ(list->getItems().size(), d->items().size());
    // Items and list rows share one order, so the first item, the first row and useItem(0) all
    // mean the same entry.
    const int id = static_cast<int>(d->items().front()["Id"].get<std::int64_t>());
    item->set_id(id);
    item->set_num(1);
    // The count is changed in the player model first and announced afterwards; the open dialog
    // updates its row on this event.
    korvane::globalDispatcher().dispatch(svr::S2C_ITEM_NUM_CHANGE, std::int64_t{id}, std::int64_t{1});
    auto row = list->getItems().front();
    EXPECT_EQ(std::dynamic_pointer_cast<engine::ui::Button>(row->findChildByName("btnBuy"))->getTitleText(),
              korvane::TT(korvane::txt::dialogs::Use).text());
    d->useItem(0);
    EXPECT_EQ(sent, std::vector<int>{svr::C2S_USE_ITEM});
    // The entry stays in the player's items with a count of 0, which must be treated as not owned.
    item->set_num(0);
    korvane::globalDispatcher().dispatch(svr::S2C_ITEM_NUM_CHANGE, std::int64_t{id}, std::int64_t{0});
    EXPECT_EQ(std::dynamic_pointer_cast<engine::ui::Text>(row->findChildByName("labNum"))->getString(), "0");
    EXPECT_EQ(std::dynamic_pointer_cast<engine::ui::Button>(row->findChildByName("btnBuy"))->getTitleText(),
              korvane::TT(korvane::txt::dialogs::BuyUse).text());

    // Not owned: bought and used after a question that names the price.
    const auto* shop = korvane::GCfg("shopConfig").byKey(static_cast<std::int64_t>(id));
    ASSERT_NE(shop, nullptr);
    const auto price = static_cast<std::int64_t>(korvane::UtilTools::rowNumber(*shop, "price"));
    // Exactly the price, the least gold with which the purchase can go through.
    gold = price;
    // The earlier use request would otherwise fail the check that nothing is sent before the
    // answer.
    sent.clear();
    d->useItem(0);
    EXPECT_TRUE(sent.empty());
    auto box = std::dynamic_pointer_cast<korvane::MessageBox>(korvane::LayerManager::getModal("Popup11"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), korvane::TF(korvane::txt::dialogs::BuyItemGoldUse, {price}).text());
    box->confirm();
    EXPECT_EQ(sent, std::vector<int>{svr::C2S_BUY_AND_USE_ITEM});
}

}  // namespace
