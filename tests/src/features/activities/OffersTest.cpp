/*
 * Opens each offer popup as a modal, taps its buttons and checks what follows: a screen, a
 * request, a notice or a callback. The player record is filled in before a popup is created, and a
 * popup is removed before another case reuses its name. Callbacks belong to one popup, so they are
 * set again on every new one. Where a tap sends a request, the test stands in for the server's
 * answer or lifts the waiting mask before it goes on.
 */
#include <gtest/gtest.h>

#include "engine/ui/TextField.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/TextIds.h"
#include "src/features/activities/CDKeyLayer.h"
#include "src/features/activities/FirstChargePop.h"
#include "src/features/activities/PopGetCardReward.h"
#include "tests/src/features/activities/ActivityFixture.h"

namespace {

using korvane::LayerManager;
using korvane::TT;
namespace ui = engine::ui;

class OffersTest : public activitytest::ActivityTest {
protected:
    // Casts the popup to its class and runs one zero-length frame, so the caller gets it after its
    // first update. The result is null when the name makes a popup of another class.
    template <class T>
    std::shared_ptr<T> modal(const std::string& name) {
        auto p = std::dynamic_pointer_cast<T>(LayerManager::createModal(name, engine::Value::record()));
        step(0);
        return p;
    }
    // Whole server days, the unit in which the cards keep their buying, expiry and last claim
    // days.
    static int today() { return static_cast<int>(korvane::Player::instance().getServerDay()); }
    // The marker keeps a label that is missing apart from one that is present but empty.
    static std::string text(const engine::Node& under, const std::string& name) {
        auto t = find<ui::Text>(under, name);
        return t ? t->getString() : std::string("<none>");
    }
};

TEST_F(OffersTest, FirstChargeShowsTheFourRewardsInOrderAndOnlyItsCloseRunsTheCloseFunction) {
    struct Cell {
        const char* table;
        int id;
        const char* count;
    };
    // In display order. The popup numbers its labels from 1, so label k belongs to cells[k - 1].
    const Cell cells[] = {{"GeneralConfig", 500005, "1"},
                          {"ItemConfig", 9602, "100"},
                          {"ItemConfig", 1603, "1"},
                          {"ItemConfig", 4101, "100"}};
    int closed = 0;
    auto pop = modal<korvane::FirstChargePop>("FirstChargePop");
    ASSERT_NE(pop, nullptr);
    pop->setOnClosed([&] { ++closed; });
    EXPECT_EQ(find<ui::Button>(*pop, "btnCharge")->getTitleText(), TT(korvane::txt::activityhub::Recharge).text());
    for (int k = 1; k <= 4; ++k) {
        const auto& c = cells[k - 1];
        const auto* row = korvane::GCfg(c.table).byKey(c.id);
        ASSERT_NE(row, nullptr) << c.id;
        EXPECT_EQ(text(*pop, "labName" + std::to_string(k)), row->value("name", "")) << k;
        auto bg = find<ui::Widget>(*pop, "imgBg" + std::to_string(k));
        auto specs = bg ? bg->findChildByName("specsNode") : nullptr;
        (void)specs;
    }
    // The charge button leads on without the close function; the close button runs it.
    tap(*pop->child("btnCharge"));
    EXPECT_EQ(LayerManager::stack().back(), "BuyCoinLayer");
    EXPECT_EQ(LayerManager::getModal("FirstChargePop"), nullptr);
    EXPECT_EQ(closed, 0);
    LayerManager::removeLayer("BuyCoinLayer");
    // The charge button has closed the first popup, so the close button needs a new one with its
    // own callback.
    pop = modal<korvane::FirstChargePop>("FirstChargePop");
    pop->setOnClosed([&] { ++closed; });
    tap(*pop->child("btnClose"));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(LayerManager::getModal("FirstChargePop"), nullptr);
}

TEST_F(OffersTest, QueueOffersFirstChargeOnlyToAPlayerWhoPaidNothing) {
    struct Case {
        int paid;
        bool flag;
        bool offered;
    };
    // Both conditions are needed: nothing paid and the flag on. Having paid 6 removes the offer,
    // and so does turning the flag off for a player who paid nothing.
    const Case cases[] = {{0, true, true}, {6, true, false}, {0, false, false}};
    // With this day set to today and the sign-in days past two, the first charge offer is what
    // varies between the cases.
    record().set_lastspindailyslotday(today());
    record().mutable_contsign()->set_cumulativenum(5);  // the second-day offer stays out of the count
    for (const auto& c : cases) {
        // Starts each case from fresh layers, so steps queued by the case before cannot carry
        // over.
        LayerManager::init();
        record().mutable_rmbpurchases()->set_paidrmb(c.paid);
        korvane::Global.canShowFirstChargeAndSecondDay = c.flag;
        // The chain is compared with its length just before the call, so steps already in it do
        // not matter. The growth is 2 with the offer and 1 without.
        const auto before = LayerManager::popChain().size();
        LayerManager::initPopChains();
        // The cross-war step is always there.
        EXPECT_EQ(LayerManager::popChain().size() - before, c.offered ? 2u : 1u) << c.paid << c.flag;
    }
    // The flag is global and the last case leaves it off, which would change the tests that run
    // afterwards.
    korvane::Global.canShowFirstChargeAndSecondDay = true;
}

TEST_F(OffersTest, SecondDayShowsTheDayTwoRowAndCountsDownToItsDay) {
    clock->setWall(static_cast<double>(activitytest::kNow + 3600));  // 23:00 UTC+8
    struct Case {
        int cumulative, unclaimed;
        std::optional<std::string> shown;
    };
    // An hour before the rollover, one signed-in day leaves 01:00:00. With none, a whole day is
    // added and the hours simply run on to 25:00:00, with no separate day part. From two days on
    // the label is hidden.
    const Case cases[] = {{1, 0, "01:00:00"}, {0, 0, "25:00:00"}, {2, 1, std::nullopt}};
    for (const auto& c : cases) {
        record().mutable_contsign()->set_cumulativenum(c.cumulative);
        record().mutable_contsign()->set_cumulativerewardnum(c.unclaimed);
        auto pop = modal<korvane::SecondDayLogin>("SecondDayLogin");
        ASSERT_NE(pop, nullptr);
        auto time = find<ui::Text>(*pop, "labTime");
        EXPECT_EQ(time->isVisible(), c.shown.has_value()) << c.cumulative;
        if (c.shown) {
            EXPECT_EQ(time->getString(), *c.shown) << c.cumulative;
        }
        pop->removeFromParent();
    }
    // The sample day-2 row, as the sign-in calendar lists it: gold, rank experience and one item, left to
    // right (no energy, so gold takes the first cell).
    auto pop = modal<korvane::SecondDayLogin>("SecondDayLogin");
    // cell1 is a container with labels in it, so looking it up as a text gives the marker.
    EXPECT_EQ(text(*pop, "cell1"), "<none>");
    std::vector<std::string> names;
    // Numbers without a cell are skipped, so the three names below also prove that no further cell
    // was built.
    for (int i = 1; i <= 8; ++i)
        if (auto cell = find<ui::Widget>(*pop, "cell" + std::to_string(i))) names.push_back(text(*cell, "labName"));
    const auto* item = korvane::GCfg("ItemConfig").byKey(20001);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(names,
              (std::vector<std::string>{TT(korvane::txt::things::Gold).text(),
                                        TT(korvane::txt::things::RankExperience).text(), item->value("name", "")}));
    auto gold = find<ui::ImageView>(*find<ui::Widget>(*pop, "cell1"), "imgIcon");
    EXPECT_EQ(gold->getImage(), "jinbi1.png");
    int closed = 0;
    pop->setOnClosed([&] { ++closed; });
    // Like the charge button, this one leads to another screen without running the close function.
    tap(*pop->child("btnGo"));
    EXPECT_EQ(LayerManager::stack().back(), "OpenServiceLayer");
    EXPECT_EQ(closed, 0);
}

TEST_F(OffersTest, CardClaimsSendOnlyInClaimModeAndAlwaysRunTheExitFunction) {
    const int d = today();
    struct Case {
        const char* popup;
        int buy, expire, last;
        int sends;  // request id, 0 for none
        int title;
        bool claimedNote;
    };
    // A running card not yet claimed today sends its request. Claimed today, it keeps the same
    // title, shows the note and sends nothing. A card that ended yesterday or was never bought
    // gets title 20211 and sends nothing either.
    const Case cases[] = {
        {"PopGetWeeklyCardReward", d - 3, d + 3, d - 1, svr::C2S_CLAIM_WEEKLY_CARD, 2149, false},
        {"PopGetWeeklyCardReward", d - 3, d + 3, d, 0, 2149, true},
        {"PopGetWeeklyCardReward", d - 8, d - 1, d - 2, 0, 20211, false},
        {"PopGetWeeklyCardReward", 0, 0, 0, 0, 20211, false},
        {"PopGetMonthlyCardReward", d - 3, d, d - 1, svr::C2S_CLAIM_MONTHLY_CARD, 2138, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.popup) + " " + std::to_string(c.last - d));
        // The popup's name decides which card is read, so the days have to go into the matching
        // one.
        auto* card = std::string(c.popup) == "PopGetWeeklyCardReward" ? record().mutable_weeklycard()
                                                                      : record().mutable_monthlycard();
        card->set_buyday(c.buy);
        card->set_expireday(c.expire);
        card->set_lastclaimedday(c.last);
        sent.clear();
        auto pop = modal<korvane::PopGetCardReward>(c.popup);
        ASSERT_NE(pop, nullptr);
        EXPECT_EQ(text(*pop, "labTitle"), TT(c.title).text());
        EXPECT_EQ(pop->findChildByName("labClaimed") != nullptr, c.claimedNote);
        int exits = 0;
        pop->setExitCallback([&] { ++exits; });
        // By now the confirm button must be visible and at full scale, which is checked before it
        // is tapped.
        advance(0.3f);
        auto confirm = find<ui::Button>(*pop, "btnConfirm");
        EXPECT_TRUE(confirm->isVisible());
        EXPECT_FLOAT_EQ(confirm->getScale(), 1);
        tap(*confirm);
        EXPECT_EQ(sent.size(), c.sends ? 1u : 0u);
        if (c.sends && !sent.empty()) {
            EXPECT_EQ(sent[0].first, c.sends);
        }
        // Exactly one exit per tap, whether or not a request went out.
        EXPECT_EQ(exits, 1);
        EXPECT_EQ(LayerManager::getModal(c.popup), nullptr);
        // Ends the wait that a claim started, which would otherwise last into the next case.
        LayerManager::removeLoadingEx("ack");  // the server's answer
    }
}

TEST_F(OffersTest, GiftCodeSendsWhatWasTypedAndKeepsItAfterARefusal) {
    auto pop = modal<korvane::CDKeyLayer>("CDKeyLayer");
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(text(*pop, "labTitle"), TT(korvane::txt::activityhub::GiftCode).text());
    auto field = find<ui::TextField>(*pop, "tfCode");
    auto redeem = find<ui::Button>(*pop, "btnRedeem");
    // One whole keyboard session: the field gets focus, the text changes, and the focus leaves
    // again.
    auto type = [&](const std::string& code) {
        field->attachWithIME();
        field->setString(code);
        field->detachWithIME();
    };
    // Typed and erased before the keyboard left: empty, nothing sent.
    field->attachWithIME();
    field->setString("ABC");
    field->setString("");
    field->detachWithIME();
    tap(*redeem);
    EXPECT_TRUE(noticed(9694));
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(masked());

    // The spaces around and inside the code must arrive as typed; nothing is trimmed before
    // sending.
    type("  gift 42 ");
    tap(*redeem);
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_GET_COUPON});
    EXPECT_EQ(last<korvane::proto::StringValueProto>(svr::C2S_GET_COUPON).value(), "  gift 42 ");
    EXPECT_TRUE(masked());
    // A refusal lifts the mask and shows its notice but leaves the popup open with the code still
    // in the field, so the player can correct it.
    feedEmpty(svr::S2C_GET_COUPON_ERROR);
    EXPECT_FALSE(masked());
    EXPECT_TRUE(noticed(9693));
    EXPECT_NE(LayerManager::getModal("CDKeyLayer"), nullptr);
    EXPECT_EQ(field->getString(), "  gift 42 ");

    // Again after a success: the same code goes out again.
    korvane::proto::RewardProto reward;
    reward.set_gold(100);
    tap(*redeem);
    feed(svr::S2C_GET_COUPON, reward);
    EXPECT_TRUE(noticed(9692));
    tap(*redeem);
    // The refused one, the accepted one and the repeat. Neither answer blocks the same code from
    // being sent again.
    EXPECT_EQ(sentCount(svr::C2S_GET_COUPON), 3u);

    // Typed and Redeem tapped with the keyboard still up: what the field holds goes out.
    LayerManager::removeLoading();
    // The field is not detached this time, so the tap has to read the text while editing is still
    // going on.
    field->attachWithIME();
    field->setString("CODE7");
    tap(*redeem);
    EXPECT_EQ(sentCount(svr::C2S_GET_COUPON), 4u);
    EXPECT_EQ(last<korvane::proto::StringValueProto>(svr::C2S_GET_COUPON).value(), "CODE7");
    // The fourth request never gets an answer, so its mask is lifted by hand before the close
    // button is tapped.
    LayerManager::removeLoading();
    tap(*pop->child("btnClose"));
    EXPECT_EQ(LayerManager::getModal("CDKeyLayer"), nullptr);
}

}  // namespace
