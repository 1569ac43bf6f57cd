#pragma once
// What the world-map tour asks of the world map view. The game-world container fills it when it makes the
// view; the tour, above it, only calls. Until filled the map does not move and no castle detail comes.
#include <functional>

#include "engine/core/Value.h"

namespace korvane {

struct WorldGuideMap {
    std::function<void(int x, int y)> gotoTile;
    // The node record the world map keeps for the cell at (x, y) once its full information came; null without.
    std::function<engine::Value(int x, int y)> cellDetail;
    static WorldGuideMap& instance();
};

}  // namespace korvane
