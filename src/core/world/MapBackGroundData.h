#pragma once
// The world map's "tile" and "ground" layers: 600 x 600 tile ids each, in the map file's order, with the
// tile sets of the map file. Loaded once at start-up (on a worker); read-only afterwards.
// The file, res/map/WorldMapField.json, is written by tools/gen_worldmap.py (deterministic, output committed): a
// tile-map editor's record of 600 x 600 isometric tiles with tile sets and the layers "tile" and "ground", except
// that each layer's `data` is run-length encoded ("encoding": "rle", pairs of count and tile id), which keeps the
// file near 200 KB.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace korvane {

class MapBackGroundData {
public:
    static constexpr int kSize = 600;
    static constexpr const char* kFile = "map/WorldMapField.json";

    static MapBackGroundData& instance();

    // Reads the map file through the search paths. A missing or broken file, or a layer that does not hold
    // exactly 600 x 600 ids in range, logs a line and leaves the map empty (every lookup answers 0).
    bool load(const std::string& file = kFile);
    // load() on a worker; the first use of instance() on any other thread waits until it is done.
    static void loadAhead(const std::string& file = kFile);
    // The same from the file's text; on refusal `error` says why.
    bool loadFromText(std::string_view text, std::string& error);

    // A layer shorter than 600 x 600 reads 0 where it has no id.
    void setLayers(std::vector<int> tileLayer, std::vector<int> groundLayer);
    // Ids at world cell (x, y), each 0 to 599; 0 off the map.
    int getTileLayerGid(int x, int y) const { return gidAt(tile_, x, y); }
    int getGroundLayerGid(int x, int y) const { return gidAt(ground_, x, y); }
    // Flat, buildable ground: neither layer holds water, shore, mountains or other obstacles there.
    bool isFlatted(int x, int y) const;

    const nlohmann::json& tilesets() const { return tilesets_; }
    // By gid, the sprite frame of its image; empty for a gid no tile set makes drawable.
    std::vector<std::string> gidFrameNames() const;
    bool loaded() const { return !tile_.empty(); }

    void reset();

    // Highest id the map's tile sets may name.
    static constexpr int kMaxGid = 4096;

private:
    static int gidAt(const std::vector<int>& layer, int x, int y);
    std::vector<int> tile_;
    std::vector<int> ground_;
    nlohmann::json tilesets_ = nlohmann::json::array();
};

}  // namespace korvane
