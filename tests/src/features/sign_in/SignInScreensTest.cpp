// The consecutive sign-in gifts, the cumulative calendar and the growth fund on their shipped layouts and the
// sample tables: what each row offers for a sign-in block or fund record, what a tap sends, and how the
// answers (fed through the message layer) change the rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Widgets.h"
#include "src/core/app/TextFormat.h"
#include "src/core/app/TextTable.h"
#include "src/features/sign_in/ContinueLayer.h"
#include "src/features/activities/InvestLayer.h"
#include "src/features/sign_in/OpenServiceLayer.h"
#include "src/features/sign_in/SignInRules.h"
#include "src/ui/NoticeLayer.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/model/PlayerRules.h"
#include "src/net/MsgCenter.h"
#include "tests/src/features/shop/ShopFixture.h"

namespace {

namespace ui = engine::ui;
namespace sign_in = korvane::sign_in;
using korvane::LayerManager;
using korvane::proto::ContSignProto;

// Builds the sign-in block the cases share. The consecutive flag keeps one bit per day, bit 0 for
// day 1, so flag 5 (binary 101) marks days 1 and 3 as claimed. The last argument is how many
// cumulative rewards are earned but still unclaimed; the first unclaimed day S follows as
// cumulative - earned + 1.
ContSignProto block(int consecutive, int flag, int cumulative, int earned) {
    ContSignProto b;
    b.set_consecutivenum(consecutive);
    b.set_consecutivereceiveflag(flag);
    b.set_cumulativenum(cumulative);
    b.set_cumulativerewardnum(earned);
    return b;
}

// Runs the button rule over day, run length and claim bits together. A day past the run is
// unreached, a reached day with its bit set is claimed, and a reached day with its bit clear can
// be claimed.
TEST(SignInRules, ConsecutiveClaimButtonsForEveryRunLength) {
    struct Case {
        int day, count, flag;
        sign_in::ClaimButton want;
    };
    // With run 3 and flag 5, day 1 has bit 0 set and is claimed, day 2 has bit 1 clear and is
    // open, day 3 has bit 2 set, and day 4 lies beyond the run. Day 8 needs 128, which is bit 7.
    // Day 32 stays unreached even with a run of 40.
    const Case cases[] = {
        {1, 0, 0, {sign_in::kUnreached, false}},
        {1, 3, 5, {sign_in::kClaimed, false}},
        {2, 3, 5, {sign_in::kClaim, true}},
        {3, 3, 5, {sign_in::kClaimed, false}},
        {4, 3, 5, {sign_in::kUnreached, false}},
        {6, 8, 0, {sign_in::kClaim, true}},  // above five days as well
        {8, 8, 128, {sign_in::kClaimed, false}},
        {31, 31, 0, {sign_in::kClaim, true}},
        {31, 31, 1 << 30, {sign_in::kClaimed, false}},  // the flag's highest day
        {32, 40, 0, {sign_in::kUnreached, false}},      // past what the flag carries
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.day) + "/" + std::to_string(c.count) + "/" + std::to_string(c.flag));
        EXPECT_EQ(sign_in::consecutiveButton(c.day, c.count, c.flag), c.want);
    }
}

// The badge counts reached days whose bit is clear. Run 3 with flag 5 leaves day 2, so 1; run 8
// with the same flag leaves days 2 and 4 to 8, so 6; run 7 with 127 has its seven bits set, so 0.
TEST(SignInRules, OpenersBadgeCountsEveryUnclaimedReachedDay) {
    struct Case {
        int count, flag, badge;
    };
    const Case cases[] = {{3, 5, 1}, {0, 0, 0}, {8, 5, 6}, {7, 127, 0}};
    auto& p = korvane::Player::instance();
    // Player is a process-wide singleton, so the character record is set aside here and put back
    // at the end; otherwise later tests would read this test's block.
    const auto keep = p.charInfo;
    p.charInfo = std::make_shared<korvane::CharInfoProto>();
    for (const Case& c : cases) {
        *p.charInfo->mutable_contsign() = block(c.count, c.flag, 0, 0);
        // EXPECT lets the loop go on after a mismatch, so the line that restores the record is
        // still reached. An ASSERT here would return early and skip it.
        EXPECT_EQ(korvane::PlayerRules::unclaimedSignInDays(p), c.badge) << c.count << " " << c.flag;
    }
    p.charInfo = keep;
}

// Separates a day's state from its button: a day may be earned, and so in the receive state, while
// its button stays disabled because a claim takes the first unclaimed day.
TEST(SignInRules, CumulativeOnlyTheDayAClaimTakesIsOpen) {
    struct Case {
        ContSignProto sign;
        int day;
        int state;
        bool enabled;
    };
    // For 3 cumulative days with 2 unclaimed, S is 3 - 2 + 1 = 2. Day 2 is open, day 3 is earned
    // but has to wait, day 4 is not reached, and day 1 lies before S and reads as unreached.
    const Case cases[] = {
        {block(0, 0, 3, 2), 2, sign_in::LOGIN_REWARD_RECEIVE, true},
        {block(0, 0, 3, 2), 3, sign_in::LOGIN_REWARD_RECEIVE, false},  // earned, but a claim takes day 2
        {block(0, 0, 3, 2), 4, sign_in::LOGIN_REWARD_UNREACH, false},
        {block(0, 0, 3, 2), 1, sign_in::LOGIN_REWARD_UNREACH, false},  // claimed
        {block(0, 0, 6, 5), 5, sign_in::LOGIN_REWARD_RECEIVE, false},  // a moved window's first row
        {block(0, 0, 4, 0), 5, sign_in::LOGIN_REWARD_UNREACH, false},  // nothing earned: S is the day after
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(sign_in::getLoginRewardStateByDay(c.day, c.sign), c.state);
        EXPECT_EQ(sign_in::cumulativeButton(c.day, c.sign).enabled, c.enabled);
    }
    // With nothing left to claim, S comes to 4 - 0 + 1 = 5, one day past the days signed in.
    EXPECT_EQ(sign_in::firstUnclaimedDay(block(0, 0, 4, 0)), 5);
}

// The calendar shows up to five days at a time. A drag moves the window by three, held between the
// first unclaimed day and the last day of the table, and a move that cannot change anything gives
// nullopt.
TEST(SignInRules, WindowMovesThreeDaysWithinTheTable) {
    using W = sign_in::Window;
    W w = sign_in::windowFrom(2, 30);
    EXPECT_EQ(w, (W{2, 6}));
    std::vector<W> down;
    while (auto next = sign_in::pastBottom(w, 30)) down.push_back(w = *next);
    EXPECT_EQ(down.front(), (W{5, 9}));
    EXPECT_EQ(down[1], (W{8, 12}));
    // Starting at 2, eight moves of three reach 26, whose fifth day is 30, the end of the table.
    // The next call returns nullopt and ends the loop, leaving w on this last window for the check
    // below.
    EXPECT_EQ(down.back(), (W{26, 30}));
    EXPECT_FALSE(sign_in::pastBottom(w, 30));
    EXPECT_EQ(sign_in::pastTop({5, 9}, 2, 30), (W{2, 6}));
    EXPECT_FALSE(sign_in::pastTop({2, 6}, 2, 30));
    // Three days up from 4 would be day 1, so the start is held at 2.
    EXPECT_EQ(sign_in::pastTop({4, 8}, 2, 30), (W{2, 6}));  // would fall below S
    EXPECT_EQ(sign_in::windowFrom(28, 30), (W{28, 30}));    // fewer than five days left
    // The window already ends on the table's last day, so there is no next one, although it holds
    // just three days.
    EXPECT_EQ(sign_in::pastBottom({1, 3}, 3), std::nullopt);
    // A full move would give days 4 to 8 in a table of 7, so the window moves by two instead and
    // stays five days long.
    EXPECT_EQ(sign_in::pastBottom({1, 5}, 7), (W{3, 7}));  // the last five days
}

// Covers the two pure rules of the fund: what a level's row offers for a record and a command
// centre level, and what pressing the buy button leads to.
TEST(SignInRules, GrowthFundRowsAndPurchaseChecks) {
    korvane::proto::GrowthFundProto notBought, bought;
    // A claimed level without a purchase time. It shows that the claimed list is looked at even
    // when the fund does not count as bought.
    notBought.add_growthfundgotten(5);
    // Any purchase time other than zero is enough here; 1 already makes the record count as
    // bought.
    bought.set_buygrowthfundtime(1);
    bought.add_growthfundgotten(5);
    struct Case {
        int level;
        const korvane::proto::GrowthFundProto* record;
        int centre;
        sign_in::ClaimButton want;
    };
    // A missing record reads as unreached. Level 5 is claimed in both records, bought or not.
    // Level 10 at centre level 10 can be taken, so the comparison includes equality, while 15 at
    // the same centre cannot.
    const Case cases[] = {
        {5, nullptr, 40, {sign_in::kUnreached, false}},  {10, &notBought, 40, {sign_in::kUnreached, false}},
        {5, &notBought, 40, {sign_in::kClaimed, false}}, {5, &bought, 40, {sign_in::kClaimed, false}},
        {10, &bought, 10, {sign_in::kTake, true}},       {15, &bought, 10, {sign_in::kUnreached, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(sign_in::fundRow(c.level, c.record, c.centre), c.want) << c.level;
    // The price is 988 and having exactly that much is enough; 987 is one short.
    EXPECT_EQ(sign_in::buyStep(2, 988), sign_in::BuyStep::Confirm);
    EXPECT_EQ(sign_in::buyStep(2, 987), sign_in::BuyStep::GoldShort);
    EXPECT_EQ(sign_in::buyStep(1, 100000), sign_in::BuyStep::VipLow);
    // A player with no VIP record is treated like one whose level is too low, however much gold
    // there is.
    EXPECT_EQ(sign_in::buyStep(std::nullopt, 100000), sign_in::BuyStep::VipLow);
}

// Shared helpers for the screen tests: they feed server messages, look for the waiting cover and
// read row widgets by name. Expectations follow a feed directly, so the tests rely on the message
// being handled inside the call.
class SignInScreenTest : public shoptest::ShopTest {
protected:
    // Serialises the message first, so an answer passes through the message centre as bytes and is
    // parsed there, rather than being handed to the screen.
    static void feed(int id, const google::protobuf::Message& m) {
        korvane::MsgCenter::instance().processServerMessage(id, m.SerializeAsString());
    }
    static void feedBlock(const ContSignProto& b) { feed(svr::S2C_CONTSIGN, b); }
    bool masked() { return scene().getChildByName("LoadingLayer") != nullptr; }
    // Gives null when the row has no child of that name or the child is not a button.
    static std::shared_ptr<ui::Button> button(const ui::Widget& row, const std::string& name) {
        return std::dynamic_pointer_cast<ui::Button>(row.findChildByName(name));
    }
    // A missing label reads as an empty string, so a comparison with real text fails instead of
    // dereferencing null.
    static std::string text(const ui::Widget& row, const std::string& name) {
        auto t = std::dynamic_pointer_cast<ui::Text>(row.findChildByName(name));
        return t ? t->getString() : "";
    }
    static std::string tt(int id) { return korvane::TT(id).text(); }
};

// Opens the screen on a run of 3 with days 1 and 3 claimed, then claims day 2 and follows the
// buttons through the new block and the answer.
TEST_F(SignInScreenTest, ConsecutiveRowsFollowTheRunAndTheClaimBits) {
    *record().mutable_contsign() = block(3, 5, 0, 0);
    auto screen = std::dynamic_pointer_cast<korvane::ContinueLayer>(LayerManager::createLayer("ContinueLayer"));
    ASSERT_NE(screen, nullptr);
    step(0);
    ASSERT_EQ(screen->list()->getItems().size(), korvane::GCfg("consecutiveRewards").size());
    // The button kinds double as text ids, which is why tt() of an entry gives the expected title
    // below.
    const int want[] = {sign_in::kClaimed, sign_in::kClaim, sign_in::kClaimed, sign_in::kUnreached,
                        sign_in::kUnreached};
    for (int day = 1; day <= 5; ++day) {
        SCOPED_TRACE(day);
        auto row = screen->row(day);
        EXPECT_EQ(text(*row, "labDay"), tt(8050) + std::to_string(day) + tt(8051));
        EXPECT_EQ(text(*row, "labRun"), tt(9137) + "3");
        const auto colour = std::dynamic_pointer_cast<ui::Text>(row->findChildByName("labRun"))->getTextColor();
        EXPECT_EQ(colour.g > colour.r, day <= 3);  // green up to the run, red after
        auto get = button(*row, "btnGet");
        EXPECT_EQ(get->getTitleText(), tt(want[day - 1]));
        EXPECT_EQ(get->isEnabled(), want[day - 1] == sign_in::kClaim);
    }
    // Day 7 holds eight items and shows six; day 8 holds none and shows gold and experience.
    EXPECT_NE(screen->row(7)->findChildByName("btnItem6"), nullptr);
    EXPECT_EQ(screen->row(7)->findChildByName("btnItem7"), nullptr);
    EXPECT_EQ(screen->row(8)->findChildByName("btnItem1"), nullptr);
    EXPECT_NE(screen->row(8)->findChildByName("btnExp"), nullptr);

    // Claiming day 2 sends its index; the buttons follow the new block only on the claim's answer.
    tap(*button(*screen->row(2), "btnGet"));
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_CONTSIGN_RECEIVE_CONSECUTIVE_SIGN_REWARD});
    // The index is zero based, so day 2 goes out as 1, the same number as its bit in the flag.
    EXPECT_EQ(decode<korvane::proto::IntValueProto>(sent[0].second).value(), 1);
    advance(0.6f);
    EXPECT_TRUE(masked());
    // Flag 7 is the old 5 plus bit 1 for day 2, and the run grows to 4. The block alone leaves the
    // row's button as it was.
    feedBlock(block(4, 7, 0, 0));
    EXPECT_EQ(button(*screen->row(2), "btnGet")->getTitleText(), tt(sign_in::kClaim));
    korvane::proto::IntValueProto got;
    got.set_value(1);
    // This answer both lifts the waiting cover and makes the buttons read the block stored before
    // it, so the block has to be fed first.
    feed(svr::S2C_CONTSIGN_CONSECUTIVE_REWARD_RECEIVED, got);
    EXPECT_FALSE(masked());
    EXPECT_EQ(button(*screen->row(2), "btnGet")->getTitleText(), tt(sign_in::kClaimed));
    EXPECT_TRUE(button(*screen->row(4), "btnGet")->isEnabled());  // reached with the new run
    EXPECT_EQ(text(*screen->row(4), "labRun"), tt(9137) + "3");   // the run labels stay as built
}

// Taps the reward slots of one row and checks the card each opens, including that the amount comes
// from the reward row.
TEST_F(SignInScreenTest, ConsecutiveSlotsOpenTheirItemCards) {
    *record().mutable_contsign() = block(1, 0, 0, 0);
    auto screen = std::dynamic_pointer_cast<korvane::ContinueLayer>(LayerManager::createLayer("ContinueLayer"));
    step(0);
    auto row = screen->row(2);  // 20 gold, 200 experience, two of item 9003
    struct Case {
        const char* slot;
        std::string name;
        std::int64_t count;
    };
    const Case cases[] = {{"btnReward1", tt(1701), 20},
                          {"btnExp", tt(1731), 200},
                          {"btnItem1", korvane::GCfg("ItemConfig").byKey("9003")->at("name").get<std::string>(), 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        tap(*row->findChildByName(c.slot));
        auto card = std::dynamic_pointer_cast<korvane::NoticeLayer>(LayerManager::getModal("NoticeLayer"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->info()["itemName"].asText(), c.name);
        EXPECT_EQ(card->info()["count"].asInt(), c.count);
        // The card is taken down so that the next lookup by the same layer name cannot find this
        // one.
        card->removeFromParent();
    }
}

// Starts at S = 6 - 5 + 1 = 2, drags the window down and back, then claims and sees it start one
// day later.
TEST_F(SignInScreenTest, CumulativeWindowMovesAndOnlyTheClaimedDayIsOffered) {
    *record().mutable_contsign() = block(0, 0, 6, 5);  // days 2 to 6 earned
    auto screen = std::dynamic_pointer_cast<korvane::OpenServiceLayer>(LayerManager::createLayer("OpenServiceLayer"));
    ASSERT_NE(screen, nullptr);
    step(0);
    // Reads the list anew at each call, since drags and answers change which rows it holds. A
    // row's tag is its day.
    auto shown = [&] {
        std::vector<std::pair<int, bool>> out;  // day, claim enabled
        for (const auto& row : screen->list()->getItems())
            out.emplace_back(row->getTag(), button(*row, "btnGet")->isEnabled());
        return out;
    };
    using Rows = std::vector<std::pair<int, bool>>;
    EXPECT_EQ(shown(), (Rows{{2, true}, {3, false}, {4, false}, {5, false}, {6, false}}));
    EXPECT_EQ(text(*screen->list()->getItems()[0], "labDay"), tt(8060) + "2" + tt(8051));
    screen->draggedPastBottom();
    // Days 5 and 6 are earned, yet their buttons are disabled: a claim would take day 2, which has
    // left the window.
    EXPECT_EQ(shown(), (Rows{{5, false}, {6, false}, {7, false}, {8, false}, {9, false}}));  // day 2 not in view
    // Day 9 holds seven item entries and shows six.
    auto day9 = screen->list()->getItems()[4];
    EXPECT_NE(day9->findChildByName("btnItem6"), nullptr);
    EXPECT_EQ(day9->findChildByName("btnItem7"), nullptr);
    screen->draggedPastTop();
    EXPECT_EQ(shown().front(), (std::pair<int, bool>{2, true}));
    screen->draggedPastTop();  // at S already
    EXPECT_EQ(screen->window(), (sign_in::Window{2, 6}));

    screen->list()->jumpToTop();  // a drag past the top leaves the list at its bottom
    tap(*button(*screen->list()->getItems()[0], "btnGet"));
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_CONTSIGN_RECEIVE_CUMULATIVE_SIGN_REWARD});
    // One reward fewer is waiting, so S becomes 6 - 4 + 1 = 3 and the window shows days 3 to 7
    // once the answer arrives.
    feedBlock(block(0, 0, 6, 4));
    feed(svr::S2C_CONTSIGN_CUMULATIVE_REWARD_RECEIVED, korvane::proto::IntValueProto());
    EXPECT_FALSE(masked());
    EXPECT_EQ(shown(), (Rows{{3, true}, {4, false}, {5, false}, {6, false}, {7, false}}));
}

// With 30 days signed and none waiting, S is 31, a day without a row, so the list has nothing to
// show.
TEST_F(SignInScreenTest, CumulativeCalendarEmptyOnceEveryRewardIsClaimed) {
    *record().mutable_contsign() = block(0, 0, 30, 0);
    auto screen = std::dynamic_pointer_cast<korvane::OpenServiceLayer>(LayerManager::createLayer("OpenServiceLayer"));
    step(0);
    EXPECT_TRUE(screen->list()->getItems().empty());
    // Both drags must cope with a list that has no window to move from, and must not bring rows
    // back.
    screen->draggedPastBottom();
    screen->draggedPastTop();
    EXPECT_TRUE(screen->list()->getItems().empty());
}

// Adds a command centre to the player record, which the growth fund screen compares its levels
// with.
class InvestScreenTest : public SignInScreenTest {
protected:
    void SetUp() override {
        // The base set-up comes first, before the record is filled in here.
        SignInScreenTest::SetUp();
        auto* cc = record().mutable_buildings()->add_buildings();
        cc->set_id(6);
        cc->set_instid(6);
        // Level 10 puts the test on the boundary: the row for 10 is just reached and the row for
        // 15 is not.
        cc->set_level(10);
    }
    std::shared_ptr<korvane::InvestLayer> open() {
        auto s = std::dynamic_pointer_cast<korvane::InvestLayer>(LayerManager::createLayer("InvestLayer"));
        step(0);
        return s;
    }
    // Finds a row by its fund level, which is its tag, and gives null if the list has no such
    // level. Looking it up at each use avoids holding a button across a refresh.
    static std::shared_ptr<ui::Button> rowButton(const korvane::InvestLayer& s, int level) {
        for (const auto& row : s.list()->getItems())
            if (row->getTag() == level) return button(*row, "btnGet");
        return nullptr;
    }
};

// Walks the purchase from both refusals to the question. Pressing the button sends nothing by
// itself; the request goes out when the question is confirmed.
TEST_F(InvestScreenTest, PurchaseNeedsVipTwoAndTheGoldThenAsks) {
    struct Case {
        bool vipRecord;
        int vip;
        std::int64_t gold;
        bool notice, goldPrompt, asks;
    };
    // The first two cases have plenty of gold, so VIP alone stops them. The last two differ by one
    // gold around the price of 988.
    const Case cases[] = {
        {false, 0, 5000, true, false, false},
        {true, 1, 5000, true, false, false},
        {true, 2, 987, false, true, false},
        {true, 2, 988, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vip) + " " + std::to_string(c.gold));
        if (c.vipRecord) {
            record().mutable_vip()->set_level(c.vip);
        } else {
            // Clearing the field differs from setting level 0: it leaves the record absent, the
            // case the rule sees as nullopt.
            record().clear_vip();
        }
        gold(c.gold);
        auto screen = open();
        EXPECT_EQ(screen->child<ui::Button>("btnGetCoin")->getTitleText(), tt(sign_in::kBuy));
        // The number of notices is compared before and after the tap, so those of earlier cases do
        // not count.
        const auto before = notices().size();
        tap(*screen->child("btnGetCoin"));
        EXPECT_EQ(notices().size() > before, c.notice);
        if (c.notice) {
            EXPECT_EQ(notices().back(), tt(sign_in::kVipLow));
        }
        EXPECT_EQ(LayerManager::getModal("GoldNotEnoughLayer") != nullptr, c.goldPrompt);
        std::shared_ptr<korvane::MessageBox> ask;
        // The question is a child of the screen itself, so it is looked for there rather than
        // among the modal layers.
        for (const auto& k : screen->getChildren())
            if (auto p = std::dynamic_pointer_cast<korvane::MessageBox>(k)) ask = p;
        EXPECT_EQ(ask != nullptr, c.asks);
        EXPECT_TRUE(sent.empty());
        if (ask) {
            EXPECT_NE(ask->text().find("988"), std::string::npos);
            ask->confirm();
            EXPECT_EQ(sentIds(), std::vector<int>{svr::C2S_BUY_GROWTH_FUND});
        }
        // A prompt left open would make the next case, which expects none, find it.
        if (auto prompt = LayerManager::getModal("GoldNotEnoughLayer")) prompt->removeFromParent();
        LayerManager::removeLayer("InvestLayer");
        sent.clear();
    }
}

// Follows one screen through no record, a bought fund, a claim and a building upgrade, checking
// that the rows change while it stays open.
TEST_F(InvestScreenTest, RowsFollowTheRecordTheCommandCentreAndClaims) {
    auto screen = open();
    // Without a fund record every row is unreached, even levels 5 and 10 that the command centre
    // has already met.
    for (const auto& row : screen->list()->getItems())
        EXPECT_EQ(button(*row, "btnGet")->getTitleText(), tt(sign_in::kUnreached)) << row->getTag();
    EXPECT_EQ(text(*screen->list()->getItems()[1], "labLevel"), korvane::formatText(tt(9754), {engine::Value(10)}));

    // Bought: the reached levels open, the claimed one shows it, the buy button closes.
    korvane::proto::GrowthFundProto fund;
    fund.set_buygrowthfundtime(1'700'000'000'000);
    fund.add_growthfundgotten(5);
    feed(svr::S2C_GROWTH_FUND_REWARD_GOTTEN_INFO, fund);
    EXPECT_EQ(screen->child<ui::Button>("btnGetCoin")->getTitleText(), tt(sign_in::kBought));
    EXPECT_FALSE(screen->child<ui::Button>("btnGetCoin")->isEnabled());
    EXPECT_EQ(rowButton(*screen, 5)->getTitleText(), tt(sign_in::kClaimed));
    EXPECT_TRUE(rowButton(*screen, 10)->isEnabled());  // the command centre's own level
    EXPECT_FALSE(rowButton(*screen, 15)->isEnabled());

    tap(*rowButton(*screen, 10));
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_GET_GROWTH_FUND_REWARD});
    // The request carries the fund level itself, 10, not the row's index as the consecutive gifts
    // do.
    EXPECT_EQ(decode<korvane::proto::IntValueProto>(sent[0].second).value(), 10);
    korvane::proto::IntValueProto level;
    level.set_value(10);
    // The answer names the level and is enough to show it as claimed; no new fund record is fed.
    feed(svr::S2C_GET_GROWTH_FUND_REWARD_SUCCEED, level);
    EXPECT_FALSE(masked());
    EXPECT_EQ(rowButton(*screen, 10)->getTitleText(), tt(sign_in::kClaimed));

    // The command centre reaching 15 opens that row at once; another building's upgrade changes nothing.
    korvane::proto::VariableValueProto up;
    up.set_id(6);
    up.set_value(15);
    feed(svr::S2C_BUILDING_UPGRADE_FINISHED, up);
    EXPECT_TRUE(rowButton(*screen, 15)->isEnabled());
    // The upgrade makes the rows follow the record again. Its claimed list still holds just 5, so
    // row 10 goes back from claimed to the title for taking.
    EXPECT_EQ(rowButton(*screen, 10)->getTitleText(), tt(sign_in::kTake));  // the record did not say claimed
}

}  // namespace
