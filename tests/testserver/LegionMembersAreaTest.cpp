// The test server's answers about the own legion's members, from the player's state: rank steps within
// the ranks' rules and caps, leadership transfer and take-over by time and gold, approvals within the hall,
// the join rules, the notice, removals and the legion rename with its item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/testserver/AreaTurn.h"

namespace {

using nlohmann::json;
using testserver::PlayerState;
using Names = std::vector<std::string>;

// The fixed time given to each request; leader absences are set by subtracting whole days from it.
constexpr std::int64_t kLegionMembersAreaNowMs = 1'700'000'000'000;
constexpr int kLegionMembersAreaMe = 500001;

// The player (500001) leads legion 12 at hall level 1 (25 places): 600001 rank 6, 600002 rank 4, 600003 rank 0.
PlayerState leading() {
    PlayerState s;
    s.army.cid = kLegionMembersAreaMe;
    // Neither balance alone covers the 100 gold for a take-over, so both have to change and 20 is
    // left.
    s.gold1 = 60;
    s.gold2 = 60;
    // An offline time of 1 marks a member who is online; other values are the moment they went
    // offline, so 0 counts as gone for a very long time. The times are stored as text.
    json members = json::array();
    for (auto [id, rank, offline] :
         {std::tuple{kLegionMembersAreaMe, 100, 1LL}, {600001, 6, 1LL}, {600002, 4, 0LL}, {600003, 0, 1LL}})
        members.push_back({{"playerId", id},
                           {"playerName", "P" + std::to_string(id)},
                           {"guildRank", rank},
                           {"lastOfflineTime", std::to_string(offline)}});
    // Leadership is held twice, as ownerHumanId and as rank 100 in the member list. Tests that
    // hand the legion to someone else set both the owner and the player's rank.
    s.legion.full = {{"guildId", 12},
                     {"name", "Iron"},
                     {"level", 1},
                     {"ownerHumanId", kLegionMembersAreaMe},
                     {"memberCount", 4},
                     {"detail",
                      {{"members", members},
                       {"ownerName", "P500001"},
                       {"joinRequests", json::array({{{"playerId", 700001}, {"playerName", "Nova"}}})}}}};
    return s;
}

// Returns a pointer into the state, so a test can edit a member in place, or null when the id is
// not a member. Look the member up again after a request that may change the list.
json* memberOf(PlayerState& s, int id) {
    for (auto& m : s.legion.full["detail"]["members"])
        if (m["playerId"] == id) return &m;
    return nullptr;
}

// op 0 promotes and 1 demotes.
json ops(int op, int target) { return {{"values", {op, target}}}; }

TEST(LegionMembersArea, RankStepsFollowTheRanksAndTheCaps) {
    PlayerState s = leading();
    std::vector<testserver::ScenarioMessage> out;
    // code 0 means done and 1 refused. rank is what the target holds afterwards, so a refusal
    // repeats the old rank.
    struct Case {
        int op, target, code, rank;
    };
    // The rows share one state and must run in this order: 600003 climbs from 0 to 2, drops back
    // to 0, and then cannot drop further.
    const Case cases[] = {
        {0, 600001, 1, 6},                                        // the leader promotes nobody to leader
        {0, 600002, 0, 6},                                        // 4 -> 6: the second senior commander
        {0, 600003, 0, 2}, {1, 600003, 0, 0}, {1, 600003, 1, 0},  // the lowest rank goes no lower
    };
    for (const auto& c : cases) {
        EXPECT_EQ(areatest::run(s, "C2S_GUILD_RANK_OPERATION", ops(c.op, c.target), kLegionMembersAreaNowMs, &out),
                  Names{"S2C_GUILD_RANK_OPERATION_RET"});
        // The answer puts the code between the operation and the target: promoting 600002 gives 0,
        // 0, 600002, 6.
        EXPECT_EQ(out[0].body["values"], json({c.op, c.code, c.target, c.rank})) << c.op << " " << c.target;
    }
    // Both senior commander places taken: a third is refused with code 2.
    areatest::run(s, "C2S_GUILD_RANK_OPERATION", ops(0, 600003), kLegionMembersAreaNowMs);
    areatest::run(s, "C2S_GUILD_RANK_OPERATION", ops(0, 600003), kLegionMembersAreaNowMs, &out);
    // Two promotions took 600003 from 0 through 2 to 4. The next step would be 6, held by 600001
    // and 600002.
    EXPECT_EQ((*memberOf(s, 600003))["guildRank"], 4);
    areatest::run(s, "C2S_GUILD_RANK_OPERATION", ops(0, 600003), kLegionMembersAreaNowMs, &out);
    EXPECT_EQ(out[0].body["values"], json({0, 2, 600003, 4}));
    // A senior commander promotes below its own rank only.
    s.legion.full["ownerHumanId"] = 600001;
    (*memberOf(s, kLegionMembersAreaMe))["guildRank"] = 6;
    // Promotion would lift 600003 to 6, the player's own rank. The answer is 1 although rank 6 is
    // also full, so the rule on one's own rank comes before the cap.
    areatest::run(s, "C2S_GUILD_RANK_OPERATION", ops(0, 600003), kLegionMembersAreaNowMs, &out);
    EXPECT_EQ(out[0].body["values"], json({0, 1, 600003, 4}));
}

TEST(LegionMembersArea, TransferAndTakeOver) {
    PlayerState s = leading();
    std::vector<testserver::ScenarioMessage> out;
    EXPECT_EQ(areatest::run(s, "C2S_GUILD_LEADER_TRANSATION", {{"value", 600002}}, kLegionMembersAreaNowMs, &out),
              Names{"S2C_GUILD_LEADER_TRANSATION"});
    // The new leader comes first, the old one second.
    EXPECT_EQ(out[0].body["values"], json({600002, kLegionMembersAreaMe}));
    EXPECT_EQ(s.legion.full["ownerHumanId"], 600002);
    // The old leader stays in the legion as a rank-4 member, which the steps below rely on.
    EXPECT_EQ((*memberOf(s, kLegionMembersAreaMe))["guildRank"], 4);
    // The owner's name is stored beside the id and must change along with it.
    EXPECT_EQ(s.legion.full["detail"]["ownerName"], "P600002");
    // Now a rank-4 member: the transfer is the leader's; taking over waits 4 days after the leader left.
    EXPECT_TRUE(areatest::run(s, "C2S_GUILD_LEADER_TRANSATION", {{"value", 600001}}, kLegionMembersAreaNowMs).empty());
    (*memberOf(s, 600002))["lastOfflineTime"] = std::to_string(kLegionMembersAreaNowMs - 3 * 86'400'000LL);
    EXPECT_TRUE(areatest::run(s, "C2S_QUEST_GUILD_BECOME_LEADER", nullptr, kLegionMembersAreaNowMs).empty());
    (*memberOf(s, 600002))["lastOfflineTime"] = std::to_string(kLegionMembersAreaNowMs - 4 * 86'400'000LL);
    // Exactly four days, 345600000 ms, is enough; three days were not.
    EXPECT_EQ(areatest::run(s, "C2S_QUEST_GUILD_BECOME_LEADER", nullptr, kLegionMembersAreaNowMs),
              (Names{"S2C_GOLD1_CHANGE", "S2C_GOLD2_CHANGE", "S2C_GUILD_LEADER_TRANSATION"}));
    // The price is 100 of the 120 gold. The refused attempt before it cost nothing, or less than
    // 20 would be left.
    EXPECT_EQ(s.gold1 + s.gold2, 20);
    EXPECT_EQ(s.legion.full["ownerHumanId"], kLegionMembersAreaMe);
    // Without 100 gold, or with the leader online, nothing happens.
    PlayerState poor = leading();
    // The player becomes an ordinary member of rank 0, which shows at the end that even the lowest
    // rank may take over.
    poor.legion.full["ownerHumanId"] = 600001;
    (*memberOf(poor, kLegionMembersAreaMe))["guildRank"] = 0;
    // The 120 gold would be enough here, so the leader being online is what stops it.
    EXPECT_TRUE(
        areatest::run(poor, "C2S_QUEST_GUILD_BECOME_LEADER", nullptr, kLegionMembersAreaNowMs).empty());  // online
    (*memberOf(poor, 600001))["lastOfflineTime"] = 0;
    // The leader now counts as long gone, so only the price can refuse: 99 is one short, and the
    // extra coin below makes exactly 100.
    poor.gold1 = 99;
    poor.gold2 = 0;
    EXPECT_TRUE(areatest::run(poor, "C2S_QUEST_GUILD_BECOME_LEADER", nullptr, kLegionMembersAreaNowMs).empty());
    poor.gold2 = 1;
    EXPECT_FALSE(areatest::run(poor, "C2S_QUEST_GUILD_BECOME_LEADER", nullptr, kLegionMembersAreaNowMs).empty());
}

TEST(LegionMembersArea, ApprovalsRulesNoticeAndRemoval) {
    PlayerState s = leading();
    // The second value, 1, approves the request. The legion has 4 of its 25 places filled, so
    // there is room.
    EXPECT_EQ(areatest::run(s, "C2S_GUILD_PROCESS_JOIN_REQUEST", {{"values", {700001, 1}}}, kLegionMembersAreaNowMs),
              (Names{"S2C_GUILD_MEMBER", "S2C_GUILD_FULL_INFO"}));
    EXPECT_EQ(s.legion.full["memberCount"], 5);
    EXPECT_TRUE(s.legion.full["detail"]["joinRequests"].empty());
    // Approval removed the waiting request, so repeating it finds nothing and cannot add the
    // member twice.
    EXPECT_TRUE(
        areatest::run(s, "C2S_GUILD_PROCESS_JOIN_REQUEST", {{"values", {700001, 1}}}, kLegionMembersAreaNowMs).empty());
    std::vector<testserver::ScenarioMessage> out;
    // The values are join type, required level and required power, in that order.
    EXPECT_EQ(
        areatest::run(s, "C2S_GUILD_MODIFY_JOIN_TYPE", {{"values", {1, 30, 5000}}}, kLegionMembersAreaNowMs, &out),
        Names{"S2C_GUILD_FULL_INFO"});
    EXPECT_EQ(out[0].body["joinType"], 1);
    // The level requirement is read from the detail, while the join type sits at the top of the
    // record.
    EXPECT_EQ(out[0].body["detail"]["joinReqLevel"], 30);
    // 150 characters is the longest notice accepted. The one with 151 is dropped and leaves the
    // earlier text in place.
    EXPECT_EQ(
        areatest::run(s, "C2S_UPDATE_GUILD_ANNOUNCE", {{"value", std::string(150, 'a')}}, kLegionMembersAreaNowMs),
        Names{"S2C_GUILD_FULL_INFO"});
    EXPECT_TRUE(
        areatest::run(s, "C2S_UPDATE_GUILD_ANNOUNCE", {{"value", std::string(151, 'a')}}, kLegionMembersAreaNowMs)
            .empty());
    EXPECT_EQ(s.legion.full["announce"], std::string(150, 'a'));
    // Commanders stay; a soldier goes.
    EXPECT_TRUE(areatest::run(s, "C2S_GUILD_REMOVE_MEMBER", {{"value", 600001}}, kLegionMembersAreaNowMs).empty());
    EXPECT_EQ(areatest::run(s, "C2S_GUILD_REMOVE_MEMBER", {{"value", 600003}}, kLegionMembersAreaNowMs),
              Names{"S2C_GUILD_FULL_INFO"});
    EXPECT_EQ(memberOf(s, 600003), nullptr);
    // Back to 4: the approved newcomer made it 5, and removing 600003 takes one off.
    EXPECT_EQ(s.legion.full["memberCount"], 4);
    // A member who is not the leader changes none of it.
    s.legion.full["ownerHumanId"] = 600001;
    (*memberOf(s, kLegionMembersAreaMe))["guildRank"] = 2;
    EXPECT_TRUE(
        areatest::run(s, "C2S_GUILD_MODIFY_JOIN_TYPE", {{"values", {0, 0, 0}}}, kLegionMembersAreaNowMs).empty());
    EXPECT_TRUE(areatest::run(s, "C2S_GUILD_REMOVE_MEMBER", {{"value", 600002}}, kLegionMembersAreaNowMs).empty());
    // Outside a legion nothing is answered.
    PlayerState none;
    // A default player has no legion record at all, so the request has to be dropped before any of
    // its fields are needed.
    EXPECT_TRUE(
        areatest::run(none, "C2S_GUILD_MODIFY_JOIN_TYPE", {{"values", {0, 0, 0}}}, kLegionMembersAreaNowMs).empty());
}

TEST(LegionMembersArea, RenameSpendsTheItemForAValidName) {
    PlayerState s = leading();
    // Another legion already holds the name Steel, which makes it a taken name for the rename.
    s.social.legions = json::array({{{"guildId", 7}, {"name", "Steel"}}});
    const auto rename = [](const std::string& name) { return json{{"itemId", 9117}, {"count", 1}, {"newName", name}}; };
    EXPECT_TRUE(areatest::run(s, "C2S_USE_ITEM_2", rename("Cobalt"), kLegionMembersAreaNowMs).empty());  // no item
    s.setItemCount(9117, 1);
    std::vector<testserver::ScenarioMessage> out;
    // A taken name, an empty one and one of 11 characters, which is too long. All three get the
    // same code, 1.
    for (const std::string bad : {"Steel", "", "abcdefghijk"}) {
        areatest::run(s, "C2S_USE_ITEM_2", rename(bad), kLegionMembersAreaNowMs, &out);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].body["intValue"], 1) << bad;
    }
    // The single item is still there after three refusals, as this rename succeeds with it; only a
    // valid name uses it up.
    EXPECT_EQ(areatest::run(s, "C2S_USE_ITEM_2", rename("Cobalt"), kLegionMembersAreaNowMs, &out),
              (Names{"S2C_ITEM_NUM_CHANGE", "S2C_GUILD_GUILD_NAME_CHANGED"}));
    EXPECT_EQ(out[1].body["stringValue"], "Cobalt");
    EXPECT_EQ(s.itemCount(9117), 0);
    EXPECT_EQ(s.legion.full["name"], "Cobalt");
}

}  // namespace
