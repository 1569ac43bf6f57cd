/*
 * Joins the player model to the dispatcher in both directions. Incoming messages reach the model
 * through the entries of playerBranches(), each registered by registerTableBranch under the type
 * in PlayerBodyTypes that matches its body type name. Outgoing calls leave the model through
 * callables placed in the Player singleton, which forward to ScreenPort and ProtoBuilder.
 */
#include "src/server/InboundPlayer.h"

#include <stdexcept>
#include <string>

#include "proto/ExternalCommonProtocol.pb.h"
#include "src/app/Global.h"
#include "src/app/TextTable.h"
#include "src/model/Player.h"
#include "src/model/PlayerBranches.h"
#include "src/server/BranchTableRegistration.h"
#include "src/server/MessageBranches.h"
#include "src/server/ProtoBuilder.h"
#include "src/server/ScreenPort.h"

namespace korvane {

namespace {

// Every body type of the player's branches: the table's entries are type-erased, the dispatcher registers
// by type.
using PlayerBodyTypes =
    BodyTypes<proto::IntValueProto, proto::IntValuesProto, proto::LongValuesProto, proto::VariableValueProto,
              proto::VariableValuesProto, proto::CountChangeProto, proto::NameChangedProto,
              proto::SpeedupSucceededProto, proto::SecretaryProto, proto::EquipProto, proto::EquipLevelExperienceProto,
              proto::EquipDrawedProto, proto::SparePartProto, proto::GeneralCardProto, proto::GeneralCardsProto>;

// The lambdas capture nothing and look up their targets when called; running this again just
// overwrites the same slots.
void installPlayerServices() {
    PlayerHooks& hooks = Player::instance().hooks;
    hooks.showNotice = [](int textId) { ScreenPort::instance().notice(TT(textId)); };
    hooks.hasModal = [](std::string_view name) { return ScreenPort::instance().modalOpen(std::string(name)); };
    hooks.openMessageBox = [](int textId, int zOrder) {
        // The result can be empty, and then there is no box to order.
        if (auto box = ScreenPort::instance().modal("Popup11", engine::Value::record({{"str", textId}})))
            box->setLocalZOrder(zOrder);
    };
    hooks.requestNormalActivityList = [] { ProtoBuilder::sendC2SNormalActivityGetList(); };
    // Read at call time, so a later change of server is seen.
    hooks.selectedServerId = [] { return Global.selectedServerId; };

    auto& mail = Player::instance().mailMgr.senders();
    // An absent boxId is passed on as it is; sendC2SGetMailList turns it into box 1.
    mail.sendC2SGetMailList = [](std::optional<int> boxId) { ProtoBuilder::sendC2SGetMailList(boxId); };
    mail.sendC2SGetMailDetailInfo = [](std::int64_t id) { ProtoBuilder::sendC2SGetMailDetailInfo(id); };
    mail.sendC2SGetGlobalPVPMailDetailInfo = [](std::int64_t id) {
        ProtoBuilder::sendC2SGetGlobalPVPMailDetailInfo(id);
    };
    mail.sendC2SGetGlobalPVPHistoryList = [] { ProtoBuilder::sendC2SGetGlobalPVPHistoryList(); };
    auto& guild = Player::instance().guildInfo.playerView();
    guild.sendC2SGetSelfGuildFullInfo = [] { ProtoBuilder::sendC2SGetSelfGuildFullInfo(); };
    guild.sendC2SGetGuildBriefInfo = [](int guildId) { ProtoBuilder::sendC2SGetGuildBriefInfo(guildId); };
    // The start-up popup queue has no home yet: its steps wait in Player::pendingStartupSteps.
}

}  // namespace

void registerPlayerBranches(MessageBranches& branches) {
    // An entry whose body type is not listed throws here, before the services are installed.
    for (const PlayerBranch& branch : playerBranches()) registerTableBranch(branches, branch, PlayerBodyTypes{}, "player");
    installPlayerServices();
}

}  // namespace korvane
