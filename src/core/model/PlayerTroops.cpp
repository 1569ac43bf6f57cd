// The empire castles' holders, the main castle's record and the legion names they ask for.
#include <algorithm>

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/model/Player.h"

namespace korvane {

namespace {

constexpr int kEmpireMainCastleId = 37;

}  // namespace

// ---- Castle holders and legion names ----

void Player::onMapEmpireNodeOccupiedInfo(std::vector<int> info) {
    // The request gets each positive id once, in order of first appearance: 12, 0, 12, 7 asks for
    // 12 and 7. The stored list keeps its zeros and repeats.
    std::vector<int> guildIds;
    for (int id : info)
        if (id > 0 && std::find(guildIds.begin(), guildIds.end(), id) == guildIds.end()) guildIds.push_back(id);
    mapEmpireNodeOccupiedInfo = std::move(info);
    if (hooks.seekGuildNames) hooks.seekGuildNames(guildIds);
    else engine::log().warn("Player: no request sender for the names of {} legions", guildIds.size());
}

void Player::onGuildNameList(const proto::GuildNameListProto& list) {
    if (list.guildids_size() != list.names_size())
        engine::log().warn("legion name list of {} ids and {} names; the ids without a name are skipped",
                           list.guildids_size(), list.names_size());
    // Ids and names are paired by index, so the shorter list sets the limit. Names cached earlier
    // for other legions stay.
    const int n = std::min(list.guildids_size(), list.names_size());
    for (int i = 0; i < n; ++i) guildNameCache[list.guildids(i)] = list.names(i);
}

bool Player::onEmpireMainBldgInfo(const proto::EmpireMainBldgNodeProto& info) {
    if (!charInfo || info.castleid() != kEmpireMainCastleId) return false;
    // The status must be compared before the copy overwrites it. The result is true only for a
    // changed status, though the other fields are stored either way; another castle's message is
    // ignored.
    const bool changed = info.status() != charInfo->empiremainbldginfo().status();
    charInfo->mutable_empiremainbldginfo()->CopyFrom(info);
    return changed;
}

}  // namespace korvane
