#pragma once
// The player's troops away from the base, the saved troop layouts, the base's place on the map and its alarm,
// kept in the player record. The player model owns one (Player.troops); the troop branches hand it their
// messages. Every update does nothing before the first enter-game.
#include <cstdint>
#include <optional>
#include <span>

#include "proto/ProtocolForward.h"

namespace korvane {

class Player;

class TroopStore {
public:
    explicit TroopStore(Player& player) : player_(player) {}

    // Appended as received, whatever troops of that id the list holds.
    void onSentOut(const proto::MovingTroopProto& troop);
    // The troop status record (uniqid, status, start, end, five loads, capacity, n, n x (slot, tank, count),
    // yield limit, last resource update). The troop's status before the change; absent when it is not listed
    // or the record is too short to read.
    std::optional<int> onStatusChanged(std::span<const std::int64_t> values);
    void onStaticTroopSet(const proto::StaticTroopProto& troop);
    void onBaseMoved(int newx, int newy);
    // 0 and 1 set the base's alarm; other codes go to the legion record.
    void onAttackIsComing(int value);

    proto::MovingTroopProto* findMovingTroopWithId(std::int64_t uniqid) const;
    void removeMovingTroopWithId(std::int64_t uniqid);

private:
    Player& player_;
};

}  // namespace korvane
