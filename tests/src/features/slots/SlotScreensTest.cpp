// The daily slot and the 3x3 slot through the screen registry on the shipped layouts and sample tables, with
// server messages fed through the message layer and the requests recorded: what a tap sends, when the claim
// goes, when the popups may close and what they show.
#include <gtest/gtest.h>

#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/TextIds.h"
#include "src/features/slots/DailyBonusLayer.h"
#include "src/features/slots/SlotMachinePopup.h"
#include "src/core/model/Enums.h"
#include "tests/src/features/activities/ActivityFixture.h"

namespace {

namespace ui = engine::ui;
using korvane::LayerManager;
using korvane::TT;

class SlotScreensTest : public activitytest::ActivityTest {
protected:
    static korvane::proto::IntValuesProto result(int first, int a, int b, int c) {
        korvane::proto::IntValuesProto m;
        for (int v : {first, a, 9, b, 9, c}) m.add_values(v);
        return m;
    }
    static korvane::proto::IntValueProto value(int v) {
        korvane::proto::IntValueProto m;
        m.set_value(v);
        return m;
    }
    // The count label of the card of the symbol on reel r's centre line.
    template <class Screen>
    static std::string centreCount(Screen& popup, int r) {
        const auto& symbol = popup.machine().reels()[static_cast<std::size_t>(r)]->symbolsArray()[2];
        auto num = std::dynamic_pointer_cast<ui::Text>(symbol->findChildByName("num"));
        return num ? num->getString() : std::string();
    }
};

TEST_F(SlotScreensTest, DailySlotClaimsOnceWhenTheLastReelStopsAndClosesOnlyThen) {
    record().set_lastspindailyslotday(static_cast<int>(korvane::Player::instance().getServerDay()) - 1);
    auto popup = std::dynamic_pointer_cast<korvane::DailyBonusLayer>(LayerManager::createModal("DailyBonusLayer"));
    ASSERT_NE(popup, nullptr);
    int exits = 0;
    popup->pushExitCall([&] { ++exits; });
    auto get = popup->child<ui::Button>("btnGet");
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(popup->child<ui::Text>("labTitle")->getString(), TT(korvane::txt::slots::DailySlot).text());
    EXPECT_EQ(get->getTitleText(), TT(korvane::txt::slots::Spin).text());
    // The reels show cards of the daily table from the start.
    EXPECT_FALSE(centreCount(*popup, 0).empty());

    // The backdrop takes taps and does nothing with them.
    tap(*popup->child("Panel_1"));
    EXPECT_TRUE(sent.empty());
    tap(*get);
    EXPECT_EQ(sentIds(), std::vector<int>{svr::C2S_SPIN_DAILY_SLOT});
    EXPECT_FALSE(get->isEnabled());
    EXPECT_FALSE(get->isBright());
    EXPECT_TRUE(masked());
    tap(*get);  // disabled: nothing more goes out, nothing closes
    EXPECT_EQ(sent.size(), 1u);

    const int today = static_cast<int>(korvane::Player::instance().getServerDay());
    feed(svr::S2C_SPIN_DAILY_SLOT_RESULT, result(today, 3, 16, 24));
    EXPECT_EQ(record().lastspindailyslotday(), today);
    EXPECT_FALSE(masked());
    advance(2.5f);
    EXPECT_EQ(sentCount(svr::C2S_CLAIM_DAILY_SLOT), 0u);
    EXPECT_FALSE(popup->ready2GetReward());
    EXPECT_NE(LayerManager::getModal("DailyBonusLayer"), nullptr);
    advance(0.6f);
    EXPECT_EQ(sentCount(svr::C2S_CLAIM_DAILY_SLOT), 1u);
    EXPECT_TRUE(popup->ready2GetReward());
    EXPECT_EQ(get->getTitleText(), TT(korvane::txt::slots::Collect).text());
    EXPECT_TRUE(get->isEnabled());
    // The centre line shows the three rows' rewards, pulsing.
    const int ids[] = {3, 16, 24};
    for (int r = 0; r < 3; ++r) {
        const auto* reward = korvane::GConfig::getDailyBonusReward(ids[r]);
        ASSERT_NE(reward, nullptr);
        const std::string text = reward->get<std::string>();
        EXPECT_EQ(centreCount(*popup, r), text.substr(text.rfind(':') + 1)) << text;
        EXPECT_TRUE(popup->machine().reels()[static_cast<std::size_t>(r)]->resultSymbol()->outstanding());
    }
    // A stray second result starts nothing and claims nothing.
    feed(svr::S2C_SPIN_DAILY_SLOT_RESULT, result(today, 1, 1, 1));
    advance(3.5f);
    EXPECT_EQ(sentCount(svr::C2S_CLAIM_DAILY_SLOT), 1u);
    EXPECT_EQ(sentCount(svr::C2S_SPIN_DAILY_SLOT), 1u);

    tap(*get);
    EXPECT_EQ(LayerManager::getModal("DailyBonusLayer"), nullptr);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(SlotScreensTest, ThreeByThreeSlotChecksItsPriceAndOpensTheGoldPrompt) {
    struct Case {
        int kind;
        std::int64_t gold;
        bool spins;
    };
    const Case cases[] = {{1, 200, true}, {1, 199, false}, {2, 400, true}, {2, 399, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 10000 + c.gold);
        sent.clear();
        record().set_gold1(c.gold - 50);
        record().set_gold2(50);
        auto popup = std::dynamic_pointer_cast<korvane::SlotMachinePopup>(
            LayerManager::createModal("PopupSlot3X3", engine::Value(engine::ValueList{engine::Value(c.kind), {}})));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->price(), c.kind == 1 ? 200 : 400);
        tap(*popup->child("btnGet"));
        if (c.spins) {
            ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_SPIN_3X3_SLOT});
            EXPECT_EQ(last<korvane::proto::IntValueProto>(svr::C2S_SPIN_3X3_SLOT).value(), c.kind);
            EXPECT_EQ(LayerManager::getModal("GoldNotEnoughLayer"), nullptr);
            EXPECT_TRUE(masked());
            LayerManager::removeLoading();
            LayerManager::removeLoadingEx("ack");
        } else {
            EXPECT_TRUE(sent.empty());
            auto prompt = LayerManager::getModal("GoldNotEnoughLayer");
            ASSERT_NE(prompt, nullptr);
            prompt->removeFromParent();
            EXPECT_TRUE(popup->child<ui::Button>("btnGet")->isEnabled());
        }
        popup->removeFromParent();
    }
    // Any other kind makes no popup.
    EXPECT_THROW(LayerManager::createModal("PopupSlot3X3", engine::Value(engine::ValueList{engine::Value(3), {}})),
                 std::runtime_error);
}

TEST_F(SlotScreensTest, ThreeByThreeSpinClaimsAtOnceAndResetsASecondAfterTheConfirmation) {
    record().set_gold2(1000);
    auto brief = std::make_shared<korvane::proto::NormalActivityBriefProto>();
    brief->set_type(korvane::mdl::NormalActivityType::tankSlot);
    auto popup = std::dynamic_pointer_cast<korvane::SlotMachinePopup>(LayerManager::createModal(
        "PopupSlot3X3", engine::Value(engine::ValueList{engine::Value(1), engine::Value(engine::MessagePtr(brief))})));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->child<ui::Text>("labTitle")->getString(), TT(korvane::txt::slots::TankSlot).text());
    EXPECT_EQ(popup->child<ui::Text>("labDesc")->getString(), TT(korvane::txt::slots::SpinThreeReelsTanks).text());
    auto get = popup->child<ui::Button>("btnGet");
    tap(*get);
    ASSERT_EQ(sentCount(svr::C2S_SPIN_3X3_SLOT), 1u);
    // Taps are blocked from here until the spin's answers; the button is disabled on its own as well.
    // The other kind's result and confirmation change nothing.
    feed(svr::S2C_SPIN_3X3_SLOT, result(2, 1, 2, 3));
    EXPECT_TRUE(masked());
    EXPECT_EQ(popup->machine().state(), korvane::slots::kSlotWaiting);
    feed(svr::S2C_SPIN_3X3_SLOT, result(1, 4, 5, 6));
    EXPECT_FALSE(masked());
    EXPECT_EQ(popup->machine().state(), korvane::slots::kSlotSpin);
    advance(3.0f);
    EXPECT_EQ(sentCount(svr::C2S_CLAIM_3X3_SLOT), 1u);
    EXPECT_EQ(last<korvane::proto::IntValueProto>(svr::C2S_CLAIM_3X3_SLOT).value(), 1);
    EXPECT_FALSE(get->isEnabled());
    const auto& first = popup->machine().reels()[0]->resultSymbol();
    EXPECT_TRUE(first->outstanding());
    // Brought to the front of the reels.
    EXPECT_EQ(first->getParent()->getChildren().back(), popup->machine().reels()[2]->resultSymbol());
    feed(svr::S2C_3X3_SLOT_CLAIMED, value(2));
    advance(1.5f);
    EXPECT_FALSE(get->isEnabled());
    feed(svr::S2C_3X3_SLOT_CLAIMED, value(1));
    advance(0.9f);
    EXPECT_FALSE(get->isEnabled());
    advance(0.2f);
    EXPECT_TRUE(get->isEnabled());
    EXPECT_EQ(get->getTitleText(), TT(korvane::txt::slots::Spin).text());
    EXPECT_FALSE(first->outstanding());
    EXPECT_FLOAT_EQ(first->getScaleX(), 1);
    // The next spin needs its own tap.
    EXPECT_EQ(sentCount(svr::C2S_SPIN_3X3_SLOT), 1u);
    tap(*get);
    EXPECT_EQ(sentCount(svr::C2S_SPIN_3X3_SLOT), 2u);
}

// The gold of a spin is spent once its result comes: closing the popup before the reels stop still claims it,
// once; closing before any result claims nothing.
TEST_F(SlotScreensTest, ClosingTheThreeByThreeSlotClaimsAResultOnce) {
    struct Case {
        bool result;
        float spinFor;
        std::size_t claims;
    };
    const Case cases[] = {{false, 0, 0}, {true, 0.5f, 1}, {true, 3.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spinFor);
        sent.clear();
        record().set_gold2(1000);
        auto popup = std::dynamic_pointer_cast<korvane::SlotMachinePopup>(
            LayerManager::createModal("PopupSlot3X3", engine::Value(engine::ValueList{engine::Value(2), {}})));
        ASSERT_NE(popup, nullptr);
        int shut = 0;
        popup->pushOnShutCalls([&] { ++shut; });
        tap(*popup->child("btnGet"));
        if (c.result) feed(svr::S2C_SPIN_3X3_SLOT, result(2, 1, 2, 3));
        LayerManager::removeLoading();
        LayerManager::removeLoadingEx("ack");  // any message of the server lifts it
        advance(c.spinFor);
        LayerManager::removeLoadingEx("ack");  // raised again by a claim sent when the reels stopped
        tap(*popup->child("btnClose"));
        EXPECT_EQ(LayerManager::getModal("PopupSlot3X3"), nullptr);
        EXPECT_EQ(shut, 1);
        EXPECT_EQ(sentCount(svr::C2S_CLAIM_3X3_SLOT), c.claims);
        advance(3.0f);
        EXPECT_EQ(sentCount(svr::C2S_CLAIM_3X3_SLOT), c.claims);
    }
}

TEST_F(SlotScreensTest, ThreeByThreeTitlesAndFillers) {
    struct Case {
        int kind, type;
        const char* title;
        std::string expected;
    };
    const Case cases[] = {
        {1, korvane::mdl::NormalActivityType::tankSlot, "", TT(korvane::txt::slots::TankSlot).text()},
        {2, korvane::mdl::NormalActivityType::sparePartSlot, "", TT(korvane::txt::slots::SparePartSlot).text()},
        {2, korvane::mdl::NormalActivityType::sale, "Spring Spins", "Spring Spins"},
    };
    for (const Case& c : cases) {
        auto brief = std::make_shared<korvane::proto::NormalActivityBriefProto>();
        brief->set_type(c.type);
        brief->set_title(c.title);
        auto popup = std::dynamic_pointer_cast<korvane::SlotMachinePopup>(LayerManager::createModal(
            "PopupSlot3X3",
            engine::Value(engine::ValueList{engine::Value(c.kind), engine::Value(engine::MessagePtr(brief))})));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->child<ui::Text>("labTitle")->getString(), c.expected);
        const char* table = c.kind == 1 ? "ActivityTankSlot" : "ActivitySparePartSlot";
        const int rows = static_cast<int>(korvane::GCfg(table).size());
        EXPECT_EQ(popup->virtualTotalSymbol(), c.kind == 1 ? 300 : rows);
        // Up to the row count a symbol is its row; above it, a made-up tank card.
        EXPECT_EQ(popup->rewardTextOf(rows), korvane::GCfg(c.kind == 1 ? "ActivityTankSlot" : "ActivitySparePartSlot")
                                                 .byKey(rows)
                                                 ->value("rewardItem", ""));
        EXPECT_TRUE(popup->rewardTextOf(rows + 1).starts_with("tank:100"));
        popup->removeFromParent();
    }
}

}  // namespace
