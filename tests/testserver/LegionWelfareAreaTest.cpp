// The test server's legion welfare answers, from the player's state: one gift a server day by the welfare
// building's level, the leader's hand-outs within the stock and a hundred, and the news logs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testserver/GameState.h"

namespace {

using nlohmann::json;
using testserver::PlayerState;
using Names = std::vector<std::string>;

constexpr std::int64_t kLegionWelfareAreaNowMs = 1'700'000'000'000;
constexpr int kLegionWelfareAreaToday = static_cast<int>((kLegionWelfareAreaNowMs / 1000 + 28800) / 86400);
constexpr int kLegionWelfareAreaCid = 500001;

Names runLegionWelfareArea(PlayerState& s, const std::string& request, const json& body, json* last = nullptr,
                           std::int64_t nowMs = kLegionWelfareAreaNowMs,
                           std::vector<testserver::ScenarioMessage>* all = nullptr) {
    const auto* handler = testserver::AreaHandlers::all().find(request);
    EXPECT_NE(handler, nullptr) << request;
    testserver::Turn turn{s, nowMs, {}};
    if (handler) (*handler)(body, turn);
    Names names;
    for (const auto& m : turn.out) names.push_back(m.message);
    if (last && !turn.out.empty()) *last = turn.out.back().body;
    if (all) *all = turn.out;
    return names;
}

// The body of the first answer of that name; null when there is none.
json answerOf(const std::vector<testserver::ScenarioMessage>& out, const std::string& name) {
    for (const auto& m : out)
        if (m.message == name) return m.body;
    return nullptr;
}

// The read marks a turn told, as (log, unread) pairs in order.
std::vector<std::pair<int, int>> readMarks(const std::vector<testserver::ScenarioMessage>& out) {
    std::vector<std::pair<int, int>> marks;
    for (const auto& m : out)
        if (m.message == "S2C_GUILD_MILICIVI_READ_INFO")
            marks.emplace_back(m.body["id"].get<int>(), m.body["value"].get<int>());
    return marks;
}

// A player in legion 12 with the welfare building at `welfare`; the player leads unless `owner` says else.
PlayerState memberLegionWelfareArea(int welfare = 3, int owner = kLegionWelfareAreaCid) {
    PlayerState s;
    s.army.cid = kLegionWelfareAreaCid;
    s.army.name = "Steel";
    s.legion.full = {{"guildId", 12},
                     {"ownerHumanId", owner},
                     {"detail",
                      {{"welfareBuildingLevel", welfare},
                       {"members", json::array({{{"playerId", kLegionWelfareAreaCid}, {"playerName", "Steel"}},
                                                {{"playerId", 1003}, {"playerName", "Anvil"}}})}}}};
    return s;
}

std::int64_t stockIn(const json& list, int id) {
    for (const auto& i : list["items"])
        if (i["id"] == id) return i["num"].get<std::int64_t>();
    return 0;
}

TEST(LegionWelfareArea, OneGiftAServerDayByTheBuildingLevel) {
    PlayerState s = memberLegionWelfareArea(3);
    json claimed;
    // Level 3: 60 rank experience, 3 supply boxes and 3 speed-ups (item 9002).
    EXPECT_EQ(runLegionWelfareArea(s, "C2S_CLAIM_GUILD_WELFARE", nullptr, &claimed).back(),
              "S2C_GUILD_WELFARE_CLAIMED");
    EXPECT_EQ(claimed, (json{{"value", kLegionWelfareAreaToday}}));
    EXPECT_EQ(s.commander.rankExp, 60);
    EXPECT_EQ(s.itemCount(20001), 3);
    EXPECT_EQ(s.itemCount(9002), 3);
    EXPECT_EQ(s.legionWelfare.lastClaimDay, kLegionWelfareAreaToday);
    EXPECT_TRUE(runLegionWelfareArea(s, "C2S_CLAIM_GUILD_WELFARE", nullptr).empty());
    EXPECT_FALSE(
        runLegionWelfareArea(s, "C2S_CLAIM_GUILD_WELFARE", nullptr, nullptr, kLegionWelfareAreaNowMs + 86'400'000)
            .empty());
    // The claim day goes into later enter-game records and comes back from them.
    json record = json::object();
    s.applyTo(record);
    EXPECT_EQ(record["lastClaimGuildWelfareDay"], kLegionWelfareAreaToday + 1);
    EXPECT_EQ(PlayerState::fromEnterGame(record).legionWelfare.lastClaimDay, kLegionWelfareAreaToday + 1);

    PlayerState outside;
    EXPECT_TRUE(runLegionWelfareArea(outside, "C2S_CLAIM_GUILD_WELFARE", nullptr).empty());
}

TEST(LegionWelfareArea, OnlyTheLeaderHandsOutWithinTheStockAndAHundred) {
    PlayerState s = memberLegionWelfareArea();
    json list;
    EXPECT_EQ(runLegionWelfareArea(s, "C2S_GUILD_GET_GUILD_ITEMS", {{"value", 0}}, &list),
              Names{"S2C_GUILD_GET_GUILD_ITEMS"});
    EXPECT_EQ(stockIn(list, 9002), 250);
    const auto transfer = [&](json values) {
        return runLegionWelfareArea(s, "C2S_GUILD_LEADER_TRANSFER_STUFF", {{"values", std::move(values)}}, &list);
    };
    // Refused: over a hundred, none, an unknown member, an item not held, a malformed body.
    for (const json& v : {json{1, 1003, 9002, 101}, json{1, 1003, 9002, 0}, json{1, 7777, 9002, 1},
                          json{1, 1003, 9999, 1}, json{0, 1003, 9002, 1}, json{1, 1003}})
        EXPECT_TRUE(transfer(v).empty()) << v.dump();
    EXPECT_EQ(transfer({1, 1003, 9002, 100}), Names{"S2C_GUILD_GET_GUILD_ITEMS"});
    EXPECT_EQ(stockIn(list, 9002), 150);
    ASSERT_EQ(s.mail.delivered[1003].size(), 1u);
    EXPECT_EQ(s.mail.delivered[1003][0]["type"], 16);
    EXPECT_EQ(s.mail.delivered[1003][0]["content"]["description"], "9002:100");
    // To the player: the items reach the bag; the whole stock of a kind leaves the list.
    EXPECT_FALSE(transfer({1, kLegionWelfareAreaCid, 9301, 3}).empty());
    EXPECT_EQ(stockIn(list, 9301), 0);
    EXPECT_EQ(list["items"].size(), 3u);
    EXPECT_EQ(s.itemCount(9301), 3);
    EXPECT_TRUE(transfer({1, kLegionWelfareAreaCid, 9301, 1}).empty());
    // Each hand-out is civil news.
    std::vector<testserver::ScenarioMessage> out;
    runLegionWelfareArea(s, "C2S_GUILD_GET_CIVILIAN_INFO", {{"value", 0}}, nullptr, kLegionWelfareAreaNowMs, &out);
    const json civil = answerOf(out, "S2C_GUILD_CIVILIAN_INFO");
    ASSERT_TRUE(civil.is_object());
    EXPECT_EQ(civil["infos"].back()["infoType"], 6);
    EXPECT_EQ(civil["infos"].back()["name1"], "Steel");

    PlayerState notLeader = memberLegionWelfareArea(3, 1003);
    EXPECT_TRUE(
        runLegionWelfareArea(notLeader, "C2S_GUILD_LEADER_TRANSFER_STUFF", {{"values", {1, 1003, 9002, 1}}}).empty());
}

TEST(LegionWelfareArea, TheNewsLogsAnswerOldestFirst) {
    PlayerState s = memberLegionWelfareArea();
    std::vector<testserver::ScenarioMessage> miliOut, civiOut;
    EXPECT_EQ(runLegionWelfareArea(s, "C2S_GUILD_GET_MILITARY_INFO", {{"value", 0}}, nullptr, kLegionWelfareAreaNowMs,
                                   &miliOut)
                  .front(),
              "S2C_GUILD_MILITARY_INFO");
    EXPECT_EQ(runLegionWelfareArea(s, "C2S_GUILD_GET_CIVILIAN_INFO", {{"value", 0}}, nullptr, kLegionWelfareAreaNowMs,
                                   &civiOut)
                  .front(),
              "S2C_GUILD_CIVILIAN_INFO");
    const json mili = answerOf(miliOut, "S2C_GUILD_MILITARY_INFO"), civi = answerOf(civiOut, "S2C_GUILD_CIVILIAN_INFO");
    for (const json* log : {&mili, &civi}) {
        ASSERT_GE((*log)["infos"].size(), 2u);
        std::int64_t before = 0;
        for (const auto& r : (*log)["infos"]) {
            EXPECT_GT(r["infoType"].get<int>(), 0);
            EXPECT_GE(r["time"].get<std::int64_t>(), before);
            before = r["time"].get<std::int64_t>();
        }
    }
    PlayerState outside;
    EXPECT_TRUE(runLegionWelfareArea(outside, "C2S_GUILD_GET_MILITARY_INFO", {{"value", 0}}).empty());
}

// A log holds news until the player asks for it: every enter-game names the logs with news, asking for a log
// marks it read, and a hand-out is civil news again.
TEST(LegionWelfareArea, TheNewsReadMarksFollowWhatThePlayerHasAskedFor) {
    PlayerState s = memberLegionWelfareArea();
    const auto entered = [&] {
        testserver::Turn t{s, kLegionWelfareAreaNowMs, {}};
        testserver::AreaHandlers::all().enteredGame(t);
        return readMarks(t.out);
    };
    const auto ask = [&](const std::string& request, const json& body = {{"value", 0}}) {
        std::vector<testserver::ScenarioMessage> out;
        runLegionWelfareArea(s, request, body, nullptr, kLegionWelfareAreaNowMs, &out);
        return readMarks(out);
    };
    using Marks = std::vector<std::pair<int, int>>;
    EXPECT_EQ(entered(), (Marks{{1, 1}, {2, 1}}));
    EXPECT_EQ(ask("C2S_GUILD_GET_MILITARY_INFO"), (Marks{{1, 0}}));
    EXPECT_EQ(ask("C2S_GUILD_GET_MILITARY_INFO"), Marks{});
    EXPECT_EQ(entered(), (Marks{{2, 1}}));
    EXPECT_EQ(ask("C2S_GUILD_GET_CIVILIAN_INFO"), (Marks{{2, 0}}));
    EXPECT_EQ(entered(), Marks{});
    EXPECT_EQ(ask("C2S_GUILD_LEADER_TRANSFER_STUFF", {{"values", {1, 1003, 9002, 1}}}), (Marks{{2, 1}}));
    EXPECT_EQ(entered(), (Marks{{2, 1}}));

    PlayerState outside;
    testserver::Turn t{outside, kLegionWelfareAreaNowMs, {}};
    testserver::AreaHandlers::all().enteredGame(t);
    EXPECT_TRUE(readMarks(t.out).empty());
}

}  // namespace
