#pragma once
// The world map view, as far as the player model reads it. This is the least the bonus rules need until the
// world map screens exist: the dominion index (which castle bonuses a legion holds on which district) and
// its lookup. The full view rebuilds the index from the castle-occupation message.
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace korvane {

// Rows of the "castleLocation" table.
using CastleBuffRows = std::vector<const nlohmann::json*>;

class WorldLayer {
public:
    // The castle bonus rows that the legion's held castles grant on the district covering tile (x, y); none
    // when the legion holds no dominion there or the tile is off the map.
    std::optional<CastleBuffRows> getCastleBuff(int guildId, int x, int y) const;

    void setDominion(int guildId, int districtId, CastleBuffRows rows);
    void clearDominion() { dominion_.clear(); }

private:
    std::map<std::pair<int, int>, CastleBuffRows> dominion_;  // (legion, district) -> rows
};

// The world map view of the game-world container; empty while the container or the view is missing.
std::shared_ptr<WorldLayer>& currentWorldLayer();

}  // namespace korvane
