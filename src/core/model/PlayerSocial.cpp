// Relations, blessings, the block list; renames, the legion, mail and chat handed to their stores.
#include "engine/core/Log.h"
#include "src/core/app/TextIds.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerListOps.h"

namespace korvane {

using namespace listops;
using BriefList = google::protobuf::RepeatedPtrField<proto::BriefPlayerProto>;

namespace {

// Keeps the relations, blessings, block list and legion fields of the player record in charInfo in
// step with server messages. Full messages create, merge or replace a whole section. The single
// relation and blessing events then edit entries inside it and are dropped while the section or
// the record is absent, so the full message has to come first. Entries are matched by id through
// predicates handed to the shared list helpers. Name changes also go out as notices through a
// hook, and legion membership is passed on to guildInfo.
auto byId(int id) {
    return [id](const auto& e) { return e.id() == id; };
}

// Moves the first entry of that id from one list to the end of another, with its friend flag set.
void moveEntry(BriefList* from, BriefList* to, int id, bool isFriend) {
    // Ownership passes from one list to the other without a copy. If the id is not in the source
    // list nothing is added, so a repeated event changes nothing.
    auto entry = takeFirst(from, byId(id));
    if (!entry) return;
    entry->set_isfriend(isFriend);
    to->AddAllocated(entry.release());
}

}  // namespace

// ---- Relations and blessings ----

void Player::mergeRelations(const proto::BriefPlayersProto& players) {
    // Merges by id: a received entry replaces the old one and goes to the end of its list, and
    // entries the message leaves out stay. A message with concerns alone therefore keeps the
    // followers and friends as they were.
    if (!charInfo) return;
    if (!charInfo->has_relation()) {
        charInfo->mutable_relation()->CopyFrom(players);
        return;
    }
    auto* mine = charInfo->mutable_relation();
    const std::pair<const BriefList*, BriefList*> lists[] = {
        {&players.concerns(), mine->mutable_concerns()},
        {&players.followers(), mine->mutable_followers()},
        {&players.friends(), mine->mutable_friends()},
    };
    // Friends have to come last. If id 7 arrives as both follower and friend, it is first added to
    // the followers, then taken out again and added to the friends.
    for (const auto& [received, list] : lists) {
        for (const auto& entry : *received) {
            if (list == mine->mutable_friends()) removeFirst(mine->mutable_followers(), byId(entry.id()));
            removeFirst(list, byId(entry.id()));
            list->Add()->CopyFrom(entry);
        }
    }
}

void Player::onRelationInfo(const proto::BriefPlayersProto& players) { mergeRelations(players); }
void Player::onConcernsInfo(const proto::BriefPlayersProto& players) { mergeRelations(players); }

void Player::onSocialNewFollower(const proto::BriefPlayerProto& follower) {
    if (!charInfo || !charInfo->has_relation()) return;
    auto* followers = charInfo->mutable_relation()->mutable_followers();
    removeFirst(followers, byId(follower.id()));
    followers->Add()->CopyFrom(follower);
}

void Player::onSocialRemoveFollower(int followerId) {
    if (charInfo && charInfo->has_relation())
        removeFirst(charInfo->mutable_relation()->mutable_followers(), byId(followerId));
}

// The event carries an id and no entry to build a friend from, so a player missing from the
// concerns is not added.
void Player::onSocialBecomeFriend(int playerId) {
    if (!charInfo || !charInfo->has_relation()) return;
    auto* r = charInfo->mutable_relation();
    moveEntry(r->mutable_concerns(), r->mutable_friends(), playerId, true);
}

void Player::onSocialBecomeConcern(int playerId) {
    if (!charInfo || !charInfo->has_relation()) return;
    auto* r = charInfo->mutable_relation();
    moveEntry(r->mutable_friends(), r->mutable_concerns(), playerId, false);
}

// Covers both states of a followed player: a plain concern is removed, while a friend drops back
// to the followers.
void Player::onSocialRemoveConcern(int concernId) {
    if (!charInfo || !charInfo->has_relation()) return;
    auto* r = charInfo->mutable_relation();
    removeFirst(r->mutable_concerns(), byId(concernId));
    moveEntry(r->mutable_friends(), r->mutable_followers(), concernId, false);
}

void Player::onSocialBlessSucceed(const proto::BlessResultProto& result) {
    if (!charInfo || !charInfo->has_blessings()) return;
    auto* given = charInfo->mutable_blessings()->mutable_given();
    // A second blessing for the same id keeps the first time.
    if (findFirst(given, byId(result.id()))) return;
    auto* b = given->Add();
    b->set_id(result.id());
    b->set_time(getServerTime());
}

void Player::onSocialGetBlessSucceed(const proto::GetBlessResultProto& result) {
    if (!charInfo || !charInfo->has_blessings()) return;
    for (auto& b : *charInfo->mutable_blessings()->mutable_received())
        if (b.id() == result.id()) b.set_status(1);
}

// Reuses the entry of that friend, so a new blessing renews the time and puts a collected one
// (status 1) back to 0 instead of adding a second entry.
void Player::onSocialReceiveBless(int friendId) {
    if (!charInfo || !charInfo->has_blessings()) return;
    auto* received = charInfo->mutable_blessings()->mutable_received();
    auto* b = findFirst(received, byId(friendId));
    if (!b) {
        b = received->Add();
        b->set_id(friendId);
    }
    b->set_time(getServerTime());
    b->set_status(0);
}

// Replaces the given and received lists together and creates the section that the single blessing
// events need.
void Player::onSocialBlessBatch(const proto::BlessingsProto& blessings) {
    if (charInfo) charInfo->mutable_blessings()->CopyFrom(blessings);
}
void Player::onSocialGetBlessBatch(const proto::BlessingsProto& blessings) { onSocialBlessBatch(blessings); }
void Player::onSocialBlessInfo(const proto::BlessingsProto& blessings) { onSocialBlessBatch(blessings); }

void Player::onBlackList(const proto::BlacklistProto& list) {
    if (charInfo) charInfo->mutable_blacklist()->CopyFrom(list);
}

bool Player::isInBlackList(int playerId) const {
    if (!charInfo || !charInfo->has_blacklist()) return false;
    for (const auto& blocked : charInfo->blacklist().blockedplayers())
        if (blocked.playerid() == playerId) return true;
    return false;
}

// ---- Names and the legion ----

void Player::notice(int textId) {
    if (hooks.showNotice) hooks.showNotice(textId);
    else engine::log().info("Player: notice {} with no screen layer to show it", textId);
}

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

bool Player::isGuildLeader() const {
    // The presence check matters because an unset owner id reads as 0 and would match an unset
    // cid.
    const auto& info = guildInfo.fullInfo();
    return charInfo && info && info->has_ownerhumanid() && info->ownerhumanid() == charInfo->cid();
}

// On success the leader and the other members get different notices. A taken name is reported to
// the leader alone, and other codes pass silently.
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

// The legion id is cleared before guildInfo is told, so code run from there already finds the
// player outside a legion.
void Player::onLeftGuild() {
    if (!charInfo) return;
    charInfo->set_guildid(0);
    // One is added before scaling: a server time of 100 is stored as 101000.
    charInfo->set_lastquitguildtime((getServerTime() + 1) * 1000);
    guildInfo.onLeftGuild();
}

void Player::onRMBPurchasesChanged(const proto::RMBPurchasesProto& purchases) {
    if (charInfo) charInfo->mutable_rmbpurchases()->CopyFrom(purchases);
}

// ---- Activity counts ----

void Player::onActivityRewardCount(const google::protobuf::RepeatedPtrField<proto::VariableValueProto>& values) {
    activityRewardCounts.emplace(values.begin(), values.end());
}

}  // namespace korvane
