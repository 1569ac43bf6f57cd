// The legion science and its donation popup on their shipped layouts: the technology rows before and after
// the legion's record, the centre's upgrade state and answer, the popup's rows from that technology's own
// record, its refusals in their order, its request and its redraw on the answer.
#include <gtest/gtest.h>

#include "engine/ui/ScrollView.h"
#include "src/core/app/TextIds.h"
#include "src/features/legion_economy/LegionScienceLayer.h"
#include "src/features/legion_economy/ScienceDonationPopup.h"
#include "src/ui/dialogs/MessageBox.h"
#include "tests/src/features/legion_economy/LegionEconomyFixture.h"

namespace {

using economytest::EconomyTest;
namespace proto = korvane::proto;
using korvane::LayerManager;
using korvane::LegionScienceLayer;
using korvane::ScienceDonationPopup;
using korvane::TT;

// The tests set the legion's state by feeding server messages or donation records, open the page
// through LayerManager, and read the outcome from labels, button states and the requests sent.
class LegionScienceLayerTest : public EconomyTest {
protected:
    // The key has to keep this spelling, since the layer is created and looked up by it. The clock
    // runs 0.4 s before the page is handed back. A layer of another type comes back as null.
    std::shared_ptr<LegionScienceLayer> open() {
        auto page = std::dynamic_pointer_cast<LegionScienceLayer>(LayerManager::createLayer("LegoinScienceLayer"));
        advance(0.4f);
        return page;
    }
    // The popup hangs on the page as a direct child, so it is looked up there. Null means no such
    // child, which is how the donation test sees that the close button worked.
    static std::shared_ptr<ScienceDonationPopup> popup(const LegionScienceLayer& page) {
        return std::dynamic_pointer_cast<ScienceDonationPopup>(page.getChildByName("Popup04"));
    }
    // The message holds the building type first and its level second. Type 1 is the centre this
    // page shows.
    static void feedBuilding(int type, int level) {
        proto::IntValuesProto v;
        v.add_values(type);
        v.add_values(level);
        feed(svr::S2C_GUILD_UPGRADE_BLDG, v);
    }
};

TEST_F(LegionScienceLayerTest, RowsShowEachTechnologyOfTheRecordByTheCentreLevel) {
    // Centre level 1: technologies 1 to 3 take donations from level 1, 4 to 6 from level 2.
    feed(svr::S2C_GUILD_FULL_INFO, legion(kLeader, 1, true));
    auto page = open();
    ASSERT_NE(page, nullptr);
    // The number of rows comes from the type table and not from the legion's record, so technology
    // 6 has a row although the record lacks it.
    ASSERT_EQ(page->list()->getItems().size(), korvane::GCfg("LegionScienceTypeRef").size());
    EXPECT_EQ(text(*page, "labLevel"), "Lv.1");
    EXPECT_EQ(text(*page, "labNeed"), "800");
    EXPECT_EQ(colour(*page, "labNeed"), economytest::kGreen);
    EXPECT_EQ(text(*page, "labExp"), "1200");
    EXPECT_EQ(text(*page, "labContribution"), "800");
    EXPECT_FALSE(shown(*page, "pnlUpgrade"));
    struct Row {
        std::size_t tech;
        std::string title, progress;
        engine::Color4B colour;
        bool donate;
    };
    // A yellow title goes with a working donate button, a red one with a disabled button. In these
    // rows the experience needed is 500 times the level plus one: level 2 gives 1500, level 1
    // gives 1000 and level 0 gives 500.
    const Row rows[] = {
        {1, "Load   Lv.2", "700/1500", economytest::kYellow, true},
        {2, "Hit   Lv.1", "250/1000", economytest::kYellow, true},
        {3, "Dodge   Lv.0", "0/500", economytest::kYellow, true},
        {5, "Resilience   Lv.1", "40/1000", economytest::kRed, false},  // the centre is too low for it
        {6, "StorageLv.0", "0/500", economytest::kRed, false},          // no record: its first row stays
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.tech);
        auto* w = page->row(r.tech);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(text(*w, "labTitle"), r.title);
        EXPECT_EQ(text(*w, "labProgress"), r.progress);
        EXPECT_EQ(colour(*w, "labTitle"), r.colour);
        EXPECT_EQ(enabled(*w, "btnDonate"), r.donate);
    }
}

TEST_F(LegionScienceLayerTest, WithoutTheLegionsRecordItAsksAndCloses) {
    // Leaving the legion drops the record, so the page has nothing to draw from. It has to send
    // one request for it and be gone within 0.1 s.
    korvane::Player::instance().guildInfo.onLeftGuild();
    LayerManager::createLayer("LegoinScienceLayer");
    advance(0.1f);
    EXPECT_EQ(bodies(svr::C2S_GET_SELF_GUILD_FULL_INFO).size(), 1u);
    EXPECT_FALSE(LayerManager::isShowing("LegoinScienceLayer"));
}

TEST_F(LegionScienceLayerTest, TheCentreUpgradeFollowsExperienceAndTheLegionLevel) {
    // The player leads this legion and its centre stands at level 2. The needs seen in these
    // tests, 800 at level 1 and 7200 at level 3, fit 800 times the level squared. That makes 3200
    // exactly the need at level 2, and equal experience is enough for the button.
    auto g = legion(kCid, 2);
    g.set_exp(3200);
    feed(svr::S2C_GUILD_FULL_INFO, g);
    auto page = open();
    EXPECT_TRUE(shown(*page, "pnlUpgrade"));
    EXPECT_TRUE(enabled(*page, "btnUpgrade"));
    press(*page->child("btnUpgrade"));
    const auto up = sentOf<proto::IntValueProto>(svr::C2S_GUILD_UPGRADE_BLDG);
    ASSERT_EQ(up.size(), 1u);
    // The request names the building: 1 for the centre, where the hall's own upgrade sends 0.
    EXPECT_EQ(up[0].value(), 1);
    advance(0.6f);
    ASSERT_TRUE(masked());
    // Another building's level leaves the page as it is.
    feedBuilding(2, 2);
    EXPECT_TRUE(masked());
    EXPECT_EQ(text(*page, "labLevel"), "Lv.2");
    // The centre at the legion's level: enough experience shows green, the button stays off; the record is
    // asked for again.
    const std::size_t asked = bodies(svr::C2S_GET_SELF_GUILD_FULL_INFO).size();
    feedBuilding(1, 3);
    EXPECT_FALSE(masked());
    EXPECT_EQ(text(*page, "labLevel"), "Lv.3");
    EXPECT_EQ(text(*page, "labNeed"), "7200");
    EXPECT_EQ(colour(*page, "labNeed"), economytest::kRed);
    EXPECT_EQ(bodies(svr::C2S_GET_SELF_GUILD_FULL_INFO).size(), asked + 1);
    // Called directly with level 3 and 7200 experience, exactly the need, to separate colour from
    // button: the label turns green on experience alone, while the button also wants a centre
    // below the legion's level, which is 3.
    page->setBtnVisibleAndEnable(3, 7200);
    EXPECT_EQ(colour(*page, "labNeed"), economytest::kGreen);
    EXPECT_FALSE(enabled(*page, "btnUpgrade"));
}

TEST_F(LegionScienceLayerTest, InfoButtonShowsTheTechnologysCard) {
    auto page = open();
    press(*page->row(1)->findChildByName("btnInfo"));
    auto box = std::dynamic_pointer_cast<korvane::MessageBox>(LayerManager::getModal("Popup11"));
    ASSERT_NE(box, nullptr);
    // The card puts one space between name and level where the row's title has three. The 1500 is
    // the same need the row shows in 700/1500.
    EXPECT_NE(box->text().find("Load Lv.2"), std::string::npos) << box->text();
    EXPECT_NE(box->text().find("1500"), std::string::npos);
}

TEST_F(LegionScienceLayerTest, DonationPopupCountsItsOwnTechnologysRecord) {
    const std::int64_t day = today();
    // Counting from this record by mistake would give 5 for gold and 10 for diamonds, so the
    // counts of 1 and 0 checked below tell the two records apart.
    holdRecord(record(0, day, {5, 10, 10, 10, 10, 10}));  // the hall's: nothing to do with technology 1
    holdRecord(record(1, day, {1, 0, 10, 0, 0, 0}));
    auto page = open();
    press(*page->row(1)->findChildByName("btnDonate"));
    auto pop = popup(*page);
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->techId(), 1);
    EXPECT_EQ(text(*pop, "labName"), "Load Lv.2");
    EXPECT_EQ(text(*pop, "labProgress"), "700/1500");
    EXPECT_EQ(pop->rows()[0].count, 1);
    EXPECT_EQ(pop->rows()[1].count, 0);
    EXPECT_EQ(text(*pop->child("row1"), "labPrice"), "20");
    EXPECT_EQ(text(*pop->child("row1"), "labContribute"), "+20");
    EXPECT_EQ(colour(*pop->child("row2"), "labOwned"), economytest::kRed);  // 300 diamonds for 2000
    EXPECT_TRUE(shown(*pop->child("row2"), "imgCross"));
    EXPECT_FALSE(shown(*pop->child("row2"), "imgTick"));
    EXPECT_EQ(colour(*pop->child("row4"), "labOwned"), economytest::kGreen);  // 2000 copper for 2000

    // Refusals in their order; nothing is sent.
    const auto tapRow = [&](int k) { press(*pop->child("btnDonate" + std::to_string(k))); };
    // VIP level 0 alone must stop the gold row, whose count is just 1.
    me().mutable_vip()->set_level(0);
    tapRow(1);
    EXPECT_TRUE(noticed(TT(korvane::txt::legioneconomy::GoldDonationsTechnologyOpen).text()));
    tapRow(3);  // iron's ten are done, though 50000 would pay
    EXPECT_TRUE(noticed(TT(korvane::txt::things::IronMine).text() +
                        TT(korvane::txt::legioneconomy::DonationsTechnologyUsedUp).text()));
    tapRow(2);
    EXPECT_TRUE(noticed(TT(korvane::txt::things::DiamondMine).text() +
                        TT(korvane::txt::legioneconomy::NotEnoughNextDonation).text()));
    // One check after the three refusals covers them together.
    EXPECT_TRUE(bodies(svr::C2S_GUILD_MAKE_CONTRIB).empty());

    // Copper has no donation yet and 2000 in stock for a price of 2000, so equal stock is enough.
    // The request carries the technology, then the material: copper is 2, not its row number 4.
    tapRow(4);
    const auto sentContribs = sentOf<proto::IntValuesProto>(svr::C2S_GUILD_MAKE_CONTRIB);
    ASSERT_EQ(sentContribs.size(), 1u);
    EXPECT_EQ(std::vector<int>(sentContribs[0].values().begin(), sentContribs[0].values().end()),
              (std::vector<int>{1, 2}));
    // The answers: the technology's new experience, then the record, on which both redraw.
    advance(0.6f);
    proto::GuildTechProto t;
    t.set_techid(1);
    t.set_level(2);
    t.set_exp(705);
    feed(svr::S2C_GUILD_TECH_EXP_LEVEL_CHANGED, t);
    // The copper count rises from 0 to 1, which takes its next price from 2000 to 4000.
    feed(svr::S2C_GUILD_CONTRIB_INFO, record(1, day, {1, 0, 10, 1, 0, 0}));
    EXPECT_FALSE(masked());
    EXPECT_EQ(text(*pop, "labProgress"), "705/1500");
    EXPECT_EQ(text(*pop->child("row4"), "labPrice"), "4.00K");
    // The page behind the open popup has to follow the new experience too.
    EXPECT_EQ(text(*page->row(1), "labProgress"), "705/1500");
    press(*pop->child("btnClose"));
    EXPECT_EQ(popup(*page), nullptr);
}

}  // namespace
