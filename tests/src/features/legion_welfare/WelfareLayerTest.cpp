// The welfare page: what it asks for and shows on opening, the gift row by the building's level, the claim
// by contribution and by day, the leader's upgrade, the legion items by quality with their hand-out
// buttons, and the popups it opens.
#include <gtest/gtest.h>

#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/legion_welfare/WelfareGiftsPopup.h"
#include "src/features/legion_welfare/PopupDistributionMember.h"
#include "src/ui/NoticeLayer.h"
#include "src/ui/dialogs/MessageBox.h"
#include "tests/src/features/legion_welfare/WelfareFixture.h"

namespace {

using korvane::LayerManager;
using korvane::Player;
using korvane::TT;
using welfaretest::WelfareTest;
namespace proto = korvane::proto;
namespace ui = engine::ui;

// A button that is absent, or a node of another type, also reads as not enabled.
bool enabled(const korvane::ViewBase& page, const char* name) {
    auto b = page.child<ui::Button>(name);
    return b && b->isEnabled();
}

// The figures come from the fixture: welfare building at 3, experience 5000, the player's
// contribution 50, and the player as leader, which is why the upgrade button shows.
TEST_F(WelfareTest, OpeningAsksForTheItemsAndShowsTheBuildingsFigures) {
    auto page = openWelfare();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->page(), 1);
    ASSERT_EQ(count(svr::C2S_GUILD_GET_GUILD_ITEMS), 1u);
    EXPECT_EQ(last<proto::IntValueProto>(svr::C2S_GUILD_GET_GUILD_ITEMS).value(), 0);
    EXPECT_EQ(text(*page, "labLevel"), "Lv.3");
    EXPECT_EQ(text(*page, "labScore"), "3000");  // needScore of level 3
    EXPECT_EQ(text(*page, "labExp"), "5000");
    EXPECT_EQ(text(*page, "labContrib"), "50");
    EXPECT_EQ(text(*page, "labDedicate"), "300");
    EXPECT_TRUE(page->child("btnUpgrade")->isVisible());
    // The third tab and its layer both stay hidden; the page uses two.
    EXPECT_FALSE(page->child("btnLab3")->isVisible());
    EXPECT_FALSE(page->child("lay3")->isVisible());
    // Rank experience, the supply box and a speed-up, left to right.
    ASSERT_EQ(page->gifts().size(), 3u);
    // One node in the panel for each parsed gift, in the same order, so an index into one fits the
    // other.
    EXPECT_EQ(page->child("pnlGift")->getChildren().size(), 3u);
    EXPECT_EQ(page->gifts()[1].itemName, "Supply Box");
    // Changing the tab swaps the layers' visibility; the items were already asked for on opening.
    page->switchToPage(2);
    EXPECT_FALSE(page->child("lay1")->isVisible());
    EXPECT_TRUE(page->child("lay2")->isVisible());
}

TEST_F(WelfareTest, TheGiftRowFollowsTheBuildingLevelBetweenTableRows) {
    // Rows for levels 1 and 5 only, so that the levels between and above them have to fall back on
    // a lower row.
    useGiftTable(nlohmann::json::array(
        {{{"level", 1}, {"needScore", 100}, {"needDedicate", 10}, {"gift", "item:20001:1"}},
         {{"level", 5}, {"needScore", 500}, {"needDedicate", 50}, {"gift", "PrestigeExp:9,equip:1004:1"}}}));
    struct Case {
        int building;
        std::size_t gifts;
        const char* dedicate;
    };
    // Level 3 lies between the rows and takes the first row's gift, but level 3 has no figures of its own.
    const Case cases[] = {{1, 1, "10"}, {3, 1, "--"}, {5, 2, "50"}, {9, 2, "--"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.building);
        // The legion is fed before the page is opened, so each case is drawn from its own building
        // level.
        feed(svr::S2C_GUILD_FULL_INFO, legion(kCid, c.building));
        auto page = openWelfare();
        EXPECT_EQ(page->gifts().size(), c.gifts);
        EXPECT_EQ(text(*page, "labDedicate"), c.dedicate);
    }
}

TEST_F(WelfareTest, TheClaimNeedsFiveContributionAndADayPassed) {
    // Days are the server's day numbers, and the cases count back from the current one, so they
    // hold whatever day it is.
    const auto today = Player::instance().getServerDay();
    struct Case {
        int contribution;
        std::int64_t lastDay;
        // open: the button can be pressed, which depends on the day alone. sends: the press
        // reaches the server, which also takes 5 contribution.
        bool open, sends;
    };
    // 5 is just enough and 4 just too little. A last day of 0 counts as long past. 900
    // contribution does not help once today's claim is made.
    const Case cases[] = {
        {5, today - 1, true, true}, {4, today - 1, true, false}, {0, 0, true, false}, {900, today, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contribution);
        me().set_guildcontribution(c.contribution);
        me().set_lastclaimguildwelfareday(static_cast<int>(c.lastDay));
        // Opening sends requests too, and the previous case may have claimed; the count below must
        // see this case alone.
        sent.clear();
        auto page = openWelfare();
        auto claim = page->child<ui::Button>("btnClaim");
        EXPECT_EQ(claim->getTitleText(),
                  TT(c.open ? korvane::txt::legionwelfare::Claim : korvane::txt::mail::Claimed).text());
        EXPECT_EQ(claim->isEnabled(), c.open);
        tap(*claim);
        EXPECT_EQ(count(svr::C2S_CLAIM_GUILD_WELFARE), c.sends ? 1u : 0u);
        // The message box appears just where the button is open but the request is held back. A
        // closed button gives neither a request nor a box.
        EXPECT_EQ(static_cast<bool>(modal<korvane::MessageBox>("Popup11")), c.open && !c.sends);
        // A box left open would be found by the next case and taken for its own.
        if (auto box = LayerManager::getModal("Popup11")) box->removeFromParent(true);
    }
}

TEST_F(WelfareTest, AClaimAnswerTurnsTheButtonToClaimed) {
    // Three days back, with the 50 contribution of the fixture: both conditions for a claim are
    // met.
    me().set_lastclaimguildwelfareday(static_cast<int>(Player::instance().getServerDay() - 3));
    auto page = openWelfare();
    tap(*page->child("btnClaim"));
    ASSERT_EQ(count(svr::C2S_CLAIM_GUILD_WELFARE), 1u);
    feedInt(svr::S2C_GUILD_CONTRIBUTION_CHANGED, 80);
    EXPECT_EQ(text(*page, "labContrib"), "80");
    // The server's answer carries the day of the claim. It is today's number, so the open page
    // closes the button without being opened again.
    feedInt(svr::S2C_GUILD_WELFARE_CLAIMED, static_cast<int>(Player::instance().getServerDay()));
    EXPECT_EQ(page->child<ui::Button>("btnClaim")->getTitleText(), TT(korvane::txt::mail::Claimed).text());
    EXPECT_FALSE(enabled(*page, "btnClaim"));
}

TEST_F(WelfareTest, TheUpgradeFollowsExperienceAndTheLegionLevel) {
    struct Case {
        int building, level, exp;
        bool allowed;
        engine::Color4B colour;
    };
    // The checks compare red and green alone, which is enough to tell these two colours apart.
    const engine::Color4B green{0, 255, 0, 255}, red{255, 0, 0, 255};
    // needScore is 1000 per level: at the legion's level the figure is green and the upgrade still closed.
    const Case cases[] = {{3, 4, 3000, true, green}, {4, 4, 9000, false, green}, {3, 4, 2999, false, red}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.building * 100000 + c.exp);
        feed(svr::S2C_GUILD_FULL_INFO, legion(kCid, c.building, c.level, c.exp));
        auto page = openWelfare();
        EXPECT_EQ(enabled(*page, "btnUpgrade"), c.allowed);
        const auto colour = page->child<ui::Text>("labScore")->getTextColor();
        EXPECT_EQ(colour.r, c.colour.r);
        EXPECT_EQ(colour.g, c.colour.g);
    }
    // The three pages opened above sent their own requests; the upgrade must be counted from zero.
    sent.clear();
    feed(svr::S2C_GUILD_FULL_INFO, legion(kCid, 3));
    auto page = openWelfare();
    tap(*page->child("btnUpgrade"));
    ASSERT_EQ(count(svr::C2S_GUILD_UPGRADE_BLDG), 1u);
    // The request names the building to raise; 2 is the welfare building, the same id the answer
    // carries first.
    EXPECT_EQ(last<proto::IntValueProto>(svr::C2S_GUILD_UPGRADE_BLDG).value(), 2);
    // Another building's upgrade leaves the page as it was; the welfare building's redraws it.
    proto::IntValuesProto up;
    up.add_values(1);
    up.add_values(4);
    feed(svr::S2C_GUILD_UPGRADE_BLDG, up);
    EXPECT_EQ(text(*page, "labLevel"), "Lv.3");
    // Only the id changes, the level 4 stays in second place, so the same message now concerns
    // this page.
    up.set_values(0, 2);
    feed(svr::S2C_GUILD_UPGRADE_BLDG, up);
    EXPECT_EQ(text(*page, "labLevel"), "Lv.4");
    EXPECT_EQ(text(*page, "labScore"), "4000");
    EXPECT_FALSE(enabled(*page, "btnUpgrade"));  // now at the legion's level
}

TEST_F(WelfareTest, AMemberSeesNoUpgradeAndNoHandOutButWiderDescriptions) {
    // The player leads the legion in the first round; in the second the leader is member 600001
    // and the player an ordinary member.
    for (const int owner : {kCid, 600001}) {
        SCOPED_TRACE(owner);
        feed(svr::S2C_GUILD_FULL_INFO, legion(owner));
        auto page = openWelfare();
        EXPECT_EQ(page->child("btnUpgrade")->isVisible(), owner == kCid);
        feed(svr::S2C_GUILD_GET_GUILD_ITEMS, items({{9001, 5}, {9305, 2}, {20001, 12}}));
        ASSERT_EQ(page->itemList()->getItems().size(), 3u);
        // Fed second but shown first: 9305 has the highest quality of the three.
        EXPECT_EQ(page->items().front().id, 9305);
        auto* row = page->itemList()->getItem(0);
        EXPECT_EQ(row->findChildByName("btnDistribute")->isVisible(), owner == kCid);
        auto desc = std::dynamic_pointer_cast<ui::Text>(row->findChildByName("labDesc"));
        // Without the hand-out button its room goes to the description, so the text wraps at 450
        // instead of 330.
        EXPECT_FLOAT_EQ(desc->getWrapWidth(), owner == kCid ? 330.0f : 450.0f);
        EXPECT_EQ(text(*row, "labCount"), TT(korvane::txt::dialogs::Owned).text() + ":2");
    }
    // A shorter list drops the surplus rows.
    auto page = std::dynamic_pointer_cast<korvane::LegionWelfareLayer>(LayerManager::live("LegoinWelfareLayer"));
    feed(svr::S2C_GUILD_GET_GUILD_ITEMS, items({{9001, 4}}));
    EXPECT_EQ(page->itemList()->getItems().size(), 1u);
    // A store of thousands of kinds builds the rows in sight.
    proto::ItemsProto hoard;
    // The same id 4000 times with different counts: entries are not merged by id, so the list
    // holds 4000 of them.
    for (int i = 0; i < 4000; ++i) {
        auto* item = hoard.add_items();
        item->set_id(9001);
        item->set_num(i + 1);
    }
    feed(svr::S2C_GUILD_GET_GUILD_ITEMS, hoard);
    EXPECT_EQ(page->items().size(), 4000u);
    EXPECT_LT(page->itemList()->getItems().size(), 30u);
}

TEST_F(WelfareTest, TheHandOutButtonOpensTheMemberChoiceWithTheRowsItem) {
    auto page = openWelfare();
    page->switchToPage(2);
    feed(svr::S2C_GUILD_GET_GUILD_ITEMS, items({{9001, 5}, {9305, 2}}));
    // Row 1 is the second in the sorted order, item 9001, though it was fed first. The button has
    // to hand over the item of the row on show, not that of the same place in the message.
    tap(*page->itemList()->getItem(1)->findChildByName("btnDistribute"));
    auto choice = modal<korvane::PopupDistributionMember>("PopupDistributionMember");
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->itemId(), 9001);
    EXPECT_EQ(choice->stock(), 5);
}

TEST_F(WelfareTest, GiftsOpenTheirItemCardAndTheListShowsEveryRow) {
    auto page = openWelfare();
    // The second gift, the supply box; at building level 3 its card shows a count of 3.
    tap(*page->child("pnlGift")->getChildren().at(1));
    auto card = modal<korvane::NoticeLayer>("NoticeLayer");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->info()["itemName"].asText(), "Supply Box");
    EXPECT_EQ(card->info()["count"].asInt(), 3);
    // The card is taken away so that the next tap starts from the page alone.
    card->removeFromParent(true);

    tap(*page->child("btnAllGift"));
    auto list = modal<korvane::WelfareGiftsPopup>("Popup09");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->rows().size(), 10u);
    EXPECT_EQ(list->rows()[4].size(), 4u);  // level 5 adds a piece of equipment
    // Headings count from 0, so heading 1 belongs to level 2, which needs 200 contribution.
    EXPECT_EQ(list->heading(1), TT(korvane::txt::legionwelfare::WelfareBuildingLv).text() + "2" +
                                    TT(korvane::txt::legionwelfare::Needs).text() + "200" +
                                    TT(korvane::txt::legionwelfare::Contribution2).text());
    // Closing must remove the popup from the modals, not just hide it.
    tap(*list->child("btnClose"));
    EXPECT_FALSE(LayerManager::getModal("Popup09"));
}

}  // namespace
