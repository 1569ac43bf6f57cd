#pragma once
// The world map's "tile" and "ground" layers: 600 x 600 tile ids each, in the map file's order.
#include <vector>

namespace korvane {

class MapBackGroundData {
public:
    static constexpr int kSize = 600;

    static MapBackGroundData& instance();

    // A layer shorter than 600 x 600 reads 0 where it has no id.
    void setLayers(std::vector<int> tileLayer, std::vector<int> groundLayer);
    // Ids at world cell (x, y), each 0 to 599; 0 off the map.
    int getTileLayerGid(int x, int y) const { return gidAt(tile_, x, y); }
    int getGroundLayerGid(int x, int y) const { return gidAt(ground_, x, y); }

    void reset();

private:
    static int gidAt(const std::vector<int>& layer, int x, int y);
    std::vector<int> tile_;
    std::vector<int> ground_;
};

}  // namespace korvane
