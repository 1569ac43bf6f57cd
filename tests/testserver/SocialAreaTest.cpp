// The test server's legion briefs: the legions a scenario names, from its own record first and then from what
// its other answers say of legions, and the brief of one of them on asking.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/testserver/AreaTurn.h"
#include "testserver/GameState.h"

namespace {

using nlohmann::json;

std::map<std::int64_t, std::string> names(const json& legions) {
    std::map<std::int64_t, std::string> out;
    for (const json& l : legions) out[l["guildId"].get<std::int64_t>()] = l.value("name", std::string());
    return out;
}

TEST(SocialAreaTest, AScenariosLegionsComeFromItsRecordThenItsAnswersThenItsPlayers) {
    const auto s = testserver::Scenario::parse(json::parse(R"({
        "requests": {
            "C2S_GET_GUILD_BRIEF_INFO": [{"reply": [{"message": "S2C_GUILD_BRIEF_INFO",
                                                    "body": {"guildId": 12, "name": "Ruled", "level": 3}}]}],
            "C2S_SEEK_GUILD_NAME": [{"reply": [{"message": "S2C_GUILD_NAME_LIST",
                                               "body": {"guildIds": [12, 7, 5], "names": ["Listed", "Steel", 9]}}]}]
        },
        "legions": [{"guildId": "7", "name": "Own", "memberCount": 4}],
        "mailbox": {"players": [{"playerId": 1, "guildId": 12, "guildName": "Played"},
                                {"playerId": 2, "guildId": 30, "guildName": "Wolves"},
                                {"playerId": 3, "guildId": 31, "guildName": ""}]}
    })"));
    const json legions = testserver::scenarioLegions(s);
    // Legion 5's name is no text; a player without a legion's name names none.
    EXPECT_EQ(names(legions), (std::map<std::int64_t, std::string>{{7, "Own"}, {12, "Ruled"}, {30, "Wolves"}}));

    testserver::PlayerState p;
    p.social.legions = legions;
    std::vector<testserver::ScenarioMessage> out;
    struct Case {
        json body;
        bool answered;
    };
    for (const Case& c : std::vector<Case>{
             {{{"value", 7}}, true}, {{{"value", 12}}, true}, {{{"value", 5}}, false}, {json::object(), false}}) {
        SCOPED_TRACE(c.body.dump());
        const auto sent = areatest::run(p, "C2S_GET_GUILD_BRIEF_INFO", c.body, 0, &out);
        if (!c.answered) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent, std::vector<std::string>{"S2C_GUILD_BRIEF_INFO"});
        EXPECT_EQ(out[0].body["guildId"], c.body["value"]);
        EXPECT_NO_THROW(testserver::encodeScenarioMessage(out[0], std::nullopt));
        // The ruled answer's whole record, not only its name.
        if (c.body["value"] == 12) {
            EXPECT_EQ(out[0].body["level"], 3);
        }
    }

    json bad = json::parse(R"({"legions": [{"name": "no id"}]})");
    EXPECT_THROW(testserver::Scenario::parse(bad), std::runtime_error);
}

// Every shipped scenario answers the brief of each legion its name list names.
TEST(SocialAreaTest, EveryShippedScenarioBriefsTheLegionsItNames) {
    for (const char* file : {"default.json", "guide.json", "legion12.json"}) {
        SCOPED_TRACE(file);
        const auto s = testserver::Scenario::load(testserver::Scenario::defaultFile().parent_path() / file);
        testserver::PlayerState p;
        p.social.legions = testserver::scenarioLegions(s);
        std::vector<testserver::ScenarioMessage> out;
        for (const auto& rule : s.requests.at("C2S_SEEK_GUILD_NAME"))
            for (const auto& m : rule.reply)
                for (std::size_t i = 0; i < m.body["guildIds"].size(); ++i) {
                    const json id = m.body["guildIds"][i];
                    ASSERT_EQ(areatest::run(p, "C2S_GET_GUILD_BRIEF_INFO", {{"value", id}}, 0, &out).size(), 1u);
                    EXPECT_EQ(out[0].body["guildId"], id);
                    EXPECT_FALSE(out[0].body.value("name", std::string()).empty());
                    // A legion the lists show has a level and members, not only a name.
                    EXPECT_GT(testserver::num(out[0].body, "level"), 0) << id;
                    EXPECT_GT(testserver::num(out[0].body, "memberCount"), 0) << id;
                    EXPECT_NO_THROW(testserver::encodeScenarioMessage(out[0], std::nullopt));
                }
    }
}

}  // namespace
