// Branches of the session and of the messages that act on the screens themselves.
#include <string>

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/Global.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/net/LoginHelper.h"
#include "src/core/config/Config.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/net/sdk/SDK.h"
#include "src/core/data/GConfig.h"
#include "src/net/AllBranches.h"
#include "src/net/requests/CharacterRequests.h"
#include "src/net/requests/LegionRequests.h"
#include "src/net/ScreenPort.h"

namespace korvane {
namespace {

using namespace korvane::proto;
namespace MapNodeType = mdl::MapNodeType;

// No message body reaches this handler, so the player gets the same text whatever the cause of the
// refusal. The mask is lifted as well, because the name has to be entered again on InputNameLayer,
// the screen handed to the notice.
void onCreateCharError() {
    engine::log().info("create char error");
    const ScreenPort& screens = ScreenPort::instance();
    screens.unmask();
    screens.notice(TT(txt::common::NameCannotUsedEmpty), screens.screen("InputNameLayer"));
}

void onNoCharRet() {
    const ScreenPort& screens = ScreenPort::instance();
    screens.unmask();
    screens.mask();
    // No images to load before the name screen, so the mask goes at once and never shows.
    screens.unmask();
    screens.open("InputNameLayer", engine::Value::record());
    // The comic is opened after the name screen, and only when its constant is switched on; the
    // name screen is opened either way.
    if (ControlConstants.OpenNoviceComic) screens.open("NoviceAnimationLayer");
    // The flag outlives this handler: onEnterGameRet reads it to decide on the SR_CREATE_ROLE
    // report and then clears it.
    Global.newCharCreatedInSession = true;
}

void onEnterGameRet(const std::shared_ptr<EnterGameRetProto>& m) {
    // Checked before anything is touched, so a message without a record leaves the open screens
    // and the current player as they were.
    if (!m->has_entergamechar()) {
        engine::log().error("S2C_ENTERGAMERET without a player record; message dropped");
        return;
    }
    // Closing comes before the event below; the other way round it would also close screens that
    // listeners had just opened.
    ScreenPort::instance().closeAll();
    // The player record is the received record itself, kept alive by its message.
    Player::instance().onEnterGameRet(std::shared_ptr<CharInfoProto>(m, m->mutable_entergamechar()));
    // Raised once the new record is installed, so listeners can read the new player from
    // Player::instance().
    raiseEvent(svr::S2C_ENTERGAMERET);
    ProtoBuilder::sendC2SGetSelfGuildFullInfo();
    if (Global.newCharCreatedInSession) {
        // Cleared so that entering the game again in the same run reports only SR_LOGIN_GAME. A
        // new character gives both reports, creation first.
        Global.newCharCreatedInSession = false;
        SDK::submitExtraDataForSDK("SR_CREATE_ROLE");
    }
    SDK::submitExtraDataForSDK("SR_LOGIN_GAME");
    ProtoBuilder::sendClientEnterGameSucceeded();
}

void onLevelUp(const std::shared_ptr<IntValueProto>& m) {
    // charInfo is used without a check here, which is why this branch is registered with
    // NeedsPlayer::Yes. The level is stored before the event, so the record and the event's value
    // agree.
    Player::instance().charInfo->set_lv(m->value());
    raiseEvent(svr::S2C_LEVELUP, m->value());
    SDK::submitExtraDataForSDK("SR_LEVEL_UP");
}

void onPveBattleResult(const std::shared_ptr<BattleResultProto>& m) {
    // The report is converted once to the general message pointer, which then goes both to the
    // event and to BattleLayer under the key "battle".
    engine::MessagePtr report = m;
    raiseEvent(svr::S2C_PVEBATTLERESULT, report);
    ScreenPort::instance().open("BattleLayer", engine::Value::record({{"battle", report}}));
}

void onProsZeroForceMove() {
    ScreenPort::instance().modal(
        "Popup11", engine::Value::record({{"str", txt::common::BaseProsperityFellZero.id()}, {"btnVisible", false}}));
}

void wordNotice(TextEntry text) { ScreenPort::instance().notice(text); }

// Text ids of the result (0 to 3) and of the resource nodes (kinds 1 to 5); 0 when there is none.
int resultText(int result) {
    using namespace txt::common;
    constexpr TextId kResults[] = {Failed, Won, EndedInDraw, CalledOff};
    // Both ends are tested before indexing: 2 gives EndedInDraw, while -1 or 4 gives 0 instead of
    // reading outside the table. A result added to the table needs the upper bound raised too.
    return result >= 0 && result <= 3 ? kResults[result] : 0;
}

int mineText(int targetType) {
    switch (targetType) {
        case MapNodeType::IronMine: return txt::things::IronMine;
        case MapNodeType::CopperMine: return txt::things::CopperMine;
        case MapNodeType::OilMine: return txt::things::OilWell;
        case MapNodeType::SiMine: return txt::things::SiliconMine;
        case MapNodeType::DiamondMine: return txt::things::DiamondMine;
        default: return 0;
    }
}

void onWorldMapBattleResult(const std::shared_ptr<WorldMapBattleResultProto>& m) {
    const int type = m->targettype();
    // Reaching an empty tile is no battle, so only the coordinates are shown and the result is not
    // looked at.
    if (type == MapNodeType::FREE_SPACE) {
        wordNotice(TF(txt::common::TroopReachedTileEmpty, {m->x(), m->y()}));
        return;
    }
    const int result = resultText(m->result());
    // An unknown result ends here without a notice, before its id could be used to look up a text.
    if (!result) return;
    // A CopperMine target at level 5 with result 1 gives the BattleLevel text filled with 5, the
    // copper mine's name and Won. A type that fits none of the three branches gives no notice.
    if (int mine = mineText(type)) {
        wordNotice(TF(txt::common::BattleLevel, {m->lv(), TT(mine).text(), TT(result).text()}));
    } else if (type == MapNodeType::PlayerBase) {
        wordNotice(TF(txt::common::BattleBase, {m->targetname(), TT(result).text()}));
    } else if (type >= MapNodeType::EmpireMainBldg && type <= MapNodeType::EmpireBuff4Bldg) {
        // For a player base targetname is shown as it stands, but for empire buildings it is a key
        // into castleConfig, whose row holds the name to show. Without that row or its castleName
        // the notice is dropped. The range test above relies on the empire building values lying
        // together in the enum.
        const nlohmann::json* row = GCfg("castleConfig").byKey(m->targetname());
        if (!row || !row->contains("castleName")) return;
        wordNotice(TF(txt::common::Battle, {(*row)["castleName"].get<std::string>(), TT(result).text()}));
    }
}

// The time stored is the player's own reckoning of server time when the message arrives; nothing
// is read from the message.
void onRealTime() { Global.lastHeartBeatTime = Player::instance().getServerTime(); }

void onEnterForeground(const std::shared_ptr<VariableValuesProto>& m) {
    raiseEvent(svr::S2C_ENTER_FOREGROUND, engine::MessagePtr(m));
}

}  // namespace

// Ties each message id to its handler. Branches added with onEmpty run without a body, while those
// added with on receive the body as the named message type, so that type must match what the id
// carries.
void registerSessionBranches(MessageBranches& b) {
    // A refused login lifts the mask and lets the player start again, instead of waiting for the prompt.
    b.onEmpty(svr::S2C_LOGINERROR, [] { LoginHelper::onLoginRefused(); });
    b.onEmpty(svr::S2C_CREATECHARERROR, onCreateCharError);
    b.onEmpty(svr::S2C_NOCHARRET, onNoCharRet);
    b.on<EnterGameRetProto>(svr::S2C_ENTERGAMERET, onEnterGameRet);
    b.on<IntValueProto>(svr::S2C_LEVELUP, onLevelUp, NeedsPlayer::Yes);
    b.on<BattleResultProto>(svr::S2C_PVEBATTLERESULT, onPveBattleResult);
    b.onEmpty(svr::S2C_PROS_ZERO_FORCE_MOVE, onProsZeroForceMove);
    b.on<WorldMapBattleResultProto>(svr::S2C_WORLDMAP_BATTLE_RESULT, onWorldMapBattleResult);
    b.onEmpty(svr::S2C_REALTIME, onRealTime);
    // This id and S2C_NOTIFICATION are registered with handlers that do nothing, so their arrival
    // changes no state here.
    b.onEmpty(svr::S2C_ACK, [] {});
    b.on<NoteProto>(svr::S2C_NOTIFICATION, [](const std::shared_ptr<NoteProto>&) {});
    b.on<VariableValuesProto>(svr::S2C_ENTER_FOREGROUND, onEnterForeground);
}

}  // namespace korvane
