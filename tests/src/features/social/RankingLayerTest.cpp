// The rankings: the first request by the opener, pages of 50 up to 150 with the more-row, the own entry and
// the boards without own captions.
#include <gtest/gtest.h>

#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/features/social/RankingLayer.h"
#include "tests/src/features/chat/ChatFixture.h"

namespace {

using korvane::LayerManager;
using korvane::RankingLayer;
using korvane::TT;
namespace proto = korvane::proto;

// Fixture that opens the ranking screen, answers it with made-up server pages and reads back its
// labels and the requests it sent. A test opens the screen first, then calls page() for each reply
// it wants the screen to receive, since nothing here answers a request by itself.
class RankingLayerTest : public chattest::ChatTest {
protected:
    // The fromPage key is left out when no opener is named, so the default board is tested with
    // the key absent, not with an empty one.
    std::shared_ptr<RankingLayer> open(const std::string& from = "") {
        auto args = engine::Value::record({});
        if (!from.empty()) args["fromPage"] = from;
        auto r = std::dynamic_pointer_cast<RankingLayer>(LayerManager::createLayer("RankingLayer", nullptr, args));
        advance(0.05f);
        return r;
    }
    // Ranks count from 0 and are shown from 1: page(50, 50) feeds ranks 50 to 99 named N50 to N99,
    // and an own rank of 7 would read as 8.
    static void page(int first, int count, std::int64_t own = 7) {
        proto::RankListProto l;
        for (int i = 0; i < count; ++i) {
            auto* e = l.add_lists();
            e->set_rank(first + i);
            e->set_name("N" + std::to_string(first + i));
            e->set_level(10);
            e->set_rankvalue(2'500'000);
        }
        l.mutable_playerentry()->set_rank(static_cast<int>(own));
        l.mutable_playerentry()->set_level(12);
        l.mutable_playerentry()->set_rankvalue(1234);
        feed(svr::S2C_RANKING_LIST, l);
    }
    static std::string text(const RankingLayer& r, const char* name) {
        return r.child<engine::ui::Text>(name)->getString();
    }
    // The three values are the board, the first row wanted and the number of rows, so {3, 50, 50}
    // asks for the second page of board 3.
    std::vector<int> lastAsk() const {
        const auto v = last<proto::IntValuesProto>(svr::C2S_GET_RANKING_LIST);
        return {v.values().begin(), v.values().end()};
    }
};

TEST_F(RankingLayerTest, TheOpenerPicksTheFirstBoardWithOneRequest) {
    open();
    EXPECT_EQ(lastAsk(), (std::vector<int>{1, 0, 50}));
    LayerManager::removeAllLayers();
    sent.clear();
    auto r = open("power");
    // The record was cleared above, so one request means the opener's board was asked for
    // directly, without asking for board 1 first.
    ASSERT_EQ(bodies(svr::C2S_GET_RANKING_LIST).size(), 1u);
    EXPECT_EQ(lastAsk(), (std::vector<int>{2, 0, 50}));
    EXPECT_FALSE(r->child<engine::ui::Button>("btnFight")->isTouchEnabled());
}

TEST_F(RankingLayerTest, PagesOf50UpTo150WithTheMoreRow) {
    auto r = open();
    // 37 rows are fewer than the 50 asked for, so the board has ended and no more-row is added.
    page(0, 37);
    EXPECT_EQ(r->list()->getItems().size(), 37u);
    EXPECT_FALSE(r->hasMoreRow());

    r->switchToPage(3);
    EXPECT_EQ(lastAsk(), (std::vector<int>{3, 0, 50}));
    page(0, 50);
    // 50 rows and the more-row make 51; after the next full page it is 100 and one, so 101.
    EXPECT_EQ(r->list()->getItems().size(), 51u);
    EXPECT_TRUE(r->hasMoreRow());
    r->loadMore();
    EXPECT_EQ(lastAsk(), (std::vector<int>{3, 50, 50}));
    page(50, 50);
    EXPECT_EQ(r->list()->getItems().size(), 101u);
    r->loadMore();
    page(100, 50);
    // The third page is full too, yet the more-row goes because 150 is the cap.
    EXPECT_EQ(r->list()->getItems().size(), 150u);
    EXPECT_FALSE(r->hasMoreRow());
    EXPECT_EQ(r->startPos(), 150);

    // A further page without rows takes the more-row away for good.
    r->switchToPage(3);
    page(0, 50);
    r->loadMore();
    page(50, 0);
    // The empty page leaves the 50 rows already there and removes only the more-row.
    EXPECT_EQ(r->list()->getItems().size(), 50u);
    EXPECT_FALSE(r->hasMoreRow());

    // A reply of more rows than the cap leaves room for fills the board to 150 and no further.
    for (const int first : {0, 100}) {
        SCOPED_TRACE(first);
        r->switchToPage(4);
        // Starting at 100, two full pages are loaded first, so only 50 of the 5000 rows fit;
        // starting at 0, 150 of them do.
        if (first) {
            page(0, 50);
            r->loadMore();
            page(50, 50);
            r->loadMore();
        }
        page(first, 5000);
        EXPECT_EQ(r->list()->getItems().size(), 150u);
        EXPECT_EQ(r->startPos(), 150);
        EXPECT_FALSE(r->hasMoreRow());
    }
}

TEST_F(RankingLayerTest, RowsAndTheOwnEntry) {
    auto r = open();
    page(0, 5, 0);
    auto* first = r->list()->getItem(0);
    EXPECT_TRUE(first->findChildByName("imgMedal")->isVisible());
    auto* fourth = r->list()->getItem(3);
    EXPECT_FALSE(fourth->findChildByName("imgMedal")->isVisible());
    EXPECT_EQ(std::dynamic_pointer_cast<engine::ui::Text>(fourth->findChildByName("labRank"))->getString(), "4");
    EXPECT_EQ(std::dynamic_pointer_cast<engine::ui::Text>(fourth->findChildByName("labValue"))->getString(), "2.50M");
    EXPECT_EQ(text(*r, "labOwnRank"), "1");
    EXPECT_EQ(text(*r, "labBoardTitle"), TT(korvane::txt::social::ArenaRanking).text());
    // 999999 is the rank of a player who is not on the board; the reply below sends it through the
    // label as well.
    EXPECT_EQ(RankingLayer::ownRankText(999999), TT(korvane::txt::battle::NotRanked).text());
    page(0, 5, 999999);
    EXPECT_EQ(text(*r, "labOwnRank"), TT(korvane::txt::battle::NotRanked).text());
    // The critical board shows only its title and the own rank.
    r->switchToPage(6);
    page(0, 5, 3);
    EXPECT_EQ(text(*r, "labBoardTitle"), TT(korvane::txt::social::CriticalRanking).text());
    EXPECT_EQ(text(*r, "labOwnRank"), "4");
    // The reply still carries level 12 and value 1234 for the player, so the blanks come from the
    // choice of board and not from missing data.
    for (const char* name : {"labOwnLevelTitle", "labOwnValueTitle", "labOwnLevel", "labOwnValue"})
        EXPECT_EQ(text(*r, name), "") << name;
    EXPECT_EQ(text(*r, "labHeadValue"), TT(korvane::txt::social::Critical).text());
    // Only the player's own captions are blanked; the rows of this board keep their level.
    auto level = std::dynamic_pointer_cast<engine::ui::Text>(r->list()->getItem(4)->findChildByName("labLevel"));
    EXPECT_NE(level->getString(), "");
}

}  // namespace
