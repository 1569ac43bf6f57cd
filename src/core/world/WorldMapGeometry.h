#pragma once
// Tile and map-plane coordinates of the world map's diamond grid: the one definition of the world's tile
// geometry, with the draw area around the view and the key of filler tiles beyond the map's edge.
#include <cmath>
#include <cstdint>

namespace korvane {

struct MapPoint {
    double x = 0;
    double y = 0;
};

struct MapTile {
    int x = 0;
    int y = 0;
    bool operator==(const MapTile&) const = default;
};

class WorldMapGeometry {
public:
    // The map editor's 256 x 128 px diamond, scaled by 4/3.
    static constexpr double kTileWidth = 1024.0 / 3;
    static constexpr double kTileHeight = 512.0 / 3;
    // The map's 600 tiles and a margin of one on every side.
    static constexpr int kWorldMaxSize = 602;
    static constexpr MapPoint kMapSize{kWorldMaxSize * kTileWidth, kWorldMaxSize* kTileHeight};
    // The bottom vertex of tile (0, 0).
    static constexpr MapPoint kMapOrigin{kMapSize.x / 2, kTileHeight};
    static constexpr int kMaxReserveLocalZOrder = 2500;

    WorldMapGeometry() : WorldMapGeometry(kMapOrigin, kTileWidth, kTileHeight) {}
    WorldMapGeometry(MapPoint origin, double tileWidth, double tileHeight)
        : origin_(origin), w_(tileWidth), h_(tileHeight) {}

    // Centre of the tile's diamond; any numbers, no checks.
    MapPoint tileToScreen(double tileX, double tileY) const {
        return {origin_.x + (tileX - tileY) * w_ / 2, origin_.y + (tileX + tileY + 1) * h_ / 2};
    }
    // The tile whose diamond holds the point: its lower two edges belong to it, its upper two to neighbours.
    MapTile screenToTile(double x, double y) const {
        const double a = (x - origin_.x) / w_;
        const double b = (y - origin_.y) / h_;
        return {static_cast<int>(std::floor(a + b)), static_cast<int>(std::floor(b - a))};
    }

    // Whether a map-plane point is drawn with the background at `position`: a near band 200 px beyond each
    // side of the 640 px view, and a far band 400 px beyond, since the tilted ground shows more far away.
    // `verticalDistance` is the display height / cos 30 degrees + 600.
    static bool inDrawArea(MapPoint position, double verticalDistance, MapPoint point) {
        const double bottom = -position.y;
        const double top = bottom + verticalDistance;
        const double split = bottom + 0.2 * verticalDistance;
        if (point.y >= bottom && point.y < split) return point.x >= -position.x - 200 && point.x <= -position.x + 840;
        if (point.y >= split && point.y <= top) return point.x >= -position.x - 400 && point.x <= -position.x + 1040;
        return false;
    }
    static double verticalDistance(double displayHeight) {
        return displayHeight / std::cos(30.0 * 3.14159265358979323846 / 180.0) + 600;
    }

    // Filler tiles may lie off the map: two 12-bit sign-and-magnitude fields, x in bits 12-23, y in 0-11.
    // Coordinates must lie between -2047 and 2047.
    static std::int32_t encodeBushKey(int x, int y) { return (field(x) << 12) | field(y); }
    static MapTile decodeBushKey(std::int32_t key) { return {unfield(key >> 12), unfield(key)}; }

    // Key of a tile on the map.
    static int tileKey(int x, int y) { return x * 1000 + y; }

private:
    static std::int32_t field(int v) { return v < 0 ? 2048 + (-v) : v; }
    static int unfield(std::int32_t bits) {
        const int magnitude = bits & 0x7ff;
        return (bits & 0x800) ? -magnitude : magnitude;
    }

    MapPoint origin_;
    double w_;
    double h_;
};

}  // namespace korvane
