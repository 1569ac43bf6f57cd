// The campaign's data layer on the sample tables: chapter states from the player's records, the current
// chapter, the venture list and one chapter's data, reward texts, the tap polygons and the entry purchase.
#include <gtest/gtest.h>

#include "src/core/app/TextTable.h"
#include "src/core/app/TextIds.h"
#include "src/features/campaign/CampaignData.h"
#include "tests/src/features/campaign/CampaignFixture.h"

namespace {

using korvane::campaign::ChapterState;
using nlohmann::json;
namespace H = korvane::campaign::InfoHelper;
namespace M = korvane::campaign;

// Each test fills the fixture's player record `c` and calls the data functions directly, with no
// window open. The answers are expected to follow the record as it stands at each call, so a test
// may change the record and ask again.
class CampaignDataTest : public campaigntest::CampaignTest {
protected:
    // Keyed by chapter id, so a chapter listed twice collapses into one entry and the size check
    // counts distinct chapters.
    static std::map<int, int> states() {
        std::map<int, int> out;
        for (const json& d : H::getMainChapters()) out[d["chapterId"].get<int>()] = d["chapter_state"].get<int>();
        return out;
    }
};

constexpr int kFold = static_cast<int>(ChapterState::Fold);
constexpr int kFinished = static_cast<int>(ChapterState::OpenAndFinished);
constexpr int kActive = static_cast<int>(ChapterState::OpenAndActive);

// The order of the records matters. With {101, 8} and {102, 8} the first record finishes 101 and
// makes 102 active, then the second turns 102 to finished and makes 103 active. Chapter 101 is
// active by default, which is why it stays active when only 112 has a record.
TEST_F(CampaignDataTest, MainLineStatesFollowTheLastWonMissionOfEachRecord) {
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> records;  // chapter id, missions won (-1: no last mission field)
        std::map<int, int> expected;               // chapters whose state is not Fold
        int current;
    } cases[] = {
        {"no records", {}, {{101, kActive}}, 101},
        {"101 entered, nothing won", {{101, 0}}, {{101, kActive}}, 101},
        {"101 half won", {{101, 4}}, {{101, kActive}}, 101},
        {"101's last mission won opens 102", {{101, 8}}, {{101, kFinished}, {102, kActive}}, 102},
        {"a later record overrides", {{101, 8}, {102, 8}}, {{101, kFinished}, {102, kFinished}, {103, kActive}}, 103},
        {"no last mission field keeps the state", {{102, -1}}, {{101, kActive}}, 102},
        {"the campaign's end stays active", {{112, 8}}, {{101, kActive}, {112, kActive}}, 112},
        {"a venture record does not count", {{201, 12}}, {{101, kActive}}, 101},
    };
    for (const auto& k : cases) {
        // The cases share one player, so records left from the previous row would change the next
        // result.
        c->clear_chapters();
        for (const auto& [id, won] : k.records) {
            // Integer division gives the record's type from its id: 101 gives 1 and 201 gives 2. A
            // count of -1 is raised to 0, so no mission is added.
            auto& r = chapter(id, id / 100, std::max(0, won));
            // chapter() sets the last mission field even when nothing is won (to 0), so the case
            // without the field has to clear it afterwards.
            if (won < 0) r.clear_lastfinishedinstanceid();
        }
        const auto got = states();
        EXPECT_EQ(got.size(), 12u) << k.what;
        for (const auto& [id, state] : got) {
            const auto it = k.expected.find(id);
            // A chapter that the row does not list must be folded, so an unexpected opening fails
            // too.
            EXPECT_EQ(state, it == k.expected.end() ? kFold : it->second) << k.what << ", chapter " << id;
        }
        // The current chapter is checked apart from the states because they can differ: a record
        // of 102 without a last mission makes 102 current while its state is still Fold.
        EXPECT_EQ(H::getMainLineCurChapter(), k.current) << k.what;
    }
}

TEST_F(CampaignDataTest, ChapterDataMergesTheRecordOrGivesFiveEntriesAndNoStars) {
    auto fresh = H::getChapterData(201);
    ASSERT_TRUE(fresh);
    EXPECT_EQ((*fresh)["remainedTimes"], 5);
    EXPECT_EQ((*fresh)["starsAchieved"], 0);
    EXPECT_EQ((*fresh)["backImg"], "chapterPath5.png");
    // Three missions won with two stars each, which gives the 3 instances and 6 stars expected
    // below.
    auto& r = chapter(201, 2, 3, 2);
    // An explicit 0 must come through as 0 and not be replaced by the five entries of a chapter
    // without a record.
    r.set_remainedtimes(0);
    r.set_levelonerewardclaimed(true);
    auto merged = H::getChapterData(201);
    ASSERT_TRUE(merged);
    EXPECT_EQ((*merged)["remainedTimes"], 0);
    EXPECT_EQ((*merged)["starsAchieved"], 6);
    EXPECT_EQ((*merged)["levelOneRewardClaimed"], true);
    EXPECT_EQ((*merged)["instances"].size(), 3u);
    EXPECT_EQ((*merged)["name"], "Equipment Venture");  // the row's own fields stay
    EXPECT_FALSE(H::getChapterData(999));
    // Without a player even a chapter of the tables gives nothing. This stays last because the
    // calls above need the player; the fixture's `c` still owns the record.
    korvane::Player::instance().charInfo = nullptr;
    EXPECT_FALSE(H::getChapterData(101));
}

// Records are matched by chapter id and not by position: the record of 301 is the player's first,
// yet it belongs to the second list entry. The main-line record of 101 adds no entry.
TEST_F(CampaignDataTest, VentureChaptersGetTheirPicturesAndOnlyTheirOwnRecords) {
    chapter(301, 3, 2).set_remainedtimes(4);
    chapter(101, 1, 8);
    const auto list = H::getVentureChapters();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["chapterId"], 201);
    EXPECT_EQ(list[0]["icon"], "SectionBar_01_V2.png");
    EXPECT_EQ(list[0]["desc"], korvane::TT(korvane::txt::campaign::WinEquipmentEquipmentCards).text());
    EXPECT_FALSE(list[0].contains("remainedTimes"));  // never entered: the screens show 5 and 0
    EXPECT_EQ(list[1]["icon"], "SectionBar_06_V2.png");
    EXPECT_EQ(list[1]["remainedTimes"], 4);
}

// An entry has either two parts, kind and count, or three, kind, id and count. The kind is given
// in lower case, so "Exp" becomes "exp".
TEST_F(CampaignDataTest, RewardTextsKeepTheirOrderAndTheirCountsAsText) {
    const auto two = H::parseRewardInfoToTable("Exp:120,Gold:300");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0]["type"], "exp");
    EXPECT_EQ(two[0]["num"], "120");
    EXPECT_EQ(two[0]["icon"], "zhandoujingyan.png");
    EXPECT_EQ(two[1]["type"], "gold");
    EXPECT_EQ(two[1]["num"], "300");
    const auto rows = H::parseRewardInfoToTable("item:9603:2,equip:1004:1,silver:50");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["type"], "item");
    EXPECT_EQ(rows[0]["name"], "General Skill Book");
    EXPECT_EQ(rows[0]["num"], "2");
    EXPECT_EQ(rows[1]["type"], "equip");
    EXPECT_EQ(rows[1]["iconbg"], 4);  // the equipment's quality
    // The whole row is compared, so this kind must yield its count and no other field.
    EXPECT_EQ(rows[2], (json{{"num", "50"}}));
    EXPECT_TRUE(H::parseRewardInfoToTable("").empty());
}

// Crossings of the horizontal line through the point are counted to its left and right. For {50,
// 50} the sides at x 0 and x 100 give one each, so it is inside; for {-10, 50} both lie to the
// right, giving none and two, so it is outside.
TEST_F(CampaignDataTest, APointIsInsideOnlyWithAnOddCrossingOnEachSide) {
    const M::Polygon square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const struct {
        engine::Vec2 p;
        bool inside;
    } cases[] = {{{50, 50}, true},   {{-10, 50}, false}, {{110, 50}, false},
                 {{50, 150}, false}, {{50, 0}, false},  // level with an edge: no edge counts
                 {{0, 50}, false}};                     // on the outline: that crossing counts on neither side
    for (const auto& k : cases) EXPECT_EQ(M::isInPolygon(k.p, square), k.inside) << k.p.x << "," << k.p.y;
    const auto& blocks = M::instanceBlocks();
    EXPECT_EQ(blocks.size(), 30u);
    EXPECT_TRUE(M::isInPolygon({100, 20}, blocks.at("chapter_27")));
    EXPECT_FALSE(M::isInPolygon({340, 40}, blocks.at("chapter_27")));
    EXPECT_TRUE(M::isInPolygon({40, 80}, blocks.at("chapter_26")));
}

// The cap matters only when no entries are left. At VIP 12 the cap is 7, so 6 bought still offers
// another and 7 bought is used up.
TEST_F(CampaignDataTest, EntryPurchaseDependsOnEntriesLeftAndTheVipCap) {
    const struct {
        std::optional<int> remained;
        int bought, vip;
        M::EntryPurchase step;
    } cases[] = {{std::nullopt, 0, 0, M::EntryPurchase::TimesLeft},
                 {2, 0, 0, M::EntryPurchase::TimesLeft},
                 {0, 0, 0, M::EntryPurchase::UsedUp},  // VIP 0 buys none
                 {0, 0, 1, M::EntryPurchase::Offer},
                 {0, 1, 1, M::EntryPurchase::UsedUp},
                 {0, 6, 12, M::EntryPurchase::Offer},
                 {0, 7, 12, M::EntryPurchase::UsedUp}};
    for (const auto& k : cases) {
        json data{{"chapterId", 201}, {"type", 2}, {"todayBoughtEnterTimes", k.bought}};
        // Leaving the field out stands for a chapter never entered, which counts as having entries
        // left.
        if (k.remained) data["remainedTimes"] = *k.remained;
        EXPECT_EQ(M::entryPurchaseStep(data, k.vip), k.step) << k.vip << " " << k.bought;
    }
    // Indexed by VIP level from 0 to 12, so the thirteen values and the loop's bound must change
    // together. Chapter types 2 and 3 share the same caps.
    const int caps[] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 7};
    for (int vip = 0; vip <= 12; ++vip) {
        EXPECT_EQ(M::resetNumCap(vip, 2), caps[vip]);
        EXPECT_EQ(M::resetNumCap(vip, 3), caps[vip]);
    }
}

}  // namespace
