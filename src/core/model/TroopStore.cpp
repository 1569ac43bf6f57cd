/*
 * Keeps the moving troops, saved layouts, base position and alarm in player_.charInfo up to date.
 * A troop enters the queue through onSentOut; onStatusChanged then finds it by uniqid and either
 * rewrites its fields or removes it when the status ends the troop. The status record is a flat
 * row of numbers, so its length is checked before the troop is written.
 */
#include "src/core/model/TroopStore.h"

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerListOps.h"

namespace korvane {

using namespace listops;

namespace {

// Positions of the troop status record, counted from 0.
enum TroopStatusPos : std::size_t {
    // The order is the wire order: moving or inserting a name shifts the positions after it.
    // kFirstUnit is 11, where the (slot, tank, count) triples begin.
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
    kFirstUnit,
};

// Troop statuses that end the troop.
constexpr std::int64_t kTroopAllDead = 6;
constexpr std::int64_t kTroopRemoved = 1000;

auto byUniqid(std::int64_t uniqid) {
    return [uniqid](const proto::MovingTroopProto& t) { return t.uniqid() == uniqid; };
}

}  // namespace

// Returns a pointer into the player record, not a copy. It must not be used after the troop is
// removed from the queue.
proto::MovingTroopProto* TroopStore::findMovingTroopWithId(std::int64_t uniqid) const {
    if (!player_.charInfo || !player_.charInfo->has_movingtroopsqueue()) return nullptr;
    return findFirst(player_.charInfo->mutable_movingtroopsqueue()->mutable_movingtroops(), byUniqid(uniqid));
}

void TroopStore::removeMovingTroopWithId(std::int64_t uniqid) {
    if (!player_.charInfo || !player_.charInfo->has_movingtroopsqueue()) return;
    removeFirst(player_.charInfo->mutable_movingtroopsqueue()->mutable_movingtroops(), byUniqid(uniqid));
}

void TroopStore::onSentOut(const proto::MovingTroopProto& troop) {
    if (player_.charInfo) player_.charInfo->mutable_movingtroopsqueue()->add_movingtroops()->CopyFrom(troop);
}

std::optional<int> TroopStore::onStatusChanged(std::span<const std::int64_t> v) {
    if (!player_.charInfo) return std::nullopt;
    // Called for its side effect: it creates the queue if there is none, even when the record is
    // rejected below.
    player_.charInfo->mutable_movingtroopsqueue();
    if (v.size() <= kStatus) {
        engine::log().error("troop status record of {} values; nothing changed", v.size());
        return std::nullopt;
    }
    auto* troop = findMovingTroopWithId(v[kUniqid]);
    if (!troop) return std::nullopt;
    // Read now because the removal below destroys the entry that troop points to.
    const int oldStatus = troop->status();
    // Tested before the full length check, so a record that ends a troop needs no more than its
    // uniqid and status.
    if (v[kStatus] == kTroopAllDead || v[kStatus] == kTroopRemoved) {
        removeMovingTroopWithId(v[kUniqid]);
        return oldStatus;
    }
    // A record too short for what it announces is damaged: the troop stays as it was.
    const std::int64_t n = v.size() > kUnitCount ? v[kUnitCount] : -1;
    // A record with n units needs 11 + 3n + 2 values, so n = 2 needs 19; with 18 it passes the
    // division test but fails the second. The division comes first so that a huge n cannot
    // overflow the multiplication. The subtraction cannot wrap, because a record of 10 values or
    // fewer has n = -1 and stops at the first test.
    if (n < 0 || static_cast<std::uint64_t>(n) > (v.size() - kFirstUnit) / 3 ||
        v.size() < kFirstUnit + 3 * static_cast<std::size_t>(n) + 2) {
        engine::log().error("troop status record of {} values for troop {} is incomplete; nothing changed", v.size(),
                            v[kUniqid]);
        return std::nullopt;
    }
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
        // A triple sets the count where both slot and tank id match. Triples without a match are
        // ignored, and units the record does not name keep their count.
        for (auto& unit : *troop->mutable_units())
            if (unit.slotid() == slot && unit.tankinfo().id() == tank)
                unit.mutable_tankinfo()->set_count(static_cast<int>(v[at + 2]));
    }
    // The loop leaves at just past the last triple: with n = 2 it is 11 + 6 = 17, so the last two
    // values are at 17 and 18.
    troop->set_yieldlimit(v[at]);
    troop->set_lastresourceupdatetime(v[at + 1]);
    return oldStatus;
}

void TroopStore::onStaticTroopSet(const proto::StaticTroopProto& troop) {
    if (!player_.charInfo) return;
    // Layouts are keyed by type, so a new one takes the place of the stored layout of the same
    // type.
    replaceOrAppend(player_.charInfo->mutable_statictrooptemplate()->mutable_troops(), troop,
                    [&](const auto& t) { return t.type() == troop.type(); });
}

void TroopStore::onBaseMoved(int newx, int newy) {
    if (!player_.charInfo) return;
    player_.charInfo->set_basex(newx);
    player_.charInfo->set_basey(newy);
}

void TroopStore::onAttackIsComing(int value) {
    if (!player_.charInfo) return;
    if (value == 0 || value == 1) player_.charInfo->set_attackiscoming(value == 1);
    else player_.guildInfo.onAttackIsComing(value);
}

}  // namespace korvane
