// Troops away from the base, saved layouts, the base's place and the empire castles; tasks, story tasks
// and campaign chapters.
#include <algorithm>

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerListOps.h"

namespace korvane {

using namespace listops;

namespace {

// onEmpireMainBldgInfo ignores records of other castles, so the single empiremainbldginfo slot
// cannot be overwritten by them.
constexpr int kEmpireMainCastleId = 37;

// Positions of the troop status record, counted from 0.
enum StatusPos : std::size_t {
    // The enumerators index the record directly, so their order is the wire order; inserting one
    // shifts those after it, and kUnitCount ends up at 10 and kFirstUnit at 11.
    kUniqid,
    kStatus,
    kStartTime,
    kEndTime,
    kIron,
    kCopper,
    kOil,
    kSi,
    kDiamond,
    kCollectCapacity,
    kUnitCount,
    // From here the record holds three values per unit (slot id, tank id, count), then two closing
    // values: the yield limit and the last resource update time.
    kFirstUnit,
};

// Troop statuses that end the troop.
constexpr std::int64_t kAllDead = 6;
// Either of these two statuses removes the troop from the queue, and the rest of the record is not
// read.
constexpr std::int64_t kRemoved = 1000;

// The id is captured by value, so the predicate does not depend on the caller's variable. The
// first match wins in the lookups that use it.
auto byUniqid(std::int64_t uniqid) {
    return [uniqid](const proto::MovingTroopProto& t) { return t.uniqid() == uniqid; };
}
auto byQuestId(int questId) {
    return [questId](const proto::QuestProto& q) { return q.questid() == questId; };
}

}  // namespace

// ---- Troops and the world map ----

proto::MovingTroopProto* Player::findMovingTroopWithId(std::int64_t uniqid) const {
    // The presence test comes first because mutable_movingtroopsqueue would create the queue, and
    // a lookup must not change the record. The result points into the record itself, so writes
    // through it change the stored troop, and it must not be used once that troop is removed.
    if (!charInfo || !charInfo->has_movingtroopsqueue()) return nullptr;
    return findFirst(charInfo->mutable_movingtroopsqueue()->mutable_movingtroops(), byUniqid(uniqid));
}

void Player::removeMovingTroopWithId(std::int64_t uniqid) {
    if (!charInfo || !charInfo->has_movingtroopsqueue()) return;
    removeFirst(charInfo->mutable_movingtroopsqueue()->mutable_movingtroops(), byUniqid(uniqid));
}

void Player::onTroopSentOut(const proto::MovingTroopProto& troop) {
    if (charInfo) charInfo->mutable_movingtroopsqueue()->add_movingtroops()->CopyFrom(troop);
}

// Returns the status the troop had before the record, so the caller can tell which transition took
// place. An empty result means that no troop was changed: no player record, an unknown id or a
// damaged record.
std::optional<int> Player::onTroopStatusChanged(std::span<const std::int64_t> v) {
    if (!charInfo) return std::nullopt;
    // This makes the queue present even when the record is rejected further down.
    charInfo->mutable_movingtroopsqueue();
    // Both the id and the status must be readable here. Two values are enough for an ending
    // status, while the full length is checked later for the others.
    if (v.size() <= kStatus) {
        engine::log().error("troop status record of {} values; nothing changed", v.size());
        return std::nullopt;
    }
    auto* troop = findMovingTroopWithId(v[kUniqid]);
    if (!troop) return std::nullopt;
    // The old status is copied out now because removal ends the life of the entry that troop
    // points to.
    const int oldStatus = troop->status();
    // Ending statuses are handled before the length check, so a record holding just an id and
    // status 6 still removes its troop.
    if (v[kStatus] == kAllDead || v[kStatus] == kRemoved) {
        removeMovingTroopWithId(v[kUniqid]);
        return oldStatus;
    }
    // A record too short for what it announces is damaged: the troop stays as it was.
    const std::int64_t n = v.size() > kUnitCount ? v[kUnitCount] : -1;
    // The tests run in an order that keeps the arithmetic valid: a negative count stops first,
    // then the division bounds n before it is multiplied by 3, so a huge count cannot overflow.
    // The last test asks for the two closing values. With n = 2 the record needs 11 + 6 + 2 = 19
    // values; 18 values pass the division, as 7 / 3 is 2, but fail here.
    if (n < 0 || static_cast<std::uint64_t>(n) > (v.size() - kFirstUnit) / 3 ||
        v.size() < kFirstUnit + 3 * static_cast<std::size_t>(n) + 2) {
        engine::log().error("troop status record of {} values for troop {} is incomplete; nothing changed", v.size(),
                            v[kUniqid]);
        return std::nullopt;
    }
    // Writing starts after the whole length has been checked, so a rejected record cannot leave a
    // half-updated troop.
    troop->set_status(static_cast<int>(v[kStatus]));
    troop->set_starttime(v[kStartTime]);
    troop->set_endtime(v[kEndTime]);
    troop->set_iron(v[kIron]);
    troop->set_copper(v[kCopper]);
    troop->set_oil(v[kOil]);
    troop->set_si(v[kSi]);
    troop->set_diamond(v[kDiamond]);
    troop->set_collectcapacity(v[kCollectCapacity]);
    std::size_t at = kFirstUnit;
    for (std::int64_t i = 0; i < n; ++i, at += 3) {
        const std::int64_t slot = v[at], tank = v[at + 1];
        // A unit is matched by slot and tank id together. A triple that matches no unit is skipped
        // rather than added, and units the record does not mention keep their count.
        for (auto& unit : *troop->mutable_units())
            if (unit.slotid() == slot && unit.tankinfo().id() == tank)
                unit.mutable_tankinfo()->set_count(static_cast<int>(v[at + 2]));
    }
    // The loop leaves at just behind the last triple: with n = 2 it is 17, so the closing values
    // are at 17 and 18.
    troop->set_yieldlimit(v[at]);
    troop->set_lastresourceupdatetime(v[at + 1]);
    return oldStatus;
}

// The type is the key: a layout takes the place of the stored one of the same type, or is added
// when there is none.
void Player::onStaticTroopSet(const proto::StaticTroopProto& troop) {
    if (!charInfo) return;
    replaceOrAppend(charInfo->mutable_statictrooptemplate()->mutable_troops(), troop,
                    [&](const auto& t) { return t.type() == troop.type(); });
}

void Player::onBaseMoved(int newx, int newy) {
    if (!charInfo) return;
    charInfo->set_basex(newx);
    charInfo->set_basey(newy);
}

// Gathers the distinct positive ids in the order they appear and asks for their names. For
// example, {5, 0, 5, 7} leads to a request for {5, 7}, while the stored list keeps all four
// entries in their places.
void Player::onMapEmpireNodeOccupiedInfo(std::vector<int> info) {
    std::vector<int> guildIds;
    for (int id : info)
        if (id > 0 && std::find(guildIds.begin(), guildIds.end(), id) == guildIds.end()) guildIds.push_back(id);
    // The move has to follow the loop, which still reads info. It also comes before the request,
    // so the hook already finds the new list in the model.
    mapEmpireNodeOccupiedInfo = std::move(info);
    if (hooks.seekGuildNames) hooks.seekGuildNames(guildIds);
    else engine::log().warn("Player: no request sender for the names of {} legions", guildIds.size());
}

// Ids and names are paired by position. With 3 ids and 2 names, the first two pairs enter the
// cache; entries cached earlier for other ids stay.
void Player::onGuildNameList(const proto::GuildNameListProto& list) {
    if (list.guildids_size() != list.names_size())
        engine::log().warn("legion name list of {} ids and {} names; the ids without a name are skipped",
                           list.guildids_size(), list.names_size());
    const int n = std::min(list.guildids_size(), list.names_size());
    for (int i = 0; i < n; ++i) guildNameCache[list.guildids(i)] = list.names(i);
}

void Player::onAttackIsComing(int value) {
    if (!charInfo) return;
    // The values 0 and 1 set the player's own flag; other values are handed to the legion's data
    // and leave that flag alone.
    if (value == 0 || value == 1) charInfo->set_attackiscoming(value == 1);
    else guildInfo.onAttackIsComing(value);
}

// Tells whether the status differs from the stored one; other fields are stored too but do not
// affect the result.
bool Player::onEmpireMainBldgInfo(const proto::EmpireMainBldgNodeProto& info) {
    if (!charInfo || info.castleid() != kEmpireMainCastleId) return false;
    // The comparison must come before the copy, which overwrites the old status. With nothing
    // stored yet, the getter yields the default record, so the comparison is with the default
    // status.
    const bool changed = info.status() != charInfo->empiremainbldginfo().status();
    charInfo->mutable_empiremainbldginfo()->CopyFrom(info);
    return changed;
}

// ---- Tasks, story and campaign chapters ----

void Player::onQuestProgressChanged(const proto::QuestProto& quest) {
    if (!charInfo) return;
    replaceOrAppend(charInfo->mutable_quests()->mutable_quests(), quest, byQuestId(quest.questid()));
}

void Player::onQuestRewardClaimed(int questId) {
    if (charInfo && charInfo->has_quests())
        removeFirst(charInfo->mutable_quests()->mutable_quests(), byQuestId(questId));
}

void Player::onAddedNewQuestsList(const google::protobuf::RepeatedPtrField<proto::QuestProto>& quests) {
    if (!charInfo) return;
    // The quests message is created inside the loop, so an empty list does not make it present.
    for (const auto& q : quests) charInfo->mutable_quests()->add_quests()->CopyFrom(q);
}

// Story quests live in a list of their own, so an ordinary quest with the same id is untouched.
void Player::onStoryQuestProgressChanged(const proto::QuestProto& quest) {
    if (!charInfo) return;
    replaceOrAppend(charInfo->mutable_storyquests()->mutable_quests(), quest, byQuestId(quest.questid()));
}

void Player::onStoryQuestRewardClaimed(int questId) {
    if (charInfo && charInfo->has_storyquests())
        removeFirst(charInfo->mutable_storyquests()->mutable_quests(), byQuestId(questId));
}

void Player::onStoryQuestNewChapter(const proto::QuestsProto& quests) {
    // CopyFrom replaces the whole message, including the chapter status nested in it, so nothing
    // of the previous chapter remains.
    if (charInfo) charInfo->mutable_storyquests()->CopyFrom(quests);
}

void Player::onStoryQuestChapterStatusChanged(const proto::VariableValueProto& status) {
    // Replaces the nested status alone; the chapter's quests stay as they are.
    if (charInfo) charInfo->mutable_storyquests()->mutable_storychapterstatus()->CopyFrom(status);
}

void Player::onChapterStatusChanged(const proto::ChapterProto& chapter) {
    if (!charInfo) return;
    replaceOrAppend(charInfo->mutable_chapters()->mutable_chapters(), chapter,
                    [&](const auto& c) { return c.id() == chapter.id(); });
}

}  // namespace korvane
