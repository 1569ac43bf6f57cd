/*
 * Checks the chat text format in both directions, and what is built on it. A typed line becomes
 * text and face elements, a message goes to JSON and back, and text that cannot be read gives a
 * placeholder; link targets, shares, recruiting posts and rich text follow from the elements. The
 * hooks are shared by the whole process: the fixture replaces them to record reports, talks and
 * shared mails. A test that calls resetHooks loses these recorders and must install again the ones
 * it needs.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "src/core/app/ChatHelper.h"
#include "src/core/tools/ProcessReset.h"
#include "src/core/app/TextTable.h"
#include "src/core/data/GConfig.h"
#include "engine/platform/FileUtils.h"
#include "support/TempDir.h"

using namespace korvane;
using namespace korvane::ChatHelper;
using nlohmann::json;

namespace {

// Every case starts with default hooks except that reports, talks and share reports are recorded, and the
// sender is VIP 3 with head 4.
class ChatHelperTest : public ::testing::Test {
protected:
    // One line handed to the talk hook. The text is kept parsed, so comparisons do not depend on
    // the order of its keys.
    struct Talk {
        int channel;
        json msg;
        int target;
    };

    void SetUp() override {
        resetHooks();
        hooks().logInformation2Server = [this](const std::string& m) { reports.push_back(m); };
        hooks().sender = [] { return Sender{3, 4}; };
        hooks().sendC2STalk = [this](int channel, const std::string& text, int target) {
            // The parse throws on malformed text, so a talk that is no valid JSON fails the test
            // here.
            talks.push_back({channel, json::parse(text), target});
            order.push_back("talk");
        };
        hooks().sendC2SShareMailReport = [this](std::int64_t id) {
            sharedMails.push_back(id);
            order.push_back("share");
        };
    }
    // The hooks capture this and would outlive the fixture, so they are dropped with the rest of
    // the process state.
    void TearDown() override { korvane::resetProcess(); }

    // An absent text gives no message and would make value() throw; unreadable text does give one,
    // the placeholder.
    static ChatMessage decode(std::string_view text) { return jsonToTable(text).value(); }
    // The body of a sent line as (type, str or faceId) pairs.
    static std::vector<std::pair<int, std::string>> split(std::string_view line) {
        std::vector<std::pair<int, std::string>> out;
        for (const auto& e : decode(handleSendMsg(line)).msg) {
            out.emplace_back(e.type, e.type == Face ? e.faceId : e.str);
        }
        return out;
    }

    std::vector<std::string> reports;
    std::vector<Talk> talks;
    std::vector<std::int64_t> sharedMails;
    // Written by both the talk and the share hook, which makes their order relative to each other
    // visible.
    std::vector<std::string> order;
};

using Pieces = std::vector<std::pair<int, std::string>>;

TEST_F(ChatHelperTest, TypedLineSplitsIntoTextAndFaces) {
    // A "#" that begins no known face stays in the text and does not split it: "a #1 b#" is one
    // piece. In "#莫言##笑" the first "#" after the face is such a leftover and becomes a text of its
    // own, and the second begins the next face. Spaces beside a face are kept.
    const std::vector<std::tuple<std::string, Pieces>> cases = {
        {"#笑hi #哭", {{Face, "#笑"}, {Text, "hi "}, {Face, "#哭"}}},
        {"#笑#笑", {{Face, "#笑"}, {Face, "#笑"}}},
        {"go #呲牙 now", {{Text, "go "}, {Face, "#呲牙"}, {Text, " now"}}},
        {"well #坏笑", {{Text, "well "}, {Face, "#坏笑"}}},
        {"a #1 b#", {{Text, "a #1 b#"}}},
        {"#欺诈x#莫言##笑", {{Face, "#欺诈"}, {Text, "x"}, {Face, "#莫言"}, {Text, "#"}, {Face, "#笑"}}},
        {"plain text", {{Text, "plain text"}}},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(split(line), expected) << line;

    ChatMessage m = decode(handleSendMsg("hi"));
    EXPECT_EQ(m.vip, 3);
    EXPECT_EQ(m.icon, 4);
}

TEST_F(ChatHelperTest, FaceTablesAgree) {
    ASSERT_EQ(faceNames().size(), 21u);
    EXPECT_EQ(faceNames()[0].token, "#笑");
    EXPECT_EQ(faceNames()[0].button, "btnxiao");
    EXPECT_EQ(faceImgs("#欺诈"), "face_9.png");
    EXPECT_EQ(faceImgs("#呲牙"), "face_16.png");
    EXPECT_FALSE(faceImgs("#无"));
    // No token is the beginning of another, so a split never depends on table order.
    for (const auto& a : faceNames()) {
        for (const auto& b : faceNames()) {
            // Compared by address and not by token, so a token entered twice would still be
            // caught.
            if (&a != &b) {
                EXPECT_FALSE(b.token.starts_with(a.token)) << a.token << " " << b.token;
            }
        }
    }
}

TEST_F(ChatHelperTest, MessageRoundTripsThroughItsJsonText) {
    ChatMessage m = chatMsgCreate();
    chatMsgInsertMsg(&m, "say \"hi\"\n\tC:\\path a/b");
    chatMsgInsertFace(&m, "#哭");
    chatMsgInsertLinkToPlayer(&m, "Kim", {{"playerid", 77}});
    // This is 2^53 + 1, the first whole number a double cannot hold. It comes back unchanged only
    // if ids stay integers all the way.
    chatMsgInsertLinkToLayer(&m, "report", {{"mail", 9007199254740993LL}});
    chatMsgInsertLinkToLayer(&m, "tank", {{"plane", 12}, {"attrInc", {1.5, 2, 3, 4, 5, 6, 7, 8, 9}}});
    chatMsgInsertLinkToLayer(&m, "general", {{"general", 500005}});
    chatMsgInsertLinkToLayer(&m, "legion", {{"guildWanted", 8}});

    std::string text = tableToJson(m);
    json j = json::parse(text);
    EXPECT_EQ(j["vip"], 3);
    EXPECT_EQ(j["icon"], 4);
    // An element writes just the fields of its kind: a face has no str, a link has no faceId.
    EXPECT_EQ(j["msg"][1], (json{{"type", 1}, {"faceId", "#哭"}}));
    EXPECT_EQ(j["msg"][2], (json{{"type", 2}, {"str", "Kim"}, {"info", {{"playerid", 77}}}}));

    EXPECT_EQ(decode(text), m);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(jsonToBody(tableToJson(m.msg)), m.msg);

    // Absent input gives absent output in both directions, without a placeholder or a report.
    EXPECT_FALSE(jsonToTable(std::nullopt));
    EXPECT_FALSE(tableToJson(std::optional<ChatMessage>{}));
    EXPECT_EQ(tableToJson(jsonToTable(text)), text);
}

TEST_F(ChatHelperTest, InsertsWithoutMessageDoNothingAndBrokenUtf8StaysReadable) {
    chatMsgInsertMsg(nullptr, "x");
    chatMsgInsertFace(nullptr, "#笑");
    chatMsgInsertLinkToPlayer(nullptr, "x", {});
    chatMsgInsertLinkToLayer(nullptr, "x", {});

    ChatMessage m = chatMsgCreate();
    // The length 4 takes "ab" and two bytes of a character that needs three.
    chatMsgInsertMsg(&m, std::string("ab\xE7\xAC", 4));  // cut inside a character
    ChatMessage back = decode(tableToJson(m));
    // The decoded message equals the one before writing, so the broken bytes were already replaced
    // on insertion, by the replacement character U+FFFD, and not on the way through JSON.
    EXPECT_EQ(back, m);
    EXPECT_EQ(back.msg.at(0).str, "ab\xEF\xBF\xBD");
}

TEST_F(ChatHelperTest, UnreadableTextGivesThePlaceholderAndOneReportPerKind) {
    // The third text lacks its closing brace; the last three are valid JSON but no chat message.
    // To the caller all of them look alike.
    const std::vector<std::string> bad = {
        "",
        "not json",
        R"({"vip":1,"icon":2,"msg":[{"type":0,"str":"a"}])",
        "[1,2]",
        R"({"vip":1,"msg":5})",
        R"("just text")",
    };
    for (const auto& text : bad) {
        resetHooks();  // forgets the kinds reported
        // The reset has also removed the recorder, so it is installed again before the text is
        // decoded.
        hooks().logInformation2Server = [this](const std::string& m) { reports.push_back(m); };
        reports.clear();
        EXPECT_EQ(decode(text), placeholderMessage()) << text;
        ASSERT_EQ(reports.size(), 1u) << text;
        EXPECT_EQ(reports[0], "can not decode json:" + text);
    }
    ChatMessage p = placeholderMessage();
    EXPECT_EQ(p.vip, 0);
    EXPECT_EQ(p.icon, 0);
    ASSERT_EQ(p.msg.size(), 1u);
    EXPECT_EQ(p.msg[0].type, Text);
    EXPECT_EQ(p.msg[0].str, "*****");

    // A flood of such lines posts one report per kind: not JSON, or JSON that is no chat message (and the
    // same two for bodies).
    resetHooks();
    hooks().logInformation2Server = [this](const std::string& m) { reports.push_back(m); };
    reports.clear();
    // 1200 unreadable texts go in, four per round. Two reasons for messages and two for bodies
    // leave four reports, each quoting the text of round 0, the first of its kind.
    for (int i = 0; i < 300; ++i) {
        decode("oops " + std::to_string(i));
        decode(R"({"line":)" + std::to_string(i) + "}");
        EXPECT_EQ(jsonToBody("[" + std::to_string(i)), placeholderMessage().msg);
        EXPECT_EQ(jsonToBody(R"({"line":)" + std::to_string(i) + "}"), placeholderMessage().msg);
    }
    EXPECT_EQ(reports, (std::vector<std::string>{"can not decode json:oops 0", R"(can not decode json:{"line":0})",
                                                 "can not decode json:[0", R"(can not decode json:{"line":0})"}));
}

// A deep text must be refused before a tree is built: copying or writing one recurses per level.
TEST_F(ChatHelperTest, DeepOrLongTextIsRefusedWithALogLineAndThePlaceholder) {
    std::string deep = R"({"vip":0,"icon":1,"msg":[{"type":0,"str":"a","info":)";
    for (int i = 0; i < 30000; ++i) deep += "[";
    for (int i = 0; i < 30000; ++i) deep += "]";
    deep += "}]}";
    // Valid and flat, but the filling alone has the full permitted length, so the wrapper around
    // it takes the text over the limit.
    const std::string longText = R"({"vip":0,"icon":1,"msg":[{"type":0,"str":")" + std::string(kMaxChatTextBytes, 'x') +
                                 R"("}]})";
    // 201 brackets opened and closed are just 402 bytes: this one is refused for its depth.
    const std::string deepButShort = "[" + std::string(200, '[') + std::string(201, ']');
    for (const auto& text : {deep, longText, deepButShort}) {
        engine::LogCapture log;
        reports.clear();
        EXPECT_TRUE(refusedChatText(text).has_value());
        EXPECT_EQ(decode(text), placeholderMessage());
        EXPECT_EQ(jsonToBody(text), placeholderMessage().msg);
        EXPECT_TRUE(log.contains("chat: text refused"));
        // A refusal is written to the log and not reported to the server, unlike text that merely
        // fails to parse.
        EXPECT_TRUE(reports.empty());
    }
    // An ordinary line of 2000 characters stays within both limits, its JSON wrapper included.
    EXPECT_FALSE(refusedChatText(handleSendMsg(std::string(2000, 'y'))).has_value());
}

TEST_F(ChatHelperTest, DefaultReporterWritesALogLine) {
    // Puts back the default reporter in place of the recording one from SetUp.
    resetHooks();
    engine::LogCapture log;
    decode("{broken");
    EXPECT_TRUE(log.contains("can not decode json:{broken"));
}

TEST_F(ChatHelperTest, TextIsReadAsReceivedBeforeTheBackslashRule) {
    // A quote, a line break and a backslash survive: the text is valid as it came.
    ChatMessage sent = chatMsgCreate();
    chatMsgInsertMsg(&sent, "he said \"go\"\nC:\\x");
    EXPECT_EQ(decode(tableToJson(sent)).msg.at(0).str, "he said \"go\"\nC:\\x");

    // An older writer escaped the whole text once more; only the backslash rule reads it.
    std::string escaped =
        R"({\"vip\":2,\"icon\":5,\"msg\":[{\"type\":0,\"str\":\"hello\"},{\"type\":1,\"faceId\":\"#笑\"}]})";
    ChatMessage m = decode(escaped);
    EXPECT_EQ(m.vip, 2);
    EXPECT_EQ(m.icon, 5);
    ASSERT_EQ(m.msg.size(), 2u);
    EXPECT_EQ(m.msg[0].str, "hello");
    EXPECT_EQ(m.msg[1].faceId, "#笑");
    // The first reading failed, but the second one succeeded, so nothing is reported.
    EXPECT_TRUE(reports.empty());

    EXPECT_EQ(jsonToBody(R"([{\"type\":0,\"str\":\"b\"}])").at(0).str, "b");
    // The text is [{"type":0,"str":"b\""}] and valid as it stands. Removing backslashes first
    // would end the string after the b and break it.
    EXPECT_EQ(jsonToBody("[{\"type\":0,\"str\":\"b\\\"\"}]").at(0).str, "b\"");
}

TEST_F(ChatHelperTest, PeerIconIsAHeadOnlyWhenAWholeNumberInRange) {
    // Heads run from 0 to 9. 4.0 counts as the whole number 4, while 2.5, strings, booleans and
    // arrays fall back to 0. The last number is 2^64 - 1, which would turn into -1 if it were
    // forced into a signed type.
    const std::vector<std::pair<std::string, int>> cases = {
        {"0", 0},   {"3", 3},     {"9", 9},    {"4.0", 4},  {"10", 0},  {"-1", 0},    {"305", 0},
        {"2.5", 0}, {"\"3\"", 0}, {"null", 0}, {"true", 0}, {"[1]", 0}, {"1e300", 0}, {"18446744073709551615", 0},
    };
    for (const auto& [icon, head] : cases)
        EXPECT_EQ(decode(R"({"vip":1,"icon":)" + icon + R"(,"msg":[]})").icon, head) << icon;
    EXPECT_EQ(decode(R"({"msg":[]})").icon, kDefaultHead);
    EXPECT_TRUE(reports.empty());
}

TEST_F(ChatHelperTest, ElementsThatAreNotElementsAreDroppedOthersKept) {
    ChatMessage m = decode(R"({"vip":"x","icon":1,"msg":[7,{"str":"no type"},{"type":"0","str":"t"},
        {"type":0,"str":5},{"type":4,"str":"later kind"},{"type":3,"str":"l","info":"mail"},{"type":0,"str":"ok"}]})");
    EXPECT_EQ(m.vip, 0);
    // Of seven entries three go: the 7 is no object, one has no type and one has its type as a
    // string. A number where str belongs leaves an empty text, an unknown type 4 is kept, and an
    // info that is no object becomes null.
    ASSERT_EQ(m.msg.size(), 4u);
    EXPECT_EQ(m.msg[0], (ChatElement{Text, "", "", {}}));
    EXPECT_EQ(m.msg[1].type, 4);
    EXPECT_TRUE(m.msg[2].info.is_null());
    EXPECT_EQ(m.msg[3].str, "ok");
}

TEST_F(ChatHelperTest, LinkTargetsFollowTheKeyOrder) {
    using K = LinkTarget::Kind;
    // In a screen link mail goes before general and general before guildWanted, and the first of
    // these present decides. {"mail":"3","general":2} therefore gives no link: the unusable mail
    // does not let general take over. A playerid counts in a player link alone.
    const std::vector<std::tuple<int, json, K, std::int64_t>> cases = {
        {PlayerLink, {{"playerid", 77}}, K::Player, 77},
        {ScreenLink, {{"guildWanted", 1}, {"general", 2}, {"mail", 3}}, K::Mail, 3},
        {ScreenLink, {{"guildWanted", 1}, {"general", 2}}, K::General, 2},
        {ScreenLink, {{"guildWanted", 1}}, K::GuildWanted, 1},
        {ScreenLink, {{"plane", 101}}, K::Plane, 101},
        {ScreenLink, {{"plane", 40}}, K::None, 0},  // no tank of that id
        {ScreenLink, {{"mail", "3"}, {"general", 2}}, K::None, 0},
        {ScreenLink, {{"playerid", 77}}, K::None, 0},
        {PlayerLink, {{"mail", 3}}, K::None, 0},
        {Text, {{"mail", 3}}, K::None, 0},
    };
    // Tank links are checked against the tank table.
    const std::string res = (testsupport::sourceDir() / "res").string();
    engine::FileUtils::instance().setSearchPaths({res + "/configEN/", res + "/"});
    // The tables must be loaded from the paths just set before the loop runs, or tank 101 would
    // not be found.
    GConfig::reset();
    GConfig::_init();
    for (const auto& [type, info, kind, id] : cases) {
        LinkTarget t = linkTarget(ChatElement{type, "x", "", info});
        EXPECT_EQ(t.kind, kind) << info.dump();
        EXPECT_EQ(t.id, id) << info.dump();
    }

    LinkTarget tank = linkTarget({ScreenLink, "t", "", {{"plane", 101}, {"attrInc", {1, 2, 3, 4, 5, 6, 7, 8, 9.5}}}});
    ASSERT_TRUE(tank.attrInc);
    EXPECT_EQ((*tank.attrInc)[8], 9.5);
    // A shorter list leaves the rest at none; anything but at most nine numbers gives no link at all.
    LinkTarget shorter = linkTarget({ScreenLink, "t", "", {{"plane", 101}, {"attrInc", {1, 2}}}});
    ASSERT_TRUE(shorter.attrInc);
    EXPECT_EQ(*shorter.attrInc, (TankBonuses{1, 2, 0, 0, 0, 0, 0, 0, 0}));
    // A non-number in last place, ten numbers, a string and an object. Each costs the link itself
    // and not just its bonuses.
    for (const json& bad : {json::array({1, 2, 3, 4, 5, 6, 7, 8, "x"}), json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
                            json("12"), json::object({{"a", 1}})}) {
        const LinkTarget t = linkTarget({ScreenLink, "t", "", {{"plane", 101}, {"attrInc", bad}}});
        EXPECT_EQ(t.kind, LinkTarget::Kind::None) << bad.dump();
        EXPECT_FALSE(t.attrInc) << bad.dump();
    }
    GConfig::reset();
}

TEST_F(ChatHelperTest, SharesPostOneScreenLinkWithoutTarget) {
    shareMailToWorld(900, "Battle report");
    shareMailToGuild(901, "Help!");
    shareGeneralToWorld(500005, "My general");
    shareGeneralToGuild(500006, "Our general");
    sharePlane2World(12, "Tank");
    sharePlane2Guild(13, "Tank+", TankBonuses{1, 2, 3, 4, 5, 6, 7, 8, 9});

    EXPECT_EQ(sharedMails, (std::vector<std::int64_t>{900, 901}));
    // A mail report is shared before the line that links to it is posted. Generals and tanks go
    // out as a talk alone, hence four talks at the end.
    EXPECT_EQ(order, (std::vector<std::string>{"share", "talk", "share", "talk", "talk", "talk", "talk", "talk"}));
    ASSERT_EQ(talks.size(), 6u);
    // Channel 0 is the world and 1 the guild. The first tank was shared without bonuses and
    // carries no attrInc at all, rather than nine zeros.
    const std::vector<std::tuple<int, json, std::string>> expected = {
        {0, {{"mail", 900}}, "Battle report"},
        {1, {{"mail", 901}}, "Help!"},
        {0, {{"general", 500005}}, "My general"},
        {1, {{"general", 500006}}, "Our general"},
        {0, {{"plane", 12}}, "Tank"},
        {1, {{"plane", 13}, {"attrInc", {1, 2, 3, 4, 5, 6, 7, 8, 9}}}, "Tank+"},
    };
    for (std::size_t i = 0; i < talks.size(); ++i) {
        const auto& [channel, info, text] = expected[i];
        EXPECT_EQ(talks[i].channel, channel);
        EXPECT_EQ(talks[i].target, 0);
        EXPECT_EQ(talks[i].msg["vip"], 3);
        EXPECT_EQ(talks[i].msg["icon"], 4);
        EXPECT_EQ(talks[i].msg["msg"], json::array({{{"type", 3}, {"str", text}, {"info", info}}})) << i;
    }
}

TEST_F(ChatHelperTest, RecruitingPostNeedsALegionAndItsName) {
    // The test brings its own text 9757, so the expected line does not depend on the shipped
    // wording.
    ASSERT_TRUE(
        TextTables::loadFromText("en", R"({"language":"en","texts":{"9757":"Legion %s is recruiting."}})", "test"));
    sendGuildWanted();  // default: no legion
    // Id 0 counts as no legion, even with a name beside it.
    hooks().ownGuild = [] { return OwnLegion{0, "Zero"}; };
    sendGuildWanted();
    EXPECT_TRUE(talks.empty());

    engine::LogCapture log;
    // A legion whose name is not known sends nothing either, but leaves a log line.
    hooks().ownGuild = [] { return OwnLegion{8, std::nullopt}; };
    sendGuildWanted();
    EXPECT_TRUE(talks.empty());
    EXPECT_TRUE(log.contains("recruiting post not sent"));

    // The %d in the name must come out as written: the name fills the %s and is not itself read as
    // a format.
    hooks().ownGuild = [] { return OwnLegion{8, "Iron %d Wolves"}; };
    sendGuildWanted();
    ASSERT_EQ(talks.size(), 1u);
    EXPECT_EQ(talks[0].channel, 0);
    EXPECT_EQ(talks[0].target, 0);
    EXPECT_EQ(
        talks[0].msg["msg"],
        json::array({{{"type", 3}, {"str", "Legion Iron %d Wolves is recruiting."}, {"info", {{"guildWanted", 8}}}}}));
}

TEST_F(ChatHelperTest, RichTextDescribesEveryKnownElementAndListsLinks) {
    ChatMessage m = chatMsgCreate();
    chatMsgInsertMsg(&m, "hi ");
    chatMsgInsertFace(&m, "#哭");
    chatMsgInsertFace(&m, "#无");
    chatMsgInsertLinkToPlayer(&m, "Kim", {{"playerid", 77}});
    // A kind this code does not know. Like the face "#无", which has no image, it gives no piece,
    // so six elements make four pieces.
    m.msg.push_back({7, "future", "", {}});
    chatMsgInsertLinkToLayer(&m, "report", {{"mail", 1}});

    ChatRichText rt = createChatRichText(tableToJson(m.msg));
    using K = RichPiece::Kind;
    ASSERT_EQ(rt.pieces.size(), 4u);
    EXPECT_EQ(rt.pieces[0].kind, K::Label);
    EXPECT_EQ(rt.pieces[0].text, "hi ");
    EXPECT_EQ(rt.pieces[0].font, "Helvetica");
    EXPECT_EQ(rt.pieces[0].fontSize, 24);
    EXPECT_EQ(rt.pieces[0].color, CLR::WHITE);
    EXPECT_EQ(rt.pieces[0].maxWidth, 450);
    EXPECT_EQ(rt.pieces[1].kind, K::Image);
    EXPECT_EQ(rt.pieces[1].image, "face_10.png");
    EXPECT_EQ(rt.pieces[2].kind, K::Link);
    EXPECT_EQ(rt.pieces[2].color, CLR::BLUE);
    EXPECT_FLOAT_EQ(rt.pieces[2].underlineHeight, 1.6f);
    EXPECT_EQ(rt.pieces[2].wrapWidth, 0);
    EXPECT_EQ(rt.pieces[3].color, CLR::GREEN);
    EXPECT_EQ(rt.pieces[3].wrapWidth, 500);

    ASSERT_EQ(rt.links.size(), 2u);
    // btn is an index into the pieces and not into the message: the player link is element 3 but
    // piece 2, because the unknown face was left out. The link carries its element with it, so a
    // tap needs no lookup in the message.
    EXPECT_EQ(rt.links[0].btn, 2u);
    EXPECT_EQ(rt.links[0].msg, m.msg[3]);
    EXPECT_EQ(rt.links[1].btn, 3u);
    EXPECT_EQ(rt.links[1].msg, m.msg[5]);

    // A cut-off body becomes the placeholder as one white label without links, and is reported
    // once.
    ChatRichText broken = createChatRichText(std::string_view("[{\"type\":0,"));
    ASSERT_EQ(broken.pieces.size(), 1u);
    EXPECT_EQ(broken.pieces[0].text, "*****");
    EXPECT_EQ(broken.pieces[0].color, CLR::WHITE);
    EXPECT_TRUE(broken.links.empty());
    EXPECT_EQ(reports.size(), 1u);
}

}  // namespace
