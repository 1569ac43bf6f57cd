// The player model's branches of troops, the world map, the campaign and the arena.
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "src/core/model/branches/BranchKit.h"

namespace korvane::branchkit {

// Fills `b` with one handler per message id. recordUpdate pairs a message with a store method,
// passOn and passValue name just a message type and an id, and b.on takes a handler written out
// here.
void troopBranches(MessageBranches& b) {
    const auto troops = [](auto update) { return inStore(&Player::troops, update); };
    const auto quests = [](auto update) { return inStore(&Player::quests, update); };
    recordUpdate<MovingTroopProto>(b, svr::S2C_TROOP_SENT_OUT, troops(&TroopStore::onSentOut));
    // The store method returns the troop's old status as an optional, which is why this message
    // has its own handler: the event carries both the numbers and that old status.
    b.on<LongValuesProto>(svr::S2C_TROOP_STATUS_CHANGED, [](const auto& m) {
        // The record reads the parsed numbers in place: no copy per message.
        const auto oldStatus = player().troops.onStatusChanged(std::span(m->values().data(), m->values().size()));
        // The second argument is there even without an old status: an empty Value takes its place,
        // so listeners find the same two positions each time.
        raise(svr::S2C_TROOP_STATUS_CHANGED, numbersOf(*m), oldStatus ? Value(*oldStatus) : Value());
    });
    recordUpdate<StaticTroopProto>(b, svr::S2C_STATIC_TROOP_WAS_SET, troops(&TroopStore::onStaticTroopSet));
    passOn<StaticTroopProto>(b, svr::S2C_BASE_DEFENSE_TROOP);
    b.on<IntValuesProto>(svr::S2C_PLAYER_BASE_MOVED, [](const auto& m) {
        // Positions 0 and 1 are read below, so a message that fails this check changes nothing and
        // raises no event.
        if (!hasPositions(*m, 2, svr::S2C_PLAYER_BASE_MOVED)) return;
        // The old coordinates are copied before the store runs, since afterwards the record may
        // hold the new ones. A move from (10, 20) to (30, 40) raises 30, 40, 10, 20.
        const int oldx = record().basex(), oldy = record().basey();
        player().troops.onBaseMoved(m->values(0), m->values(1));
        raise(svr::S2C_PLAYER_BASE_MOVED, m->values(0), m->values(1), oldx, oldy);
    });
    b.on<IntValueProto>(svr::S2C_ATTACK_IS_COMING, [](const auto& m) {
        if (!hasValue(*m, svr::S2C_ATTACK_IS_COMING)) return;
        player().troops.onAttackIsComing(m->value());
        raise(svr::S2C_ATTACK_IS_COMING, record().attackiscoming(), m->value());
    });
    passOn<MovingTroopsProto>(b, svr::S2C_COMING_ATTACK_TROOPS);
    passValue<LongValueProto>(b, svr::S2C_BROADCAST_IMPORTANT_TROOP_CHANGED);

    b.on<MapAreaInfoProto>(
        svr::S2C_MAP_AREA_INFO,
        [](const auto& m) {
            // Nodes and lines go out as two separate arguments, nodes first. The handler reads no
            // player state, hence NeedsPlayer::No.
            raise(svr::S2C_MAP_AREA_INFO, partsOf(m, m->mutable_nodes()), partsOf(m, m->mutable_line()));
        },
        NeedsPlayer::No);
    b.on<MailProto>(
        svr::S2C_MAP_NODE_SPY_REPORT, [](const auto& m) { raise(svr::S2C_MAP_NODE_SPY_REPORT, engine::MessagePtr(m)); },
        NeedsPlayer::No);
    passOn<MapNearByListProto>(b, svr::S2C_MAP_NEARBY_NODES);
    passOn<MapFavoritesProto>(b, svr::S2C_FAVORITE_LIST);
    passOn<MapNodeDetailProto>(b, svr::S2C_MAP_GET_NODE_FULL_INFO);
    passOn<TroopLinesProto>(b, svr::S2C_TROOP_LINES);

    recordUpdate<ChapterProto>(b, svr::S2C_CHAPTER_STATUS_CHANGED, quests(&QuestStore::onChapterStatusChanged));
    passOn<InstanceBattleReportProto>(b, svr::S2C_INSTANCE_BATTLE_FINISHED);
    passOn<PVPBattleReportProto>(b, svr::S2C_LADDER_PVP_BATTLE_FINISHED);
    passOn<RankListProto>(b, svr::S2C_LADDER_PVP_OPPONENTS);
    b.on<IntValuesProto>(
        svr::S2C_PVP_LADDER_SELFINFO,
        [](const auto& m) {
            if (!hasPositions(*m, 3, svr::S2C_PVP_LADDER_SELFINFO)) return;
            raise(svr::S2C_PVP_LADDER_SELFINFO, m->values(0), m->values(1), m->values(2));
        },
        NeedsPlayer::No);
    b.on<StringValueProto>(svr::S2C_PVP_CHAMPION_CHANGED, [](const auto& m) {
        // The record is written before the event is raised, so a listener that reads the
        // champion's name from it finds the new one.
        record().set_pvpchampname(m->value());
        raise(svr::S2C_PVP_CHAMPION_CHANGED, m->value());
    });
}

}  // namespace korvane::branchkit
