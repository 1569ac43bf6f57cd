// The equipment rules on the sample data: values, suits, counts, storage checks, start position, the
// attribute ranking, the swap's requests, the choice rows and the shard recipe.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "src/features/equipment/EquipRules.h"
#include "tests/src/features/equipment/EquipFixture.h"

namespace {

namespace ER = korvane::EquipRules;
using equiptest::EquipTest;
using equiptest::Piece;

// Each test fills the shared player record with wear() and calls the rule functions directly, with
// no screen involved. wear() only appends, so a test that runs several cases has to clear the worn
// and stored items between them, or the counts of one case leak into the next.
class EquipRulesTest : public EquipTest {
protected:
    // A const view of the same singleton that info() edits, so a change made through info() is
    // seen by the next rule call.
    static const korvane::Player& player() { return korvane::Player::instance(); }
};

// The value is the base plus the growth for each level above the first, plus the suit bonus: base
// 5 with growth 0.5 at level 5 is 5 + 4 * 0.5 = 7, and a suit bonus of 10 makes it 17.
TEST_F(EquipRulesTest, ValueTextsInTheirShortestForm) {
    struct Case {
        double base, growth;
        int level;
        double suit;
        const char* text;
    } cases[] = {
        {5, 0.5, 5, 0, "+7%"},                               // whole values have no decimal point
        {1.1, 0.2, 4, 0, "+1.7%"},                           // 1.1 + 0.6 is not 1.7 in binary
        {6, 3, 1, 0, "+6%"},                                 // level 1 is the base
        {7.5, 0, 3, 0, "+7.5%"},   {5, 0.5, 5, 10, "+17%"},  // the suit bonus on top
    };
    for (const auto& c : cases) {
        // The data row is built here, so the numbers don't depend on the sample tables. The item
        // only points at it, so the row has to outlive the call.
        const nlohmann::json row{{"id", 1}, {"equipBuffType", 3}, {"baseattack", c.base}, {"attackfactor", c.growth}};
        const auto v = ER::valueOf({1, 1, c.level, 0, &row}, c.suit);
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(v->text, c.text);
    }
    // Buff type 99 is not one of the six slot types; such a row gives no value at all instead of a
    // zero text.
    const nlohmann::json card{{"id", 9001}, {"equipBuffType", 99}};
    EXPECT_FALSE(ER::valueOf({1, 9001, 1, 0, &card}));
}

TEST_F(EquipRulesTest, SixOfOneColourFormTheSuit) {
    struct Case {
        const char* what;
        std::vector<int> ids;  // worn at position 2
        int blue, purple, bonus;
    } cases[] = {
        {"six purple", {1004, 2004, 3004, 4004, 5004, 6004}, 0, 6, 10},
        {"six blue", {1003, 2003, 3003, 4003, 5003, 6003}, 6, 0, 5},
        {"five purple and one blue", {1004, 2004, 3004, 4004, 5004, 6003}, 1, 5, 0},
        {"five purple and an empty slot", {1004, 2004, 3004, 4004, 5004}, 0, 5, 0},
        {"nothing", {}, 0, 0, 0},
    };
    // A bonus needs all six slots in one colour. Five purple and one blue count as 5 and 1 and
    // give nothing, while six purple give 10 and six blue give 5.
    for (const auto& c : cases) {
        info().clear_equips();
        int inst = 100;
        for (int id : c.ids) wear({{id, ++inst, 1, 2}});
        const auto suit = ER::suitAt(player(), 2);
        EXPECT_EQ(suit.blue, c.blue) << c.what;
        EXPECT_EQ(suit.purple, c.purple) << c.what;
        EXPECT_EQ(suit.bonus, c.bonus) << c.what;
        // The suit belongs to one position: the items at position 2 must add nothing to position
        // 1.
        EXPECT_EQ(ER::suitAt(player(), 1).bonus, 0) << c.what;
    }
}

TEST_F(EquipRulesTest, CountsTellWornUnusedAndMaterial) {
    // Two items are worn, 3001 and 4001 lie unused, the two 9000 cards are material and 777 has no
    // data row. That makes 2 + 2 + 2 + 1 = 7 owned, so owned may exceed the sum of the other three
    // counts.
    wear({{1001, 1, 1, 1}, {2002, 2, 1, 6}, {3001, 3}, {4001, 4}, {9001, 5}, {9002, 6, 1, 0}, {777, 7}});
    const auto c = ER::counts(player());
    EXPECT_EQ(c.owned, 7);  // the item without a data row still takes a place
    EXPECT_EQ(c.worn, 2);
    EXPECT_EQ(c.unused, 2);
    EXPECT_EQ(c.material, 2);
}

TEST_F(EquipRulesTest, StorageFullChecksForDrawsAndBoxes) {
    struct Case {
        const char* what;
        int capacity, owned;
        int draw;  // items added; 0: three boxes of item 99512 instead
        std::optional<int> text;
    } cases[] = {
        {"a 1-draw into the last place", 10, 9, 1, std::nullopt},
        {"a 9-draw with 8 places free", 10, 2, 9, 8064},
        {"a 9-draw filling the storage exactly", 11, 2, 9, std::nullopt},
        {"a 1-draw at the ceiling", 500, 500, 1, 8063},
        {"three boxes of five with 15 places", 20, 5, 0, std::nullopt},
        {"three boxes of five with 14 places", 19, 5, 0, 8064},
    };
    // The limit is inclusive: 2 owned plus 9 drawn is 11, which fits a capacity of 11 but gives
    // text 8064 at 10. Three boxes add 3 * 5 = 15, so 5 owned fit into 20 and not into 19. At 500
    // the text is 8063 instead.
    for (const auto& c : cases) {
        info().clear_equips();
        info().set_maxequipcount(c.capacity);
        // The items alternate between equipment and cards, and every third one has a position, so
        // the check must count worn items and material as well as unused equipment.
        for (int k = 0; k < c.owned; ++k) wear({{k % 2 ? 9001 : 1001, k + 1, 1, k % 3 == 0 ? 1 : 0}});
        const auto text = c.draw ? ER::storageFullText(player(), c.draw) : ER::boxFullText(player(), 99512, 3);
        EXPECT_EQ(text, c.text) << c.what;
    }
    // Five items from the last case are still owned, so with a capacity of 0 a box adding even one
    // piece of equipment would be refused.
    info().set_maxequipcount(0);
    EXPECT_EQ(ER::boxFullText(player(), 20001, 5), std::nullopt) << "a box that holds no equipment";
}

TEST_F(EquipRulesTest, StartPositionByPlayerLevel) {
    // The change comes exactly at level 5: level 4 still starts on position 2.
    for (const auto& [level, position] : std::vector<std::pair<int, int>>{{1, 2}, {4, 2}, {5, 1}, {40, 1}})
        EXPECT_EQ(ER::startPosition(level), position) << level;
}

TEST_F(EquipRulesTest, AttributeRowsRankEqualValuesByTheHigherBuffType) {
    // Crit (1) and hit (4) of the same quality and level have the same value.
    wear({{1001, 1, 1, 3}, {4001, 2, 1, 3}});
    // The result has a row for each of the six types, with the worn ones first and the empty ones
    // after them, so a tie between worn rows is visible at indexes 0 and 1.
    const auto rows = ER::attributeRows(player(), 3);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].buffType, 4);
    EXPECT_EQ(rows[1].buffType, 1);
    EXPECT_TRUE(rows[0].occupied);
    EXPECT_EQ(rows[0].label, "Hit +1%");  // rates are whole percents, as the value text prints them
    EXPECT_FALSE(rows[2].occupied);
    EXPECT_EQ(rows[2].label, "Attack +0%");  // empty rows keep the list's order
}

TEST_F(EquipRulesTest, SuitBonusOnlyInTheAttributeList) {
    wear({{1004, 1, 1, 5}, {2004, 2, 1, 5}, {3004, 3, 1, 5}, {4004, 4, 1, 5}, {5004, 5, 1, 5}, {6004, 6, 1, 5}});
    const auto rows = ER::attributeRows(player(), 5);
    // The rows are ordered by value, so attack has to be looked up by its type and not by a fixed
    // index.
    const auto attack = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.buffType == 3; });
    ASSERT_NE(attack, rows.end());
    EXPECT_EQ(attack->label, "Attack +90%");  // 80 + the purple suit's 10
    // Without a suit argument the item's own value is returned, so the same item reads 80 here and
    // 90 in the list above.
    EXPECT_EQ(ER::valueOf(*ER::findItem(player(), 3))->text, "+80%");
    EXPECT_EQ(ER::bestBuff(player(), 5), 2);  // life 400
    EXPECT_EQ(ER::bestBuff(player(), 4), std::nullopt);
}

TEST_F(EquipRulesTest, SwapSendsThePositionsItemsInOrder) {
    wear({{1001, 11, 1, 1}, {3001, 12, 1, 1}, {2001, 13, 1, 3}, {4001, 14, 1, 0}});
    using Sends = std::vector<std::pair<int, int>>;
    // The first position's items go to the second one, then the second one's items come back.
    // Instance 14 is stored at position 0, which means not worn, so it takes no part.
    EXPECT_EQ(ER::swapRequests(player(), 1, 3), (Sends{{11, 3}, {12, 3}, {13, 1}}));
    EXPECT_EQ(ER::swapRequests(player(), 1, 2), (Sends{{11, 2}, {12, 2}}));  // an empty position adds none
    // Position 7 is outside the valid range and holds nothing, but the whole swap is dropped:
    // items 11 and 12 must not be sent there.
    EXPECT_EQ(ER::swapRequests(player(), 1, 7), Sends{});
    info().clear_equips();
    EXPECT_EQ(ER::swapRequests(player(), 1, 3), Sends{});
}

TEST_F(EquipRulesTest, ChoiceRowsByQualityWithoutExpCardsOrOtherTypes) {
    wear({{3001, 1}, {3005, 2, 1, 4}, {3003, 3, 1, 2}, {1006, 4}, {9004, 5}, {3002, 6}});
    std::vector<int> ids;
    // The last argument is the instance id to leave out, here item 3, the one already in the slot.
    // The others come in descending quality: 3005, 3002, 3001. Item 2 stays in although it is worn
    // at position 4.
    for (const auto& i : ER::choiceRows(player(), 3, 3)) ids.push_back(i.instId);
    EXPECT_EQ(ids, (std::vector<int>{2, 6, 1}));
    ids.clear();
    // With nothing to leave out, item 3 returns to its place by quality, between 3005 and 3002.
    for (const auto& i : ER::choiceRows(player(), 3, std::nullopt)) ids.push_back(i.instId);
    EXPECT_EQ(ids, (std::vector<int>{2, 3, 6, 1}));
}

TEST_F(EquipRulesTest, BadPositionsAndMissingRowsAreSkippedWithALogLine) {
    // The capture has to exist before the items are read, since the lines are logged during that
    // read.
    engine::LogCapture log;
    wear({{1001, 1, 1, 9}, {12345, 2, 1, 1}, {2001, 3, 1, 1}});
    const auto items = ER::items(player());
    // One bad record must not hide the others: the valid item comes last and is still returned.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].instId, 3);
    EXPECT_TRUE(log.contains("position 9 is not 0 to 6"));
    EXPECT_TRUE(log.contains("no equipsDataConfig row for 12345"));
}

TEST_F(EquipRulesTest, ShardRecipeIsReadStrictly) {
    EXPECT_EQ(ER::parseShardRecipe("3001:4")->equipId, 3001);
    EXPECT_EQ(ER::parseShardRecipe("3001:4")->need, 4);
    // The whole text must be two numbers around a single colon, with a positive need. Spaces, a
    // third part or trailing letters make it invalid instead of being cut off.
    for (const char* bad :
         {"", "0", "3001", "3001:", ":4", "3001:x", "a:4", "3001:4:1", "3001:0", "3001:-2", " 3001:4", "3001:4 "})
        EXPECT_FALSE(ER::parseShardRecipe(bad)) << '"' << bad << '"';
}

TEST_F(EquipRulesTest, CombineNeedsTheShardsAndAFreePlace) {
    struct Case {
        const char* what;
        int count;
        const char* prop1;
        int capacity;
        bool send;
        int notice;
    } cases[] = {
        {"exactly the need", 4, "3001:4", 10, true, 0},   {"one shard less", 3, "3001:4", 10, false, 10076},
        {"an empty prop1", 40, "", 10, false, 10076},     {"no number after the colon", 40, "3001:", 10, false, 10076},
        {"a full storage", 4, "3001:4", 1, false, 10075},
    };
    // One owned item makes a capacity of 1 full, while a capacity of 10 leaves room.
    wear({{1001, 1}});
    for (const auto& c : cases) {
        info().set_maxequipcount(c.capacity);
        // An unreadable recipe gets the same notice as too few shards, even with 40 of them, so it
        // can never lead to a request.
        const auto check = ER::combineCheck(player(), c.count, c.prop1);
        EXPECT_EQ(check.send, c.send) << c.what;
        EXPECT_EQ(check.noticeText, c.notice) << c.what;
        // The item id is checked only where a request goes out, because a refused recipe may not
        // name an item.
        if (c.send) {
            EXPECT_EQ(check.equipId, 3001) << c.what;
        }
    }
}

TEST_F(EquipRulesTest, PositionTextUsesEnglishOrdinals) {
    EXPECT_EQ(ER::positionText(4), "4th Tank");
    EXPECT_EQ(ER::positionText(1), "1st Tank");
    // Loading replaces the texts for later calls, so the English checks have to come before this
    // line.
    korvane::TextTables::load("cn");
    EXPECT_EQ(ER::positionText(4), "4号位");
}

}  // namespace
