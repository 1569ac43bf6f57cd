/*
 * Checks the explanations of the legion war: which of three entries belongs to a district, how
 * their texts are coloured and what their link does. An entry is built from the shared text table
 * on first use, with the levy text added to the first two, and is then kept until reset() is
 * called. The message box shows the entry for the district of the player's base or for one that is
 * passed in.
 */
#include <gtest/gtest.h>

#include "engine/ui/ScrollView.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/home_boards/LegionWarDescription.h"
#include "src/features/legion_economy/LegionStoreLayer.h"
#include "src/ui/dialogs/MessageBox.h"
#include "tests/src/features/home_boards/BoardsFixture.h"

namespace {

using korvane::LegionWarDescription;
using korvane::Rgb;
using korvane::RichList;
using korvane::Segment;
namespace C = korvane::CLR;

// Picks the text segments out of a list that also holds other kinds of items. The pointers lead
// into the list itself, so it has to outlive the result.
std::vector<const Segment*> segments(const RichList& list) {
    std::vector<const Segment*> out;
    for (const auto& item : list)
        if (const auto* s = std::get_if<Segment>(&item)) out.push_back(s);
    return out;
}

// One value per segment in list order; an empty one means that the segment has no colour of its
// own.
std::vector<std::optional<Rgb>> colours(const RichList& list) {
    std::vector<std::optional<Rgb>> out;
    for (const auto* s : segments(list)) out.push_back(s->color);
    return out;
}

class LegionWarDescriptionTest : public boardstest::BoardsTest {
protected:
    void SetUp() override {
        BoardsTest::SetUp();
        // The built entries outlive a single test, while the fixture loads its tables anew each
        // time. Without a reset before and after, a test could meet entries made from earlier
        // tables.
        LegionWarDescription::reset();
    }
    void TearDown() override {
        LegionWarDescription::reset();
        BoardsTest::TearDown();
    }
    // Runs the entry's one tappable segment.
    static void tapLink(int entry) {
        // The links are counted so that an entry with none, or with a second one, fails here
        // instead of passing unnoticed.
        int links = 0;
        for (const auto* s : segments(LegionWarDescription::entry(entry).items()))
            if (s->call.present()) {
                ++links;
                s->call.run(*s);
            }
        EXPECT_EQ(links, 1) << entry;
    }
};

TEST_F(LegionWarDescriptionTest, DistrictPicksTheEntry) {
    struct Case {
        std::optional<int> district;
        int entry;
    };
    // Districts 1 to 4 share the first entry and 5 to 8 the second; the cases are the ends of both
    // ranges. District 9 and a missing district both get the third.
    for (Case c : {Case{1, 1}, Case{4, 1}, Case{5, 2}, Case{8, 2}, Case{9, 3}, Case{std::nullopt, 3}})
        EXPECT_EQ(LegionWarDescription::entryForDistrict(c.district), c.entry) << c.district.value_or(-1);
}

TEST_F(LegionWarDescriptionTest, EntriesCarryTheirTextsColoursAndTheLevyText) {
    const std::optional<Rgb> r = C::RED, g = C::GREEN, y = C::GOLDEN;
    const RichList& levy = korvane::TT(korvane::txt::rich::CastleLevyRule).rich();
    struct Case {
        int entry, text;
        bool withLevy;
        std::vector<std::optional<Rgb>> colours;
    };
    const std::vector<Case> cases{
        {1, 10127, true, {r, g, g, g, r, y, r, r, r}},
        {2, 10128, true, {r, g, g, g, g, r, y, r, r, r}},
        // Items 99031 and 99032 are of qualities 4 and 5 in the sample data.
        {3, 1774, false, {r, g, r, r, r, r, y, C::PURPLE, C::ORANGE, r, r, r}},
    };
    for (const Case& c : cases) {
        const RichList& items = LegionWarDescription::entry(c.entry).items();
        const RichList& own = korvane::TT(c.text).rich();
        // The levy text is appended to the entry's own items and replaces none of them.
        ASSERT_EQ(items.size(), own.size() + (c.withLevy ? levy.size() : 0)) << c.entry;
        auto expected = c.colours;
        if (c.withLevy) expected.push_back(r);  // the levy text's first segment
        EXPECT_EQ(colours(items), expected) << c.entry;
        // The last item must be the levy text's first segment, which holds as long as that text
        // consists of a single item.
        if (c.withLevy) {
            EXPECT_EQ(std::get<Segment>(items.back()).text, std::get<Segment>(levy.front()).text);
        }
    }
    // Built once: later users get the very same entries.
    EXPECT_EQ(&LegionWarDescription::entry(2), &LegionWarDescription::entry(2));
}

TEST_F(LegionWarDescriptionTest, SharedTextEntriesStayUnformatted) {
    // All three entries are built first, since building is what adds colours and tap handlers.
    // These must go into copies: the table's texts are shared, and other users would otherwise see
    // the changes.
    for (int entry : {1, 2, 3}) LegionWarDescription::entry(entry);
    for (int text : {10127, 10128, 10129, 1774}) {
        for (const auto* s : segments(korvane::TT(text).rich())) {
            EXPECT_FALSE(s->color) << text;
            EXPECT_NE(s->call.kind, korvane::SegmentCall::Kind::Handler) << text;
        }
    }
}

TEST_F(LegionWarDescriptionTest, LinkOpensTheExchangeOnlyInsideALegion) {
    // The player has no legion yet, so the tap gives a notice and opens nothing.
    tapLink(1);
    EXPECT_EQ(korvane::LayerManager::notices(),
              std::vector<std::string>{korvane::TT(korvane::txt::homeboards::JoinLegionUseLegion).text()});
    EXPECT_FALSE(korvane::LayerManager::isShowing("LegoinStoreLayer"));

    // From here on the player belongs to a legion, and the same kind of link in another entry
    // opens the store.
    korvane::Player::instance().charInfo->set_guildid(12);
    tapLink(3);
    // The store itself, turned to the war-contribution exchange.
    auto store = std::dynamic_pointer_cast<korvane::LegionStoreLayer>(korvane::LayerManager::live("LegoinStoreLayer"));
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->page(), 3);
    EXPECT_TRUE(store->list(3)->isVisible());
    EXPECT_FALSE(store->list(1)->isVisible());
    // Still only the notice from the first tap; the second one added none.
    EXPECT_EQ(korvane::LayerManager::notices().size(), 1u);
}

TEST_F(LegionWarDescriptionTest, ShowOpensTheMessageBoxForTheBasesDistrict) {
    // (100, 100) lies in the lower-left corner district.
    korvane::Player::instance().charInfo->set_basex(100);
    korvane::Player::instance().charInfo->set_basey(100);
    ASSERT_EQ(LegionWarDescription::baseDistrict(), 1);
    auto box = std::dynamic_pointer_cast<korvane::MessageBox>(LegionWarDescription::show());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getName(), "Popup11");
    EXPECT_EQ(box->entry().rich().size(), LegionWarDescription::entry(1).items().size());
    box->removeFromParent();
    // A district passed in goes before the base's own: the base still lies in district 1, but the
    // box shows the third entry.
    box = std::dynamic_pointer_cast<korvane::MessageBox>(LegionWarDescription::show(9));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->entry().rich().size(), LegionWarDescription::entry(3).items().size());
}

}  // namespace
