#include "src/net/NetPorts.h"

#include <optional>
#include <string>
#include <vector>

#include "native/DeviceBridge.h"
#include "src/net/sdk/SDK.h"
#include "src/core/app/Global.h"
#include "src/core/world/WorldLayer.h"
#include "src/core/model/Player.h"
#include "src/net/LoginHelper.h"
#include "src/net/MsgCenter.h"
#include "src/net/ProtoBuilder.h"
#include "src/net/requests/ItemRequests.h"
#include "src/net/requests/LegionRequests.h"
#include "src/net/requests/MailRequests.h"
#include "src/net/ScreenPort.h"
#include "src/core/tools/ProcessReset.h"

namespace korvane {
namespace {

// The message layer's resets (resetProcess): the session before the connection's state, the ports last.
[[maybe_unused]] const bool registered = [] {
    registerReset(ResetLayer::Net, 10, "SDK", [] {
        SDK::reset();
        SDK::services() = {};
    });
    registerReset(ResetLayer::Net, 20, "LoginHelper", [] { LoginHelper::reset(); });
    registerReset(ResetLayer::Net, 30, "ProtoBuilder", [] { ProtoBuilder::reset(); });
    registerReset(ResetLayer::Net, 40, "MsgCenter", [] { MsgCenter::instance().reset(); });
    registerReset(ResetLayer::Net, 50, "ScreenPort", [] { ScreenPort::instance().reset(); });
    // The device side of the store channels comes with this layer.
    registerReset(ResetLayer::Engine, 45, "DeviceBridge", [] { native::deviceBridge().reset(); });
    return true;
}();

}  // namespace

void installNetPorts() {
    PlayerHooks& hooks = Player::instance().hooks;
    // Notices and message boxes are the screens' (LayerManager::installPorts).
    hooks.requestNormalActivityList = [] { ProtoBuilder::sendC2SNormalActivityGetList(); };
    hooks.selectedServerId = [] { return Global.selectedServerId; };
    hooks.seekGuildNames = [](const std::vector<int>& guildIds) { ProtoBuilder::sendC2SSeekGuildName(guildIds); };
    hooks.isCastleEmpireWarOpen = [] { return Global.isCastleEmpireWarOpen; };
    // The dominion index lives with the world view; without one the holders list is only stored.
    hooks.updateWorldOccupiedInfo = [] {
        if (const auto& world = currentWorldLayer()) world->updateWorldOccupiedInfo();
    };

    auto& mail = Player::instance().mailMgr.senders();
    mail.sendC2SGetMailList = [](std::optional<int> boxId) { ProtoBuilder::sendC2SGetMailList(boxId); };
    mail.sendC2SGetMailDetailInfo = [](std::int64_t id) { ProtoBuilder::sendC2SGetMailDetailInfo(id); };
    mail.sendC2SGetGlobalPVPMailDetailInfo = [](std::int64_t id) {
        ProtoBuilder::sendC2SGetGlobalPVPMailDetailInfo(id);
    };
    mail.sendC2SGetGlobalPVPHistoryList = [] { ProtoBuilder::sendC2SGetGlobalPVPHistoryList(); };
    auto& guild = Player::instance().guildInfo.playerView();
    guild.sendC2SGetSelfGuildFullInfo = [] { ProtoBuilder::sendC2SGetSelfGuildFullInfo(); };
    guild.sendC2SGetGuildBriefInfo = [](int guildId) { ProtoBuilder::sendC2SGetGuildBriefInfo(guildId); };
}

}  // namespace korvane
