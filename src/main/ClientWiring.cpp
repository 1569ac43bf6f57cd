#include "src/main/ClientWiring.h"

#include <functional>
#include <optional>
#include <string>

#include "engine/scene/Director.h"
#include "src/core/app/AppHooks.h"
#include "src/core/app/ChatHelper.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/TextTable.h"
#include "src/features/chat/ChatLayer.h"
#include "src/features/guide/GuideManager.h"
#include "src/features/guide/GuideOverlay.h"
#include "src/features/home_boards/EventsBoard.h"
#include "src/ui/LayerManager.h"
#include "src/features/little_helper/LittleHelperController.h"
#include "src/features/login/AnnouncementLayer.h"
#include "src/features/login/SettingLayer.h"
#include "src/core/model/Player.h"
#include "src/main/screens.h"
#include "src/net/LoginHelper.h"
#include "src/net/MsgCenter.h"
#include "src/net/NetPorts.h"
#include "src/net/requests/CharacterRequests.h"
#include "src/net/requests/ChatRequests.h"
#include "src/net/requests/MailRequests.h"
#include "src/core/tools/ProcessReset.h"

namespace korvane {
namespace {

// The feature folders' ports, back to unset for resetProcess(); wireClient() fills them again.
[[maybe_unused]] const bool registered = [] {
    registerReset(ResetLayer::Features, 20, "GuideOverlay", [] { GuideOverlay::hooks() = {}; });
    registerReset(ResetLayer::Features, 20, "EventsBoard", [] { EventsBoard::hooks() = {}; });
    registerReset(ResetLayer::Features, 20, "SettingLayer", [] { settings::SettingLayer::chatRefresh() = nullptr; });
    return true;
}();

// What the application core asks of the services above it.
void wireAppHooks() {
    auto& hooks = AppHooks;
    hooks.endApplication = [] { engine::Director::instance().end(); };
    hooks.serverTime = [] { return Player::instance().getServerTime(); };
    hooks.sessionId = [] { return MsgCenter::instance().sessionid; };
    hooks.player = [] {
        std::optional<PlayerBrief> brief;
        if (const auto& info = Player::instance().charInfo) brief = PlayerBrief{info->cid(), info->name()};
        return brief;
    };
    hooks.sendClientEnterBackground = [] { ProtoBuilder::sendClientEnterBackground(); };
    hooks.sendClientEnterForeground = [] { ProtoBuilder::sendClientEnterForeground(); };
    hooks.reConnect = [] { LoginHelper::reConnect(); };
    hooks.showAnnouncement = [] {
        if (auto view = LayerManager::getCurrentScene()) settings::AnnouncementLayer::showOn(*view);
    };
    hooks.talkMgrClean = [] { Player::instance().talkMgr.clean(); };
    hooks.guildInfoReSet = [] { Player::instance().guildInfo.reSet(); };
    hooks.showNotice = [](int id) {
        LayerManager::Notice notice;
        notice.msg = TT(id);
        LayerManager::createNotice(notice);
    };
}

// The chat format's sender, own legion, requests and error report.
void wireChat() {
    auto& hooks = ChatHelper::hooks();
    // Chat lines come from other players: their report never waits for the report address.
    hooks.logInformation2Server = [](const std::string& m) { postInformation2Server(m); };
    hooks.sender = [] {
        ChatHelper::Sender sender;
        if (const auto& info = Player::instance().charInfo) {
            sender.vip = info->vip().level();
            sender.icon = info->photo();
        }
        return sender;
    };
    hooks.ownGuild = [] {
        ChatHelper::OwnLegion guild;
        const Player& player = Player::instance();
        if (player.charInfo) guild.guildId = player.charInfo->guildid();
        if (const auto& full = player.guildInfo.fullInfo(); full && full->has_name()) guild.name = full->name();
        return guild;
    };
    hooks.sendC2STalk = [](int channelType, const std::string& chatMsg, int targetPlayerId) {
        ProtoBuilder::sendC2STalk(channelType, chatMsg, targetPlayerId);
    };
    hooks.sendC2SShareMailReport = [](std::int64_t mailId) { ProtoBuilder::sendC2SShareMailReport(mailId); };
}

}  // namespace

void wireClient() {
    // A scene switch builds the new scene's screens: an error there is handled like any other callback's.
    engine::Director::instance().setGuard(
        [](const char* what, const std::function<void()>& body) { runGuarded(what, body); });
    registerScreens();
    installNetPorts();
    LayerManager::installPorts();
    wireAppHooks();
    wireChat();
    installGuideHooks();
    ChatLayer::installHooks();
    // Closing the settings screen refreshes the chat it was opened from; the chat does not know that screen.
    settings::SettingLayer::chatRefresh() = [](ViewBase& view) {
        if (auto* chat = dynamic_cast<ChatLayer*>(&view)) chat->updateFromTalkManager();
    };
    LittleHelperController::installHooks();
}

}  // namespace korvane
