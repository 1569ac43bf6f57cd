/*
 * Checks the helpers around the account service and error reports: form encoding, the fields of a
 * report and the masking of secrets in it, the report address, product ids, file names and the
 * back key. The first tests call the helpers directly, with AppHooks replaced by lambdas that
 * record calls or supply player data. The later ones send real reports to a local test server and
 * read the requests it received. For these, the error handler must be installed before anything is
 * sent.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/src/core/app/AppStateFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "src/core/app/AppHooks.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/Global.h"
#include "src/core/app/HttpHelpers.h"
#include "testserver/TestServer.h"

using namespace korvane;
using Fields = std::vector<std::pair<std::string, std::string>>;

namespace {

class HttpHelpersTest : public apptest::AppStateTest {};

TEST_F(HttpHelpersTest, UrlencodeReservedCharactersSpacesNewlinesAndUtf8) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a b&c=d\n", "a+b%26c%3Dd%0D%0A"},
        {"a-b_c.d~e", "a%2Db%5Fc%2Ed%7Ee"},
        {"\xC3\xA9", "%C3%A9"},
        {"abc", "abc"},
        {"", ""},
        {"100%+/?#", "100%25%2B%2F%3F%23"},
    };
    for (auto& c : cases) EXPECT_EQ(UtilTools::urlencode(c.in), c.out) << c.in;
    // A missing value stays missing and does not turn into an empty field.
    EXPECT_EQ(UtilTools::urlencodeOptional(std::nullopt), std::nullopt);
}

TEST_F(HttpHelpersTest, ReportFormHasItsNineFieldsInOrderBeforeAndAfterLogin) {
    auto before = UtilTools::reportAbout("Korvane", "Cv.1:boom here", "in main", "1.2.127");
    // Values in the list are already encoded. Before login the player and server ids are both -1.
    EXPECT_EQ(UtilTools::errorReportFields("abcdef123456", before), (Fields{{"key", "abcdef123456"},
                                                                            {"appname", "Korvane"},
                                                                            {"errormsg", "Cv%2E1%3Aboom+here"},
                                                                            {"stacktrace", "in+main"},
                                                                            {"appversion", "1%2E2%2E127"},
                                                                            {"playerid", "-1"},
                                                                            {"serverid", "-1"},
                                                                            {"charname", ""}}));

    Global.latelyService = {{"id", 12}, {"name", "s"}};
    AppHooks.player = [] { return std::optional<PlayerBrief>{{4711, "Tank Ace"}}; };
    auto after = UtilTools::reportAbout("Korvane", "m", "t", "v");
    // The extra field is sent only when set, and then comes last, after the eight fixed ones.
    after.extra = "x y";
    EXPECT_EQ(UtilTools::errorReportBody("k", after),
              "key=k&appname=Korvane&errormsg=m&stacktrace=t&appversion=v&playerid=4711&serverid=12"
              "&charname=Tank+Ace&extra=x+y");
}

TEST_F(HttpHelpersTest, ReportsNeverCarrySecrets) {
    // The secrets come from different places: the device id, the SDK token, the session hook, a
    // value registered by hand and a password in the login history. Each of them is then put into
    // the message or the stack trace.
    Global.deviceid = "0123456789abcdef0123456789abcdef";
    UtilTools::SDKSessionToken = "token-XYZ-123";
    AppHooks.sessionId = [] { return std::string("session-4242"); };
    UtilTools::addReportSecret("other-secret-7");
    Global.loginHistoryTable.push_back({"alice", "hunter2!"});
    auto r = UtilTools::reportAbout("Korvane", "bad session-4242 for token-XYZ-123",
                                    "pw hunter2! other-secret-7 dev " + Global.deviceid, "v");
    std::string body = UtilTools::errorReportBody("k", r);
    // Looks for pieces without a hyphen, because encoding turns "-" into %2D: a search for the
    // whole "token-XYZ-123" would find nothing even if the token were in the body.
    for (const char* secret : {"session", "XYZ", "hunter2", "other-secret", "0123456789abcdef"})
        EXPECT_EQ(body.find(secret), std::string::npos) << secret << " in " << body;
    EXPECT_NE(body.find("%2A%2A%2A"), std::string::npos);  // "***"
}

TEST_F(HttpHelpersTest, ReportAddressComesFromTheAnnouncementHost) {
    UtilTools::reportSettings().address = "http://configured/report";
    EXPECT_EQ(UtilTools::updateReportAddress(std::nullopt), "http://configured/report");
    EXPECT_EQ(UtilTools::updateReportAddress("http://ab"), "http://configured/report");  // no "/" after the 8th
    EXPECT_EQ(UtilTools::updateReportAddress("https://news.example:8080/page/index.html"),
              "https://news.example:8080/crashreport/report.php");
    // The derived address replaces the configured one for later reports.
    EXPECT_EQ(UtilTools::updateReportAddress(std::nullopt), "https://news.example:8080/crashreport/report.php");
}

TEST_F(HttpHelpersTest, ProductIdsSessionDescramblerAndFileNames) {
    // The number is taken from the digits at the end. A gift pack gets 10000 added, so giftpack30
    // gives 10030 and cannot be mistaken for gold30.
    EXPECT_EQ(UtilTools::stringProductId2IntValue("com.x.gold60"), 60);
    EXPECT_EQ(UtilTools::stringProductId2IntValue("com.x.giftpack30"), 10030);
    EXPECT_EQ(UtilTools::stringProductId2IntValue("5"), 5);
    EXPECT_EQ(UtilTools::stringProductId2IntValue(std::int64_t{69}), 69);
    // Without digits at the end there is no value, which is not the same as 0.
    EXPECT_EQ(UtilTools::stringProductId2IntValue("com.x.card"), std::nullopt);

    std::string session = "Ab3-xZ_9.q";
    std::string out = UtilTools::stringRotTransform(session);
    ASSERT_EQ(out.size(), session.size());
    EXPECT_NE(out, session);
    // Positions 3, 6 and 8 hold "-", "_" and ".", which the transform leaves as they are.
    for (std::size_t i : {3u, 6u, 8u}) EXPECT_EQ(out[i], session[i]);

    EXPECT_EQ(UtilTools::fileNamePart("ch_12-ab"), "ch_12-ab");
    // Dots and slashes are escaped, so a user id cannot lead into another directory when it
    // becomes part of a file name.
    EXPECT_EQ(UtilTools::fileNamePart("../x/y"), "%2E%2E%2Fx%2Fy");
    UtilTools::userid = "vs_12/..";
    EXPECT_EQ(UtilTools::mailContactsFileName(), "vs_12%2F%2E%2EMailContacts.xml");
}

TEST_F(HttpHelpersTest, BackKeyNoticeThenQuitWithinTheWindowAndChannelExit) {
    std::vector<int> notices;
    int ended = 0;
    AppHooks.showNotice = [&](int id) { notices.push_back(id); };
    AppHooks.endApplication = [&] { ++ended; };
    engine::UserDefault::instance().setStringForKey("unsaved", "1");

    UtilTools::BackKeyHandler key;
    using O = UtilTools::BackKeyHandler::Outcome;
    // Times are in seconds. 11.6 is 1.6 after the first press, too late to quit, so it shows the
    // notice again and starts a new window. 12.0 is 0.4 after that second press and quits, though
    // it is 2.0 after the first.
    EXPECT_EQ(key.onBackReleased(10.0), O::Notice);
    EXPECT_EQ(key.onBackReleased(11.6), O::Notice);  // later than 1.5 s
    EXPECT_EQ(key.onBackReleased(12.0), O::Quit);
    EXPECT_EQ(notices, (std::vector<int>{9759, 9759}));
    EXPECT_EQ(ended, 1);
    engine::UserDefault::instance().reset();  // the flush before quitting kept the value
    EXPECT_EQ(engine::UserDefault::instance().getStringForKey("unsaved"), "1");

    std::vector<std::string> calls;
    AppHooks.callPlatform = [&](const std::string& m, const std::string& p) { calls.push_back(m + "|" + p); };
    Global.setLoginType(GlobalTable::VARSEL_LOGIN);
    // With this login type one press is enough: the platform is told to exit, with no notice and
    // no second press.
    EXPECT_EQ(key.onBackReleased(20.0), O::ChannelExit);
    EXPECT_EQ(calls, std::vector<std::string>{"exit|"});
    AppHooks.htmlViewBack = [] { return 1; };
    // The login type is unchanged, so this shows that an open web page is asked first and takes
    // the key before the channel exit.
    EXPECT_EQ(key.onBackReleased(21.0), O::BrowserBack);
}

TEST_F(HttpHelpersTest, BackKeyListenerOnTheRunningScene) {
    auto& director = engine::Director::instance();
    director.runWithScene(engine::Scene::create());
    std::vector<int> notices;
    AppHooks.showNotice = [&](int id) { notices.push_back(id); };
    UtilTools::initKeyPadForAndroid();
    auto& keys = director.getEventDispatcher();
    // The second argument tells a press (true) from a release (false).
    keys.dispatchKey(engine::KeyCode::Menu, false);  // ignored
    keys.dispatchKey(engine::KeyCode::Back, true);
    EXPECT_TRUE(notices.empty());  // acts on release
    keys.dispatchKey(engine::KeyCode::Back, false);
    EXPECT_EQ(notices, std::vector<int>{9759});
}

// The real report path against the test server's report page.
class ReportServerTest : public HttpHelpersTest {
protected:
    // The base fixture goes first, so the report settings made here are not undone by it. The
    // address is read from the server once it has started.
    void SetUp() override {
        HttpHelpersTest::SetUp();
        testserver::TestServerOptions options;
        server = std::make_unique<testserver::TestServer>(options);
        server->start();
        UtilTools::reportSettings() = {server->http().baseUrl() + "/crashreport/report.php", "abcdef123456"};
    }
    // Undoes SetUp in reverse order: the server stops before the shared state is taken down.
    void TearDown() override {
        server->stop();
        HttpHelpersTest::TearDown();
    }
    // Only requests to the report page are returned, so other traffic cannot disturb the counts.
    std::vector<testserver::HttpRequestRecord> reports() { return server->http().requests("/crashreport/report.php"); }
    std::unique_ptr<testserver::TestServer> server;
};

TEST_F(ReportServerTest, ErrorInAGuardedCallIsFlushedLoggedAndReportedOnce) {
    installErrorHandler();
    engine::LogCapture log;
    engine::UserDefault::instance().setStringForKey("before-error", "kept");
    auto fail = [] { throw std::runtime_error("bad thing"); };
    // runGuarded catches the exception and returns false, so the caller goes on running.
    EXPECT_FALSE(runGuarded("touch", fail));
    EXPECT_FALSE(runGuarded("touch", fail));  // identical: not sent again
    EXPECT_TRUE(runGuarded("timer", [] {}));
    // Both failures are counted although only the first is sent: the check for repeats limits
    // reports, not the count.
    EXPECT_EQ(guardedErrorCount(), 2);
    EXPECT_TRUE(log.contains("Error: bad thing"));
    EXPECT_TRUE(log.contains("Cv.20220804:bad thing"));

    auto sent = reports();
    ASSERT_EQ(sent.size(), 1u);
    std::vector<std::string> names;
    for (auto& [name, value] : sent[0].fields) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"key", "appname", "errormsg", "stacktrace", "appversion", "playerid",
                                               "serverid", "charname"}));
    EXPECT_EQ(sent[0].field("key"), "abcdef123456");
    EXPECT_EQ(sent[0].field("errormsg"), "Cv.20220804:bad thing");
    // The trace is made from the name given to runGuarded.
    EXPECT_EQ(sent[0].field("stacktrace"), "in touch");
    EXPECT_EQ(sent[0].field("appversion"), "1.2.127");

    // Drops the values held in memory. Finding the value again proves that the error path wrote it
    // to disk.
    engine::UserDefault::instance().reset();
    EXPECT_EQ(engine::UserDefault::instance().getStringForKey("before-error"), "kept");
}

TEST_F(ReportServerTest, InformationReportAndNothingBeforeTheHandlerIsInstalled) {
    logInformation2Server("can not decode json:{");
    EXPECT_TRUE(reports().empty());
    installErrorHandler();
    // The text is the same as in the call above. It is sent now, so the earlier call, which sent
    // nothing, did not mark it as a repeat.
    logInformation2Server("can not decode json:{");
    auto sent = reports();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("errormsg"), "can not decode json:{");
    // Information reports carry a fixed trace and a version of their own, not the 1.2.127 of error
    // reports.
    EXPECT_EQ(sent[0].field("stacktrace"), "nothing");
    EXPECT_EQ(sent[0].field("appversion"), "1.0.10");
}

TEST_F(ReportServerTest, UnreachableReportServerIsIgnored) {
    installErrorHandler();
    // Nothing is expected to listen on this port, so sending fails. That failure must neither
    // escape from runGuarded nor count as a second error.
    UtilTools::reportSettings().address = "http://127.0.0.1:1/crashreport/report.php";
    EXPECT_FALSE(runGuarded("touch", [] { throw std::runtime_error("x"); }));
    EXPECT_EQ(guardedErrorCount(), 1);
}

}  // namespace
