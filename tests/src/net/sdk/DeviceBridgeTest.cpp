// The Android and iOS transports and the login side of the facade, driven through the native-side stand-in.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <asio.hpp>

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "native/Msg.h"
#include "src/net/sdk/IosBridge.h"
#include "src/net/sdk/PlatformCall.h"
#include "src/core/app/AppHooks.h"
#include "src/core/app/Global.h"
#include "src/core/app/HttpHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/core/config/Config.h"
#include "src/core/model/Player.h"
#include "tests/src/net/sdk/SdkFixture.h"

namespace {

using korvane::SDK;
using native::NativePlatform;
using nlohmann::json;

// The numeric uid becomes text and follows the channel after an underscore, giving c_7. The token
// keeps its +, / and = here, while the iOS path percent-encodes them. The kept record equals the
// one sent, with uid still a number.
TEST_F(SdkTest, AndroidLoginResultFormsThePassportAndKeepsTheTokenAsItCame) {
    play(NativePlatform::Android);
    const json result{{"user_sdk", "x"}, {"uid", 7}, {"channel", "c"}, {"sessiontoken", "a+b/c="}};
    device().androidCall("onLoginResult", result);
    EXPECT_EQ(korvane::UtilTools::userid, "c_7");
    EXPECT_EQ(korvane::UtilTools::SDKSessionToken, "a+b/c=");
    EXPECT_EQ(SDK::getiOSLoginResult(), result);
}

// Each record breaks one rule: no channel, an empty channel, a path in the uid, a space in the
// channel, a uid of 65 characters, a uid that is an object, and a value that is no record at all.
// The user id set beforehand makes any partial change visible.
TEST_F(SdkTest, LoginResultsWithoutAUsableChannelOrUserIdChangeNothing) {
    play(NativePlatform::Android);
    korvane::UtilTools::userid = "before";
    const std::vector<json> refused{
        json{{"uid", "7"}, {"sessiontoken", "t"}},
        json{{"channel", ""}, {"uid", "7"}},
        json{{"channel", "c"}, {"uid", "../7"}},
        json{{"channel", "c d"}, {"uid", "7"}},
        json{{"channel", "c"}, {"uid", std::string(65, '7')}},
        json{{"channel", "c"}, {"uid", json::object()}},
        json("not a record"),
    };
    for (const auto& r : refused) {
        // Made anew for each record, so a message logged for an earlier one cannot satisfy this
        // check.
        engine::LogCapture log;
        device().androidCall("onLoginResult", r);
        EXPECT_EQ(korvane::UtilTools::userid, "before") << r.dump();
        EXPECT_TRUE(log.contains("without a usable channel or user id") || log.contains("not a record")) << r.dump();
    }
    EXPECT_FALSE(SDK::getiOSLoginResult());
}

// The token a+b/c= must come out as a%2Bb%2Fc%3D; encoding it twice would turn each % into %25.
// The scene notice depends on the name of the running scene's view, so the test first logs in
// under HomeScene and then renames that view.
TEST_F(SdkTest, AppleLoginEncodesTheTokenOnceAndTellsOnlyTheLoginSceneAfterADelay) {
    play(NativePlatform::IOS);
    ASSERT_TRUE(device().peerRegistered());
    // The running scene's view is "HomeScene": the account changes, no screen is told.
    ASSERT_TRUE(device().iosEvent(
        "loginSuccess",
        {{"userId", "7"}, {"channelId", "c"}, {"displayname", "Ann"}, {"token", "a+b/c="}, {"appId", "k"}}));
    EXPECT_EQ(korvane::UtilTools::userid, "c_7");
    EXPECT_EQ(korvane::UtilTools::username, "Ann");
    EXPECT_EQ(korvane::UtilTools::SDKSessionToken, "a%2Bb%2Fc%3D");
    auto kept = SDK::getiOSLoginResult();
    ASSERT_TRUE(kept);
    // Native events carry their name under "key", which must not stay in the kept login data.
    EXPECT_FALSE(kept->contains("key"));
    EXPECT_EQ(kept->value("appId", ""), "k");
    // A full second is well past the delay measured below, so silence here means that no notice
    // was scheduled, not that it is still pending.
    step(1.0f);
    EXPECT_TRUE(calls.empty());

    engine::Director::instance().getRunningScene()->getChildByName("HomeScene")->setName("LoginScene");
    device().iosEvent("loginSuccess", {{"userId", "8"}, {"channelId", "c"}, {"token", "t"}});
    // Nothing after 0.2 s and one call by 0.4 s place the delay between the two without fixing its
    // exact length.
    step(0.2f);
    EXPECT_TRUE(calls.empty());
    step(0.2f);
    EXPECT_EQ(calls, std::vector<std::string>{"onLoginStatusChanged"});

    SDK::cleariOSLoginResult();
    EXPECT_FALSE(SDK::getiOSLoginResult());
}

TEST_F(SdkTest, TheAndroidSideReachesOnlyTheIncomingOperations) {
    play(NativePlatform::Android);
    // Names such as load, reset and login belong to the facade itself, yet the native side must
    // not be able to run them by name. The empty name takes the other branch, with its own
    // message.
    for (const char* name : {"payForId", "load", "reset", "submitExtraDataForSDK", "login", ""}) {
        engine::LogCapture log;
        device().androidCall(name, json{{"productid", 1}});
        EXPECT_TRUE(log.contains("refused") || log.contains("no method name")) << name;
    }
    // Three ways to be malformed: text that does not parse, valid JSON that is an array, and a
    // record whose method name is a number. Each must log exactly once.
    for (const char* text : {"{not json", "[1,2]", R"({"calling_method_name": 5})"}) {
        engine::LogCapture log;
        device().androidSendRaw(text);
        EXPECT_EQ(log.count("nothing run"), 1u) << text;
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(device().androidReceived().empty());

    device().androidCall("enableShowPlatformUserCenter");
    device().androidCall("onPayResult", json{{"anything", 1}});
    // Only prices that are text are kept, so the number 5 drops com.x.gold2 and leaves one entry.
    device().androidCall("onStoreSkuDetailReceived", json{{"com.x.gold1", "$1.09"}, {"com.x.gold2", 5}});
    EXPECT_TRUE(korvane::Global.channelSupportsUserCenter);
    EXPECT_EQ(SDK::storePriceDict(), (std::map<std::string, std::string>{{"com.x.gold1", "$1.09"}}));
}

TEST_F(SdkTest, RoleDataCarriesTheLegionNameOnlyWhenCachedAndGoesOnlyToAndroid) {
    play(NativePlatform::Android);
    // Entering the game submits role data by itself, so the explicit submit below is the second
    // record. The legion's name is cached only after this call, which is why the first record
    // lacks it.
    enterGame(/*guildId=*/42);
    korvane::Player::instance().guildNameCache[42] = "Wolves";
    SDK::submitExtraDataForSDK("SR_LEVEL_UP");
    auto sent = device().roleDataReceived();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_FALSE(sent[0].contains("Role_GuildName"));  // enter-game, before the legion's name came
    EXPECT_EQ(sent[1], (json{{"Server_Id", 8},
                             {"Role_Id", 500001},
                             {"Role_Name", "Tester"},
                             {"Role_Grade", 3},
                             {"Role_Balance", 120},
                             {"Role_VipLevel", 4},
                             {"Role_GuildName", "Wolves"},
                             {"Server_Name", "Iron Coast"},
                             {"Submit_Type", "SR_LEVEL_UP"}}));

    // Without a server name the field is left out of the record, not sent empty.
    korvane::Global.latelyService.erase("name");
    device().androidCall("sendExtraDataForExitGame");
    EXPECT_FALSE(device().roleDataReceived().back().contains("Server_Name"));
    EXPECT_EQ(device().roleDataReceived().back()["Submit_Type"], "SR_EXIT_GAME");
}

TEST_F(SdkTest, IosBuildsRoleDataAndSendsNone) {
    play(NativePlatform::IOS);
    // Loading on iOS has already sent messages, the peer registration among them, so the test
    // compares counts instead of expecting none.
    const auto before = device().iosReceived().size();
    enterGame();
    EXPECT_EQ(SDK::submitted(), std::vector<std::string>{"SR_LOGIN_GAME"});
    EXPECT_TRUE(SDK::roleData("SR_LOGIN_GAME"));
    EXPECT_EQ(device().iosReceived().size(), before);
    EXPECT_TRUE(device().androidReceived().empty());
}

// The first enter-game uses up the new-character flag: it submits both types, and the second
// submits only SR_LOGIN_GAME.
TEST_F(SdkTest, ANewCharacterSubmitsCreateRoleThenLoginGame) {
    play(NativePlatform::Android);
    korvane::Global.newCharCreatedInSession = true;
    enterGame();
    enterGame();
    std::vector<std::string> types;
    for (const auto& r : device().roleDataReceived()) types.push_back(r["Submit_Type"]);
    EXPECT_EQ(types, (std::vector<std::string>{"SR_CREATE_ROLE", "SR_LOGIN_GAME", "SR_LOGIN_GAME"}));
}

TEST_F(SdkTest, DesktopSendsNothingAndAnEmptyMethodIsAnErrorOnAndroid) {
    play(NativePlatform::None);
    SDK::login();
    korvane::callPlatform("");  // off Android nothing is checked either
    EXPECT_TRUE(device().androidReceived().empty());

    play(NativePlatform::Android);
    // The throw comes before anything is sent, so the count of two below covers just login and
    // exit.
    EXPECT_THROW(korvane::callPlatform(""), std::invalid_argument);
    SDK::login();
    korvane::AppHooks.callPlatform("exit", "");
    ASSERT_EQ(device().androidReceived().size(), 2u);
    EXPECT_EQ(device().androidReceived()[0].method, "login");
    EXPECT_EQ(device().androidReceived()[0].params, "");
    EXPECT_EQ(device().androidReceived()[1].method, "exit");
}

TEST_F(SdkTest, IosLoadTakesTheIosChannelAndRegistersThePeerFirst) {
    // A different billing type is set first, to show that loading on iOS replaces it.
    korvane::ControlConstants.BillingType = "google";
    play(NativePlatform::IOS);
    EXPECT_EQ(korvane::ControlConstants.BillingType, "IOS");
    ASSERT_NE(SDK::channel(), nullptr);
    EXPECT_EQ(SDK::channel()->name(), "IOS");
    ASSERT_FALSE(device().iosReceived().empty());
    // Registration has to be the first message, ahead of any request such as login.
    EXPECT_EQ(device().iosReceived()[0].method, native::kIosRegisterPeer);

    SDK::login();
    EXPECT_EQ(device().iosReceived().back().method, "login");
    EXPECT_TRUE(SDK::supportAppleSignIn());
    device().setAppleSignInAvailable(false);
    EXPECT_FALSE(SDK::supportAppleSignIn());

    device().iosEvent("loginSuccess", {{"userId", "7"}, {"channelId", "c"}, {"token", "t"}});
    // Logging out clears both the kept login result and the user id, and asks for the login scene.
    device().iosEvent("onLogoutResult");
    EXPECT_FALSE(SDK::getiOSLoginResult());
    EXPECT_EQ(korvane::UtilTools::userid, "");
    step(0.0f);  // the scene change takes effect with the next frame
    EXPECT_TRUE(engine::Director::instance().findSceneView("LoginScene"));

    device().iosEvent("onSDKExit");
    // The fixture replaces the hook that ends the application, so the exit is only recorded.
    EXPECT_EQ(calls, std::vector<std::string>{"quit"});
}

TEST_F(SdkTest, IosHandlersRunInOrderAndAreRemovedByKeyOrById) {
    using korvane::IosBridge;
    std::vector<int> ran;
    auto first = IosBridge::registerHandler(
        "e", [&](const engine::Value& p) { ran.push_back(1 + static_cast<int>(p["n"].asInt())); });
    IosBridge::registerHandler("e", [&](const engine::Value&) { ran.push_back(2); });
    IosBridge::onNativeEvent(engine::Value::record({{"key", "e"}, {"n", 10}}));
    EXPECT_EQ(ran, (std::vector<int>{11, 2}));
    // The id returned at registration removes that one handler and leaves the other under the same
    // key. The next event has no "n", which only the removed handler would read.
    IosBridge::removeHandlerByCall(first);
    IosBridge::onNativeEvent(engine::Value::record({{"key", "e"}}));
    EXPECT_EQ(ran, (std::vector<int>{11, 2, 2}));
    // Removal by key drops whatever is left under it; a later event is then logged and runs
    // nothing.
    IosBridge::removeHandlerByKey("e");
    engine::LogCapture log;
    IosBridge::onNativeEvent(engine::Value::record({{"key", "e"}}));
    EXPECT_TRUE(log.contains("no handler for native event 'e'"));
}

// The account switch closes the old connection before the reset runs, so nothing of the old session is
// delivered into the new one.
TEST_F(SdkTest, BackToLoginDisconnectsFirstThenResetsAndRunsTheLoginScene) {
    play(NativePlatform::Android);
    asio::io_context io;
    // Port 0 lets the system pick a free port, so parallel runs do not collide.
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
    asio::ip::tcp::socket server(io);
    acceptor.async_accept(server, [](const asio::error_code&) {});
    native::msg().ConnectGameServer("127.0.0.1", acceptor.local_endpoint().port());
    // A loopback connect: bounded by a wall-clock limit, not by a sleep.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Both ends run on this thread, so each turn must poll the accepting side and the client;
    // nothing else moves the connection forward.
    while (!native::msg().isConnected() && std::chrono::steady_clock::now() < until) {
        io.poll();
        native::msg().poll();
        std::this_thread::yield();
    }
    ASSERT_TRUE(native::msg().isConnected());

    // Set to false so that the reset's change back to true can be seen.
    korvane::Global.canShowFirstChargeAndSecondDay = false;
    // The hook notes the connection state at the moment of the reset, so a wrong order shows up as
    // "reset while connected".
    korvane::AppHooks.layerManagerReSet = [this] {
        calls.push_back(native::msg().isConnected() ? "reset while connected" : "reset");
    };
    device().androidCall("onLoginResult", json{{"uid", "7"}, {"channel", "c"}, {"sessiontoken", "t"}});
    device().androidCall("back2LoginUiDelayed");
    step(0.2f);
    EXPECT_TRUE(calls.empty());
    step(0.2f);
    EXPECT_EQ(calls, std::vector<std::string>{"reset"});
    EXPECT_TRUE(korvane::Global.canShowFirstChargeAndSecondDay);
    EXPECT_TRUE(engine::Director::instance().findSceneView("LoginScene"));
    // Only the user id is cleared: the session token and the kept login result outlive the return
    // to the login scene, unlike after onLogoutResult, which drops the result.
    EXPECT_EQ(korvane::UtilTools::userid, "");
    EXPECT_EQ(korvane::UtilTools::SDKSessionToken, "t");
    EXPECT_TRUE(SDK::getiOSLoginResult());
}

}  // namespace
