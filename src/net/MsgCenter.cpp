/*
 * Takes what the native network module reports and turns it into the login request, the reconnect
 * prompt or a call of the message's branch. load() hooks both handlers into the module and has the
 * director poll it; the handlers run guarded. The session id must be set before the connection
 * comes up, because the login sent on connect reads it at that moment.
 */
#include "src/net/MsgCenter.h"

#include "engine/core/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "native/Msg.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/Global.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/net/AllBranches.h"
#include "src/net/ProtoBuilder.h"
#include "src/net/ScreenPort.h"

namespace korvane {

MsgCenter& MsgCenter::instance() {
    static MsgCenter center;
    return center;
}

MsgCenter::MsgCenter() {
    // Only server messages are kept, so a number without one logs as "none"; emplace keeps the
    // first name if a number occurs twice.
    for (const auto& m : proto::messageIds())
        if (m.direction == proto::Direction::ServerMessage) names_.emplace(m.id, m.name);
    registerAllBranches(branches_);
}

void MsgCenter::load() {
    (void)proto::LoginProto::descriptor();  // the compiled schema
    (void)globalDispatcher();
    ProtoBuilder::load();
    (void)Player::instance();
    (void)instance();
    native::Msg& module = native::msg();
    module.setPortalHandler(GlobalSimplePortal);
    module.setReceiveHandler(GlobalOnReceiveProtoMessage);
    // The handlers are set before the poll is added, so the first polled message already finds
    // them.
    engine::Director::instance().addFramePoller(engine::Director::Stage::Network, "msg", [] { native::msg().poll(); });
}

void MsgCenter::reset() {
    sessionid.clear();
    // Cleared first, so that registering starts from an empty table; names_ stays, as only the
    // constructor fills it.
    branches_.clear();
    registerAllBranches(branches_);
}

// Any message from the server lifts the request mask, not only the answer to the last request. The mask is
// a child of the running scene; the scene is searched again only once its children have changed.
void MsgCenter::liftAckMask() {
    engine::Node* scene = engine::Director::instance().getRunningScene();
    if (!scene) return;
    // The scene is compared as well as the stamp, since a stamp alone does not tell which scene it
    // came from.
    if (scene == ackSearchedScene_ && scene->getChildrenStamp() == ackSearchedStamp_) return;
    ScreenPort::instance().unmask("ack");
    ackSearchedScene_ = scene;
    // Read after the unmask, so that a removal made there does not count as a new change.
    ackSearchedStamp_ = scene->getChildrenStamp();
}

void MsgCenter::processServerMessage(int msgType, std::string_view protoMessage) {
    auto& log = engine::log();
    if (log.should_log(spdlog::level::debug)) {
        auto name = names_.find(msgType);
        log.debug("ReceiveMessage, KeyType {} Type {} Len: {}", name == names_.end() ? "none" : name->second, msgType,
                  protoMessage.size());
    }
    // Lifted before the branch runs, so a mask put up by a request sent from the branch stays up.
    liftAckMask();
    branches_.process(msgType, protoMessage, Player::instance().charInfo != nullptr);
}

void MsgCenter::askForReconnect() {
    engine::Node* scene = engine::Director::instance().getRunningScene();
    if (!scene) {
        engine::log().warn("no running scene for the reconnect prompt");
        return;
    }
    if (scene->getChildByName("ReconnectPop")) return;  // never more than one prompt
    // The box offers LoginHelper::reConnect, or quitApplication.
    ScreenPort::instance().reconnectPrompt();
}

// Commands other than these two are ignored, and the text is not used.
void GlobalSimplePortal(const std::string& command, const std::string&) {
    runGuarded("GlobalSimplePortal", [&] {
        if (command == "ServerConnected") {
            MsgCenterOnConnected();
        } else if (command == "ServerDisconnected") {
            MsgCenterOnDisconnected();
        }
    });
}

void GlobalOnReceiveProtoMessage(int msgType, std::string_view body) {
    runGuarded("GlobalOnReceiveProtoMessage", [&] { MsgCenter::instance().processServerMessage(msgType, body); });
}

void MsgCenterOnConnected() {
    engine::log().info("--- game server connected");
    proto::LoginProto login;
    login.set_loginsession(MsgCenter::instance().sessionid);
    // Straight to the module: the login shows no wait mask.
    ProtoBuilder::sendWithoutWrapper(svr::C2S_LOGIN, login.SerializeAsString());
}

void MsgCenterOnDisconnected() {
    // A connection lost on the login screen brings no prompt, only the log line.
    if (!Global.isInLoginScreen) MsgCenter::askForReconnect();
    engine::log().info("--- game server disconnected");
}

void quitApplication() {
    engine::log().info("quitting");
    engine::UserDefault::instance().flush();
    engine::Director::instance().end();
}

}  // namespace korvane
