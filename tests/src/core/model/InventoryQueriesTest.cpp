// Inventory and equipment queries, free draws, and the social, purchase and progress queries.
#include <gmock/gmock.h>

#include <limits>

#include "proto/ExternalCommonProtocol.pb.h"
#include "tests/src/core/model/RulesFixture.h"
#include "src/core/model/Enums.h"
#include "src/core/model/PlayerRules.h"

namespace rulestest {
namespace {

using namespace korvane;

class InventoryQueriesTest : public RulesTest {
protected:
    // The cast comes before the multiplication, so fractions of a second are dropped and the
    // product is formed in 64 bits. Draw times built from it fall on whole seconds.
    std::int64_t nowMs() const { return static_cast<std::int64_t>(clock->wallSeconds()) * 1000; }
};

// The expected total adds up three boxes. Green earns a draw per 4 hours up to 5: 3 h 59 min gives
// 0, 8 h gives 2, and 30 h gives 5 although 30 / 4 is over 7. Blue and purple add at most one draw
// in these cases.
TEST_F(InventoryQueriesTest, FreeDrawsByElapsedTime) {
    constexpr std::int64_t H = 3600;
    struct Case {
        std::int64_t green, blue, purple;  // seconds since each box's last draw
        int draws;
    };
    // In the row with 24 * H - 1 blue is one second short of a day and adds nothing: 5 green + 1
    // purple = 6. The last row waits days longer on both and still gets 5 + 1 + 1 = 7.
    for (const auto& c : std::vector<Case>{
             {0, 0, 0, 0},
             {3 * H + 59 * 60, 0, 0, 0},
             {4 * H, 0, 0, 1},
             {8 * H, 0, 0, 2},
             {30 * H, 0, 0, 5},
             {30 * H, 30 * H, 0, 6},
             {200 * H, 24 * H - 1, 48 * H, 6},
             {200 * H, 72 * H, 96 * H, 7},
         }) {
        start([&](CharInfoProto& r) {
            r.set_lastequipbox1drawtime(nowMs() - c.green * 1000);
            r.set_lastequipbox2drawtime(nowMs() - c.blue * 1000);
            r.set_lastequipbox3drawtime(nowMs() - c.purple * 1000);
        });
        EXPECT_EQ(PlayerRules::getCountOfEquips(player), c.draws) << c.green << " " << c.blue << " " << c.purple;
    }
    // This helper keeps the fraction: 7200 s waited out of a 14400 s period is 0.5.
    // getCountOfEquips deals in whole draws, which is why 3 h 59 min counted as 0 above.
    EXPECT_DOUBLE_EQ(PlayerRules::solveFreeTimesOfEquips(player, nowMs() - 7200 * 1000, 14400), 0.5);
}

// With 198 of 200 places taken, two are free. Filling both exactly is allowed, so two of box 1708
// fit and three overflow.
TEST_F(InventoryQueriesTest, BoxOpeningOverflow) {
    start([](CharInfoProto& r) {
        r.set_maxequipcount(200);
        for (int i = 0; i < 198; ++i) r.mutable_equips()->add_equips()->set_instid(i);
    });
    EXPECT_EQ(PlayerRules::getEquipPackFreePosition(player), 2);
    EXPECT_EQ(PlayerRules::isBoxOpenEquipsFull(player, 99412, 1), false);
    EXPECT_EQ(PlayerRules::isBoxOpenEquipsFull(player, 99512, 1), true);
    EXPECT_EQ(PlayerRules::isBoxOpenEquipsFull(player, 1708, 3), true);
    EXPECT_EQ(PlayerRules::isBoxOpenEquipsFull(player, 1708, 2), false);
    // Id 5555 is not full even for 100 boxes, and neither is an absent id. An absent count gives
    // an empty result instead of false, so callers must tell three outcomes apart.
    EXPECT_EQ(PlayerRules::isBoxOpenEquipsFull(player, 5555, 100), false);
    EXPECT_EQ(PlayerRules::isBoxOpenEquipsFull(player, std::nullopt, 1), false);
    EXPECT_EQ(PlayerRules::isBoxOpenEquipsFull(player, 99512, std::nullopt), std::nullopt);
    start();
    EXPECT_EQ(PlayerRules::getMaxEquipsNum(player), 0);
    EXPECT_EQ(PlayerRules::getCurrentEquipsNum(player), 0);
}

TEST_F(InventoryQueriesTest, ItemCounts) {
    table("ItemConfig", nlohmann::json::array({{{"Id", 9001}, {"Type", 9}},
                                               {{"Id", 9401}, {"Type", 2}},
                                               {{"Id", 9104}, {"Type", 1}},
                                               {{"Id", 9105}, {"Type", 11}}}));
    start([](CharInfoProto& r) {
        auto item = [&](int id, int num) {
            auto* i = r.mutable_items()->add_items();
            i->set_id(id);
            i->set_num(num);
        };
        item(9001, 3);
        item(9401, 4);
        item(9104, 5);
        item(9105, 6);
        item(7777, 1);  // no data row
        item(9104, 9);  // the first entry counts
    });
    // The first entry of 9104 gives 5; a sum with the later one would be 14.
    EXPECT_EQ(PlayerRules::getSkillBookNum(player), 5);
    EXPECT_EQ(PlayerRules::getUpgradeLeadershipItemNum(player), 6);
    EXPECT_EQ(PlayerRules::getGeneralComposeItemNum(player), 0);
    // Type 9 counts as usable, which leaves the 3 of item 9001. Types 2, 1 and 11 add nothing, nor
    // does 7777, whose type cannot be looked up.
    EXPECT_EQ(PlayerRules::getCanUseItemNum(player), 3);
}

TEST_F(InventoryQueriesTest, RelationsAndBlessings) {
    start([](CharInfoProto& r) {
        r.mutable_relation()->add_concerns()->set_id(1);
        r.mutable_relation()->add_friends()->set_id(2);
        auto* got = r.mutable_blessings()->add_received();
        got->set_id(2);
        got->set_status(1);  // collected
        auto* toGet = r.mutable_blessings()->add_received();
        toGet->set_id(3);
        toGet->set_status(0);
        r.mutable_blessings()->add_given()->set_id(4);
        r.mutable_blacklist()->add_blockedplayers()->set_playerid(9);
    });
    EXPECT_TRUE(PlayerRules::isConcerned(player, 1));
    EXPECT_FALSE(PlayerRules::isConcerned(player, 2));
    EXPECT_TRUE(PlayerRules::isFriend(player, 2));
    EXPECT_EQ(PlayerRules::getConcernerNotFriend(player)->size(), 1u);
    EXPECT_FALSE(PlayerRules::getFollowerNotFriend(player));
    ASSERT_NE(PlayerRules::getFriendBaseInfo(player, 2), nullptr);
    // The blessing from 2 is collected and none was given back, so giving is next. The one from 3
    // waits to be collected. Player 4 was already given one and sent none, so no step is left.
    EXPECT_EQ(PlayerRules::getBlessStatus(player, 2), "toGive");
    EXPECT_EQ(PlayerRules::getBlessStatus(player, 3), "toGet");
    EXPECT_EQ(PlayerRules::getBlessStatus(player, 4), std::nullopt);
    EXPECT_EQ(PlayerRules::getReceivedBlessingNum(player), 1);
    EXPECT_TRUE(PlayerRules::isInBlackList(player, 9));
    EXPECT_FALSE(PlayerRules::isInBlackList(player, 2));
    start();
    EXPECT_EQ(PlayerRules::getBlessStatus(player, 2), std::nullopt);
}

TEST_F(InventoryQueriesTest, WeeklyCardAndSignIn) {
    const auto today = [&] { return static_cast<int>(player.getServerDay()); };
    start();
    struct Case {
        int buyOffset, expireOffset, claimedOffset;
        std::string status;
    };
    // A card is ready from its buy day through its expiry day, both included, unless it was
    // already claimed today. Bought six days ago and expiring today is still ready; expired
    // yesterday or starting tomorrow is invalid.
    for (const auto& c : std::vector<Case>{{0, 6, -1, "ready"},
                                           {0, 6, 0, "claimed"},
                                           {-7, -1, -1, "invalid"},
                                           {1, 7, -1, "invalid"},
                                           {-6, 0, -1, "ready"}}) {
        const int d = today();
        auto* card = player.charInfo->mutable_weeklycard();
        card->set_buyday(d + c.buyOffset);
        card->set_expireday(d + c.expireOffset);
        card->set_lastclaimedday(d + c.claimedOffset);
        EXPECT_EQ(PlayerRules::getWeeklyCardStatus(player), c.status) << c.buyOffset << " " << c.expireOffset;
    }
    // The flag holds one bit per day, day 1 lowest: 5 is binary 101, so of the 3 days in a row day
    // 2 is the one left.
    player.charInfo->mutable_contsign()->set_consecutivenum(3);
    player.charInfo->mutable_contsign()->set_consecutivereceiveflag(5);
    EXPECT_EQ(PlayerRules::unclaimedSignInDays(player), 1);
}

TEST_F(InventoryQueriesTest, ProgressQueries) {
    table("InstanceConfig", nlohmann::json::array({{{"instanceId", 10103}, {"chapterId", 101}},
                                                   {{"instanceId", 10201}, {"chapterId", 102}}}));
    start([](CharInfoProto& r) {
        auto* ch = r.mutable_chapters()->add_chapters();
        ch->set_id(101);
        // The chapter keeps just its last finished instance. 10103 belongs to chapter 101 and does
        // not lie past 10104, so it counts as finished without an entry of its own.
        ch->set_lastfinishedinstanceid(10104);
        r.mutable_quests()->add_quests()->set_finished(true);
        r.mutable_quests()->add_quests()->set_finished(false);
        r.mutable_rmbpurchases()->set_paidrmb(6);
        auto* bought = r.mutable_rmbpurchases()->mutable_purchasedproductidcount()->add_values();
        bought->set_id(31);
        bought->set_value(1);
        r.set_gender(mdl::Gender::FEMALE);
    });
    EXPECT_TRUE(PlayerRules::instanceIsFinished(player, 10103));
    EXPECT_FALSE(PlayerRules::instanceIsFinished(player, 10201));  // chapter not reached
    EXPECT_FALSE(PlayerRules::instanceIsFinished(player, 55555));  // not in the data
    EXPECT_EQ(PlayerRules::getQuestFinishedNum(player), 1);
    EXPECT_TRUE(PlayerRules::isPaidPlayer(player));
    EXPECT_TRUE(PlayerRules::hasPurchasedCounterId(player, 31));
    EXPECT_FALSE(PlayerRules::hasPurchasedCounterId(player, 32));
    // The digits at the end of the product name, alone or after a prefix, lead to counter 31. A
    // giftpack name with the same digits maps to another counter, and a name without digits
    // matches none.
    EXPECT_TRUE(PlayerRules::hasPurchasedProductId(player, "com.example.korvane.gold31"));
    EXPECT_TRUE(PlayerRules::hasPurchasedProductId(player, "31"));
    EXPECT_FALSE(PlayerRules::hasPurchasedProductId(player, "giftpack31"));  // counter 10031
    EXPECT_FALSE(PlayerRules::hasPurchasedProductId(player, "com.example.korvane.unknown"));
    EXPECT_EQ(PlayerRules::getGender(player), mdl::Gender::FEMALE);
    EXPECT_FALSE(PlayerRules::getStoryQuestChapterData(player));
    player.reset();
    EXPECT_EQ(PlayerRules::getGender(player), mdl::Gender::UNKNOWN);
}

TEST_F(InventoryQueriesTest, PurchaseRecordAndLegionReportMarks) {
    start([](CharInfoProto& r) { r.mutable_rmbpurchases()->set_paidrmb(0); });
    proto::RMBPurchasesProto purchases;
    purchases.set_paidrmb(30);
    PlayerRules::onRMBPurchasesChanged(player, purchases);
    EXPECT_TRUE(PlayerRules::isPaidPlayer(player));

    PlayerRules::onGuildMiliCiviReadInfo(player, 1, 1);
    PlayerRules::onGuildMiliCiviReadInfo(player, 2, 1);
    EXPECT_TRUE(player.hasUnreadMilitaryInfo);
    EXPECT_TRUE(player.hasUnreadCivilianInfo);
    // The first number picks the mark, 1 military and 2 civilian, and the second sets or clears
    // it. Clearing one must leave the other.
    PlayerRules::onGuildMiliCiviReadInfo(player, 2, 0);
    EXPECT_TRUE(player.hasUnreadMilitaryInfo);
    EXPECT_FALSE(player.hasUnreadCivilianInfo);
}

TEST_F(InventoryQueriesTest, UnreadMailLeaderAndActivityBadge) {
    start([&](CharInfoProto& r) {
        r.mutable_contsign()->set_consecutivenum(3);
        r.mutable_contsign()->set_consecutivereceiveflag(5);  // days 1 and 3 claimed
        r.mutable_contsign()->set_cumulativerewardnum(2);
        r.set_freetreasuredrawtimes(1);
        r.set_lastequipbox1drawtime(nowMs() - 8 * 3600 * 1000);  // 2 green draws
        r.set_lastequipbox2drawtime(nowMs());
        r.set_lastequipbox3drawtime(nowMs());
    });
    auto unread = [&](int box, int n) {
        proto::MailNumProto num;
        num.set_mailboxid(box);
        num.set_unreadnum(n);
        player.mailMgr.mailNumChange(num);
    };
    unread(mdl::MailBoxId::Normal, 1);
    unread(mdl::MailBoxId::Report, 2);
    unread(mdl::MailBoxId::System, 4);
    unread(mdl::MailBoxId::Guild, 8);
    unread(mdl::MailBoxId::PvpReport, 16);
    // The counts are powers of two, so the sum names the boxes: 7 = 1 + 2 + 4 is Normal, Report
    // and System. Guild (8) and PvpReport (16) stay out.
    EXPECT_EQ(PlayerRules::getUnreadMailNum(player), 7);

    // No legion record and a record without an owner both mean not the leader. The check holds
    // once the owner is 42, the id the fixture's player must have.
    EXPECT_FALSE(PlayerRules::isLeader(player));
    player.guildInfo.fullInfo() = std::make_shared<proto::GuildFullInfoProto>();
    EXPECT_FALSE(PlayerRules::isLeader(player));
    player.guildInfo.fullInfo()->set_ownerhumanid(42);
    EXPECT_TRUE(PlayerRules::isLeader(player));

    auto list = std::make_shared<proto::NormalActivitiesProto>();
    auto brief = [&](int id, int type) {
        auto* b = list->add_activities();
        b->set_id(id);
        b->set_type(type);
    };
    brief(11, mdl::NormalActivityType::sale);
    brief(12, mdl::NormalActivityType::limitTimeConsume);
    brief(13, mdl::NormalActivityType::charge);
    player.activityList.onGetActivityList(list);
    std::vector<proto::VariableValueProto> counts(4);
    // Id 0 carries the total, the others belong to one activity. Counts are matched by id, not by
    // position: 13 comes before 12 here, though 12 was listed first. The charge activity's 3 is
    // not taken off.
    const std::vector<std::pair<int, int>> values{{0, 10}, {11, 2}, {13, 3}, {12, 1}};
    for (std::size_t i = 0; i < counts.size(); ++i) {
        counts[i].set_id(values[i].first);
        counts[i].set_value(values[i].second);
    }
    // 10 - (2 + 1) + 1 sign-in day + 2 cumulative + 2 draws + 1 treasure draw.
    EXPECT_EQ(PlayerRules::getActRewardNum(player, counts), 13);

    // Counts no server means (past the 64-bit range when added up) are held to the badge's range.
    counts[0].set_value(std::numeric_limits<std::int64_t>::max());
    // With 2^63 - 1 as the total and -2^63 for activity 11, plain 64-bit subtraction would
    // overflow, so the two are held to 1,000,000 and -1,000,000 first. The result is 1,000,000 +
    // 999,999 + 6 = 2,000,005, where 6 is the sign-in, cumulative and draw part.
    counts[1].set_value(std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(PlayerRules::getActRewardNum(player, counts), 1'000'000 - (-1'000'000 + 1) + 6);
}

}  // namespace
}  // namespace rulestest
