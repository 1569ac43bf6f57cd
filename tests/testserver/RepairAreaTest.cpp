// The test server's repairs, from the player's state: one stack or every damaged tank, paid in gold or crystal
// at the repair page's per-row prices, refused when the player cannot pay, the repaired tanks back at base.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testserver/GameState.h"
#include "tests/testserver/AreaTurn.h"

namespace {

using nlohmann::json;
using testserver::PlayerState;
using Names = std::vector<std::string>;

PlayerState damaged() {
    PlayerState s = PlayerState::fromEnterGame(json::object());
    // Tank M1 repairs for 0.1 gold and 1 crystal each, Tank M2 for 0.2 and 2.
    s.army.tanksAtBase = {{100001, 10}};
    s.army.tanksToRepair = {{100001, 3}, {100002, 41}};
    return s;
}

TEST(RepairArea, EveryRowIsPricedWithItsOwnLeastAndAShortPurseGetsNoAnswer) {
    struct Case {
        const char* what;
        int tank;
        bool gold;
        std::int64_t money, price;  // gold or crystal before, and what the repair costs
    };
    const std::vector<Case> cases{
        // 0.3 gold is raised to 1, 8.2 goes down to 8: 9 in all.
        {"all with gold", 0, true, 9, 9},
        // 3 crystal is raised to 5, 82 stays: 87 in all.
        {"all with crystal", 0, false, 87, 87},
        {"one stack with crystal", 100001, false, 5, 5},
        {"one stack with gold", 100002, true, 8, 8},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        for (std::int64_t money : {k.money - 1, k.money}) {
            PlayerState s = damaged();
            (k.gold ? s.gold1 : s.diamond) = money;
            std::vector<testserver::ScenarioMessage> out;
            const Names names = areatest::run(s, "C2S_REPAIR_TANK", {{"values", {k.tank, k.gold ? 1 : 0}}}, 0, &out);
            if (money < k.price) {
                EXPECT_TRUE(names.empty());
                EXPECT_EQ(s.army.tanksToRepair.size(), 2u);
                continue;
            }
            EXPECT_EQ(k.gold ? s.gold1 : s.diamond, 0);
            EXPECT_EQ(names.front(), k.gold ? "S2C_GOLD1_CHANGE" : "S2C_RESOURCE_CHANGED");
            // The repair list's change comes last, for the stack or for all (id 0).
            ASSERT_FALSE(out.empty());
            EXPECT_EQ(out.back().message, "S2C_REPAIR_TANK_COUNT_CHANGED");
            EXPECT_EQ(out.back().body["id"], k.tank);
            EXPECT_EQ(out.back().body["value"], 0);
            EXPECT_EQ(s.army.tanksAt(100001), k.tank == 100002 ? 10 : 13);
            EXPECT_EQ(s.army.tanksToRepair.size(), k.tank == 0 ? 0u : 1u);
        }
    }
}

TEST(RepairArea, NothingDamagedOfThatKindOrAMalformedBodyIsRefused) {
    PlayerState s = damaged();
    s.diamond = 1000;
    EXPECT_TRUE(areatest::run(s, "C2S_REPAIR_TANK", {{"values", {100003, 0}}}, 0).empty());
    EXPECT_TRUE(areatest::run(s, "C2S_REPAIR_TANK", {{"values", {0}}}, 0).empty());
    EXPECT_EQ(s.diamond, 1000);
    EXPECT_EQ(s.army.tanksToRepair.size(), 2u);
}

}  // namespace
