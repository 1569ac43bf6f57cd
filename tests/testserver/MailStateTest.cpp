// The test server's mailbox, handler by handler on a player's state seeded from the default scenario: counts
// after each enter-game and, when they changed, ahead of a list, reading marks read, an attachment granted once into the
// state, deletion that keeps what waits to be claimed, the name search, and sending with its refusals.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "testserver/GameState.h"
#include "testserver/Scenario.h"

namespace {

using nlohmann::json;
using testserver::PlayerState;
using testserver::Turn;

class MailStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        json mailbox = testserver::Scenario::load(testserver::Scenario::defaultFile()).mailbox;
        ASSERT_TRUE(mailbox.is_object());
        testserver::substituteScenarioBody(mailbox, std::nullopt);
        testserver::seedMail(s, mailbox, json{{"cid", 77}, {"name", "Steel"}, {"energy", 5}});
        s.gold2 = 10;
        s.maxEquipCount = 200;
    }
    std::vector<testserver::ScenarioMessage> ask(const std::string& request, const json& body) {
        const auto* handler = testserver::AreaHandlers::all().find(request);
        EXPECT_NE(handler, nullptr) << request;
        Turn turn{s, 1'000, {}};
        if (handler) (*handler)(body, turn);
        return turn.out;
    }
    static std::vector<std::string> names(const std::vector<testserver::ScenarioMessage>& out) {
        std::vector<std::string> n;
        for (const auto& m : out) n.push_back(m.message);
        return n;
    }
    const json* mail(std::int64_t id) const {
        for (const json& m : s.mail.mails)
            if (m["mailId"] == id) return &m;
        return nullptr;
    }
    PlayerState s;
};

TEST_F(MailStateTest, ListsComeAfterTheCountsThatChanged) {
    const auto out = ask("C2S_MAIL_GET_LIST", {{"value", 2}});
    ASSERT_EQ(names(out), (std::vector<std::string>{"S2C_MAIL_NUM_CHANGE", "S2C_MAIL_NUM_CHANGE", "S2C_MAIL_NUM_CHANGE",
                                                    "S2C_MAIL_LIST"}));
    EXPECT_EQ(out[0].body["unreadNum"], 0);  // the personal mail is read
    EXPECT_EQ(out[1].body["unreadNum"], 2);
    EXPECT_EQ(out[3].body["mailboxid"], 2);
    EXPECT_EQ(out[3].body["mailBriefs"].size(), 5u);
    const auto system = ask("C2S_MAIL_GET_LIST", {{"value", 3}});
    for (const json& b : system.back().body["mailBriefs"]) EXPECT_TRUE(b["hasReward"].get<bool>()) << b.dump();
    EXPECT_TRUE(ask("C2S_MAIL_GET_LIST", {{"value", 6}}).empty());

    // Counts told already are not told again: a screen that asks for its list on every count would otherwise
    // ask without end. A read mail changes its box's count, which goes ahead of the next list.
    EXPECT_EQ(names(ask("C2S_MAIL_GET_LIST", {{"value", 2}})), std::vector<std::string>{"S2C_MAIL_LIST"});
    ask("C2S_MAIL_GET_INFO", {{"value", "3001"}});
    EXPECT_EQ(names(ask("C2S_MAIL_GET_LIST", {{"value", 3}})), std::vector<std::string>{"S2C_MAIL_LIST"});
    s.mail.mails.push_back({{"mailId", 9999}, {"type", 1}, {"subtype", 0}, {"status", 0}, {"time", 5}});
    const auto after = ask("C2S_MAIL_GET_LIST", {{"value", 3}});
    ASSERT_EQ(names(after), (std::vector<std::string>{"S2C_MAIL_NUM_CHANGE", "S2C_MAIL_LIST"}));
    EXPECT_EQ(after[0].body["mailboxid"], 1);
}

TEST_F(MailStateTest, ReadingMarksReadAndAnAttachmentIsGrantedOnce) {
    auto out = ask("C2S_MAIL_GET_INFO", {{"value", "3001"}});
    EXPECT_EQ(names(out), (std::vector<std::string>{"S2C_MAIL_NUM_CHANGE", "S2C_MAIL_INFO"}));
    EXPECT_EQ((*mail(3001))["status"], 1);
    EXPECT_EQ(out[1].body["content"]["reward"]["gold"], 100);
    EXPECT_EQ(names(ask("C2S_MAIL_GET_INFO", {{"value", "3001"}})), (std::vector<std::string>{"S2C_MAIL_INFO"}));

    // 500 experience (a level-1 player leaves level 1 at 100 and level 2 at 400 more), 100 gold, three of item
    // 9001, equipment 1003, general 500003 and 5000 oil.
    const std::int64_t oil = s.oil;
    out = ask("C2S_MAIL_GET_REWARD", {{"value", "3001"}});
    EXPECT_EQ(names(out),
              (std::vector<std::string>{"S2C_ITEM_NUM_CHANGE", "S2C_EQUIP_ADD", "S2C_GENERAL_CARD_ADD",
                                        "S2C_GOLD2_CHANGE", "S2C_LEVELUP", "S2C_LEVELUP", "S2C_EXPERIENCE_CHANGE",
                                        "S2C_RESOURCE_CHANGED", "S2C_MAIL_GOTTEN"}));
    EXPECT_EQ(s.gold2, 110);
    EXPECT_EQ(s.oil, oil + 5000);
    EXPECT_EQ(s.level, 3);
    EXPECT_EQ(s.exp, 0);
    EXPECT_EQ(s.itemCount(9001), 3);
    ASSERT_EQ(s.equips.size(), 1u);
    EXPECT_EQ(s.equips[0].id, 1003);
    ASSERT_EQ(s.generalCards.size(), 1u);
    EXPECT_EQ(s.generalCards[0].staticId, 500003);
    EXPECT_EQ(out[2].body["instId"], s.generalCards[0].instId);
    EXPECT_TRUE(ask("C2S_MAIL_GET_REWARD", {{"value", "3001"}}).empty());
    EXPECT_EQ(s.gold2, 110);
    EXPECT_TRUE(ask("C2S_MAIL_GET_REWARD", {{"value", "1002"}}).empty());  // nothing attached
    EXPECT_TRUE(ask("C2S_MAIL_GET_INFO", {{"value", "9"}}).empty());
}

TEST_F(MailStateTest, EnergyGoesToTheArmyAndAFullStorageKeepsTheAttachment) {
    s.army.energy = 80;
    ask("C2S_MAIL_GET_REWARD", {{"value", "3003"}});  // 10 energy and 20 diamond
    EXPECT_EQ(s.army.energy, 90);
    EXPECT_EQ(s.diamond, 20);
    // What was granted goes into the next enter-game record.
    json record;
    s.applyTo(record);
    EXPECT_EQ(record["energy"], 90);

    s.maxEquipCount = 0;  // the mail with equipment waits until there is room
    EXPECT_TRUE(ask("C2S_MAIL_GET_REWARD", {{"value", "3001"}}).empty());
    EXPECT_EQ((*mail(3001))["status"], 0);
    EXPECT_EQ(s.gold2, 10);
}

TEST_F(MailStateTest, TheCountsFollowEveryEnterGame) {
    for (int session = 0; session < 2; ++session) {  // a new session is told every count again
        testserver::Turn turn{s, 1'000, {}};
        testserver::AreaHandlers::all().enteredGame(turn);
        // The counts come first; what other areas send after the record follows them.
        ASSERT_GE(turn.out.size(), 3u);
        turn.out.resize(3);
        ASSERT_EQ(names(turn.out),
                  (std::vector<std::string>{"S2C_MAIL_NUM_CHANGE", "S2C_MAIL_NUM_CHANGE", "S2C_MAIL_NUM_CHANGE"}));
        EXPECT_EQ(turn.out[1].body, (json{{"mailboxid", 2}, {"totalNum", 5}, {"unreadNum", 2}}));
    }
}

TEST_F(MailStateTest, DeletingKeepsWhatWaitsToBeClaimed) {
    EXPECT_TRUE(ask("C2S_MAIL_REMOVE", {{"value", "3003"}}).empty());
    auto out = ask("C2S_MAIL_BATCH_REMOVE", {{"values", {2, 19}}});
    EXPECT_EQ(names(out), (std::vector<std::string>{"S2C_MAIL_REMOVE", "S2C_MAIL_NUM_CHANGE"}));
    EXPECT_EQ(mail(3002), nullptr);  // claimed already
    EXPECT_NE(mail(3001), nullptr);
    EXPECT_NE(mail(3003), nullptr);
    out = ask("C2S_MAIL_REMOVE", {{"value", "2004"}});
    EXPECT_EQ(out[0].message, "S2C_MAIL_REMOVE");
    EXPECT_EQ(mail(2004), nullptr);
}

TEST_F(MailStateTest, SearchAndSend) {
    auto found = [&](const std::string& name, bool exact) {
        std::vector<std::string> out;
        const auto reply = ask("C2S_SEARCH_PLAYER_BY_NAME", {{"name", name}, {"isExactMatch", exact}});
        for (const json& p : reply.at(0).body["players"]) out.push_back(p["name"]);
        return out;
    };
    EXPECT_EQ(found("Mira", true), std::vector<std::string>{"Mira"});
    EXPECT_TRUE(found("mira", true).empty());
    EXPECT_EQ(found("Steel", true), std::vector<std::string>{"Steel"});
    EXPECT_EQ(found("e", false), (std::vector<std::string>{"Steel", "Kestrel"}));

    EXPECT_TRUE(ask("C2S_SEND_MAIL", {{"receipts", {20004, 1}}}).empty());  // nobody is 1
    EXPECT_TRUE(ask("C2S_SEND_MAIL", {{"receipts", {77, 77, 77, 77, 77, 77, 77}}}).empty());
    EXPECT_TRUE(s.mail.sent.empty());
    const auto before = s.mail.mails.size();
    const auto out = ask("C2S_SEND_MAIL", {{"title", "Hi"}, {"description", "Text"}, {"receipts", {20004, 77}}});
    EXPECT_EQ(names(out), std::vector<std::string>{"S2C_MAIL_NUM_CHANGE"});
    ASSERT_EQ(s.mail.mails.size(), before + 1);
    const json& mine = s.mail.mails.back();
    EXPECT_EQ(mine["type"], 12);
    EXPECT_EQ(mine["content"]["report"]["userSenderInfo"]["senderName"], "Steel");
    EXPECT_EQ(s.mail.delivered.at(20004).size(), 1u);
}

// A scenario's report is replayed by the battle it tells of: the kinds of tanks each side lost fight, the
// generals it names lead, and the winner is the one its result names (the owner's side: the attacker of an
// attack report, the defender of a defence report).
TEST_F(MailStateTest, AScenarioReportReplaysTheBattleItTellsOf) {
    struct Case {
        std::int64_t id;
        const char* kind;
        int winner;  // 0 the attacker, 1 the defender
    };
    for (const Case& c : {Case{2001, "mapBattleReport", 0}, Case{2003, "mapBattleReport", 1},
                          Case{4001, "pvpBattleReport", 0}, Case{4002, "pvpBattleReport", 0}}) {
        SCOPED_TRACE(c.id);
        const json& r = (*mail(c.id))["content"]["report"][c.kind];
        const json& battle = r["battleResult"];
        EXPECT_EQ(battle.value("winner", 0), c.winner);
        std::set<int> sideA, lostA;
        for (const json& f : battle["fighters"])
            if (f.value("id", 0) < 6) sideA.insert(f["tankId"].get<int>());
        for (const json& u : r["attackerLostUnits"]) lostA.insert(u["tankInfo"]["id"].get<int>());
        EXPECT_EQ(sideA, lostA);
        if (r.contains("attackerGeneralCard")) {
            EXPECT_EQ(battle["leftSideGeneral"]["staticId"], r["attackerGeneralCard"]["staticId"]);
        }
        EXPECT_NO_THROW(testserver::encodeScenarioMessage(
            {"S2C_MAIL_INFO", ask("C2S_MAIL_GET_INFO", {{"value", c.id}}).back().body}, std::nullopt));
    }
}

// Skill points of an attachment come as skill books, which the commander's skills are raised with; silver and
// rank experience are kept too.
TEST_F(MailStateTest, SkillPointsSilverAndRankExperienceOfAnAttachmentAreGranted) {
    s.mail.mails.push_back({{"mailId", 9901},
                            {"type", 2},
                            {"status", 0},
                            {"time", 1},
                            {"content",
                             {{"reward",
                               {{"items",
                                 {{{"type", 7}, {"id", 0}, {"num", 3}},
                                  {{"type", 3}, {"id", 0}, {"num", 40}},
                                  {{"type", 5}, {"id", 0}, {"num", 25}}}}}}}}});
    s.setItemCount(9104, 2);
    const auto out = ask("C2S_MAIL_GET_REWARD", {{"value", 9901}});
    EXPECT_EQ(s.itemCount(9104), 5);
    EXPECT_EQ(s.silver, 40);
    EXPECT_EQ(s.commander.rankExp, 25);
    EXPECT_EQ(names(out).back(), "S2C_MAIL_GOTTEN");
}

TEST_F(MailStateTest, SharedReportsAreHandedOutByTheirIds) {
    // The scenario's reports carry the sample battle, as a map report and a ladder report.
    for (std::int64_t id : {2001, 4001}) {
        const json& report = (*mail(id))["content"]["report"];
        const json& r = report.contains("mapBattleReport") ? report["mapBattleReport"] : report["pvpBattleReport"];
        EXPECT_TRUE(r["battleResult"].contains("fighters")) << id;
    }
    // Not shared yet: nobody can fetch it. Plain mails are no reports to share.
    EXPECT_TRUE(ask("C2S_GET_SHARED_MAIL_REPORT", {{"value", "2001"}}).empty());
    EXPECT_TRUE(ask("C2S_SHARE_MAIL_REPORT", {{"value", "1001"}}).empty());
    EXPECT_TRUE(ask("C2S_SHARE_MAIL_REPORT", {{"value", "9"}}).empty());
    auto out = ask("C2S_SHARE_MAIL_REPORT", {{"value", "2001"}});
    ASSERT_EQ(names(out), (std::vector<std::string>{"S2C_MAIL_REPORT_SHARED"}));
    EXPECT_EQ(out[0].body["value"], 2001);
    out = ask("C2S_GET_SHARED_MAIL_REPORT", {{"value", "2001"}});
    ASSERT_EQ(names(out), (std::vector<std::string>{"S2C_SHARED_MAIL_REPORT_INFO"}));
    EXPECT_EQ(out[0].body["content"]["report"]["mapBattleReport"]["defenderName"], "Kestrel");
    // Another player's shared report from the scenario.
    out = ask("C2S_GET_SHARED_MAIL_REPORT", {{"value", "8801"}});
    ASSERT_EQ(names(out), (std::vector<std::string>{"S2C_SHARED_MAIL_REPORT_INFO"}));
    EXPECT_EQ(out[0].body["content"]["report"]["mapBattleReport"]["attackerName"], "Dravik");
    EXPECT_TRUE(out[0].body["content"]["report"]["mapBattleReport"]["battleResult"].is_object());
    // A deleted report is gone for everybody.
    ask("C2S_MAIL_REMOVE", {{"value", "2001"}});
    EXPECT_TRUE(ask("C2S_GET_SHARED_MAIL_REPORT", {{"value", "2001"}}).empty());
}

}  // namespace
