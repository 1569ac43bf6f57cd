// Renames, the legion's values in the record, purchases and activity counts.
#include "engine/core/Log.h"
#include "src/core/app/TextIds.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerListOps.h"

namespace korvane {

using namespace listops;
// ---- Names and the legion ----

void Player::notice(int textId) {
    if (hooks.showNotice) hooks.showNotice(textId);
    else engine::log().info("Player: notice {} with no screen layer to show it", textId);
}

// Status 0 is success and 1 a name already taken; other values give the general failure notice and
// leave the record as it was.
void Player::onHumanNameChanged(int status, const std::string& newName) {
    if (!charInfo) return;
    if (status == 0) {
        // The record changes before the notice, so the event's listeners see the new name.
        charInfo->set_name(newName);
        notice(txt::common::NameChanged);
    } else {
        notice(status == 1 ? txt::common::NameAlreadyTaken : txt::common::RenamingFailed);
    }
}

// The presence check matters because an unset owner id reads as 0 in protobuf and could match a
// character id of 0. The answer is false as long as either the character or the legion record is
// absent.
bool Player::isGuildLeader() const {
    const auto& info = guildInfo.fullInfo();
    return charInfo && info && info->has_ownerhumanid() && info->ownerhumanid() == charInfo->cid();
}

// Leader and members get different texts for the same success. Code 1 is shown to the leader
// alone, and other failure codes pass without a notice. The new name is written only when a legion
// record is held.
void Player::onGuildNameChanged(int retcode, const std::string& newName) {
    if (!charInfo) return;
    if (retcode == 0) {
        notice(isGuildLeader() ? txt::common::LegionRenamed : txt::common::LegionLeaderRenamedLegion);
        if (const auto& info = guildInfo.fullInfo()) info->set_name(newName);
    } else if (retcode == 1 && isGuildLeader()) {
        notice(txt::common::LegionNameAlreadyTaken);
    }
}

void Player::onGuildContribInfoChanged(const proto::GuildMemberContribRecordProto& record) {
    if (!charInfo) return;
    replaceOrAppend(charInfo->mutable_guildcontribrecords()->mutable_records(), record,
                    [&](const auto& r) { return r.recordtype() == record.recordtype(); });
}

void Player::onGuildMember(const proto::GuildMemberProto& member) {
    if (charInfo) guildInfo.onGuildMember(member);
}

void Player::onGuildMiliCiviReadInfo(int kind, std::int64_t flag) {
    if (kind == 1) hasUnreadMilitaryInfo = flag != 0;
    else hasUnreadCivilianInfo = flag != 0;
}

void Player::onLeftGuild() {
    if (!charInfo) return;
    charInfo->set_guildid(0);
    // The server time is moved on by one and scaled by 1000, so a server time of 100 is stored as
    // 101000.
    charInfo->set_lastquitguildtime((getServerTime() + 1) * 1000);
    guildInfo.onLeftGuild();
}

void Player::onRMBPurchasesChanged(const proto::RMBPurchasesProto& purchases) {
    if (charInfo) charInfo->mutable_rmbpurchases()->CopyFrom(purchases);
}

// ---- Activity counts ----

void Player::onActivityRewardCount(const google::protobuf::RepeatedPtrField<proto::VariableValueProto>& values) {
    // The new list replaces the former one whole, so counts that are not in this message do not
    // linger.
    activityRewardCounts.emplace(values.begin(), values.end());
}

}  // namespace korvane
