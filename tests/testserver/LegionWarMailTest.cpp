// The legion war reports of the test server's mailbox, seeded from the legion war scenario: the legion box's
// count goes with the others for a legion member (and not for a player outside one without such reports),
// its list holds exactly the five report types, reading one counts it read, and delete-all of the five types
// leaves the other boxes alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testserver/GameState.h"
#include "testserver/Scenario.h"

namespace {

using nlohmann::json;
using testserver::PlayerState;
using testserver::Turn;

class LegionWarMailTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto file = testserver::Scenario::defaultFile().parent_path() / "legionwar.json";
        json mailbox = testserver::Scenario::load(file).mailbox;
        ASSERT_TRUE(mailbox.is_object());
        testserver::substituteScenarioBody(mailbox, std::nullopt);
        testserver::seedMail(s, mailbox, json{{"cid", 77}, {"name", "Steel"}});
        // A mail of another box, which delete-all must keep.
        s.mail.mails.push_back({{"mailId", 9}, {"type", 1}, {"status", 0}, {"time", 5}});
        s.legion.full = {{"guildId", 12}, {"name", "Iron"}};
    }
    std::vector<testserver::ScenarioMessage> ask(const std::string& request, const json& body) {
        const auto* handler = testserver::AreaHandlers::all().find(request);
        EXPECT_NE(handler, nullptr) << request;
        Turn turn{s, 1'000, {}};
        if (handler) (*handler)(body, turn);
        return turn.out;
    }
    static const json* countOf(const std::vector<testserver::ScenarioMessage>& out, int box) {
        for (const auto& m : out)
            if (m.message == "S2C_MAIL_NUM_CHANGE" && m.body["mailboxid"] == box) return &m.body;
        return nullptr;
    }
    PlayerState s;
};

TEST_F(LegionWarMailTest, TheLegionBoxIsListedAndCountedForAMember) {
    const auto out = ask("C2S_MAIL_GET_LIST", {{"value", 5}});
    const json* count = countOf(out, 5);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ((*count)["totalNum"], 5);
    EXPECT_EQ((*count)["unreadNum"], 3);
    ASSERT_EQ(out.back().message, "S2C_MAIL_LIST");
    std::vector<int> types;
    for (const json& b : out.back().body["mailBriefs"]) types.push_back(b["type"].get<int>());
    EXPECT_EQ(types, (std::vector<int>{14, 15, 16, 17, 18}));
    EXPECT_EQ(out.back().body["mailBriefs"][0]["extraParam1"], "3");
    // The count follows every enter-game too.
    Turn turn{s, 1'000, {}};
    testserver::AreaHandlers::all().enteredGame(turn);
    EXPECT_NE(countOf(turn.out, 5), nullptr);
}

TEST_F(LegionWarMailTest, OutsideALegionWithoutReportsThereIsNoLegionCount) {
    s.legion.full = nullptr;
    EXPECT_NE(countOf(ask("C2S_MAIL_GET_LIST", {{"value", 1}}), 5), nullptr);  // the reports are still held
    std::erase_if(s.mail.mails, [](const json& m) { return m["type"].get<int>() >= 14; });
    EXPECT_EQ(countOf(ask("C2S_MAIL_GET_LIST", {{"value", 1}}), 5), nullptr);
}

TEST_F(LegionWarMailTest, ReadingAReportAndDeletingAllOfThem) {
    auto out = ask("C2S_MAIL_GET_INFO", {{"value", "5101"}});
    ASSERT_EQ(out.back().message, "S2C_MAIL_INFO");
    EXPECT_EQ(out.back().body["type"], 14);
    EXPECT_TRUE(out.back().body["content"]["report"]["mapBattleReport"]["battleResult"].is_object());
    ASSERT_NE(countOf(out, 5), nullptr);
    EXPECT_EQ((*countOf(out, 5))["unreadNum"], 2);

    out = ask("C2S_MAIL_BATCH_REMOVE", {{"values", {14, 15, 16, 17, 18}}});
    int removed = 0;
    for (const auto& m : out) removed += m.message == "S2C_MAIL_REMOVE";
    EXPECT_EQ(removed, 5);
    ASSERT_NE(countOf(out, 5), nullptr);
    EXPECT_EQ((*countOf(out, 5))["totalNum"], 0);
    ASSERT_EQ(s.mail.mails.size(), 1u);
    EXPECT_EQ(s.mail.mails.front()["mailId"], 9);
}

}  // namespace
