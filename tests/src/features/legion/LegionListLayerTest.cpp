// The legion list and founding page and another legion's card through the screen registry: the paging of the
// ranking, the founding form's checks and answers, and the join request from a card.
#include <gtest/gtest.h>

#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/guide/GuideManager.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/features/legion/LegionListLayer.h"
#include "tests/src/features/chat/ChatFixture.h"

namespace {

using korvane::LayerManager;
using korvane::LegionListLayer;
using korvane::OtherLegionScan;
using korvane::TT;
namespace proto = korvane::proto;

class LegionListLayerTest : public chattest::ChatTest {
protected:
    void SetUp() override {
        ChatTest::SetUp();
        me().set_lv(15);
        me().set_maxpower(9000);
        me().set_gold1(30);
        me().set_gold2(20);
        me().set_ironres(399999);
    }
    std::shared_ptr<LegionListLayer> open() {
        auto page = std::dynamic_pointer_cast<LegionListLayer>(LayerManager::createLayer("ArmyGroupLayer"));
        advance(0.05f);
        LayerManager::removeLoading();
        return page;
    }
    std::vector<int> lastAsk() const {
        const auto v = last<proto::IntValuesProto>(svr::C2S_GET_GUILD_RANKING_LIST);
        return {v.values().begin(), v.values().end()};
    }
    static void ranking(int first, int count) {
        proto::GuildRankListProto l;
        for (int i = 0; i < count; ++i) {
            auto* e = l.add_list();
            e->set_rank(first + i);
            auto* g = e->mutable_guildinfo();
            g->set_guildid(100 + first + i);
            g->set_name("L" + std::to_string(first + i));
            g->set_level(3);
            g->set_membercount(12);
            g->set_allmemberpower(2'500'000);
            g->set_ownername("Boss");
            g->set_joinreqlevel(first + i == 1 ? 40 : 0);
        }
        feed(svr::S2C_GUILD_RANKING_LIST, l);
    }
    static std::string rowText(const engine::ui::Widget& row, const char* name) {
        auto t = std::dynamic_pointer_cast<engine::ui::Text>(row.findChildByName(name));
        return t && t->isVisible() ? t->getString() : std::string();
    }
    static bool medalShown(const engine::ui::Widget& row) {
        auto m = row.findChildByName("imgMedal");
        return m && m->isVisible();
    }
    void typeName(LegionListLayer& page, const std::string& text) {
        auto field = page.child<engine::ui::TextField>("inputName");
        field->attachWithIME();
        engine::ui::SoftKeyboard::instance().insertText(text);
    }
};

TEST_F(LegionListLayerTest, TheRankingComesTenAtATimeFromTheShowMoreButton) {
    auto page = open();
    EXPECT_EQ(lastAsk(), (std::vector<int>{0, 0, 10}));
    EXPECT_EQ(page->page(), 1);
    ranking(0, 4);
    auto list = page->list();
    ASSERT_EQ(list->getItems().size(), 5u);  // four rows and the show-more button
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(medalShown(*list->getItem(i)));
        EXPECT_EQ(rowText(*list->getItem(i), "labRank"), "");
    }
    EXPECT_FALSE(medalShown(*list->getItem(3)));
    EXPECT_EQ(rowText(*list->getItem(3), "labRank"), "4");
    EXPECT_EQ(rowText(*list->getItem(3), "labPower"), "2.50M");
    EXPECT_EQ(list->getItems().back()->getName(), "btnMore");

    // An empty reply changes nothing, and the next tap asks from the same place.
    page->requestMore();
    EXPECT_EQ(lastAsk(), (std::vector<int>{0, 4, 10}));
    ranking(4, 0);
    EXPECT_EQ(list->getItems().size(), 5u);
    sent.clear();
    tap(*list->getItems().back());
    EXPECT_EQ(lastAsk(), (std::vector<int>{0, 4, 10}));
    ranking(4, 10);
    EXPECT_EQ(list->getItems().size(), 15u);
    page->requestMore();
    EXPECT_EQ(lastAsk(), (std::vector<int>{0, 14, 10}));
}

// A server that answers with thousands of legions: rows exist for those in sight, the show-more button stays
// the list's last item, a further page fills no row out of sight, and the last legion shows once scrolled to.
TEST_F(LegionListLayerTest, AHugeRankingBuildsTheRowsInSightAboveTheShowMoreButton) {
    auto page = open();
    ranking(0, 3000);
    ASSERT_EQ(page->entryCount(), 3000u);
    auto list = page->list();
    EXPECT_LT(list->getItems().size(), 30u);
    EXPECT_EQ(list->getItems().back()->getName(), "btnMore");
    const std::size_t fills = page->rowFills();
    EXPECT_LT(fills, 30u);
    ranking(3000, 10);
    EXPECT_EQ(page->rowFills(), fills);
    list->jumpToBottom();
    ASSERT_NE(page->rowOf(3009), nullptr);
    EXPECT_EQ(rowText(*page->rowOf(3009), "labName"), "L3009");
    EXPECT_EQ(list->getItems().back()->getName(), "btnMore");
    sent.clear();
    tap(*list->getItems().back());
    EXPECT_EQ(lastAsk(), (std::vector<int>{0, 3010, 10}));
    ranking(3010, 0);  // the answer lifts the mask of the ask
    // A row carried down by the scroll opens its own legion's card.
    tap(*page->rowOf(3008));
    auto card = std::dynamic_pointer_cast<OtherLegionScan>(page->getChildByName("OtherGuildScan"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->shownText("labName"), "L3008");
}

TEST_F(LegionListLayerTest, TheFoundingFormChecksBeforeItAsks) {
    auto page = open();
    page->switchToPage(2);
    EXPECT_FALSE(page->child("pnlList")->isVisible());
    EXPECT_TRUE(page->child("pnlCreate")->isVisible());
    // The gold (30 + 20) suffices, the iron does not.
    EXPECT_EQ(page->child<engine::ui::Text>("labGoldPrice")->getTextColor(), (engine::Color4B{40, 229, 40, 255}));
    EXPECT_EQ(page->child<engine::ui::Text>("labIronPrice")->getTextColor(), (engine::Color4B{254, 0, 0, 255}));

    page->create();
    EXPECT_TRUE(noticed(TT(korvane::txt::legion::EnterLegionName).text()));
    typeName(*page, "Iron");
    EXPECT_EQ(page->name(), "Iron");
    // Deselecting the chosen join box leaves no join type.
    page->chooseJoinType(0, false);
    page->create();
    EXPECT_TRUE(noticed(TT(korvane::txt::legion::ChooseHowMembersJoin).text()));
    EXPECT_TRUE(bodies(svr::C2S_CREATE_GUILD).empty());
    page->chooseJoinType(1, true);
    EXPECT_FALSE(page->child<engine::ui::CheckBox>("CBEasy")->isSelected());
    page->chooseCreateType(1, true);
    EXPECT_FALSE(page->child<engine::ui::CheckBox>("CBGod")->isSelected());
    page->chooseCreateType(1, false);
    page->create();
    EXPECT_TRUE(noticed(TT(korvane::txt::legion::ChooseHowPayFounding).text()));
    page->chooseCreateType(0, true);

    // At level 11 nothing else is tried.
    me().set_lv(11);
    const auto before = noticeCount();
    page->create();
    EXPECT_EQ(noticeCount(), before + 1);
    EXPECT_TRUE(noticed(TT(korvane::txt::legion::ReachLevel12Found).text()));
    me().set_lv(12);
    page->create();
    const auto ask = last<proto::CreateGuildProto>(svr::C2S_CREATE_GUILD);
    EXPECT_EQ(ask.name(), "Iron");
    EXPECT_EQ(ask.jointype(), 1);
    EXPECT_EQ(ask.createtype(), 0);

    // Refusals keep the page and the form.
    feedInt(svr::S2C_CREATE_GUILD_FAILED, 2);
    EXPECT_TRUE(noticed(TT(korvane::txt::legion::LegionNameTaken).text()));
    EXPECT_EQ(LayerManager::live("ArmyGroupLayer"), page);
    EXPECT_EQ(page->name(), "Iron");
    feedInt(svr::S2C_CREATE_GUILD_SUCCEEDED, 77);
    EXPECT_TRUE(noticed(TT(korvane::txt::legion::LegionFounded).text()));
    EXPECT_EQ(LayerManager::live("ArmyGroupLayer"), nullptr);
    // The model asks for the new legion's record itself.
    EXPECT_FALSE(bodies(svr::C2S_GET_SELF_GUILD_FULL_INFO).empty());
}

TEST_F(LegionListLayerTest, ABannedWordMarksTheNameUntilTheNextInsertion) {
    auto page = open();
    page->switchToPage(2);
    typeName(*page, "王八蛋");
    EXPECT_TRUE(page->nameMarked());
    EXPECT_EQ(page->name(), "***");
    EXPECT_EQ(page->child<engine::ui::TextField>("inputName")->getString(), "***");
    page->create();
    EXPECT_TRUE(noticed(TT(korvane::txt::legion::NameHoldsWordsNot).text()));
    // One more harmless character: the name goes to the server with its stars.
    engine::ui::SoftKeyboard::instance().insertText("a");
    EXPECT_FALSE(page->nameMarked());
    page->create();
    EXPECT_EQ(last<proto::CreateGuildProto>(svr::C2S_CREATE_GUILD).name(), "***a");
}

TEST_F(LegionListLayerTest, OpenedOnItsFormAndTheSearchBarAsksNothing) {
    // The page's guide and the task jumps turn it as any paged screen.
    auto page = std::dynamic_pointer_cast<LegionListLayer>(korvane::openOnPage("ArmyGroupLayer", 2));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->page(), 2);
    EXPECT_FALSE(page->child<engine::ui::Button>("btnTab2")->isTouchEnabled());
    page->switchToPage(1);
    advance(0.1f);
    LayerManager::removeLoading();
    ranking(0, 2);
    sent.clear();
    for (const char* name : {"btnSearch", "btnClear"}) {
        tap(*page->child(name));
        advance(0.05f);
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(page->entryCount(), 2u);
}

TEST_F(LegionListLayerTest, OneTabOnlyForThePowerRankingActivity) {
    auto page = open();
    page->onlyShowOneLab().hideHelpButton(false);
    EXPECT_FALSE(page->child("btnTab2")->isVisible());
    EXPECT_FALSE(page->getChildByName("btnHelp")->isVisible());
}

// The power-ranking activity holds the first-visit guides back while it opens the list alone; its one tab lets
// them start again.
TEST_F(LegionListLayerTest, OneTabOnlyLetsGuidesStartAgain) {
    korvane::guideManager() = korvane::GuideManager::create(1);
    korvane::guideManager()->setStatus("");
    auto page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(korvane::guideManager()->getStatus(), "");
    page->onlyShowOneLab();
    EXPECT_EQ(korvane::guideManager()->getStatus(), korvane::GuideManager::kIdle);
    korvane::guideManager().reset();
    page->onlyShowOneLab();  // without a manager: nothing to lift
}

TEST_F(LegionListLayerTest, ARowOpensItsLegionsCardAndTheCardAsksToJoin) {
    auto page = open();
    ranking(0, 3);
    page->openRow(1);
    auto card = std::dynamic_pointer_cast<OtherLegionScan>(page->getChildByName("OtherGuildScan"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->shownText("labName"), "L1");
    EXPECT_EQ(card->shownText("labRank"), "2");
    EXPECT_EQ(card->shownText("labMembers"), "12/35");  // the hall row of level 3
    EXPECT_EQ(card->shownText("labJoin"), TT(korvane::txt::legion::FreeJoin).text());
    // Level 40 is asked: refused over the card, nothing sent.
    card->apply();
    EXPECT_TRUE(noticed(TT(korvane::txt::legion::LevelBelowLegionAsks).text()));
    EXPECT_TRUE(bodies(svr::C2S_JOIN_GUILD).empty());
    card->removeFromParent();

    page->openRow(0);
    card = std::dynamic_pointer_cast<OtherLegionScan>(page->getChildByName("OtherGuildScan"));
    EXPECT_EQ(card->shownText("labCondition"), TT(korvane::txt::generals::NoneText).text());
    card->apply();
    EXPECT_EQ(last<proto::IntValueProto>(svr::C2S_JOIN_GUILD).value(), 100);
    EXPECT_TRUE(noticed(TT(korvane::txt::social::RequestSent).text()));
    EXPECT_FALSE(card->applyEnabled());
    sent.clear();
    card->apply();
    EXPECT_TRUE(bodies(svr::C2S_JOIN_GUILD).empty());

    // Joined: the page goes, and the card with it.
    feedInt(svr::S2C_JOINED_GUILD, 100);
    EXPECT_FALSE(card->isRunning());
    EXPECT_EQ(LayerManager::live("ArmyGroupLayer"), nullptr);
    EXPECT_EQ(me().guildid(), 100);
}

TEST_F(LegionListLayerTest, TheChatWindowsCardHasNoRankAndAMemberCannotApply) {
    me().set_guildid(5);
    proto::GuildBriefInfoProto brief;
    brief.set_guildid(9);
    brief.set_name("Far");
    brief.set_level(99);  // no hall row: the count alone
    brief.set_membercount(3);
    brief.set_jointype(1);
    const engine::Value info(engine::MessagePtr(std::make_shared<proto::GuildBriefInfoProto>(brief)));
    auto card = std::dynamic_pointer_cast<OtherLegionScan>(
        LayerManager::createModal("OtherGuildScan", engine::Value::record({{"guildInfo", info}})));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->shownText("labRank"), "");
    EXPECT_EQ(card->shownText("labMembers"), "3");
    EXPECT_EQ(card->shownText("labJoin"), TT(korvane::txt::legion::ApprovalNeeded).text());
    EXPECT_FALSE(card->applyEnabled());
    card->apply();
    EXPECT_TRUE(bodies(svr::C2S_JOIN_GUILD).empty());
}

}  // namespace
