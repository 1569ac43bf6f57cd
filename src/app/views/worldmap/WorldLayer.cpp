/*
 * Keeps the dominion index by legion and district, and owns the shared pointer to the current
 * world layer. A lookup first turns the tile into its district, then searches for the pair.
 */
#include "src/app/views/worldmap/WorldLayer.h"

#include "src/app/UtilToolsRules.h"

namespace korvane {

std::optional<CastleBuffRows> WorldLayer::getCastleBuff(int guildId, int x, int y) const {
    const auto district = UtilTools::getPositionDistrictId(x, y);
    if (!district) return std::nullopt;
    const auto it = dominion_.find({guildId, *district});
    if (it == dominion_.end()) return std::nullopt;
    return it->second;
}

void WorldLayer::setDominion(int guildId, int districtId, CastleBuffRows rows) {
    dominion_[{guildId, districtId}] = std::move(rows);
}

// Returned by reference, so callers set or clear the shared view through it.
std::shared_ptr<WorldLayer>& currentWorldLayer() {
    static std::shared_ptr<WorldLayer> view;
    return view;
}

}  // namespace korvane
