#pragma once
// The player's general cards and secretaries, kept in the player record. The player model owns one
// (Player.generals); the general and secretary branches hand it their messages. Every update does nothing
// before the first enter-game.
#include <cstdint>
#include <optional>
#include <span>

#include "proto/ProtocolForward.h"

namespace korvane {

class Player;

class GeneralStore {
public:
    explicit GeneralStore(Player& player) : player_(player) {}

    // The card as stored. An absent usage leaves the field absent.
    proto::GeneralCardProto* onAdded(int staticId, int level, int instId, std::int64_t movingTroopUniqId,
                                     const proto::GeneralUsageProto* generalUsage);
    void onRemoved(int staticId, int level, int instId, std::int64_t movingTroopUniqId);
    void onBatchRemoved(std::span<const int> instIds);
    // The changed card, or nullptr. staticId stays; an absent brief or usage clears the field.
    proto::GeneralCardProto* onChanged(int staticId, int level, int instId, std::int64_t movingTroopUniqId,
                                       std::optional<int> secretaryBrief, const proto::GeneralUsageProto* generalUsage);
    void onDrawed(const proto::GeneralCardsProto& cards);
    // True when the secretary was new.
    bool onSecretaryUpgraded(const proto::SecretaryProto& secretary);
    void onSecretaryGeneralChanged(const proto::SecretaryProto& secretary);

private:
    void secretaryUpsert(const proto::SecretaryProto& secretary, bool* wasNew);

    Player& player_;
};

}  // namespace korvane
