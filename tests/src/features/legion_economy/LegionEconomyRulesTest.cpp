// The hall's, science's and store's rules on the sample tables: the day's donation rows and their refusals,
// the upgrade states, the technology bars, the store entries and what a buy tap leads to, the picker's count.
#include <gtest/gtest.h>

#include "src/features/legion_economy/LegionEconomyRules.h"
#include "src/core/app/TextIds.h"
#include "tests/src/features/legion_economy/LegionEconomyFixture.h"

namespace {

using economytest::EconomyTest;
namespace proto = korvane::proto;
using korvane::TT;
namespace L = korvane::legion;
using nlohmann::json;

using LegionEconomyRulesTest = EconomyTest;

// Sample prices: gold 10, 20, 50, 100, 200 (five a day); each resource 2000 x n (ten a day), experience 5 x n
// and contribution 2 x n.
TEST_F(LegionEconomyRulesTest, DonationRowsCountTodaysRecordOfTheirTargetOnly) {
    struct Case {
        const char* what;
        std::optional<proto::GuildMemberContribRecordProto> record;
        std::array<int, 6> counts;
        std::array<std::int64_t, 6> prices;
    };
    const std::int64_t day = today();
    const Case cases[] = {
        {"no record", std::nullopt, {0, 0, 0, 0, 0, 0}, {10, 2000, 2000, 2000, 2000, 2000}},
        {"yesterday's record",
         record(0, day - 1, {2, 1, 3, 1, 10, 4}),
         {0, 0, 0, 0, 0, 0},
         {10, 2000, 2000, 2000, 2000, 2000}},
        // Oil's ten are used up: its row keeps the tenth donation's price.
        {"today's record",
         record(0, day, {2, 0, 3, 1, 10, 0}),
         {2, 0, 3, 1, 10, 0},
         {50, 2000, 8000, 4000, 20000, 2000}},
        {"another target's record",
         record(3, day, {4, 4, 4, 4, 4, 4}),
         {0, 0, 0, 0, 0, 0},
         {10, 2000, 2000, 2000, 2000, 2000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        me().mutable_guildcontribrecords()->clear_records();
        if (c.record) holdRecord(*c.record);
        const auto rows = L::donationRows(me(), 0, day);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].count, c.counts[i]) << i;
            EXPECT_EQ(rows[i].limit, i == 0 ? 5 : 10) << i;
            EXPECT_EQ(rows[i].price, c.prices[i]) << i;
        }
    }
    // The third gold donation's gains; a stock equal to the price is enough, one short is not.
    holdRecord(record(0, day, {2, 0, 0, 0, 0, 0}));
    auto rows = L::donationRows(me(), 0, day);
    EXPECT_EQ(rows[0].score, 100);
    EXPECT_EQ(rows[0].contribute, 50);
    EXPECT_TRUE(rows[0].affordable());  // 30 + 20 gold for 50
    EXPECT_TRUE(rows[3].affordable());  // 2000 copper for 2000
    me().set_copperres(1999);
    EXPECT_FALSE(L::donationRows(me(), 0, day)[3].affordable());
}

TEST_F(LegionEconomyRulesTest, NewServerDayRestartsTheCountsWithoutAMessage) {
    // Just before 00:00 UTC+8 the record of today counts; just after, nothing does.
    auto& p = korvane::Player::instance();
    const std::int64_t midnight = (today() + 1) * 86400 - 28800;
    p.serverTimeDelta = *p.serverTimeDelta + (midnight - 1 - p.getServerTime());
    holdRecord(record(0, today(), {1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(L::donationRows(me(), 0, p.getServerDay())[2].count, 1);
    p.serverTimeDelta = *p.serverTimeDelta + 2;
    EXPECT_EQ(L::donationRows(me(), 0, p.getServerDay())[2].count, 0);
    EXPECT_EQ(L::donationRows(me(), 0, p.getServerDay())[2].price, 2000);
}

TEST_F(LegionEconomyRulesTest, RefusalsComeInTheirOrder) {
    const auto row = [](int count, int limit, std::int64_t owned, std::int64_t price) {
        L::DonationRow r;
        r.count = count;
        r.limit = limit;
        r.owned = owned;
        r.price = price;
        r.priced = true;
        return r;
    };
    const std::string oil = TT(korvane::txt::things::OilWell).text();
    struct Case {
        std::size_t kind;
        L::DonationRow r;
        int vip;
        std::optional<std::string> hall, science;
    };
    const Case cases[] = {
        // VIP 0 on gold comes first, with enough gold and with the day used up alike.
        {0, row(0, 5, 500, 10), 0, TT(korvane::txt::legioneconomy::GoldDonationsOpenVIP).text(),
         TT(korvane::txt::legioneconomy::GoldDonationsTechnologyOpen).text()},
        {0, row(5, 5, 500, 200), 0, TT(korvane::txt::legioneconomy::GoldDonationsOpenVIP).text(),
         TT(korvane::txt::legioneconomy::GoldDonationsTechnologyOpen).text()},
        {0, row(1, 5, 500, 20), 1, std::nullopt, std::nullopt},
        // The day's limit before the price, even when the player could pay.
        {4, row(10, 10, 90000, 20000), 0, oil + TT(korvane::txt::legioneconomy::DonationsUsedUpToday).text(),
         oil + TT(korvane::txt::legioneconomy::DonationsTechnologyUsedUp).text()},
        // Too poor: the hall's button is disabled instead; the science popup names it.
        {4, row(3, 10, 100, 8000), 0, std::nullopt,
         oil + TT(korvane::txt::legioneconomy::NotEnoughNextDonation).text()},
        {2, row(3, 10, 8000, 8000), 0, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind * 100 + c.r.count);
        EXPECT_EQ(L::hallDonateRefusal(c.kind, c.r, c.vip), c.hall);
        EXPECT_EQ(L::scienceDonateRefusal(c.kind, c.r, c.vip), c.science);
    }
    EXPECT_EQ(L::plusNumber(5), "+5");
    EXPECT_EQ(L::plusNumber(0), "0");
    EXPECT_EQ(L::plusNumber(-3), "-3");
}

TEST_F(LegionEconomyRulesTest, UpgradeStatesOfTheHallAndTheCentre) {
    // Hall level 3 needs 9000, centre level 2 3200 and level 3 7200 (sample tables).
    struct Hall {
        std::int64_t level, exp;
        bool enabled, enough;
    };
    for (const auto& c : {Hall{3, 9000, true, true}, Hall{3, 8999, false, false}, Hall{99, 1 << 30, false, false}}) {
        const auto s = L::hallUpgrade(c.level, c.exp);
        EXPECT_EQ(s.enabled, c.enabled) << c.level << "/" << c.exp;
        EXPECT_EQ(s.enough, c.enough) << c.level << "/" << c.exp;
    }
    EXPECT_FALSE(L::hallNeedScore(99));
    struct Centre {
        std::int64_t centre, exp, legion;
        bool enabled, enough;
    };
    for (const auto& c :
         {Centre{2, 3200, 3, true, true}, Centre{3, 7200, 3, false, true}, Centre{2, 3199, 3, false, false}}) {
        const auto s = L::centreUpgrade(c.centre, c.exp, c.legion);
        EXPECT_EQ(s.enabled, c.enabled) << c.centre << "/" << c.exp;
        EXPECT_EQ(s.enough, c.enough) << c.centre << "/" << c.exp;
    }
}

TEST_F(LegionEconomyRulesTest, TechnologyBars) {
    EXPECT_EQ(L::techNeedExp(1, 2), 1500);
    EXPECT_EQ(L::techNeedExp(1, 999), 0);
    EXPECT_NEAR(L::techBar(700, 1500), 0.4667f, 1e-3f);
    EXPECT_EQ(L::techBar(2000, 1500), 1.0f);  // more than the level needs: full, the numbers stay real
    EXPECT_EQ(L::techBar(0, 0), 1.0f);        // a level that needs nothing is full, not a division by zero
    EXPECT_EQ(L::techBar(5, -1), 1.0f);
}

TEST_F(LegionEconomyRulesTest, StoreEntriesTakeTheirRewardsRows) {
    const auto page1 = L::InfoHelper::getStoreNormalItemsInfo();
    ASSERT_EQ(page1.size(), 4u);
    std::vector<std::int64_t> ids;
    for (const auto& e : page1) ids.push_back(L::whole(e, "rewardid"));
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1709, 9402, 9403, 1714}));
    const auto& box = page1[0];
    EXPECT_EQ(L::textOf(box, "name"), "Blue Equipment Box");
    EXPECT_EQ(L::whole(box, "iconbg"), 3);
    EXPECT_EQ(L::whole(box, "refId"), 8001);
    EXPECT_EQ(L::whole(box, "price"), 200);  // the shop row's own fields stay
    EXPECT_EQ(L::textOf(box, "rewardType"), "item");
    EXPECT_EQ(L::whole(page1[1], "rewardCount"), 5);

    const auto page2 = L::InfoHelper::getStoreAdvancedItemsInfo();
    ASSERT_EQ(page2.size(), 3u);
    EXPECT_EQ(L::textOf(page2[0], "rewardType"), "equip");
    EXPECT_EQ(L::whole(page2[0], "iconbg"), 4);  // the equipment's colour level
    EXPECT_EQ(L::textOf(page2[1], "rewardType"), "tank");
    EXPECT_EQ(L::textOf(page2[1], "desc"), L::tankDescription(*korvane::GCfg("TankPropertyConfig").byKey("201")));
    EXPECT_EQ(L::InfoHelper::getStoreTenPageItemsInfo().size(), 4u);

    // Goods the store cannot show are left out.
    for (const char* rewards : {"gold:0:5", "item:424242:1", "item"})
        EXPECT_FALSE(L::InfoHelper::storeEntry({{"itemId", 1}, {"rewards", rewards}})) << rewards;
}

TEST_F(LegionEconomyRulesTest, TankDescriptionShowsValuesAndRates) {
    const json tank = {{"atk", 120},       {"maxHp", 600}, {"hitRate", 0.8}, {"dodgeRate", 0}, {"critRate", 1},
                       {"deCritRate", -1}, {"spear", 0},   {"armor", 20},    {"load", 1.5}};
    EXPECT_EQ(L::tankDescription(tank), "Attack:120 Life:600 Hit:80% Crit:100% Defence:20 Load:1.5");
}

TEST_F(LegionEconomyRulesTest, BuyTapByPageAndCurrency) {
    using K = L::BuyStep::Kind;
    struct Case {
        const char* what;
        int page;
        std::int64_t price, have;
        bool castle;
        K kind;
        std::int64_t count;
        std::string notice;
    };
    const Case cases[] = {
        {"no super castle record", 3, 100, 500, false, K::Nothing, 0, ""},
        {"no price", 3, 0, 500, true, K::Nothing, 0, ""},
        {"free and negative", 3, -5, 500, true, K::Nothing, 0, ""},
        {"too poor", 3, 100, 99, true, K::Notice, 0,
         TT(korvane::txt::legioneconomy::NotEnoughWarContribution).text() + "!"},
        {"exactly one", 3, 100, 199, true, K::Buy, 1, ""},
        {"two or more", 3, 100, 250, true, K::Picker, 2, ""},
        {"contribution short", 1, 800, 799, false, K::Notice, 0,
         TT(korvane::txt::legioneconomy::NotEnoughLegionContribution).text()},
        {"contribution enough", 2, 800, 800, false, K::Buy, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        me().set_guildwarcontribution(static_cast<int>(c.have));
        me().set_guildcontribution(static_cast<int>(c.have));
        if (c.castle) me().mutable_empiremainbldginfo();
        else me().clear_empiremainbldginfo();
        const auto step = L::storeBuy(c.page, {{"price", c.price}, {"refId", 8008}}, me());
        EXPECT_EQ(step.kind, c.kind);
        EXPECT_EQ(step.count, c.count);
        EXPECT_EQ(step.notice, c.notice);
    }
}

TEST_F(LegionEconomyRulesTest, PickerCountsRoundUpWithinOneToTheMaximum) {
    struct Case {
        int percent;
        std::int64_t max, count;
    };
    for (const auto& c : {Case{100, 7, 7}, Case{0, 7, 1}, Case{50, 7, 4}, Case{1, 7, 1}, Case{15, 7, 2},
                          Case{120, 7, 7}, Case{-10, 7, 1}, Case{50, 0, 0}})
        EXPECT_EQ(L::pickerCountAt(c.percent, c.max), c.count) << c.percent << " of " << c.max;
    EXPECT_EQ(L::pickerPercent(1, 7), 15);
    EXPECT_EQ(L::pickerPercent(3, 7), 43);
    EXPECT_EQ(L::pickerPercent(7, 7), 100);
    EXPECT_EQ(L::pickerPercent(1, 0), 0);
}

}  // namespace
