/*
 * Drives an in-process test server from outside and checks both what it answers and what it
 * recorded. The account tests post forms over HTTP, where a sign-in yields a passport and a token
 * and the two together buy a session that names the game server. The game tests take their session
 * straight from the server's account store, connect the client's own message module and pump it
 * until the expected messages are in. Those messages collect in arrival order, so checks by index
 * depend on the exact sequence the scenario sends. The remaining tests load or parse scenarios and
 * construct servers without a client.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "native/Msg.h"
#include "tests/native/Pump.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "testserver/TestServer.h"
#include "tests/support/TempDir.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// GoogleTest builds a new fixture for each test, so every test has its own server, and the
// accounts and recorded requests of one never show up in another.
class AccountServiceTest : public ::testing::Test {
protected:
    void SetUp() override { server.start(); }

    // Sends one form over a fresh connection. Refusals also come with HTTP status 200, so callers
    // must look for them in the body. A failed transfer marks the test as failed and returns a
    // JSON null, on which a lookup by key gives null again, so the caller's comparisons fail too.
    // Parsing has exceptions turned off, so a reply that is no JSON comes back as a discarded
    // value.
    json post(const std::string& path, const std::string& body) {
        httplib::Client client("127.0.0.1", server.http().port());
        auto res = client.Post(path.c_str(), body, "application/x-www-form-urlencoded");
        EXPECT_TRUE(res) << path;
        if (!res) return nullptr;
        EXPECT_EQ(res->status, 200);
        return json::parse(res->body, nullptr, false);
    }

    testserver::TestServer server;
    // Leads the sign-in bodies, so whatever is appended must begin with an ampersand.
    const std::string key = "key=0123456789ab";
};

TEST_F(AccountServiceTest, ServerListGivesBaseUrlsAndServers) {
    json reply = post("/services", "regionid=7");
    EXPECT_EQ(reply["result"], 0);
    const std::string base = server.http().baseUrl();
    EXPECT_EQ(reply["loginBaseUrl"], base + "/account/");
    EXPECT_EQ(reply["billingBaseUrl"], base + "/billing/");
    ASSERT_EQ(reply["services"].size(), 1u);
    EXPECT_EQ(reply["services"][0]["id"], 1);
    // The request log keeps the decoded form fields per path, oldest first.
    EXPECT_EQ(server.http().requests("/services").at(0).field("regionid"), "7");
}

TEST_F(AccountServiceTest, DeviceLoginThenSessionPointsAtTheGameServer) {
    json login = post("/account/fastlogin.php", key + "&deviceid=dev-42&channel=0");
    // The account routes answer with a status that is a string, while /session/get gives a numeric
    // result. A JSON string never equals a number, so the quotes matter.
    ASSERT_EQ(login["status"], "0");
    const std::string passport = login["user"]["userid"];
    // Signing in again with the same device id must find the account already made, not create a
    // second one.
    EXPECT_EQ(post("/account/fastlogin.php", key + "&deviceid=dev-42&channel=0")["user"]["userid"], passport);

    const std::string token = login["user"]["sessiontoken"];
    json session = post("/session/get", "passport=" + passport + "&serverid=1&auth=0&sessiontoken=" + token);
    EXPECT_EQ(session["result"], 0);
    EXPECT_EQ(session["serverip"], "127.0.0.1");
    // The port is read from the running game server, so the session has to follow wherever that
    // server listens.
    EXPECT_EQ(session["serverport"], server.game().port());
    EXPECT_TRUE(session.contains("expiretime"));
    const std::string id = session["sessionid"];
    // The id handed out over HTTP must lead back to the same account in the store that the game
    // server shares.
    EXPECT_EQ(server.accounts().findBySession(id)->passport, passport);

    const auto recorded = server.http().requests("/session/get").at(0);
    EXPECT_EQ(recorded.field("serverid"), "1");
    EXPECT_TRUE(recorded.has("sessiontoken"));
}

TEST_F(AccountServiceTest, RefusalsAndOwnAccounts) {
    struct Case {
        std::string path, body, status;
    };
    // The rows run in order against one server: the fourth registers Tank_(1), which makes the
    // fifth a taken name and gives the logins after it an account. A wrong key or an empty device
    // id yields -1; a name that is not accepted, a taken name or a wrong password yields -2. The
    // last row is refused but still recorded, and it is the request whose password is read after
    // the loop.
    const std::vector<Case> cases = {
        {"/account/fastlogin.php", "key=wrong&deviceid=d&channel=0", "-1"},
        {"/account/fastlogin.php", key + "&deviceid=&channel=0", "-1"},
        {"/account/register.php", key + "&username=bad-name&password=p&email=&channel=0", "-2"},
        {"/account/register.php", key + "&username=Tank_(1)&password=a%26b%3Dc%2B%25&email=m&channel=0", "0"},
        {"/account/register.php", key + "&username=Tank_(1)&password=other&email=&channel=0", "-2"},
        {"/account/login.php", key + "&username=Tank_(1)&password=wrong", "-2"},
        {"/account/login.php", key + "&username=Tank_(1)&password=a%26b%3Dc%2B%25", "0"},
        {"/account/login.php", "key=wrong&username=Tank_(1)&password=a%26b%3Dc%2B%25", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + "?" + c.body);
        EXPECT_EQ(post(c.path, c.body)["status"], c.status);
    }
    // The form decoding gives back what the player typed, ampersand, equals, plus and percent included.
    EXPECT_EQ(server.http().requests("/account/login.php").back().field("password"), "a&b=c+%");
    // A passport that never signed in, sent without a token, gets no session.
    json session = post("/session/get", "passport=nobody&serverid=1&auth=0&sessiontoken=");
    EXPECT_EQ(session["result"], -1);
    // A channel login brings its passport and token.
    EXPECT_EQ(post("/session/get", "passport=ch_77&serverid=1&auth=0&sessiontoken=tok")["result"], 0);
}

TEST_F(AccountServiceTest, ASessionIsGivenOnlyWithTheSignInsToken) {
    // The user object is copied out of the temporary reply; a reference to it would dangle once
    // the statement ends.
    json first = post("/account/fastlogin.php", key + "&deviceid=dev-a&channel=0")["user"];
    json second = post("/account/register.php", key + "&username=pilot&password=pw&email=&channel=0")["user"];
    const std::string passport = first["userid"], token = first["sessiontoken"];
    // Neither passports nor tokens follow from one another.
    EXPECT_NE(second["userid"], passport);
    // Passports are decimal strings, so they can be subtracted. A difference of 1 would mean they
    // are simply counted up, and one could be worked out from another.
    EXPECT_NE(std::stoll(second["userid"].get<std::string>()) - std::stoll(passport), 1);
    EXPECT_GE(token.size(), 32u);
    // Registering and a later login give the same token, so a second sign-in does not invalidate
    // the first.
    EXPECT_EQ(post("/account/login.php", key + "&username=pilot&password=pw")["user"]["sessiontoken"],
              second["sessiontoken"]);
    struct Case {
        std::string passport, token;
        int result;
    };
    // The two accepted pairs come last, so the refusals are tried before any session has been
    // opened for either passport. The shortened and the lengthened token show that the whole token
    // must match, not just a common beginning.
    const std::vector<Case> cases = {
        {passport, "", -1},                                 // the passport alone
        {passport, second["sessiontoken"], -1},             // another account's token
        {passport, token.substr(0, token.size() - 1), -1},  // nearly the token
        {passport, token + "x", -1},
        {"", token, -1},
        {passport, token, 0},
        {second["userid"], second["sessiontoken"], 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passport + " / " + c.token);
        json session = post("/session/get", "passport=" + c.passport + "&serverid=1&auth=0&sessiontoken=" + c.token);
        EXPECT_EQ(session["result"], c.result);
        // Ties the two together in both directions: a success carries a session id and a refusal
        // must not contain one.
        EXPECT_EQ(session.contains("sessionid"), c.result == 0);
    }
    // A channel passport is proven by the token it first came with, and by no other; a passport of the service's
    // own form that it never handed out gets nothing, whatever the token.
    EXPECT_EQ(post("/session/get", "passport=ch_9&serverid=1&auth=0&sessiontoken=sdk-1")["result"], 0);
    EXPECT_EQ(post("/session/get", "passport=ch_9&serverid=1&auth=0&sessiontoken=sdk-2")["result"], -1);
    // The token sent here is a valid one of the first account, so the refusal can only come from
    // the passport.
    EXPECT_EQ(post("/session/get", "passport=123456789012&serverid=1&auth=0&sessiontoken=" + token)["result"], -1);
}

TEST_F(AccountServiceTest, ErrorReportIsRecordedFieldByField) {
    httplib::Client client("127.0.0.1", server.http().port());
    auto res = client.Post("/crashreport/report.php", "key=k&appname=Korvane&errormsg=Cv.1%3Aboom&playerid=-1",
                           "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    const auto report = server.http().requests("/crashreport/report.php").at(0);
    // The %3A of the posted text arrives as a colon, so the log holds decoded values.
    EXPECT_EQ(report.field("errormsg"), "Cv.1:boom");
    EXPECT_EQ(report.field("playerid"), "-1");
    EXPECT_FALSE(report.has("extra"));
}

// Both servers check the address in their constructors, so a bad one throws before anything is
// started. The IPv6 loopback must pass as well as the IPv4 one.
TEST(TestServerTest, RefusesToBindBeyondLoopback) {
    testserver::Accounts accounts;
    EXPECT_THROW(testserver::GameServer(accounts, "0.0.0.0"), std::invalid_argument);
    testserver::AccountSettings settings;
    settings.bindAddress = "192.0.2.1";
    EXPECT_THROW(testserver::AccountService(accounts, settings), std::invalid_argument);
    EXPECT_NO_THROW(testserver::GameServer(accounts, "::1"));
}

// Each document has a single mistake: an unknown message, a server message used as a request, a
// client message used as a reply, an unknown action, a push without a message, and a template that
// does not exist. The error text must contain the offending word, so whoever writes a scenario can
// find the spot.
TEST(TestServerTest, ScenarioErrorsNameTheProblem) {
    struct Case {
        std::string doc, fragment;
    };
    for (const Case& c : std::vector<Case>{
             {R"({"requests": {"C2S_NOPE": []}})", "C2S_NOPE"},
             {R"({"requests": {"S2C_ACK": []}})", "S2C_ACK"},
             {R"({"requests": {"C2S_LOGIN": [{"reply": [{"message": "C2S_LOGIN"}]}]}})", "C2S_LOGIN"},
             {R"({"requests": {"C2S_LOGIN": [{"action": "explode"}]}})", "explode"},
             {R"({"push": [{"body": {}}]})", "message"},
             {R"({"push": [{"template": "missing"}]})", "missing"},
         }) {
        SCOPED_TRACE(c.doc);
        // EXPECT_THROW would not show the text, hence the try block. Only std::runtime_error is
        // caught; the JSON library's own exceptions are not derived from it and would fail the
        // test.
        try {
            testserver::Scenario::parse(json::parse(c.doc));
            ADD_FAILURE() << "parsed";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
    // A field the message type does not have is an error when the body is encoded, rather than
    // being dropped silently.
    testserver::ScenarioMessage wrongBody{"S2C_LEVELUP", {{"noSuchField", 1}}};
    EXPECT_THROW(testserver::encodeScenarioMessage(wrongBody, std::nullopt), std::runtime_error);
}

// The client module plays the default scenario: new device, character creation, enter game, re-login.
class DefaultScenarioTest : public ::testing::Test {
protected:
    // The handlers are in place before any test connects, so no event is missed. The login is sent
    // as soon as the connection is reported, with the value the session member has at that moment;
    // a test that wants another session must therefore set the member before connecting.
    void SetUp() override {
        server.start();
        msg.setPortalHandler([this](const std::string& command, const std::string&) {
            if (command != "ServerConnected") return;
            korvane::proto::LoginProto login;
            login.set_loginsession(session);
            msg.SendMessage(svr::C2S_LOGIN, login.SerializeAsString());
        });
        msg.setReceiveHandler([this](int id, std::string_view body) { got.emplace_back(id, std::string(body)); });
    }

    // Tests assert the result before they index the received messages, so a wait that fails ends
    // the test instead of reading past the end.
    bool pumpUntil(const std::function<bool()>& done) { return nettest::pumpUntil(msg, done); }

    // Opens a new session for the fixture's account directly in the store, skipping the HTTP
    // sign-in. The session is set before connecting because the login sent on connection uses it.
    // It can be called again after a disconnect, and then plays a second login of the same
    // account.
    void connect() {
        session = server.accounts().openSession(passport);
        msg.SetSessionId(session, "unused");
        msg.ConnectGameServer("127.0.0.1", server.game().port());
    }

    testserver::TestServer server;
    native::Msg msg;
    // Initialised from the server's account store, so the server has to be declared above it. This
    // happens during construction, before SetUp starts the server.
    std::string passport = server.accounts().deviceLogin("device-7").passport;
    std::string session;
    // Message id and serialised body in arrival order. The bodies are copied into strings, so they
    // stay readable after the handler returns.
    std::vector<std::pair<int, std::string>> got;
};

// An emptied name field reaches the server, which refuses it; the account stays without a character.
TEST_F(DefaultScenarioTest, AnEmptyNameIsRefusedAndAnotherTryGoesIn) {
    connect();
    ASSERT_TRUE(pumpUntil([&] { return got.size() == 1; }));
    korvane::proto::CreateCharProto create;
    create.set_name("");
    create.set_job(1);
    msg.SendMessage(svr::C2S_CREATECHAR, create.SerializeAsString());
    ASSERT_TRUE(pumpUntil([&] { return got.size() >= 2; }));
    EXPECT_EQ(got[1].first, svr::S2C_CREATECHARERROR);
    // The refusal must leave no half-made character behind, or the next login would skip creation.
    EXPECT_FALSE(server.accounts().find(passport)->character.has_value());
    // The same message is sent again with only the name changed, over the same connection, which
    // the refusal must have left open.
    create.set_name("Steel");
    msg.SendMessage(svr::C2S_CREATECHAR, create.SerializeAsString());
    ASSERT_TRUE(pumpUntil([&] { return got.size() >= 3; }));
    EXPECT_EQ(got[2].first, svr::S2C_ENTERGAMERET);
}

TEST_F(DefaultScenarioTest, NewDeviceCreatesACharacterAndEntersTheGame) {
    connect();
    ASSERT_TRUE(pumpUntil([&] { return got.size() == 1; }));
    EXPECT_EQ(got[0].first, svr::S2C_NOCHARRET);

    korvane::proto::CreateCharProto create;
    create.set_name("Steel");
    create.set_job(2);
    msg.SendMessage(svr::C2S_CREATECHAR, create.SerializeAsString());
    ASSERT_TRUE(pumpUntil([&] { return got.size() >= 2; }));
    ASSERT_EQ(got[1].first, svr::S2C_ENTERGAMERET);
    korvane::proto::EnterGameRetProto enter;
    ASSERT_TRUE(enter.ParseFromString(got[1].second));
    const auto& ch = enter.entergamechar();
    EXPECT_EQ(ch.name(), "Steel");
    EXPECT_EQ(ch.cid(), server.accounts().find(passport)->character->cid);
    EXPECT_EQ(ch.lv(), 1);
    // The time is in milliseconds; a value in seconds would be about a thousand times smaller and
    // fail here.
    EXPECT_GT(ch.currenttime(), 1600000000000);
    EXPECT_TRUE(ch.has_subguidestats());
    // The commander chosen at creation: female, with a portrait the client marks female (photo 0 shows
    // portrait 1), though the scenario's record names a male one.
    EXPECT_EQ(ch.gender(), 2);
    EXPECT_EQ(ch.photo(), 0);

    // The mailbox's counts of its three boxes follow the record, so the display's badge shows at once; then
    // the sales on offer and the online gift, for the display's icons.
    ASSERT_TRUE(pumpUntil([&] { return got.size() == 7; }));
    // Messages 0 and 1 were the missing character and the enter-game record, so the counts sit at
    // 2 to 4 and belong to mailboxes 1 to 3: message 2 gives mailbox 1, message 4 gives mailbox 3.
    for (std::size_t i = 2; i < 5; ++i) {
        korvane::proto::MailNumProto count;
        ASSERT_EQ(got[i].first, svr::S2C_MAIL_NUM_CHANGE);
        ASSERT_TRUE(count.ParseFromString(got[i].second));
        EXPECT_EQ(count.mailboxid(), static_cast<int>(i) - 1);
    }
    EXPECT_EQ(got[5].first, svr::S2C_SALE_ACTIVITIES);
    EXPECT_EQ(got[6].first, svr::S2C_ONLINE_ACTIVITY);

    msg.SendMessage(svr::C2S_CLIENT_ENTERGAME_SUCCEEDED);
    ASSERT_TRUE(pumpUntil([&] { return got.size() == 8; }));
    EXPECT_EQ(got[7].first, svr::S2C_ACK);

    // The server's log keeps each request decoded to JSON, which proves the fields survived the
    // client's encoding.
    const auto created = server.game().received("C2S_CREATECHAR");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].json["name"], "Steel");
    EXPECT_EQ(created[0].json["job"], 2);

    // The next login of the same account goes straight into the game.
    msg.Disconnect();
    // Emptied so that the counts and indices below start again with the second login.
    got.clear();
    connect();
    // One message fewer than the first time, as no missing character is reported: the record is at
    // 0, the mail counts at 1 to 3, the sales at 4.
    ASSERT_TRUE(pumpUntil([&] { return got.size() == 6; }));
    EXPECT_EQ(got[0].first, svr::S2C_ENTERGAMERET);
    korvane::proto::EnterGameRetProto again;
    ASSERT_TRUE(again.ParseFromString(got[0].second));
    // The choice made at creation must be stored with the account, not just echoed in the reply to
    // the creation.
    EXPECT_EQ(again.entergamechar().gender(), 2);
    EXPECT_EQ(again.entergamechar().photo(), 0);
    EXPECT_EQ(got[3].first, svr::S2C_MAIL_NUM_CHANGE);
    EXPECT_EQ(got[4].first, svr::S2C_SALE_ACTIVITIES);
}

// What a new player meets on the first entry: the start-up offers not yet had today (the daily slot, the
// first-recharge offer, the day-2 sign-in reward), the sales on offer, a castle on the first screen of the map,
// the quests the buildings already meet done, and the secretaries the command centre has opened.
TEST_F(DefaultScenarioTest, ANewPlayersFirstEntryMeetsTheStartUpOffersAndACastleNearby) {
    connect();
    ASSERT_TRUE(pumpUntil([&] { return got.size() == 1; }));
    korvane::proto::CreateCharProto create;
    create.set_name("Steel");
    create.set_job(1);
    msg.SendMessage(svr::C2S_CREATECHAR, create.SerializeAsString());
    ASSERT_TRUE(pumpUntil([&] { return got.size() >= 2; }));
    korvane::proto::EnterGameRetProto enter;
    ASSERT_TRUE(enter.ParseFromString(got[1].second));
    const auto& ch = enter.entergamechar();
    // Counts days that begin at 16:00 UTC, since 28800 seconds are eight hours. At 57600 seconds
    // after the epoch the sum is 86400, which gives day 1; a second earlier it is still day 0.
    const std::int64_t today = (ch.currenttime() / 1000 + 28800) / 86400;
    EXPECT_LT(ch.lastspindailyslotday(), today);
    EXPECT_EQ(ch.rmbpurchases().paidrmb(), 0);
    // Equivalent to cumulativenum being at most cumulativerewardnum plus one: with a reward number
    // of 1, a count of 2 passes and 3 fails.
    EXPECT_GT(ch.contsign().cumulativerewardnum() + 2, ch.contsign().cumulativenum());
    EXPECT_GT(ch.contsign().cumulativerewardnum(), 0);

    std::map<int, bool> done;
    // A quest counts as done only if its flag and its values agree, so a finished flag with a
    // value short of the target shows as false. Comparing the whole map also catches a quest that
    // is missing or too many, whatever order the record lists them in.
    for (const auto& q : ch.quests().quests()) done[q.questid()] = q.finished() && q.curvalue() == q.targetvalue();
    EXPECT_EQ(done,
              (std::map<int, bool>{{1, true}, {2, true}, {3, true}, {4, true}, {5, false}, {6, true}, {8, true}}));
    std::vector<int> secretaries;
    for (const auto& sec : ch.secretaries().secretary()) secretaries.push_back(sec.id());
    EXPECT_EQ(secretaries, (std::vector<int>{1, 2}));  // secretary 2 opens at command centre 10, 3 at 15

    ASSERT_TRUE(pumpUntil([&] { return got.size() >= 7; }));
    korvane::proto::VariableValuesProto sales;
    ASSERT_EQ(got[5].first, svr::S2C_SALE_ACTIVITIES);
    ASSERT_TRUE(sales.ParseFromString(got[5].second));
    EXPECT_EQ(sales.values_size(), 3);

    // The map's first answer around the base holds a castle within a few tiles.
    korvane::proto::IntValuesProto around;
    around.add_values(ch.basex());
    around.add_values(ch.basey());
    msg.SendMessage(svr::C2S_MAP_GET_AREA_INFO, around.SerializeAsString());
    // Looks at the latest message instead of a fixed index, because the wait before was for at
    // least seven and more may have come.
    ASSERT_TRUE(pumpUntil([&] { return got.back().first == svr::S2C_MAP_AREA_INFO; }));
    korvane::proto::MapAreaInfoProto area;
    ASSERT_TRUE(area.ParseFromString(got.back().second));
    // Starts far above the limit, so an area without a castle fails. Distance is the larger of the
    // two axis offsets: a castle 4 tiles across and 6 down is at 6 and just passes.
    int nearest = 1000;
    for (const auto& n : area.nodes())
        if (n.type() >= 20 && n.type() <= 25)
            nearest = std::min(nearest, std::max(std::abs(n.x() - ch.basex()), std::abs(n.y() - ch.basey())));
    EXPECT_LE(nearest, 6);

    // The own base's card carries the record's power and rank, as the display and the commander page show them.
    korvane::proto::IntValueProto me;
    me.set_value(ch.cid());
    msg.SendMessage(svr::C2S_LOOKAT_OTHERPLAYERINFO, me.SerializeAsString());
    ASSERT_TRUE(pumpUntil([&] { return got.back().first == svr::S2C_OTHERPLAYERINFO; }));
    korvane::proto::OtherPlayerInfoProto card;
    ASSERT_TRUE(card.ParseFromString(got.back().second));
    EXPECT_EQ(card.power(), ch.maxpower());
    // Unset protobuf numbers read as 0, so without this check the equality above would also hold
    // if both records lacked the power.
    EXPECT_GT(card.power(), 0);
    EXPECT_EQ(card.militaryrank(), ch.militaryrank());
}

TEST_F(DefaultScenarioTest, UnknownSessionIsRefused) {
    // Does not go through connect(), which would open a valid session. The member is set too,
    // since the login message takes its session from there.
    msg.SetSessionId("forged", "forged");
    session = "forged";
    msg.ConnectGameServer("127.0.0.1", server.game().port());
    ASSERT_TRUE(pumpUntil([&] { return got.size() == 1; }));
    EXPECT_EQ(got[0].first, svr::S2C_LOGINERROR);
}

TEST_F(DefaultScenarioTest, PushesOnATimerAndOnDemand) {
    testsupport::TempDir dir;
    const auto file = dir.write("s.json", R"({"requests": {}, "push": [
        {"message": "S2C_LEVELUP", "body": {"value": 9}, "afterMs": 0, "everyMs": 10}]})");
    server.game().setScenario(testserver::Scenario::load(file));
    connect();
    // One push would also come from a timer that fires once; three show that it repeats. The
    // scenario answers no requests, so the first message is already taken to be a push.
    ASSERT_TRUE(pumpUntil([&] { return got.size() >= 3; }));
    korvane::proto::IntValueProto level;
    ASSERT_TRUE(level.ParseFromString(got[0].second));
    EXPECT_EQ(level.value(), 9);

    // An empty scenario replaces the one with the timer before the push on demand is sent.
    server.game().setScenario({});
    server.game().push("S2C_ENTER_FOREGROUND", {{"values", {{{"id", 1}, {"value", 5}}}}});
    // A timed push already on its way may still arrive after the one asked for.
    auto pushed = [&] {
        // Searches anew on each call, because the vector grows while pumping and an iterator kept
        // from before could be invalid.
        return std::find_if(got.begin(), got.end(), [](const auto& m) { return m.first == svr::S2C_ENTER_FOREGROUND; });
    };
    ASSERT_TRUE(pumpUntil([&] { return pushed() != got.end(); }));
    korvane::proto::VariableValuesProto values;
    ASSERT_TRUE(values.ParseFromString(pushed()->second));
    ASSERT_EQ(values.values_size(), 1);
    EXPECT_EQ(values.values(0).value(), 5);
}

TEST(TestServerTest, AScenarioExtendsAnotherOfItsFolder) {
    // The shipped higher-level player: the default scenario with its level raised, nothing else lost.
    const auto veteran = testserver::Scenario::load(testserver::Scenario::defaultFile().parent_path() / "veteran.json");
    const auto& login = veteran.requests.at("C2S_LOGIN");
    ASSERT_EQ(login.size(), 2u);
    // The second login rule is the one whose reply carries the character record.
    const json& character = login[1].reply.at(0).body["enterGameChar"];
    EXPECT_EQ(character["lv"], 30);
    EXPECT_FALSE(character["buildings"]["buildings"].empty());
    // The extending file leaves the mailbox as the default has it, so the two must be equal.
    EXPECT_EQ(veteran.mailbox, testserver::Scenario::load(testserver::Scenario::defaultFile()).mailbox);

    testsupport::TempDir dir;
    dir.write("base.json",
              R"({"requests": {"C2S_LOGIN": [{"reply": [{"message": "S2C_ACK"}]}]}, "mailbox": {"a": 1}})");
    // The child has no requests and a different mailbox key: the requests come from the base, and
    // the mailboxes are merged key by key instead of the child's replacing the base's.
    const auto child = testserver::Scenario::load(
        dir.write("child.json", R"({"extends": "base.json", "mailbox": {"b": 2}})"));
    EXPECT_EQ(child.requests.count("C2S_LOGIN"), 1u);
    EXPECT_EQ(child.mailbox, json({{"a", 1}, {"b", 2}}));
    // Only a file of the same folder, and no endless chain.
    for (const char* doc : {R"({"extends": "../default.json"})", R"({"extends": "/etc/passwd"})", R"({"extends": 3})",
                            R"({"extends": "loop.json"})"}) {
        SCOPED_TRACE(doc);
        // Each document is saved under the same name, so the last one extends itself, and loading
        // it must end in an error instead of going round forever.
        EXPECT_THROW(testserver::Scenario::load(dir.write("loop.json", doc)), std::runtime_error);
    }
}

TEST(TestServerTest, DefaultScenarioFileLoads) {
    const auto s = testserver::Scenario::load(testserver::Scenario::defaultFile());
    EXPECT_EQ(s.requests.count("C2S_LOGIN"), 1u);
    EXPECT_EQ(s.requests.count("C2S_CREATECHAR"), 1u);
    // Every reply body of the file converts for an account with a character.
    testserver::Account account{"1", "u", "", "", "", testserver::Character{5, "n", 1}, ""};
    // Encoding throws on fields a message does not have, so a misspelt field in the shipped file
    // fails here, labelled with its request, and not in the middle of a game. Pushes are not
    // covered by this loop.
    for (const auto& [name, rules] : s.requests)
        for (const auto& rule : rules)
            for (const auto& m : rule.reply) EXPECT_NO_THROW(testserver::encodeScenarioMessage(m, account)) << name;
}

}  // namespace
