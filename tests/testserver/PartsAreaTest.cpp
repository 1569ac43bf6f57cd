// The test server's tank-part answers from the player's state: a fit takes off what held the slot, costs are
// checked and spent, evolution and resolving give back what their rows say, combining makes a part, and the
// parts carry into the next enter-game record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testserver/GameState.h"

namespace {

using nlohmann::json;
using testserver::PlayerState;
using Names = std::vector<std::string>;

// The two lists run in parallel: bodies[i] is the body of the message named names[i], in the order
// the handler sent them.
struct Answer {
    Names names;
    std::vector<json> bodies;
};

// Runs one request against the player's state, which the handler changes in place, so a test
// checks both the answer and s afterwards. A refused request shows as an empty answer. An unknown
// request name also gives an empty answer, but EXPECT_NE fails the test, so it can't pass for a
// refusal.
Answer runPartsArea(PlayerState& s, const std::string& request, const json& body) {
    const auto* handler = testserver::AreaHandlers::all().find(request);
    EXPECT_NE(handler, nullptr) << request;
    testserver::Turn turn{s, 1'700'000'000'000, {}};
    if (handler) (*handler)(body, turn);
    Answer a;
    for (const auto& m : turn.out) a.names.push_back(m.message), a.bodies.push_back(m.body);
    return a;
}

// Sample kinds: 32 x (type - 1) + 4 x (slot - 1) + quality - 1.
int kindOf(int type, int slot, int quality) { return 32 * (type - 1) + 4 * (slot - 1) + quality - 1; }

// Part fields go in the order instance id, kind, level, star, fitted position, where position 0
// means not fitted. New parts are numbered from 100, clear of the small ids the tests use. The
// level argument is the player's, not a part's.
PlayerState withParts(std::vector<testserver::PartsState::Part> parts, int level = 40) {
    PlayerState s;
    s.level = level;
    s.parts.parts = std::move(parts);
    s.parts.nextInstId = 100;
    return s;
}

TEST(PartsArea, AFitTakesOffWhatItsTypeAndSlotHeld) {
    // Kinds 34 and 35 share type 2 and slot 1, so fitting part 2 must take off part 1. Kind 3 has
    // the same slot on type 1 and must stay.
    auto s = withParts({{1, kindOf(2, 1, 3), 0, 0, 1}, {2, kindOf(2, 1, 4), 0, 0, 0}, {3, kindOf(1, 1, 4), 0, 0, 1}});
    const auto a = runPartsArea(s, "C2S_SPAREPART_DRESS", {{"value", 2}});
    // The removal is told ahead of the fit; the checks by index below rely on that order.
    EXPECT_EQ(a.names, (Names{"S2C_SPAREPART_UNDRESSED", "S2C_SPAREPART_DRESSED"}));
    EXPECT_EQ(a.bodies[0]["instId"], 1);
    EXPECT_EQ(a.bodies[1]["equippedPositionId"], 1);
    EXPECT_EQ(s.parts.find(3)->position, 1);  // another tank type keeps its part
    EXPECT_EQ(runPartsArea(s, "C2S_SPAREPART_UNDRESS", {{"value", 2}}).names, (Names{"S2C_SPAREPART_UNDRESSED"}));
    EXPECT_TRUE(runPartsArea(s, "C2S_SPAREPART_UNDRESS", {{"value", 2}}).names.empty());  // not fitted
    auto low = withParts({{1, kindOf(1, 8, 2), 0, 0, 0}}, 39);                            // slot 8 opens at 40
    EXPECT_TRUE(runPartsArea(low, "C2S_SPAREPART_DRESS", {{"value", 1}}).names.empty());
}

TEST(PartsArea, ReinforcementSpendsDiamondsAndLuckItems) {
    auto s = withParts({{1, kindOf(1, 1, 4), 0, 0, 0}});  // rate 60, 80 diamonds
    s.diamond = 200;
    s.setItemCount(9112, 8);
    auto a = runPartsArea(s, "C2S_SPAREPART_STRENGTHEN", {{"values", {1, 8}}});  // 60 + 40: sure
    EXPECT_EQ(a.names, (Names{"S2C_RESOURCE_CHANGED", "S2C_ITEM_NUM_CHANGE", "S2C_SPAREPART_STRENGTHENED"}));
    EXPECT_EQ(a.bodies.back()["values"], json({1, 1, 1}));
    EXPECT_EQ(s.diamond, 120);
    EXPECT_EQ(s.itemCount(9112), 0);
    // Each case is meant to fail for the one reason it names: 10 diamonds with no luck items
    // asked, two luck items asked with one held, and a part already at level 50 with 1000 diamonds
    // at hand.
    struct Refusal {
        const char* what;
        int diamonds, luckHeld, luckAsked, level;
    } refusals[] = {
        {"too few diamonds", 10, 0, 0, 1}, {"luck items short", 1000, 1, 2, 1}, {"at the cap", 1000, 0, 0, 50}};
    for (const auto& r : refusals) {
        auto t = withParts({{1, kindOf(1, 1, 4), r.level, 0, 0}});
        t.diamond = r.diamonds;
        t.setItemCount(9112, r.luckHeld);
        EXPECT_TRUE(runPartsArea(t, "C2S_SPAREPART_STRENGTHEN", {{"values", {1, r.luckAsked}}}).names.empty())
            << r.what;
        // An empty answer alone would not show that a refusal leaves the diamonds unspent.
        EXPECT_EQ(t.diamond, r.diamonds) << r.what;
    }
}

TEST(PartsArea, TransformSpendsMaterialsAndTheGuarantee) {
    auto s = withParts({{1, kindOf(1, 1, 3), 2, 0, 0}});  // star 0 of quality 3: 1 x 9108, 2 x 9109
    // Five of each cover the cost of one and two, so the first refusal below is not for lack of
    // materials.
    for (int id : {9108, 9109}) s.setItemCount(id, 5);
    EXPECT_TRUE(
        runPartsArea(s, "C2S_SPAREPART_INCREASE_STAR", {{"values", {1, 0}}}).names.empty());  // level 2, no guarantee
    s.setItemCount(9113, 5);
    // The second value is how many of item 9113 to use; all five are spent.
    const auto a = runPartsArea(s, "C2S_SPAREPART_INCREASE_STAR", {{"values", {1, 5}}});
    EXPECT_EQ(a.names.back(), "S2C_SPAREPART_INC_STAR_RESULT");
    EXPECT_EQ(a.bodies.back()["values"], json({1, 2, 1}));
    EXPECT_EQ(s.itemCount(9108), 4);
    EXPECT_EQ(s.itemCount(9109), 3);
    EXPECT_EQ(s.itemCount(9113), 0);
}

TEST(PartsArea, EvolutionReplacesThePartAndGivesMaterialsBack) {
    const int from = kindOf(1, 2, 4);
    auto s = withParts({{1, from, 6, 4, 2}});
    s.setItemCount(9404, 40);
    // One short of the four needed.
    s.setItemCount(11701, 3);
    EXPECT_TRUE(runPartsArea(s, "C2S_SPAREPART_TRANSFORM", {{"value", 1}}).names.empty());  // 4 universal shards needed
    s.setItemCount(11701, 4);
    const auto a = runPartsArea(s, "C2S_SPAREPART_TRANSFORM", {{"value", 1}});
    // Guards the size() - 2 index below. Only the last two messages are pinned, since others may
    // come before them.
    ASSERT_GE(a.names.size(), 2u);
    EXPECT_EQ(a.names[a.names.size() - 2], "S2C_SPAREPART_REMOVED");
    EXPECT_EQ(a.names.back(), "S2C_SPAREPART_ADDED");
    // Kind 7 becomes kind 8 under a new instance id, the 100 set in withParts, while level, star
    // and fitted position carry over.
    EXPECT_EQ(a.bodies.back(),
              (json{{"instId", 100}, {"staticId", from + 1}, {"level", 6}, {"star", 4}, {"equippedPositionId", 2}}));
    EXPECT_EQ(s.itemCount(9108), 4);  // star 4's return row: 4 x j of item j
    EXPECT_EQ(s.itemCount(9111), 16);
    EXPECT_FALSE(s.parts.find(1));
}

TEST(PartsArea, ResolvingPartsAndShards) {
    // The two parts differ only in being fitted, so that alone decides the refusal.
    auto s = withParts({{1, kindOf(1, 1, 3), 2, 1, 0}, {2, kindOf(1, 1, 3), 2, 1, 1}});
    EXPECT_TRUE(runPartsArea(s, "C2S_SPAREPART_DECOMPOSE_PART", {{"value", 2}}).names.empty());  // fitted
    const auto a = runPartsArea(s, "C2S_SPAREPART_DECOMPOSE_PART", {{"value", 1}});
    EXPECT_EQ(a.names,
              (Names{"S2C_SPAREPART_REMOVED", "S2C_RESOURCE_CHANGED", "S2C_ITEM_NUM_CHANGE", "S2C_ITEM_NUM_CHANGE"}));
    EXPECT_EQ(s.diamond, 6);
    EXPECT_EQ(s.itemCount(9108), 1);
    EXPECT_EQ(s.itemCount(9109), 2);
    s.setItemCount(9405, 250);
    // Both counts are within the 250 held, so it is the limit of 1 to 100 a request that refuses
    // them.
    for (const int count : {0, 101})
        EXPECT_TRUE(runPartsArea(s, "C2S_SPAREPART_DECOMPOSE_SHARD", {{"values", {9405, count}}}).names.empty());
    runPartsArea(s, "C2S_SPAREPART_DECOMPOSE_SHARD", {{"values", {9405, 100}}});
    // 250 - 100 = 150, which also shows that the refused requests took nothing. Each shard gives
    // five of item 9111.
    EXPECT_EQ(s.itemCount(9405), 150);
    EXPECT_EQ(s.itemCount(9111), 500);
}

// The second value allows universal shards to fill a gap: six of item 9402 fall short of ten, and
// the four universal ones make up exactly the rest. Kind 37 is type 2, slot 2, quality 2: 32 + 4 +
// 1.
TEST(PartsArea, CombiningUsesUniversalShardsOnlyWhenAsked) {
    auto s = withParts({});
    s.setItemCount(9402, 6);  // need 10, kind 37
    s.setItemCount(11701, 4);
    EXPECT_TRUE(runPartsArea(s, "C2S_SPAREPART_COMBINE", {{"values", {9402, 0}}}).names.empty());
    const auto a = runPartsArea(s, "C2S_SPAREPART_COMBINE", {{"values", {9402, 1}}});
    EXPECT_EQ(a.names.back(), "S2C_SPAREPART_ADDED");
    EXPECT_EQ(a.bodies.back()["staticId"], 37);
    EXPECT_EQ(s.itemCount(9402), 0);
    EXPECT_EQ(s.itemCount(11701), 0);
    EXPECT_TRUE(runPartsArea(s, "C2S_SPAREPART_COMBINE", {{"values", {11701, 1}}}).names.empty());
}

TEST(PartsArea, PartsCarryIntoTheNextEnterGame) {
    json c{{"lv", 20},
           {"parts",
            {{"parts", {{{"instId", 4}, {"staticId", 3}, {"level", 2}, {"star", 1}, {"equippedPositionId", 0}}}}}}};
    auto s = PlayerState::fromEnterGame(c);
    s.setItemCount(11701, 10);
    s.setItemCount(9401, 5);
    runPartsArea(s, "C2S_SPAREPART_COMBINE", {{"values", {9401, 0}}});
    // The new record starts without parts, so what is found there was written by applyTo.
    json next{{"lv", 20}};
    s.applyTo(next);
    ASSERT_EQ(next["parts"]["parts"].size(), 2u);
    // Numbering goes on after the restored part's id 4; starting over could give two parts the
    // same id.
    EXPECT_EQ(next["parts"]["parts"][1]["instId"], 5);
    EXPECT_EQ(next["parts"]["parts"][1]["staticId"], 1);
}

}  // namespace
