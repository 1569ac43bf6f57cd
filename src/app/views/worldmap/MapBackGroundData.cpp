#include "src/app/views/worldmap/MapBackGroundData.h"

#include <cstddef>
#include <utility>

namespace korvane {

MapBackGroundData& MapBackGroundData::instance() {
    static MapBackGroundData data;
    return data;
}

void MapBackGroundData::setLayers(std::vector<int> tileLayer, std::vector<int> groundLayer) {
    tile_ = std::move(tileLayer);
    ground_ = std::move(groundLayer);
}

void MapBackGroundData::reset() {
    tile_.clear();
    ground_.clear();
}

int MapBackGroundData::gidAt(const std::vector<int>& layer, int x, int y) {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return 0;
    // The file stores the map turned: cell (x, y) is entry (599 - x) * 600 + (600 - y), counted from 1.
    const auto index = static_cast<std::size_t>((kSize - 1 - x) * kSize + (kSize - 1 - y));
    return index < layer.size() ? layer[index] : 0;
}

}  // namespace korvane
