/*
 * Applies social messages to three sub-records of player_.charInfo: relation, blessings and
 * blacklist. Batch relation messages go through mergeRelations, which creates the relation record.
 * The single-player updates then shift entries between concerns, followers and friends, and do
 * nothing while that record is absent. Blessings work alike: onBlessBatch replaces the whole
 * record, and the updates for one blessing need it to exist.
 */
#include "src/core/model/SocialStore.h"

#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerListOps.h"

namespace korvane {

using namespace listops;
using BriefList = google::protobuf::RepeatedPtrField<proto::BriefPlayerProto>;

namespace {

auto byPlayerId(int id) {
    return [id](const auto& e) { return e.id() == id; };
}

// Moves the first entry of that id from one list to the end of another, with its friend flag set.
void moveRelation(BriefList* from, BriefList* to, int id, bool isFriend) {
    // The target list is not touched when the id is missing from the source, so a message about an
    // unlisted player changes nothing.
    auto entry = takeFirst(from, byPlayerId(id));
    if (!entry) return;
    entry->set_isfriend(isFriend);
    // release() gives up ownership and AddAllocated takes it over, so the entry has one owner
    // throughout.
    to->AddAllocated(entry.release());
}

}  // namespace

// The first message becomes the relation record as it stands. Later ones are merged entry by
// entry: a received entry replaces the stored one of that id and goes to the end of its list,
// while stored entries the message does not name stay.
void SocialStore::mergeRelations(const proto::BriefPlayersProto& players) {
    if (!player_.charInfo) return;
    if (!player_.charInfo->has_relation()) {
        player_.charInfo->mutable_relation()->CopyFrom(players);
        return;
    }
    auto* mine = player_.charInfo->mutable_relation();
    const std::pair<const BriefList*, BriefList*> lists[] = {
        {&players.concerns(), mine->mutable_concerns()},
        {&players.followers(), mine->mutable_followers()},
        {&players.friends(), mine->mutable_friends()},
    };
    for (const auto& [received, list] : lists) {
        for (const auto& entry : *received) {
            // A friend is not also kept as a follower. Friends come last in the table, so if one
            // message lists id 7 under both followers and friends, 7 is first added to followers
            // and then taken out again here.
            if (list == mine->mutable_friends()) removeFirst(mine->mutable_followers(), byPlayerId(entry.id()));
            removeFirst(list, byPlayerId(entry.id()));
            list->Add()->CopyFrom(entry);
        }
    }
}

void SocialStore::onRelationInfo(const proto::BriefPlayersProto& players) { mergeRelations(players); }
void SocialStore::onConcernsInfo(const proto::BriefPlayersProto& players) { mergeRelations(players); }

void SocialStore::onNewFollower(const proto::BriefPlayerProto& follower) {
    // has_relation is tested first because mutable_relation would create an empty record, and
    // mergeRelations would then merge into it instead of copying the first batch.
    if (!player_.charInfo || !player_.charInfo->has_relation()) return;
    auto* followers = player_.charInfo->mutable_relation()->mutable_followers();
    removeFirst(followers, byPlayerId(follower.id()));
    followers->Add()->CopyFrom(follower);
}

void SocialStore::onRemoveFollower(int followerId) {
    if (player_.charInfo && player_.charInfo->has_relation())
        removeFirst(player_.charInfo->mutable_relation()->mutable_followers(), byPlayerId(followerId));
}

void SocialStore::onBecomeFriend(int playerId) {
    if (!player_.charInfo || !player_.charInfo->has_relation()) return;
    auto* r = player_.charInfo->mutable_relation();
    moveRelation(r->mutable_concerns(), r->mutable_friends(), playerId, true);
}

void SocialStore::onBecomeConcern(int playerId) {
    if (!player_.charInfo || !player_.charInfo->has_relation()) return;
    auto* r = player_.charInfo->mutable_relation();
    moveRelation(r->mutable_friends(), r->mutable_concerns(), playerId, false);
}

// Handles both cases of ending a concern. A one-sided concern is simply removed. A friend still
// follows the player, so that entry moves to followers with its friend flag cleared.
void SocialStore::onRemoveConcern(int concernId) {
    if (!player_.charInfo || !player_.charInfo->has_relation()) return;
    auto* r = player_.charInfo->mutable_relation();
    removeFirst(r->mutable_concerns(), byPlayerId(concernId));
    moveRelation(r->mutable_friends(), r->mutable_followers(), concernId, false);
}

void SocialStore::onBlessSucceed(const proto::BlessResultProto& result) {
    if (!player_.charInfo || !player_.charInfo->has_blessings()) return;
    auto* given = player_.charInfo->mutable_blessings()->mutable_given();
    // One entry per receiver: a repeated result for the same id keeps the time of the first.
    if (findFirst(given, byPlayerId(result.id()))) return;
    auto* b = given->Add();
    b->set_id(result.id());
    b->set_time(player_.getServerTime());
}

void SocialStore::onGetBlessSucceed(const proto::GetBlessResultProto& result) {
    if (!player_.charInfo || !player_.charInfo->has_blessings()) return;
    for (auto& b : *player_.charInfo->mutable_blessings()->mutable_received())
        if (b.id() == result.id()) b.set_status(1);
}

// A friend has one received entry, which is reused: a new blessing renews its time and puts the
// status back to 0, undoing the 1 that onGetBlessSucceed wrote.
void SocialStore::onReceiveBless(int friendId) {
    if (!player_.charInfo || !player_.charInfo->has_blessings()) return;
    auto* received = player_.charInfo->mutable_blessings()->mutable_received();
    auto* b = findFirst(received, byPlayerId(friendId));
    if (!b) {
        b = received->Add();
        b->set_id(friendId);
    }
    b->set_time(player_.getServerTime());
    b->set_status(0);
}

void SocialStore::onBlessBatch(const proto::BlessingsProto& blessings) {
    if (player_.charInfo) player_.charInfo->mutable_blessings()->CopyFrom(blessings);
}
void SocialStore::onGetBlessBatch(const proto::BlessingsProto& blessings) { onBlessBatch(blessings); }
void SocialStore::onBlessInfo(const proto::BlessingsProto& blessings) { onBlessBatch(blessings); }

void SocialStore::onBlackList(const proto::BlacklistProto& list) {
    if (player_.charInfo) player_.charInfo->mutable_blacklist()->CopyFrom(list);
}

bool SocialStore::isInBlackList(int playerId) const {
    if (!player_.charInfo || !player_.charInfo->has_blacklist()) return false;
    for (const auto& blocked : player_.charInfo->blacklist().blockedplayers())
        if (blocked.playerid() == playerId) return true;
    return false;
}

}  // namespace korvane
