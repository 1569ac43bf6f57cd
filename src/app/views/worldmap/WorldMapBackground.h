/*
 * Converts between tile indices and map-plane points, with the origin and tile size fixed at
 * construction.
 */
#pragma once
// Tile and map-plane coordinates of the world map's diamond grid.
#include <cmath>

namespace korvane {

struct MapPoint {
    double x = 0;
    double y = 0;
};

struct MapTile {
    int x = 0;
    int y = 0;
};

class WorldMapBackground {
public:
    WorldMapBackground(MapPoint origin, double tileWidth, double tileHeight)
        : origin_(origin), w_(tileWidth), h_(tileHeight) {}

    MapPoint tileToScreen(int tileX, int tileY) const {
        // The + 1 yields the tile's centre: with origin 0 and tiles of 100 by 50, tile (2, 1)
        // gives (50, 100).
        return {origin_.x + (tileX - tileY) * w_ / 2, origin_.y + (tileX + tileY + 1) * h_ / 2};
    }
    MapTile screenToTile(double x, double y) const {
        const double a = (x - origin_.x) / w_;
        const double b = (y - origin_.y) / h_;
        // For (50, 100), a = 0.5 and b = 2, so the floors of 2.5 and 1.5 return tile (2, 1).
        return {static_cast<int>(std::floor(a + b)), static_cast<int>(std::floor(b - a))};
    }

private:
    MapPoint origin_;
    double w_;
    double h_;
};

}  // namespace korvane
