/*
 * Holds what the client knows about the player's legion: the full record, an index of its members
 * by player id, the rank list gathered from pages and the intelligence reports. Index entries made
 * from a record point into it and share its ownership, so an edit through one shows in the other,
 * and a member pointer handed out outlives a replaced record. onGetGuildFullInfo lays the base;
 * the smaller updates to the record change nothing until it has come. Sends and outside facts such
 * as the server time go through optional callbacks in view_, each tested before use.
 */
#include "src/core/model/LegionInfo.h"

#include "src/core/model/LegionNews.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "src/core/model/Enums.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"

namespace korvane {

std::shared_ptr<PlayerLegion::Intelligence> PlayerLegion::newIntelligence() { return std::make_shared<Intelligence>(); }

namespace {

// Seconds the player's rank must wait before taking over from an absent leader; -1: never.
int leaderWaitOfRank(int rank) {
    // The waits are 2, 4, 6 and 8 days, so the first of the four ranks may step in soonest.
    switch (rank) {
        case mdl::GuildRank::SeniorCommander: return 172800;
        case mdl::GuildRank::JuniorCommander: return 345600;
        case mdl::GuildRank::SeniorSoldier: return 518400;
        case mdl::GuildRank::JuniorSoldier: return 691200;
        default: return -1;
    }
}

// Stands in lastofflinetime in place of a real time in ms; canReplaceLeader refuses on it.
constexpr std::int64_t kOnlineNow = 1;

}  // namespace

// ---- updates ----

void PlayerLegion::onGetGuildFullInfo(const proto::GuildFullInfoProto* info) {
    if (!info) return;
    // A copy of its own, since the updates below edit it. The index is rebuilt from this copy, not
    // from the caller's record.
    fullInfo_ = std::make_shared<proto::GuildFullInfoProto>(*info);
    members_.clear();
    if (fullInfo_->has_detail()) {
        for (auto& member : *fullInfo_->mutable_detail()->mutable_members()) indexMember(&member);
    }
    if (view_.cacheGuildName) view_.cacheGuildName(fullInfo_->guildid(), fullInfo_->name());
}

void PlayerLegion::indexMember(proto::GuildMemberProto* member) {
    // The aliasing constructor: the pointer leads to the member, while the whole record is what it
    // keeps alive. A player id already indexed is repointed.
    members_[member->playerid()] = GuildMemberPtr(fullInfo_, member);
}

void PlayerLegion::onLeftGuild() {
    if (!fullInfo_) return;
    // The indexed members live in the detail: take it out of the record first so that they outlive the
    // emptying, then point the index at its new owner.
    std::shared_ptr<proto::GuildDetailProto> detail(fullInfo_->release_detail());
    for (auto& [id, member] : members_) {
        // True when the entry and fullInfo_ share one owner. Entries left from an earlier
        // departure belong to the detail detached then and must keep it: tying them to the new
        // detail could free their memory while they still point to it.
        const bool inRecord = !member.owner_before(fullInfo_) && !fullInfo_.owner_before(member);
        if (inRecord) member = GuildMemberPtr(detail, member.get());
    }
    fullInfo_->Clear();
}

void PlayerLegion::onGuildExpLevelChanged(int level, int exp) {
    if (!fullInfo_) return;
    fullInfo_->set_level(level);
    fullInfo_->set_exp(exp);
}

void PlayerLegion::onGuildTechExpLevelChanged(const proto::GuildTechProto& tech) {
    if (!fullInfo_ || !fullInfo_->has_detail()) return;
    auto& techs = *fullInfo_->mutable_detail()->mutable_techs();
    auto it = std::find_if(techs.begin(), techs.end(), [&](const auto& t) { return t.techid() == tech.techid(); });
    // A tech the record doesn't list is dropped, not added.
    if (it == techs.end()) return;
    it->set_level(tech.level());
    it->set_exp(tech.exp());
}

void PlayerLegion::onGuildBuildingLevelChanged(int buildingType, int level) {
    if (!fullInfo_) return;
    switch (buildingType) {
        case mdl::GuildBLDGType::GuildHall: fullInfo_->set_level(level); break;
        // mutable_detail() creates the detail when it is absent, so has_detail() is true from then
        // on.
        case mdl::GuildBLDGType::GuildTechBLDG: fullInfo_->mutable_detail()->set_techbuildinglevel(level); break;
        case mdl::GuildBLDGType::GuildWelfareBLDG: fullInfo_->mutable_detail()->set_welfarebuildinglevel(level); break;
        default: break;
    }
}

void PlayerLegion::onGetGuildRankList(const proto::GuildRankListProto* list) {
    if (!ranklist_) {
        if (list) ranklist_ = std::make_shared<proto::GuildRankListProto>(*list);
        return;
    }
    if (!list) return;
    // Pages requested one after another gather into one list; a later entry wins per rank.
    auto& held = *ranklist_->mutable_list();
    for (const auto& entry : list->list()) {
        bool placed = false;
        for (auto& old : held) {
            if (old.rank() == entry.rank()) {
                old.CopyFrom(entry);
                placed = true;
            }
        }
        // New ranks go to the end, so the list stands in order of arrival: ranks 21-40 followed by
        // 1-20 stay that way round.
        if (!placed) held.Add()->CopyFrom(entry);
    }
}

void PlayerLegion::onGetGuildMilitaryInfo(const proto::MilitaryInfosProto& infos) {
    intelligence_->miliInfo = infos.infos();
}

void PlayerLegion::onGetGuildCivilianInfo(const proto::CivilianInfosProto& infos) {
    intelligence_->civiInfo = infos.infos();
}

void PlayerLegion::onGuildMember(const proto::GuildMemberProto& member) {
    if (!fullInfo_) return;
    auto& members = *fullInfo_->mutable_detail()->mutable_members();
    auto it = std::find_if(members.begin(), members.end(),
                           [&](const auto& m) { return m.playerid() == member.playerid(); });
    // Add() may move the field's pointer array but not the members themselves, so the pointers
    // already in members_ stay good.
    proto::GuildMemberProto* stored = it != members.end() ? &*it : members.Add();
    stored->CopyFrom(member);
    indexMember(stored);
}

void PlayerLegion::onGuildRankOperationRet(int operation, int resultCode, int targetPlayerId, int newRank) {
    if (resultCode != 0) return;
    auto it = members_.find(targetPlayerId);
    if (it == members_.end()) {
        engine::log().warn("legion rank operation {}: member {} is not known; skipped", operation, targetPlayerId);
        return;
    }
    if (newRank < 0) {
        engine::log().warn("legion rank operation {}: no new rank for member {}; rank kept", operation, targetPlayerId);
        return;
    }
    it->second->set_guildrank(newRank);
}

void PlayerLegion::onGuildLeaderChanged(int newLeaderId, int oldLeaderId) {
    if (!fullInfo_) return;
    // Set even when neither member is known, so getLeaderOfflineTime looks up the new leader from
    // here on.
    fullInfo_->set_ownerhumanid(newLeaderId);
    const auto newLeader = getMember(newLeaderId);
    const auto oldLeader = getMember(oldLeaderId);
    // The two swap ranks: the new leader takes the old one's, who gets the rank the other held
    // before. With only one of them known there is nothing to swap with, and neither changes.
    if (newLeader && oldLeader) {
        const int rank = newLeader->guildrank();
        newLeader->set_guildrank(oldLeader->guildrank());
        oldLeader->set_guildrank(rank);
    } else {
        engine::log().warn("legion leader change {} -> {}: member {} is not known; ranks kept", oldLeaderId,
                           newLeaderId, newLeader ? oldLeaderId : newLeaderId);
    }
    if (newLeader) fullInfo_->mutable_detail()->set_ownername(newLeader->playername());
}

void PlayerLegion::onAttackIsComing(int value) {
    if (!fullInfo_) return;
    fullInfo_->set_hasattackcoming(value == 3 ? 1 : 0);
}

// The index stays, and its entries keep the old record alive, so getMember still answers while
// getAllMembers gives nullptr.
void PlayerLegion::reSet() { fullInfo_.reset(); }

// ---- requests ----

void PlayerLegion::requestSelfGuildFullInfo() {
    if (view_.sendC2SGetSelfGuildFullInfo) {
        view_.sendC2SGetSelfGuildFullInfo();
    } else {
        engine::log().warn("legion record: no sender for the own legion's full information, nothing sent");
    }
}

void PlayerLegion::requestGuildBrifByGuildId(int guildId) {
    if (view_.sendC2SGetGuildBriefInfo) {
        view_.sendC2SGetGuildBriefInfo(guildId);
    } else {
        engine::log().warn("legion record: no sender for the legion brief of {}, nothing sent", guildId);
    }
}

// ---- queries ----

const proto::GuildRankEntryProto* PlayerLegion::getGuildBrifByGuildId(int guildId) const {
    if (!ranklist_) return nullptr;
    for (const auto& entry : ranklist_->list()) {
        if (entry.guildinfo().guildid() == guildId) return &entry;
    }
    return nullptr;
}

double PlayerLegion::getGuildTechBuffAsDoublePercent(int techType) const {
    if (!fullInfo_) return 0;
    for (const auto& tech : fullInfo_->detail().techs()) {
        if (tech.techid() != techType) continue;
        // Level 7 gives 0.7 for IncreaseTroopAidSpeed and 0.07 for any other tech.
        return tech.level() * (techType == mdl::GuildTechType::IncreaseTroopAidSpeed ? 0.1 : 0.01);
    }
    return 0;
}

GuildMemberPtr PlayerLegion::getMember(int playerId) const {
    auto it = members_.find(playerId);
    return it == members_.end() ? nullptr : it->second;
}

const google::protobuf::RepeatedPtrField<proto::GuildMemberProto>* PlayerLegion::getAllMembers() const {
    if (!fullInfo_ || !fullInfo_->has_detail()) return nullptr;
    return &fullInfo_->detail().members();
}

int PlayerLegion::getGuildMemberNum() const {
    const auto* members = getAllMembers();
    return members ? members->size() : 0;
}

int PlayerLegion::getLegionMaxCapacity() const {
    if (!fullInfo_) return 0;
    const auto* row = tableRows<LegionHallLvRefRow>().byKey(std::int64_t{fullInfo_->level()});
    return row ? static_cast<int>(row->personNum) : 0;
}

std::map<int, int> PlayerLegion::getMemberNumInDifferentGuildRank() const {
    std::map<int, int> counts;
    if (const auto* members = getAllMembers()) {
        // Ranks nobody holds have no key: members of rank 1, 3 and 3 give {1: 1, 3: 2}.
        for (const auto& member : *members) ++counts[member.guildrank()];
    }
    return counts;
}

std::optional<std::vector<int>> PlayerLegion::getOccupiedCastle() const {
    const auto guildId = view_.guildId ? view_.guildId() : std::nullopt;
    if (!guildId || *guildId <= 0 || !view_.castleHolders) return std::nullopt;
    const auto holders = view_.castleHolders();
    if (!holders) return std::nullopt;
    std::vector<int> held;
    for (int holder : *holders) {
        if (holder == *guildId) held.push_back(holder);
    }
    if (held.empty()) return std::nullopt;
    return held;
}

bool PlayerLegion::getAttackComing() const { return fullInfo_ && fullInfo_->hasattackcoming() == 1; }

std::int64_t PlayerLegion::getLeaderOfflineTime() const {
    if (!fullInfo_) return -1;
    const auto leader = getMember(fullInfo_->ownerhumanid());
    // -1 stands for an unknown leader; a known one gives ms, or kOnlineNow.
    return leader ? leader->lastofflinetime() : -1;
}

int PlayerLegion::getReplaceLeaderNeedWaitTime() const {
    const auto cid = view_.cid ? view_.cid() : std::nullopt;
    const auto self = cid ? getMember(*cid) : nullptr;
    return self ? leaderWaitOfRank(self->guildrank()) : -1;
}

double PlayerLegion::getReplaceLeaderRestWaitTime() const {
    const int need = getReplaceLeaderNeedWaitTime();
    if (need < 0) return -1;
    const double now = view_.serverTime ? view_.serverTime() : 0;
    // The offline time is in ms, the rest in seconds. With need 172800, offline since 1000000000
    // ms and now 1100000 s, 172800 + 1000000 - 1100000 leaves 72800 s. Once the wait is over the
    // result stays at 0, while the -1 above means no wait applies to this player.
    return std::max(0.0, need + getLeaderOfflineTime() / 1000.0 - now);
}

bool PlayerLegion::canReplaceLeader() const {
    const std::int64_t offline = getLeaderOfflineTime();
    if (offline == -1 || offline == kOnlineNow) return false;
    const int need = getReplaceLeaderNeedWaitTime();
    if (need < 0) return false;
    const double now = view_.serverTime ? view_.serverTime() : 0;
    // With an offline time of 1000000000 ms and need 172800, this turns true at 1172800 s, that
    // exact moment included.
    return now - offline / 1000.0 >= need;
}

// ---- lifecycle ----

bool PlayerLegion::onEnterGame(const std::string& accountKey) {
    const bool other = account_.enter(accountKey);
    if (other) forgetAll();
    return other;
}

// The intelligence object is emptied in place, so whoever holds it sees the change. The account
// key is left alone, because onEnterGame has just entered the new one; reset() drops it as well.
void PlayerLegion::forgetAll() {
    fullInfo_.reset();
    members_.clear();
    ranklist_.reset();
    *intelligence_ = {};
}

void PlayerLegion::reset() {
    forgetAll();
    account_.reset();
}

}  // namespace korvane
