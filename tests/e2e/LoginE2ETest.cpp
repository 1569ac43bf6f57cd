// The login flow with the client's real start-up against the in-process test server: real HTTP to the
// account service, a real socket to the game server, frames of simulated time.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <functional>
#include <iterator>

#include <nlohmann/json.hpp>

#include "tests/e2e/DeviceLogin.h"
#include "src/core/app/TextIds.h"
#include "tests/e2e/PictureChecks.h"
#include "support/Screenshot.h"
#include "tests/src/core/app/AppStateFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "native/Msg.h"
#include "proto/MessageIds.h"
#include "src/main/ClientWiring.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/Global.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/Startup.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/login/AccountLayers.h"
#include "src/features/login/InputNameLayer.h"
#include "src/net/LoginHelper.h"
#include "src/features/login/LoginScene.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/net/MsgCenter.h"
#include "testserver/TestServer.h"

using namespace korvane;

namespace {

// Takes the client from its start-up through sign-in to the main scene and also through the ways
// this can fail. A test starts the client, waits for the server list, acts through the login scene
// or an account popup, and then compares three sides: what the screen shows, which requests the
// server recorded and what the log says. Tests that damage a resource or change the server's
// configuration do so before the client starts. Waiting is done by running frames until a
// condition holds, so a check placed right after an action sees the state before any reply.
class LoginE2ETest : public e2etest::DeviceLoginTest {
protected:
    // Gives an empty string when there is no login scene or no label, which keeps that case apart
    // from the "--" the label shows while there is no server to choose.
    static std::string serverLabel() {
        auto view = loginScene();
        auto label = view ? view->child<engine::ui::Text>("labServer") : nullptr;
        return label ? label->getString() : "";
    }
    static void type(ViewBase& view, const std::string& field, const std::string& text) {
        view.child<engine::ui::TextField>(field)->setString(text);
    }
    // Counts lines, not occurrences: a line that holds the text twice adds one.
    static std::size_t count(const engine::LogCapture& log, const std::string& text) {
        auto lines = log.texts();
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    // A loopback port that was free a moment ago and has no listener now.
    static int closedPort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which asks the system to pick a free one in
        // bind; getsockname then writes the chosen port back into the same struct. As listen is
        // not called, a later connect to it is refused at once.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        ::close(fd);
        // The port is stored in network byte order. Without the conversion a little-endian machine
        // would read port 8080 (0x1F90) as 36895 (0x901F).
        return ntohs(address.sin_port);
    }
};

TEST_F(LoginE2ETest, DeviceLoginCreatesTheCharacterAndEntersTheMainSceneOnce) {
    // Opened before the login, so that the first entry into the main scene is part of the count
    // below.
    engine::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(deviceLoginToHome());
    // The condition is never met, so this simply runs 30 more frames, in which a second scene
    // switch would still show up in the count.
    frames([] { return false; }, 30);
    EXPECT_EQ(count(log, "entering scene HomeScene"), 1u);
    EXPECT_FALSE(Global.isInLoginScreen);
    ASSERT_TRUE(Player::instance().charInfo);
    EXPECT_FALSE(Player::instance().charInfo->name().empty());

    auto fast = server->http().requests("/account/fastlogin.php");
    ASSERT_EQ(fast.size(), 1u);
    EXPECT_EQ(fast[0].field("key"), "0123456789ab");
    EXPECT_EQ(fast[0].field("deviceid"), Global.deviceid);
    EXPECT_EQ(fast[0].field("channel"), "0");
    auto session = server->http().requests("/session/get");
    ASSERT_EQ(session.size(), 1u);
    // The session form with the token the device login's reply handed out, on the selected (newest) server.
    const auto account = server->accounts().find(UtilTools::userid);
    ASSERT_TRUE(account);
    // The body is compared as one string, so the order of the fields and the encoding of the
    // passport are checked along with the values.
    EXPECT_EQ(session[0].body, "passport=" + UtilTools::urlencode(UtilTools::userid) +
                                   "&serverid=8&auth=0&sessiontoken=" + account->proof);
    // The session id was handed over before the connect: the server saw its own session in the login.
    EXPECT_FALSE(MsgCenter::instance().sessionid.empty());
    EXPECT_EQ(server->game().received("C2S_LOGIN").size(), 1u);
    EXPECT_EQ(server->game().received("C2S_CREATECHAR").size(), 1u);
    // Neither the device key nor the session id may reach the log, and a failing check prints the
    // line that held it. An empty session id would be found at position 0 of every line, so this
    // also relies on the id being filled by now.
    for (auto& line : log.texts()) {
        EXPECT_EQ(line.find("0123456789ab"), std::string::npos) << line;
        EXPECT_EQ(line.find(MsgCenter::instance().sessionid), std::string::npos) << line;
    }
}

// A copy of the shipped resources in which one layout is cut short, as a damaged install has it.
std::unique_ptr<testsupport::TempDir> resourcesWithCutLayout(const std::string& layout) {
    // The caller has to hold on to the returned directory for as long as resRoot points into it.
    auto copy = std::make_unique<testsupport::TempDir>();
    std::filesystem::copy(testsupport::sourceDir() / "res", copy->path() / "res",
                          std::filesystem::copy_options::recursive);
    const auto file = copy->path() / "res/layouts" / layout;
    // The whole text is read before the file is opened again, because opening it with trunc
    // empties it at once.
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    in.close();
    // Keeps the first half, 500 of 1000 characters for example. The file is still there and opens,
    // but its outermost bracket is never closed, so it is the parsing that fails.
    std::ofstream(file, std::ios::trunc) << text.substr(0, text.size() / 2);
    return copy;
}

TEST_F(LoginE2ETest, ADamagedMainSceneLayoutIsReportedAndTheClientGoesOn) {
    auto copy = resourcesWithCutLayout("MainMenu.json");
    // Set before the login starts the client, so that the main scene's layouts are read from the
    // damaged copy.
    resRoot = (copy->path() / "res").string();
    engine::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(deviceLoginToHome());
    // The scene switch failed inside the error handler: logged and counted, and the frames go on.
    EXPECT_GE(guardedErrorCount(), 1);
    EXPECT_TRUE(log.contains("MainMenu.json"));
    EXPECT_TRUE(log.contains("in scene switch"));
    // The frame counter is compared across half a second to show that the main loop still runs
    // after the error was caught.
    const long before = engine::Director::instance().getTotalFrames();
    seconds(0.5f);
    EXPECT_GT(engine::Director::instance().getTotalFrames(), before);
    // The main scene counts as entered although its content could not be built.
    EXPECT_TRUE(inHome());
}

// Any of the main scene's three layouts cut short: the player is told which file, over the empty scene, and
// the box's buttons lead back to the login scene (from where the same install fails the same way).
class DamagedMainSceneE2ETest : public LoginE2ETest, public testing::WithParamInterface<const char*> {};

// The parameter is the name of the one layout to cut; the other two stay whole, so the message can
// name no other file by chance.
TEST_P(DamagedMainSceneE2ETest, NamesTheFileAndLeadsBackToTheLoginScene) {
    const std::string layout = GetParam();
    auto copy = resourcesWithCutLayout(layout);
    resRoot = (copy->path() / "res").string();
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_NO_FATAL_FAILURE(deviceLoginToHome());
    EXPECT_GE(guardedErrorCount(), 1);
    auto home = engine::Director::instance().findSceneView("HomeScene");
    ASSERT_NE(home, nullptr);
    // The box hangs on the main scene's own view under a fixed name, so it is looked up there and
    // not among the layer manager's modals.
    auto box = std::dynamic_pointer_cast<MessageBox>(home->getChildByName("sceneNotBuilt"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), layout + " cannot be read. Please install the game again.");
    EXPECT_TRUE(box->btnVisible());
    frames([] { return false; }, 10);
    // Uses the name up to the first dot, so MainMenu.json gives damaged_MainMenu.png and the three
    // runs do not overwrite each other's picture.
    const std::string shot = "damaged_" + layout.substr(0, layout.find('.')) + ".png";
    EXPECT_FALSE(testsupport::shootFrame(*r, shot, [] { engine::Director::instance().step(0.016f); }).empty());
    // The only picture is taken, so the frames that lead back to the login scene run without a
    // renderer.
    engine::Director::instance().setRenderer(nullptr);
    box->confirm();
    ASSERT_TRUE(frames([] { return loginScene() != nullptr; }));
    EXPECT_FALSE(inHome());
}

// Each value becomes a test of its own with a new fixture, so every run makes its own copy and its
// own login.
INSTANTIATE_TEST_SUITE_P(Layouts, DamagedMainSceneE2ETest,
                         testing::Values("MainMenu.json", "BaseLayer.json", "OutSideLayer.json"));

TEST_F(LoginE2ETest, ACutNameTableNamesTheFileAndLeavesThePlayerOnTheLoginScene) {
    // The table breaks off inside a string value, so the parser reaches the end of the text before
    // the quote and the brackets are closed. It has to be in place before the client starts.
    appRoot.write("res/configEN/NameConfig.json", R"({"NameConfig": [{"maleFirstName1": "Jo)");
    start();
    ASSERT_TRUE(frames(listIn));
    loginScene()->onStart();
    // Looks through all the notices for the exact text, so another notice shown before or after it
    // does not matter.
    auto told = [] {
        const auto& notices = LayerManager::notices();
        return std::find(notices.begin(), notices.end(),
                         "NameConfig.json cannot be read. Please install the game again.") != notices.end();
    };
    ASSERT_TRUE(frames(told));
    // Gives a screen that is built late 30 more frames to appear before its absence is checked.
    frames([] { return false; }, 30);
    // The screen is not built: the player stays on the login scene.
    EXPECT_EQ(LayerManager::live("InputNameLayer"), nullptr);
    EXPECT_NE(loginScene(), nullptr);
    EXPECT_FALSE(inHome());
}

// Here the name table is whole and the layout of the character screen is cut. The outcome has to
// be the same as for the table: a notice with the file's name, no half-built screen, and the login
// scene still there.
TEST_F(LoginE2ETest, ACutCharacterScreenLayoutNamesTheFile) {
    auto copy = resourcesWithCutLayout("InputNameLayer.json");
    resRoot = (copy->path() / "res").string();
    start();
    ASSERT_TRUE(frames(listIn));
    loginScene()->onStart();
    ASSERT_TRUE(frames([] {
        const auto& notices = LayerManager::notices();
        return std::find(notices.begin(), notices.end(),
                         "InputNameLayer.json cannot be read. Please install the game again.") != notices.end();
    }));
    EXPECT_EQ(LayerManager::live("InputNameLayer"), nullptr);
    EXPECT_NE(loginScene(), nullptr);
}

TEST_F(LoginE2ETest, RegistrationThenOwnAccountLoginSendThePasswordUnchangedAndKeepItOutOfTheStore) {
    start();
    ASSERT_TRUE(frames(listIn));
    // Each of these characters means something in a form body: & ends a field, = splits name from
    // value, + stands for a space and % starts an escape. Sent without encoding, the server would
    // read the password as just "p".
    const std::string password = "p&=+% x";
    // What the login scene gives the account screens.
    const auto opener = engine::Value::record(
        {{"callback", engine::Value(engine::ValueCallable([](const engine::ValueList&) {
              loginScene()->loginBack();
              return engine::Value();
          }))}});
    auto reg = std::dynamic_pointer_cast<RegisterLayer>(LayerManager::createLayer("RegisterLayer", nullptr, opener));
    ASSERT_TRUE(reg);
    type(*reg, "tfID", "pilot_1");
    type(*reg, "tfPass", password);
    reg->finish();
    ASSERT_TRUE(frames([] { return !UtilTools::userid.empty(); }));
    auto sent = server->http().requests("/account/register.php");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("password"), password);
    EXPECT_EQ(sent[0].field("channel"), "0");
    EXPECT_FALSE(loginScene()->startBtnInQuickLoginMode());
    // Kept here because the logout below empties the user id, and the later sign-in must lead to
    // the same account.
    const std::string passport = UtilTools::userid;

    // A refused login keeps the popup open; the right password signs in.
    loginScene()->onLogout();
    EXPECT_TRUE(UtilTools::userid.empty());
    auto login = std::dynamic_pointer_cast<LoginLayer>(LayerManager::createLayer("LoginLayer", nullptr, opener));
    type(*login, "tfID", "pilot_1");
    type(*login, "tfPass", "wrong");
    login->login();
    ASSERT_TRUE(frames([] { return !LayerManager::notices().empty(); }));
    EXPECT_TRUE(LayerManager::isShowing("LoginLayer"));
    // Handing over the name and the password signs in by itself, with no further call to login().
    login->setLoginInfoCallback("pilot_1", password);
    ASSERT_TRUE(frames([] { return !UtilTools::userid.empty(); }));
    EXPECT_EQ(UtilTools::userid, passport);
    // The refused attempt came first, so the last request is the one with the right password.
    EXPECT_EQ(server->http().requests("/account/login.php").back().field("password"), password);

    // The stored history holds names only; the password is in the credential store.
    const std::string stored = engine::UserDefault::instance().getStringForKey(GlobalTable::kLoginHistoryKey, "");
    EXPECT_NE(stored.find("pilot_1"), std::string::npos);
    EXPECT_EQ(stored.find("p&=+%"), std::string::npos);
    EXPECT_EQ(engine::CredentialStore::instance().get(GlobalTable::credentialName("pilot_1")), password);

    // The sign-in's token is kept with the account, protected: a later launch that resumes the account reads
    // it back for its session request.
    const auto account = server->accounts().find(passport);
    ASSERT_TRUE(account);
    EXPECT_EQ(engine::CredentialStore::instance().get("session token of " + passport), account->proof);
    // Empties the token held in memory. Otherwise the session request below would pass with what
    // the sign-in left there, and nothing would show that the stored token is read back.
    UtilTools::SDKSessionToken.clear();
    LoginHelper::resumeSignInToken(passport);

    // Start with the account: the session for the passport with its token, then the game.
    loginScene()->onStart();
    // Either screen will do: both come after the session request, which is what the checks below
    // look at.
    ASSERT_TRUE(frames([] { return inHome() || LayerManager::live("InputNameLayer"); }));
    EXPECT_EQ(server->http().requests("/session/get").back().field("passport"), passport);
    EXPECT_EQ(server->http().requests("/session/get").back().field("sessiontoken"), account->proof);
}

TEST_F(LoginE2ETest, HistoryPickerListsNewestFirstAndKeepsTheFirstPasswordOfARepeatedName) {
    start();
    ASSERT_TRUE(frames(listIn));
    Global.addLoginHistoryItem("older", "pw-old");
    Global.addLoginHistoryItem("newer", "pw-new");
    // The repeated name neither moves up nor takes the new password. Had it moved, the picker
    // would list "older" first; as it stays the earlier entry, the order is "newer", "older".
    Global.addLoginHistoryItem("older", "pw-changed");
    std::vector<std::pair<std::string, std::string>> picked;
    auto picker = std::dynamic_pointer_cast<OldIDLayer>(LayerManager::createLayer(
        "OldIDLayer", nullptr,
        engine::Value::record({{"callback", engine::Value(engine::ValueCallable([&](const engine::ValueList& a) {
                                    // The picker hands over the name first and the password
                                    // second.
                                    picked.emplace_back(a[0].asText(), a[1].asText());
                                    return engine::Value();
                                }))}})));
    ASSERT_TRUE(picker);
    auto list = picker->child<engine::ui::ListView>("lvOldIds");
    ASSERT_TRUE(list);
    std::vector<std::string> titles;
    // Goes through the direct children of each row; the cast gives null for a node that is no
    // button, so what remains is the button titles in row order.
    for (auto& row : list->getItems())
        for (auto& node : row->getChildren())
            if (auto button = std::dynamic_pointer_cast<engine::ui::Button>(node))
                titles.push_back(button->getTitleText());
    EXPECT_EQ(titles, (std::vector<std::string>{"newer", "older"}));
    // Rows count from 0 in the order shown: 0 is "newer", 1 is "older".
    picker->pick(1);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0], (std::pair<std::string, std::string>{"older", "pw-old"}));
    EXPECT_FALSE(LayerManager::isShowing("OldIDLayer"));
}

TEST_F(LoginE2ETest, NoServerListWithin3_5SecondsOffersTheRetryBoxAndNoReconnectPrompt) {
    server->stop();
    // The configuration is written before the start, so the very first request for the list
    // already meets a closed port.
    writeConfig("http://127.0.0.1:" + std::to_string(closedPort()));  // nothing listens there
    start();
    // Just past the 3.5 seconds after which the box is offered, in simulated time.
    seconds(3.6f);
    auto box = std::dynamic_pointer_cast<MessageBox>(LayerManager::getModal("Popup11"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->btnSure->getTitleText(), TT(txt::login::Retry).text());
    EXPECT_EQ(box->btnQuit->getTitleText(), TT(txt::login::Quit).text());
    EXPECT_FALSE(engine::Director::instance().getRunningScene()->getChildByName("ReconnectPop"));
    EXPECT_EQ(serverLabel(), "--");
    EXPECT_FALSE(loginScene()->startEnabled());
}

TEST_F(LoginE2ETest, AnEmptyServerListKeepsTheDashesAndStartDisabledAndOffersTheRetryBox) {
    // The request succeeds here and the answer is an empty array, the other way to end up with no
    // server to choose.
    server->http().setServices(nlohmann::json::array());
    start();
    ASSERT_TRUE(frames([] { return LayerManager::getModal("Popup11") != nullptr; }));
    EXPECT_EQ(serverLabel(), "--");
    EXPECT_FALSE(loginScene()->startEnabled());
}

TEST_F(LoginE2ETest, APlainHttpServiceAddressOffLoopbackIsRefused) {
    start();
    ASSERT_TRUE(frames(listIn));
    Global.loginBaseUrl = "http://accounts.example.org/account/";
    Global.billingBaseUrl = "https://billing.example.org/";
    engine::LogCapture log;
    // One refused address makes the whole check fail, but only that address is emptied; the https
    // one beside it keeps its value.
    EXPECT_FALSE(LoginHelper::checkServiceUrls());
    EXPECT_TRUE(Global.loginBaseUrl.empty());
    EXPECT_EQ(Global.billingBaseUrl, "https://billing.example.org/");
    EXPECT_TRUE(log.contains("refused a service address"));
}

TEST_F(LoginE2ETest, ARefusedSessionRemovesTheMaskAndEnablesStartInsteadOfTheReconnectPrompt) {
    start();
    ASSERT_TRUE(frames(listIn));
    // The account is set by hand to a passport the server has not registered, which is why the
    // session request is turned down.
    UtilTools::userid = "nobody";
    UtilTools::username = "nobody";
    loginScene()->loginBack();
    loginScene()->onStart();
    // Start has to be off while the request runs. Without this check the wait below could end at
    // once on a button that was never disabled.
    EXPECT_FALSE(loginScene()->startEnabled());
    ASSERT_TRUE(frames([] { return loginScene()->startEnabled(); }));
    EXPECT_FALSE(engine::Director::instance().getRunningScene()->getChildByName("LoadingLayer"));
    EXPECT_EQ(LayerManager::notices().back(), TT(txt::login::LoginRefusedTryAgain).text());
    // The reconnect prompt comes with a delay, when a wait mask times out, so time has to pass
    // before its absence says anything.
    seconds(31);
    EXPECT_FALSE(engine::Director::instance().getRunningScene()->getChildByName("ReconnectPop"));
}

// A reconnect from the main scene that the account service refuses ends in the reconnect prompt again,
// whichever login it repeats.
TEST_F(LoginE2ETest, ARefusedReconnectEndsInTheReconnectPrompt) {
    // The name marks the failing case in the test output; refuse() sets up the login state so that
    // the next reconnect is turned down.
    struct Case {
        const char* name;
        std::function<void()> refuse;
    };
    const Case cases[] = {
        {"session refused",
         [] {
             Global.setLoginType(GlobalTable::OWN_LOGIN);
             UtilTools::userid = "nobody";
         }},
        {"device login refused",
         [] {
             Global.setLoginType(GlobalTable::FAST_LOGIN);
             LoginHelper::setAccountKey("ffffffffffff");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(deviceLoginToHome());
        native::msg().Disconnect();
        connectionCut = true;
        c.refuse();
        // Opened after the login, so "refused" can only come from the reconnect.
        engine::LogCapture log;
        LoginHelper::reConnect();
        // One pointer serves the whole round because a refused reconnect does not leave the main
        // scene.
        auto* scene = engine::Director::instance().getRunningScene();
        ASSERT_TRUE(frames([&] { return log.contains("refused"); }));
        // The reconnect's 6 s mask stays up and its time-out brings the prompt back.
        EXPECT_TRUE(scene->getChildByName("LoadingLayer"));
        EXPECT_FALSE(scene->getChildByName("ReconnectPop"));
        // The limit of 600 frames leaves room for the mask's 6 seconds to run out; the prompts are
        // counted once it is gone.
        frames([&] { return !scene->getChildByName("LoadingLayer"); }, 600);
        std::size_t prompts = 0;
        // Adds 1 for each child of that name. A lookup by name would stop at the first and hide a
        // second prompt.
        for (const auto& child : scene->getChildren()) prompts += child->getName() == "ReconnectPop";
        EXPECT_EQ(prompts, 1u);
        EXPECT_TRUE(inHome());
        // Torn down and set up again by hand, so that the next case begins with a new server and
        // login. After the last case this leaves a fixture that is set up, as gtest calls TearDown
        // once more itself.
        TearDown();
        SetUp();
    }
}

TEST_F(LoginE2ETest, TwoReconnectsBeforeAReplyGiveOneResetAndOneMainScene) {
    ASSERT_NO_FATAL_FAILURE(deviceLoginToHome());
    // Opened after the first entry into the main scene, so the count starts at 0 and the one entry
    // expected below belongs to the reconnect.
    engine::LogCapture log;
    native::msg().Disconnect();
    connectionCut = true;
    Global.setLoginType(GlobalTable::OWN_LOGIN);
    LoginHelper::reConnect();
    // No frame runs between the two calls, so the client cannot have handled a reply to the first
    // one yet.
    LoginHelper::reConnect();
    ASSERT_TRUE(frames([&] { return count(log, "entering scene HomeScene") >= 1; }));
    // Time for a second reply to arrive and, if it were handled, to enter the scene again.
    frames([] { return false; }, 60);
    EXPECT_EQ(count(log, "entering scene HomeScene"), 1u);
    // Both calls are counted as attempts, although they lead to a single scene switch.
    EXPECT_EQ(LoginHelper::reConnectCount(), 2);
    EXPECT_EQ(globalDispatcher().listenerCount(svr::S2C_ENTERGAMERET), 0u);  // the one handler ran and went
    EXPECT_FALSE(Global.isInLoginScreen);
    EXPECT_FALSE(Global.canShowFirstChargeAndSecondDay);
}

}  // namespace
