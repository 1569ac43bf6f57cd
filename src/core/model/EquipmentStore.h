#pragma once
// The player's equipment pieces and the equipment boxes' draw times, kept in the player record. The player model
// owns one (Player.equipment); the equipment branches hand it their messages. Every update does nothing before
// the first enter-game.
#include <cstdint>

#include "proto/ProtocolForward.h"

namespace korvane {

class Player;

class EquipmentStore {
public:
    explicit EquipmentStore(Player& player) : player_(player) {}

    void onAdded(int staticId, int equipInstId, int level, int star);
    void onRemoved(int equipInstId);
    void onDressed(int positionId, int equipInstId);
    void onUnDressed(int positionId, int equipInstId);
    void onLevelExpChanged(int equipInstId, int level, int experience);
    void onDrawed(int boxQuality, std::int64_t newLastDrawTime, int canGetPurpleEquipCount);
    // The store's warnings open the message box, unless the store's own popup is open.
    void onAlmostFull(int equipsSize);
    void onFull(int equipsSize);

    proto::EquipProto* findEquipWithInstId(int equipInstId) const;

private:
    void showStoreFullBox(int textId);

    Player& player_;
};

}  // namespace korvane
