// The message dispatcher's frame, the session branches, the connection callbacks and the masks.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Touch.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/net/sdk/SDK.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/Global.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/net/LoginHelper.h"
#include "src/core/config/Config.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/core/model/PlayerBranches.h"
#include "src/net/MsgCenter.h"
#include "src/net/requests/ItemRequests.h"
#include "src/net/requests/SocialRequests.h"
#include "tests/src/net/MessageLayerSupport.h"

namespace {

using korvane::EventDispatcher;
using korvane::globalDispatcher;
using korvane::GlobalOnReceiveProtoMessage;
using korvane::GlobalSimplePortal;
using korvane::LayerManager;
using servertest::sent;

// Runs each case on a fresh message layer with requests recorded. Two kinds of time are driven by
// hand: step moves the timers of masks and notices, while the manual clock moves the time the
// model and the heartbeat read.
class MsgCenterTest : public ::testing::Test {
protected:
    void SetUp() override { servertest::resetMessageLayer(); }
    void TearDown() override {
        // The comic test changes one of these settings, so they are put back before the next test.
        korvane::ControlConstants.reset();
        servertest::tearDownMessageLayer();
    }

    // Records each dispatch of `id` with its arguments.
    void listen(int id) {
        // The token is made from the id, so it stays apart from listeners that a test adds to the
        // same id under another token, such as "model" or "screen".
        globalDispatcher().addEventListener(id, EventDispatcher::ListenerId::token("test" + std::to_string(id)),
                                            [this, id](EventDispatcher&, const EventDispatcher::Args& args) {
                                                events.push_back({id, args});
                                            });
    }

    static void step(float dt) { engine::Director::instance().step(dt); }

    // Gives null when no prompt is up, or when the node of that name is not a MessageBox. A
    // running scene is required.
    static std::shared_ptr<korvane::MessageBox> prompt() {
        return std::dynamic_pointer_cast<korvane::MessageBox>(
            engine::Director::instance().getRunningScene()->getChildByName("ReconnectPop"));
    }

    struct Event {
        int id;
        EventDispatcher::Args args;
    };
    std::vector<Event> events;
};

// Builds the body of a message that carries a single number, such as the new level of a level-up.
std::string intValue(int v) {
    korvane::proto::IntValueProto m;
    m.set_value(v);
    return m.SerializeAsString();
}

TEST_F(MsgCenterTest, EveryMessageIsLoggedAndLiftsTheAckMask) {
    engine::LogCapture log;
    korvane::ProtoBuilder::sendC2SBuyEnergy();
    korvane::ProtoBuilder::sendC2SGetRelation();
    EXPECT_EQ(sent().size(), 2u);
    // Counted over all the children, because a search by name could not show that the second
    // request had added a second mask.
    int masks = 0;
    for (const auto& child : engine::Director::instance().getRunningScene()->getChildren())
        masks += child->getName() == "LoadingLayerack";
    EXPECT_EQ(masks, 1);

    // The log line and the lifting of the mask belong to the frame around the branches, so an id
    // without a handler gets both. Len is the size of the body in bytes, 3 for xyz.
    GlobalOnReceiveProtoMessage(2999, "xyz");  // no branch: only the frame
    EXPECT_FALSE(servertest::hasAckMask());
    EXPECT_TRUE(log.contains("ReceiveMessage, KeyType none Type 2999 Len: 3"));
    GlobalOnReceiveProtoMessage(svr::S2C_ACK, "");
    EXPECT_TRUE(log.contains("ReceiveMessage, KeyType S2C_ACK Type 2010 Len: 0"));
    // With none up the scene is not searched again until its children change: the next request's mask
    // still goes with the next message.
    korvane::ProtoBuilder::sendC2SBuyEnergy();
    EXPECT_TRUE(servertest::hasAckMask());
    GlobalOnReceiveProtoMessage(svr::S2C_ACK, "");
    EXPECT_FALSE(servertest::hasAckMask());
}

TEST_F(MsgCenterTest, AckMaskTimesOutFromTheFirstRequestIntoTheReconnectPrompt) {
    korvane::ProtoBuilder::sendC2SBuyEnergy();
    auto mask = std::dynamic_pointer_cast<korvane::LoadingLayer>(
        engine::Director::instance().getRunningScene()->getChildByName("LoadingLayerack"));
    ASSERT_NE(mask, nullptr);
    // Times add up from the first request: the spinner is hidden at 0.4 s and shown at 0.6 s. The
    // second request comes at 3.6 s, the mask is still up at 5.4 s and gone at 5.6 s. Had that
    // request restarted the timer, the mask would have outlasted the test.
    step(0.4f);
    EXPECT_FALSE(mask->spinnerVisible());
    step(0.2f);
    EXPECT_TRUE(mask->spinnerVisible());
    step(3.0f);
    korvane::ProtoBuilder::sendC2SBuyEnergy();  // the mask already up keeps its timer
    step(1.8f);
    EXPECT_TRUE(servertest::hasAckMask());
    step(0.2f);
    EXPECT_FALSE(servertest::hasAckMask());
    EXPECT_EQ(servertest::reconnectPrompts(), 1);
}

TEST_F(MsgCenterTest, PlainMaskKeepsTheAckMaskAwayAndOutlivesServerMessages) {
    // While the plain mask is up, a request adds no ack mask. An incoming message lifts the ack
    // mask alone, so the plain one stays until its owner removes it or it times out.
    LayerManager::showLoading();
    korvane::ProtoBuilder::sendC2SBuyEnergy();
    EXPECT_FALSE(servertest::hasAckMask());
    GlobalOnReceiveProtoMessage(svr::S2C_ACK, "");
    EXPECT_TRUE(servertest::hasPlainMask());
}

TEST_F(MsgCenterTest, MaskTimeOutRunsItsCallbacksAndOpensThePromptOnlyWithALoginUrl) {
    struct Case {
        const char* what;
        const char* key;
        const char* loginUrl;
        int prompts;
    };
    // The callback runs once in all three rows. The prompt depends on two more things: a login URL
    // must be set, and the callback's key must not be failgetsvrlist.
    for (const Case& c :
         {Case{"plain time-out", "retry", "http://x/", 1},
          Case{"server list failure", "failgetsvrlist", "http://x/", 0}, Case{"no login url yet", "retry", "", 0}}) {
        SCOPED_TRACE(c.what);
        // Reset for each row, since a prompt left by the first would be counted in the second.
        servertest::resetMessageLayer();
        // Set after the reset, which puts in an address of its own.
        korvane::Global.loginBaseUrl = c.loginUrl;
        int ran = 0;
        LayerManager::showLoading(2.0f)->addTimeOutCallback(c.key, [&] { ++ran; });
        // The mask outlives the 2 seconds it was given: it is still up after 2.4 s and gone after
        // 2.6 s.
        step(2.4f);
        EXPECT_EQ(ran, 0);
        step(0.2f);
        EXPECT_EQ(ran, 1);
        EXPECT_FALSE(servertest::hasPlainMask());
        EXPECT_EQ(servertest::reconnectPrompts(), c.prompts);
    }
}

TEST_F(MsgCenterTest, MaskSwallowsTouches) {
    auto below = engine::Node::create();
    below->setContentSize({640, 960});
    // Order -1 puts the node beneath the mask, and its size covers the touched point, so it would
    // count any touch that the mask let through.
    engine::Director::instance().getRunningScene()->addChild(below, -1);
    int touched = 0;
    auto listener = engine::EventListenerTouchOneByOne::create();
    // The comma expression counts the touch and then returns true, which claims it for this
    // listener.
    listener->onTouchBegan = [&](engine::Touch&, engine::Event&) { return ++touched, true; };
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, below.get());
    auto& touches = engine::Director::instance().getEventDispatcher();
    // The first touch, with no mask up, proves that the node can be reached; without it, an
    // unchanged count later would show nothing.
    touches.dispatchTouches(engine::TouchPhase::Began, {{1, {100, 100}}});
    touches.dispatchTouches(engine::TouchPhase::Ended, {{1, {100, 100}}});
    EXPECT_EQ(touched, 1);
    LayerManager::showLoading();
    touches.dispatchTouches(engine::TouchPhase::Began, {{2, {100, 100}}});
    touches.dispatchTouches(engine::TouchPhase::Ended, {{2, {100, 100}}});
    EXPECT_EQ(touched, 1);
}

TEST_F(MsgCenterTest, DisconnectsLeaveOnePromptOutsideTheLoginScreen) {
    engine::LogCapture log;
    // Both disconnects are logged, but the second finds the prompt already up and adds none.
    GlobalSimplePortal("ServerDisconnected", "");
    GlobalSimplePortal("ServerDisconnected", "");
    EXPECT_EQ(servertest::reconnectPrompts(), 1);
    auto box = prompt();
    EXPECT_EQ(box->text(), korvane::TT(korvane::txt::common::NotConnectedServerConnect).text());
    EXPECT_TRUE(box->btnVisible());
    EXPECT_EQ(box->align(), 1);
    EXPECT_EQ(box->getLocalZOrder(), 100);
    EXPECT_NE(box->getChildByName("btnSure"), nullptr);
    EXPECT_NE(box->getChildByName("btnQuit"), nullptr);
    EXPECT_EQ(log.count("--- game server disconnected"), 2u);

    korvane::LayerManager::showLoading(1.0f);
    step(1.6f);  // a mask time-out while the prompt is up adds nothing
    EXPECT_EQ(servertest::reconnectPrompts(), 1);
}

TEST_F(MsgCenterTest, DisconnectOnTheLoginScreenOnlyLogs) {
    engine::LogCapture log;
    // This flag decides: the message that opens a prompt elsewhere leaves just a log line here. A
    // portal name with no meaning to the client opens no prompt and sends nothing either.
    korvane::Global.isInLoginScreen = true;
    GlobalSimplePortal("ServerDisconnected", "");
    GlobalSimplePortal("SomethingElse", "");
    EXPECT_EQ(servertest::reconnectPrompts(), 0);
    EXPECT_TRUE(log.contains("--- game server disconnected"));
    EXPECT_TRUE(sent().empty());
}

TEST_F(MsgCenterTest, PromptConfirmReconnectsAndCancelQuits) {
    GlobalSimplePortal("ServerDisconnected", "");
    // Confirming closes the prompt and counts one attempt, but no login goes out yet; that waits
    // for ServerConnected.
    prompt()->confirm();
    EXPECT_EQ(servertest::reconnectPrompts(), 0);
    EXPECT_EQ(korvane::LoginHelper::reConnectCount(), 1);
    EXPECT_FALSE(engine::Director::instance().isQuitting());

    // Changed between the attempt and the connection to show that the login carries the session id
    // held when the connection opens.
    korvane::MsgCenter::instance().sessionid = "fresh-session";
    GlobalSimplePortal("ServerConnected", "");
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].id, svr::C2S_LOGIN);
    korvane::proto::LoginProto login;
    ASSERT_TRUE(login.ParseFromString(*sent()[0].body));
    EXPECT_EQ(login.loginsession(), "fresh-session");
    // The login puts up no ack mask, unlike an ordinary request such as the energy purchase.
    EXPECT_FALSE(servertest::hasAckMask());

    GlobalSimplePortal("ServerDisconnected", "");
    // Cancelling quits without starting another attempt, so the count stays at 1.
    prompt()->cancel();
    EXPECT_TRUE(engine::Director::instance().isQuitting());
    EXPECT_EQ(korvane::LoginHelper::reConnectCount(), 1);
}

TEST_F(MsgCenterTest, NoCharacterOpensTheNameScreenAndTheComicAboveIt) {
    for (bool comic : {true, false}) {
        SCOPED_TRACE(comic);
        servertest::resetMessageLayer();
        korvane::ControlConstants.OpenNoviceComic = comic;
        LayerManager::showLoading();
        GlobalOnReceiveProtoMessage(svr::S2C_NOCHARRET, "");
        // The stack lists screens from the bottom up, so the comic, when it is switched on, comes
        // after the name screen it covers.
        std::vector<std::string> expected{"InputNameLayer"};
        if (comic) expected.push_back("NoviceAnimationLayer");
        EXPECT_EQ(LayerManager::stack(), expected);
        EXPECT_FALSE(servertest::hasPlainMask());
        // The flag lasts until the enter-game reply, which then submits a created role as well as
        // the login.
        EXPECT_TRUE(korvane::Global.newCharCreatedInSession);
    }
}

TEST_F(MsgCenterTest, EnterGameRaisesItsEventAfterTheModelAndBeforeTheTwoRequests) {
    listen(svr::S2C_ENTERGAMERET);
    // Starts at a number the test does not expect, so an event that never came cannot pass for one
    // raised before any request.
    std::size_t sentAtEvent = 99;
    std::int32_t cidAtEvent = 0;
    // Looks at the client from inside the event. The model must already hold the new character,
    // because listeners read it, while the two requests must still be unsent.
    globalDispatcher().addEventListener(svr::S2C_ENTERGAMERET, EventDispatcher::ListenerId::token("model"),
                                        [&](EventDispatcher&, const EventDispatcher::Args&) {
                                            sentAtEvent = sent().size();
                                            cidAtEvent = korvane::Player::instance().charInfo->cid();
                                        });
    // An open screen for the reply to close, along with those that the no-character message opens
    // next.
    LayerManager::createLayer("SettingLayer");
    GlobalOnReceiveProtoMessage(svr::S2C_NOCHARRET, "");
    // The server time is given in milliseconds and read back in whole seconds: 1'800'000'000'500
    // becomes 1'800'000'000.
    GlobalOnReceiveProtoMessage(svr::S2C_ENTERGAMERET, servertest::enterGameBody(500007, 1'800'000'000'500));

    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].args.empty());
    EXPECT_EQ(sentAtEvent, 0u);
    EXPECT_EQ(cidAtEvent, 500007);
    EXPECT_TRUE(LayerManager::stack().empty());
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_EQ(sent()[0].id, svr::C2S_GET_SELF_GUILD_FULL_INFO);
    EXPECT_EQ(sent()[1].id, svr::C2S_CLIENT_ENTERGAME_SUCCEEDED);
    EXPECT_TRUE(servertest::hasAckMask());
    EXPECT_EQ(korvane::SDK::submitted(), (std::vector<std::string>{"SR_CREATE_ROLE", "SR_LOGIN_GAME"}));
    EXPECT_EQ(korvane::Player::instance().getServerTime(), 1'800'000'000);
    // Cleared once used, which is why the second reply below submits no created role.
    EXPECT_FALSE(korvane::Global.newCharCreatedInSession);

    // After a reconnect: only the login is submitted again.
    korvane::SDK::reset();
    GlobalOnReceiveProtoMessage(svr::S2C_ENTERGAMERET, servertest::enterGameBody(500007));
    EXPECT_EQ(korvane::SDK::submitted(), (std::vector<std::string>{"SR_LOGIN_GAME"}));
}

TEST_F(MsgCenterTest, GameWorldStaysWhenTheEnterGameClosesTheScreens) {
    // The world map and two screens above it: entering the game closes the two and leaves the map,
    // so the player stays where they were.
    LayerManager::createLayer("GameWorldLayer");
    LayerManager::createLayer("ArmyLayer");
    LayerManager::createLayer("TankDetailLayer");
    servertest::enterGame();
    EXPECT_EQ(LayerManager::stack(), std::vector<std::string>{"GameWorldLayer"});
}

TEST_F(MsgCenterTest, MessageNeedingThePlayerBeforeEnterGameIsDroppedWithALogLine) {
    listen(svr::S2C_LEVELUP);
    engine::LogCapture log;
    GlobalOnReceiveProtoMessage(svr::S2C_LEVELUP, intValue(7));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(log.contains("S2C_LEVELUP arrived before the player record; dropped"));
    // The drop is a planned outcome and not a caught exception, so the error count does not move.
    EXPECT_EQ(korvane::guardedErrorCount(), 0);

    servertest::enterGame();
    // The same body is accepted once the record exists: 7 reaches the listener and the model, and
    // the SDK is told of the new level.
    GlobalOnReceiveProtoMessage(svr::S2C_LEVELUP, intValue(7));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].args.at(0).asInt(), 7);
    EXPECT_EQ(korvane::Player::instance().charInfo->lv(), 7);
    EXPECT_EQ(korvane::SDK::submitted(), std::vector<std::string>{"SR_LEVEL_UP"});
}

TEST_F(MsgCenterTest, BodyThatFailsToParseLosesThatMessageOnly) {
    servertest::enterGame();
    listen(svr::S2C_LEVELUP);
    engine::LogCapture log;
    korvane::ProtoBuilder::sendC2SBuyEnergy();
    // The first byte announces a number in field 1. The next two have their top bit set, which
    // promises another byte, so the body ends in the middle of the number. The length is passed to
    // state the size outright.
    GlobalOnReceiveProtoMessage(svr::S2C_LEVELUP, std::string("\x08\x80\x80", 3));  // truncated varint
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(servertest::hasAckMask());
    // Still the level from the enter-game reply: a body that does not parse changes nothing in the
    // model.
    EXPECT_EQ(korvane::Player::instance().charInfo->lv(), 3);
    EXPECT_TRUE(log.contains("S2C_LEVELUP: the body (3 bytes) does not parse as korvane.proto.IntValueProto"));
    GlobalOnReceiveProtoMessage(svr::S2C_LEVELUP, intValue(8));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(korvane::Player::instance().charInfo->lv(), 8);
}

// A talk whose text nests tens of thousands deep (well under the frame limit) is dropped with a log line;
// the next one arrives.
TEST_F(MsgCenterTest, DeepOrLongTalkIsDroppedAndTheNextArrives) {
    servertest::enterGame();
    listen(svr::S2C_TALK);
    engine::LogCapture log;
    // Wraps a text as a talk from player 77, the id that the log lines below name.
    auto talk = [](std::string text) {
        korvane::proto::S2CTalkProto m;
        m.set_channeltype(1);
        m.set_sendplayerid(77);
        m.set_sendplayername("p77");
        m.set_msg(std::move(text));
        return m.SerializeAsString();
    };
    std::string deep = R"({"vip":0,"icon":1,"msg":[{"type":0,"str":"a","info":)";
    // Closes the nested arrays, then the item, the list and the outer object. The text is
    // well-formed JSON, so it is not dropped for a syntax error.
    deep += std::string(40000, '[') + std::string(40000, ']') + "}]}";
    GlobalOnReceiveProtoMessage(svr::S2C_TALK, talk(deep));
    // The second case is long but not nested: 20,000 plain characters.
    GlobalOnReceiveProtoMessage(svr::S2C_TALK, talk(std::string(20000, 'x')));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(log.count("chat message from 77 dropped"), 2u);
    EXPECT_EQ(korvane::guardedErrorCount(), 0);
    GlobalOnReceiveProtoMessage(svr::S2C_TALK, talk(R"({"vip":0,"icon":1,"msg":[{"type":0,"str":"hi"}]})"));
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(MsgCenterTest, FailingListenerIsReportedOnceAndTheNextMessageIsHandled) {
    servertest::enterGame();
    engine::LogCapture log;
    int later = 0;
    // Registered ahead of the "later" listener, so its exception ends the dispatch before that one
    // is called.
    globalDispatcher().addEventListener(
        svr::S2C_LEVELUP, EventDispatcher::ListenerId::token("boom"),
        [](EventDispatcher&, const EventDispatcher::Args&) { throw std::runtime_error("listener broke"); });
    globalDispatcher().addEventListener(svr::S2C_LEVELUP, EventDispatcher::ListenerId::token("later"),
                                        [&](EventDispatcher&, const EventDispatcher::Args&) { ++later; });
    GlobalOnReceiveProtoMessage(svr::S2C_LEVELUP, intValue(9));
    // The guard surrounds the whole message and not the single listener, so one throw costs the
    // remaining listeners their call as well.
    EXPECT_EQ(korvane::guardedErrorCount(), 1);
    EXPECT_TRUE(log.contains("Error: listener broke"));
    EXPECT_TRUE(log.contains("in GlobalOnReceiveProtoMessage"));
    EXPECT_EQ(later, 0);
    EXPECT_TRUE(korvane::SDK::submitted().empty());  // the after-step is skipped too

    globalDispatcher().removeEventListener(svr::S2C_LEVELUP, EventDispatcher::ListenerId::token("boom"));
    // With the failing listener gone, the same id is handled in full, and the error count stays at
    // 1.
    GlobalOnReceiveProtoMessage(svr::S2C_LEVELUP, intValue(10));
    EXPECT_EQ(later, 1);
    EXPECT_EQ(korvane::guardedErrorCount(), 1);
}

TEST_F(MsgCenterTest, BattleReportRaisesItsEventBeforeTheBattleScreenOpens) {
    listen(svr::S2C_PVEBATTLERESULT);
    // Starts true, so a listener that never ran would fail the check below.
    bool screenOpenAtEvent = true;
    globalDispatcher().addEventListener(svr::S2C_PVEBATTLERESULT, EventDispatcher::ListenerId::token("screen"),
                                        [&](EventDispatcher&, const EventDispatcher::Args&) {
                                            screenOpenAtEvent = LayerManager::live("BattleLayer") != nullptr;
                                        });
    korvane::proto::BattleResultProto report;
    report.set_winner(1);
    GlobalOnReceiveProtoMessage(svr::S2C_PVEBATTLERESULT, report.SerializeAsString());
    ASSERT_EQ(events.size(), 1u);
    auto received = events[0].args.at(0).messageAs<korvane::proto::BattleResultProto>();
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->winner(), 1);
    // Listeners see the report while the battle screen is still closed, so they must not count on
    // finding that screen.
    EXPECT_FALSE(screenOpenAtEvent);
    EXPECT_EQ(LayerManager::stack(), std::vector<std::string>{"BattleLayer"});
}

TEST_F(MsgCenterTest, WorldMapBattleResultNoticeByTargetKind) {
    using korvane::TF;
    using korvane::TT;
    struct Case {
        const char* what;
        int type, x, y, lv, result;
        const char* name;
        std::string notice;  // empty: none
    };
    // The target type picks the sentence and the result picks its last word: 0 failed, 1 won, 2
    // draw, 3 called off. Type 3 with level 4 and result 1 thus reads as a won battle at a level 4
    // oil well. For a castle, the target name is a key into castleConfig. An unknown key, an npc
    // city or a result of 4 gives no notice.
    const std::vector<Case> cases = {
        {"free space", 0, 120, 85, 0, 1, "", TF(korvane::txt::common::TroopReachedTileEmpty, {120, 85}).text()},
        {"oil mine", 3, 1, 1, 4, 1, "",
         TF(korvane::txt::common::BattleLevel,
            {4, TT(korvane::txt::things::OilWell).text(), TT(korvane::txt::common::Won).text()})
             .text()},
        {"diamond mine", 5, 1, 1, 2, 0, "",
         TF(korvane::txt::common::BattleLevel,
            {2, TT(korvane::txt::things::DiamondMine).text(), TT(korvane::txt::common::Failed).text()})
             .text()},
        {"player base", 100, 1, 1, 0, 3, "Rex",
         TF(korvane::txt::common::BattleBase, {"Rex", TT(korvane::txt::common::CalledOff).text()}).text()},
        {"castle", 20, 1, 1, 0, 2, "3",
         TF(korvane::txt::common::Battle,
            {korvane::GCfg("castleConfig").byKey("3")->at("castleName").get<std::string>(),
             TT(korvane::txt::common::EndedInDraw).text()})
             .text()},
        {"castle without a row", 21, 1, 1, 0, 2, "999", ""},
        {"npc city", 6, 1, 1, 0, 1, "", ""},
        {"result out of range", 3, 1, 1, 4, 4, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the notices of the row before, which would otherwise appear in this row's list.
        servertest::resetMessageLayer();
        korvane::proto::WorldMapBattleResultProto m;
        m.set_targettype(c.type);
        m.set_x(c.x);
        m.set_y(c.y);
        m.set_lv(c.lv);
        m.set_result(c.result);
        m.set_targetname(c.name);
        GlobalOnReceiveProtoMessage(svr::S2C_WORLDMAP_BATTLE_RESULT, m.SerializeAsString());
        if (c.notice.empty()) {
            EXPECT_TRUE(LayerManager::notices().empty());
        } else {
            EXPECT_EQ(LayerManager::notices(), std::vector<std::string>{c.notice});
        }
        // Checked for the silent rows too: a missing castle row must be handled as a normal case,
        // not end in an exception that the guard catches.
        EXPECT_EQ(korvane::guardedErrorCount(), 0);
    }
}

TEST_F(MsgCenterTest, SessionMessagesWithoutEvents) {
    engine::LogCapture log;
    servertest::enterGame();
    // Listens to all six ids, so that the empty list at the end shows that none of them raises an
    // event.
    for (int id : {svr::S2C_REALTIME, svr::S2C_ACK, svr::S2C_LOGINERROR, svr::S2C_NOTIFICATION,
                   svr::S2C_PROS_ZERO_FORCE_MOVE, svr::S2C_CREATECHARERROR})
        listen(id);
    // The enter-game reply set the server time to 1'700'000'000 seconds; 30 more give the
    // heartbeat time expected below.
    servertest::clock().advance(30);
    GlobalOnReceiveProtoMessage(svr::S2C_REALTIME, "");
    EXPECT_EQ(korvane::Global.lastHeartBeatTime, 1'700'000'030);
    // A refused login lifts the mask and says so, instead of leading to the reconnect prompt.
    LayerManager::showLoading();
    GlobalOnReceiveProtoMessage(svr::S2C_LOGINERROR, "");
    EXPECT_FALSE(servertest::hasPlainMask());
    EXPECT_EQ(LayerManager::notices().size(), 1u);
    // Shows no notice of its own: the count below reaches 2 with the refused name alone.
    GlobalOnReceiveProtoMessage(svr::S2C_NOTIFICATION, "");

    GlobalOnReceiveProtoMessage(svr::S2C_PROS_ZERO_FORCE_MOVE, "");
    auto box = std::dynamic_pointer_cast<korvane::MessageBox>(LayerManager::getModal("Popup11"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), korvane::TT(korvane::txt::common::BaseProsperityFellZero).text());
    // A plain notice without buttons, placed at the modal order, where the reconnect prompt shows
    // its buttons and sits at 100.
    EXPECT_FALSE(box->btnVisible());
    EXPECT_EQ(box->getLocalZOrder(), LayerManager::kModalZOrder);
    box->close();
    EXPECT_EQ(LayerManager::getModal("Popup11"), nullptr);

    // The refusal is shown inside this screen, so it must be open before the error arrives.
    LayerManager::createLayer("InputNameLayer");
    LayerManager::showLoading();
    GlobalOnReceiveProtoMessage(svr::S2C_CREATECHARERROR, "");
    EXPECT_TRUE(log.contains("create char error"));
    EXPECT_FALSE(servertest::hasPlainMask());
    ASSERT_EQ(LayerManager::notices().size(), 2u);
    EXPECT_EQ(LayerManager::notices().back(), korvane::TT(korvane::txt::common::NameCannotUsedEmpty).text());
    EXPECT_NE(LayerManager::live("InputNameLayer")->getChildByName("Notice"), nullptr);
    // Steps a little past the display time, so the check does not hang on the exact moment of
    // removal.
    step(LayerManager::kNoticeSeconds + 0.1f);
    EXPECT_EQ(LayerManager::live("InputNameLayer")->getChildByName("Notice"), nullptr);
    EXPECT_TRUE(events.empty());
}

TEST_F(MsgCenterTest, ForegroundEventCarriesTheParsedMessage) {
    listen(svr::S2C_ENTER_FOREGROUND);
    korvane::proto::VariableValuesProto m;
    auto* v = m.add_values();
    v->set_id(1);
    v->set_value(600);
    GlobalOnReceiveProtoMessage(svr::S2C_ENTER_FOREGROUND, m.SerializeAsString());
    ASSERT_EQ(events.size(), 1u);
    auto got = events[0].args.at(0).messageAs<korvane::proto::VariableValuesProto>();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->values(0).value(), 600);
}

// A record nobody kept is parsed into again by the next message of its id, as if it were new; one that a
// handler kept, or a large one, is never touched again by the branch.
TEST_F(MsgCenterTest, ABranchParsesIntoItsLastRecordOnlyWhenNobodyKeptIt) {
    using korvane::proto::LongValuesProto;
    korvane::MessageBranches b;
    // Watches the record without owning it. A shared pointer here would count as a handler that
    // kept the record, and the branch would then stop reusing it.
    std::weak_ptr<LongValuesProto> seen;
    std::shared_ptr<LongValuesProto> kept;
    bool keep = false;
    std::vector<std::int64_t> values;
    b.on<LongValuesProto>(svr::S2C_RESOURCE_CHANGED, [&](const std::shared_ptr<LongValuesProto>& m) {
        seen = m;
        // Copied out, because the next message may be parsed into the same record.
        values.assign(m->values().begin(), m->values().end());
        if (keep) kept = m;
    });
    auto body = [](std::initializer_list<std::int64_t> vs, std::size_t padding = 0) {
        LongValuesProto m;
        for (auto v : vs) m.add_values(v);
        for (std::size_t i = 0; i < padding; ++i) m.add_values(1'000'000'000'000);
        return m.SerializeAsString();
    };
    ASSERT_TRUE(b.process(svr::S2C_RESOURCE_CHANGED, body({1, 2, 3}), true));
    // Kept to compare addresses: an equal address after the next message shows that no new record
    // was made.
    const LongValuesProto* first = seen.lock().get();
    EXPECT_NE(first, nullptr);  // the branch holds it for the next message
    ASSERT_TRUE(b.process(svr::S2C_RESOURCE_CHANGED, body({7}), true));
    EXPECT_EQ(seen.lock().get(), first);
    EXPECT_EQ(values, (std::vector<std::int64_t>{7}));  // nothing left of the message before

    keep = true;
    // The handler now keeps the record with 4 and 5, so the message with 6 needs another one;
    // parsing into the kept record would change it under its holder.
    ASSERT_TRUE(b.process(svr::S2C_RESOURCE_CHANGED, body({4, 5}), true));
    keep = false;
    ASSERT_TRUE(b.process(svr::S2C_RESOURCE_CHANGED, body({6}), true));
    EXPECT_NE(seen.lock().get(), kept.get());
    EXPECT_EQ(std::vector<std::int64_t>(kept->values().begin(), kept->values().end()),
              (std::vector<std::int64_t>{4, 5}));

    // Each padding number takes 6 bytes as a varint, so a sixth of the limit in entries, plus the
    // value 8 and the field's framing, brings the body over the limit. The next line confirms it.
    const std::string large = body({8}, korvane::kReusedRecordBytes / 6);
    ASSERT_GT(large.size(), korvane::kReusedRecordBytes);
    ASSERT_TRUE(b.process(svr::S2C_RESOURCE_CHANGED, large, true));
    // The branch lets go of a large record once the handler returns, so one big message does not
    // hold its memory until the next.
    EXPECT_TRUE(seen.expired());
    EXPECT_FALSE(b.process(svr::S2C_RESOURCE_CHANGED, "\xff", true));  // does not parse: no handler ran
    ASSERT_TRUE(b.process(svr::S2C_RESOURCE_CHANGED, body({9}), true));
    EXPECT_EQ(values, (std::vector<std::int64_t>{9}));
}

TEST_F(MsgCenterTest, BranchTableRefusesMistakes) {
    korvane::MessageBranches b;
    b.onEmpty(svr::S2C_ACK, [] {});
    // A second handler for an id is refused instead of replacing the first without notice.
    EXPECT_THROW(b.onEmpty(svr::S2C_ACK, [] {}), std::logic_error);
    // A level-up carries an IntValueProto, so a handler for another type is refused at
    // registration, before any message arrives.
    EXPECT_THROW(b.on<korvane::proto::LongValueProto>(svr::S2C_LEVELUP, [](const auto&) {}), std::logic_error);
    EXPECT_THROW(b.onEmpty(svr::C2S_LOGIN, [] {}), std::logic_error);  // 1 is no server message
    // The session branches and the player model's.
    korvane::MessageBranches model;
    korvane::registerPlayerBranches(model);
    // Twelve session branches come on top of the player model's, so this number has to change
    // whenever a session branch is added or removed.
    EXPECT_EQ(korvane::MsgCenter::instance().branches().size(), 12u + model.size());
}

}  // namespace
