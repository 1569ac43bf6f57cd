// The legion hall on its shipped layout: the legion's numbers, the leader's upgrade panel, the six donation
// rows from the player's records, the donate buttons' refusals and requests, and the redraws on the answers.
#include <gtest/gtest.h>

#include "src/features/legion_economy/LegionHallLayer.h"
#include "src/core/app/TextIds.h"
#include "tests/src/features/legion_economy/LegionEconomyFixture.h"

namespace {

using economytest::EconomyTest;
namespace proto = korvane::proto;
using korvane::LayerManager;
using korvane::LegionHallLayer;
using korvane::TT;

class LegionHallLayerTest : public EconomyTest {
protected:
    std::shared_ptr<LegionHallLayer> open() {
        auto hall = std::dynamic_pointer_cast<LegionHallLayer>(LayerManager::createLayer("LegoinHallLayer"));
        advance(0.4f);
        return hall;
    }
    // The answer to the page's request: the record as it stands.
    static void answer() { feed(svr::S2C_GUILD_FULL_INFO, *korvane::Player::instance().guildInfo.fullInfo()); }
    static engine::Node& row(const LegionHallLayer& hall, int k) { return *hall.child("row" + std::to_string(k)); }
    static engine::Node& donateButton(const LegionHallLayer& hall, int k) {
        return *hall.child("btnDonate" + std::to_string(k));
    }
};

TEST_F(LegionHallLayerTest, EntryAsksForTheLegionAndDrawsTodaysRows) {
    holdRecord(record(0, today(), {2, 0, 3, 1, 10, 0}));
    auto hall = open();
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(bodies(svr::C2S_GET_SELF_GUILD_FULL_INFO).size(), 1u);
    EXPECT_TRUE(masked());
    answer();
    EXPECT_FALSE(masked());
    EXPECT_EQ(text(*hall, "labName"), "Iron");
    EXPECT_EQ(text(*hall, "labLevel"), "Lv.3");
    EXPECT_EQ(text(*hall, "labExp"), "1200");
    EXPECT_EQ(text(*hall, "labNeed"), "9000");
    EXPECT_EQ(colour(*hall, "labNeed"), economytest::kRed);
    EXPECT_FALSE(shown(*hall, "pnlUpgrade"));  // a member, not the leader

    struct Row {
        int k;
        const char *price, *owned, *score, *contribute;
        bool tick;
    };
    // Gold's third (50 of 50 gold: a tick), iron's fourth, copper's second (4000 of 2000), oil's last kept.
    const Row rows[] = {{1, "50", "50", "+100", "+50", true},     {2, "2.00K", "300", "+5", "+2", false},
                        {3, "8.00K", "50.0K", "+20", "+8", true}, {4, "4.00K", "2.00K", "+10", "+4", false},
                        {5, "20.0K", "100", "+50", "+20", false}, {6, "2.00K", "0", "+5", "+2", false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.k);
        const auto& n = row(*hall, r.k);
        EXPECT_EQ(text(n, "labPrice"), r.price);
        EXPECT_EQ(text(n, "labOwned"), r.owned);
        EXPECT_EQ(text(n, "labScore"), r.score);
        EXPECT_EQ(text(n, "labContribute"), r.contribute);
        EXPECT_EQ(shown(n, "imgTick"), r.tick);
        EXPECT_EQ(shown(n, "imgCross"), !r.tick);
        EXPECT_EQ(enabled(n, "btnDonate" + std::to_string(r.k)), r.tick);
    }
    EXPECT_EQ(hall->rows()[4].count, 10);
}

TEST_F(LegionHallLayerTest, DonateButtonsRefuseOrSend) {
    holdRecord(record(0, today(), {0, 0, 0, 0, 10, 0}));
    me().set_oilres(90000);
    auto hall = open();
    answer();
    // VIP 0: the gold row refuses even with the gold for it.
    me().mutable_vip()->set_level(0);
    press(donateButton(*hall, 1));
    EXPECT_TRUE(noticed(TT(korvane::txt::legioneconomy::GoldDonationsOpenVIP).text()));
    // Oil's ten are used up; its button, enabled by the stock, names the row.
    press(donateButton(*hall, 5));
    EXPECT_TRUE(noticed(TT(korvane::txt::things::OilWell).text() +
                        TT(korvane::txt::legioneconomy::DonationsUsedUpToday).text()));
    EXPECT_TRUE(bodies(svr::C2S_GUILD_MAKE_CONTRIB).empty());
    // Iron goes out as material 1 to the hall, under the wait mask.
    press(donateButton(*hall, 3));
    const auto sentContribs = sentOf<proto::IntValuesProto>(svr::C2S_GUILD_MAKE_CONTRIB);
    ASSERT_EQ(sentContribs.size(), 1u);
    EXPECT_EQ(std::vector<int>(sentContribs[0].values().begin(), sentContribs[0].values().end()),
              (std::vector<int>{0, 1}));
    advance(0.6f);
    EXPECT_TRUE(masked());
    // The answer: the new record redraws the rows and lifts the mask; stock changes alone redraw nothing.
    me().set_ironres(100);
    EXPECT_EQ(text(row(*hall, 3), "labOwned"), "50.0K");
    feed(svr::S2C_GUILD_CONTRIB_INFO, record(0, today(), {0, 0, 1, 0, 10, 0}));
    EXPECT_FALSE(masked());
    EXPECT_EQ(text(row(*hall, 3), "labPrice"), "4.00K");
    EXPECT_EQ(text(row(*hall, 3), "labOwned"), "100");
    EXPECT_FALSE(enabled(row(*hall, 3), "btnDonate3"));
}

TEST_F(LegionHallLayerTest, TheLeaderSeesTheUpgradeEnabledFromTheNeededExperience) {
    feed(svr::S2C_GUILD_FULL_INFO, legion(kCid));
    auto hall = open();
    answer();
    EXPECT_TRUE(shown(*hall, "pnlUpgrade"));
    EXPECT_FALSE(enabled(*hall, "btnUpgrade"));
    // Equal is enough; the panel keeps its visibility on experience changes.
    korvane::proto::IntValuesProto lv;
    lv.add_values(3);
    lv.add_values(9000);
    feed(svr::S2C_GUILD_EXP_LEVEL_CHANGED, lv);
    EXPECT_EQ(text(*hall, "labExp"), "9000");
    EXPECT_EQ(colour(*hall, "labNeed"), economytest::kGreen);
    EXPECT_TRUE(enabled(*hall, "btnUpgrade"));
    press(*hall->child("btnUpgrade"));
    const auto up = sentOf<proto::IntValueProto>(svr::C2S_GUILD_UPGRADE_BLDG);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].value(), 0);
    // The building's own answer leaves the page as it is; the level comes with the experience message.
    lv.set_values(0, 4);
    lv.set_values(1, 0);
    feed(svr::S2C_GUILD_EXP_LEVEL_CHANGED, lv);
    EXPECT_EQ(text(*hall, "labLevel"), "Lv.4");
    EXPECT_EQ(text(*hall, "labNeed"), "16000");
    EXPECT_FALSE(enabled(*hall, "btnUpgrade"));
    EXPECT_TRUE(shown(*hall, "pnlUpgrade"));
}

TEST_F(LegionHallLayerTest, CloseButtonCloses) {
    auto hall = open();
    press(*hall->child("btnClose"));
    EXPECT_FALSE(LayerManager::isShowing("LegoinHallLayer"));
}

}  // namespace
