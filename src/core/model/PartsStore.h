#pragma once
// The player's tank parts, kept in the player record in the tank-part order: tank type, slot kind, then quality,
// star and level, higher first. The player model owns one (Player.parts); the parts branches hand it their
// messages. Every update does nothing before the first enter-game.
#include <memory>
#include <optional>
#include <utility>

#include "proto/ProtocolForward.h"

namespace korvane {

class Player;

class PartsStore {
public:
    explicit PartsStore(Player& player) : player_(player) {}

    void onAdded(const proto::SparePartProto& part);
    void onRemoved(const proto::SparePartProto& part);
    void onDressed(const proto::SparePartProto& part);
    void onUnDressed(const proto::SparePartProto& part);
    void onStrengthened(int succeeded, int instId, int newLevel);
    void onIncreaseStarResult(int instId, int newLevel, int newStar);

    // The part and its place in the list.
    std::optional<std::pair<proto::SparePartProto*, int>> findSparePartWithInstId(int instId) const;
    // Puts the whole list in the tank-part order.
    void sortParts();
    // Puts the part at its sorted place, after every part equal to it.
    void insertPart(std::unique_ptr<proto::SparePartProto> part);

private:
    // Takes the part at this place out of the list, keeping the record and the order of the others.
    std::unique_ptr<proto::SparePartProto> takePart(int index);

    Player& player_;
};

}  // namespace korvane
