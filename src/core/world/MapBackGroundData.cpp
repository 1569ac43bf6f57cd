/*
 * Turns the map file's JSON into two flat lists of tile ids and answers questions about single
 * cells from them. load() reads the text, loadFromText() checks the record, and layerData()
 * unpacks each layer; a refusal at any of these steps leaves the map empty. loadAhead() runs the
 * same path on a worker, and instance() awaits that work before handing out the shared object, so
 * callers do not read half-filled lists. Lookups share gidAt(), which turns a world cell into a
 * list position.
 */
#include "src/core/world/MapBackGroundData.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <regex>
#include <utility>

#include <fmt/format.h>

#include "engine/core/Ahead.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace korvane {

namespace {

constexpr std::size_t kCells = static_cast<std::size_t>(MapBackGroundData::kSize) * MapBackGroundData::kSize;

// Both ends of a range belong to it: {99, 100} matches 99 and 100.
bool inAny(int gid, std::initializer_list<std::pair<int, int>> ranges) {
    for (auto [low, high] : ranges)
        if (gid >= low && gid <= high) return true;
    return false;
}

// A layer's ids, plain or run-length encoded (pairs of count and id); refused unless it holds exactly
// 600 x 600 ids from 0 to kMaxGid.
std::optional<std::vector<int>> layerData(const nlohmann::json& layer, std::string& error) {
    const auto name = layer.value("name", std::string());
    const auto it = layer.find("data");
    if (it == layer.end() || !it->is_array()) {
        error = fmt::format("layer \"{}\" has no data list", name);
        return std::nullopt;
    }
    const bool rle = layer.value("encoding", std::string()) == "rle";
    // Must come before the loop, which reads entry i + 1 for the id of the run starting at i and
    // would pass the end of an odd list.
    if (rle && it->size() % 2 != 0) {
        error = fmt::format("layer \"{}\": run list of odd length", name);
        return std::nullopt;
    }
    std::vector<int> out;
    out.reserve(kCells);
    const std::size_t step = rle ? 2 : 1;
    for (std::size_t i = 0; i < it->size(); i += step) {
        const auto& gid = (*it)[rle ? i + 1 : i];
        // The type is tested before the number is read, and the upper limit makes the later
        // get<int>() exact.
        if (!gid.is_number_integer() || gid.get<long long>() < 0 || gid.get<long long>() > MapBackGroundData::kMaxGid) {
            error = fmt::format("layer \"{}\": id {} is not a tile id", name, gid.dump());
            return std::nullopt;
        }
        long long count = 1;
        if (rle) {
            const auto& n = (*it)[i];
            if (!n.is_number_integer() || n.get<long long>() <= 0) {
                error = fmt::format("layer \"{}\": run length {} is not a count", name, n.dump());
                return std::nullopt;
            }
            count = n.get<long long>();
        }
        // Tested before the insert, so a huge run length is refused instead of allocated. The run
        // list 3, 7, 2, 0 unpacks to 7, 7, 7, 0, 0; with 359,999 ids held, a run of 2 is already
        // too long.
        if (out.size() + static_cast<std::size_t>(count) > kCells) {
            error = fmt::format("layer \"{}\" holds more than {} ids", name, kCells);
            return std::nullopt;
        }
        out.insert(out.end(), static_cast<std::size_t>(count), gid.get<int>());
    }
    if (out.size() != kCells) {
        error = fmt::format("layer \"{}\" holds {} ids, not {}", name, out.size(), kCells);
        return std::nullopt;
    }
    return out;
}

}  // namespace

namespace {
engine::AheadWork& mapAhead() {
    static engine::AheadWork work("world map read ahead");
    return work;
}
}  // namespace

MapBackGroundData& MapBackGroundData::instance() {
    static MapBackGroundData data;  // made before the work, so that it outlives it
    // The work started by loadAhead() calls instance() as well, so await() must not block on the
    // worker's own thread, or the load would wait for itself.
    mapAhead().await();
    return data;
}

void MapBackGroundData::loadAhead(const std::string& file) {
    // Makes the shared object on the calling thread and waits for an earlier read before new work
    // starts.
    instance();
    // The name is captured by copy because the caller's string may be gone by the time the worker
    // runs.
    mapAhead().start([file] { instance().load(file); });
}

bool MapBackGroundData::load(const std::string& file) {
    const auto text = engine::FileUtils::instance().getStringFromFile(file);
    if (!text) {
        engine::log().error("world map: file \"{}\" not found, the map stays empty", file);
        // Drops a map loaded earlier, so a failed load does not leave old tiles behind.
        reset();
        return false;
    }
    std::string error;
    if (!loadFromText(*text, error)) {
        engine::log().error("world map: \"{}\" refused: {}", file, error);
        return false;
    }
    return true;
}

bool MapBackGroundData::loadFromText(std::string_view text, std::string& error) {
    reset();
    // With exceptions turned off, broken JSON comes back as a discarded value, which is not an
    // object and is refused by the next test.
    const auto record = nlohmann::json::parse(text, nullptr, false);
    if (!record.is_object()) {
        error = "not a JSON object";
        return false;
    }
    if (record.value("width", 0) != kSize || record.value("height", 0) != kSize) {
        error = fmt::format("the map is not {} x {} tiles", kSize, kSize);
        return false;
    }
    const auto layers = record.find("layers");
    if (layers == record.end() || !layers->is_array()) {
        error = "no layer list";
        return false;
    }
    // When two layers share a name, the last one counts.
    const nlohmann::json* tile = nullptr;
    const nlohmann::json* ground = nullptr;
    for (const auto& layer : *layers) {
        if (!layer.is_object()) continue;
        const auto name = layer.value("name", std::string());
        if (name == "tile") tile = &layer;
        if (name == "ground") ground = &layer;
    }
    if (!tile || !ground) {
        error = tile ? "no layer \"ground\"" : "no layer \"tile\"";
        return false;
    }
    auto tileIds = layerData(*tile, error);
    if (!tileIds) return false;
    auto groundIds = layerData(*ground, error);
    if (!groundIds) return false;
    // Stored only after both layers have unpacked, so a bad "ground" layer cannot leave "tile"
    // filled alone, which loaded() would report as a map.
    tile_ = std::move(*tileIds);
    ground_ = std::move(*groundIds);
    // Tile sets are optional: without them the map still loads, and gidFrameNames() returns only
    // empty names.
    if (const auto sets = record.find("tilesets"); sets != record.end() && sets->is_array()) tilesets_ = *sets;
    return true;
}

void MapBackGroundData::setLayers(std::vector<int> tileLayer, std::vector<int> groundLayer) {
    tile_ = std::move(tileLayer);
    ground_ = std::move(groundLayer);
}

// The two layers have different lists: id 10 blocks a cell in the tile layer but not in the ground
// layer, and 105 only in the ground layer. Id 0 is in no range, so on an empty map each cell
// inside the bounds counts as flat.
bool MapBackGroundData::isFlatted(int x, int y) const {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return false;
    if (inAny(getTileLayerGid(x, y), {{5, 19}, {62, 83}, {99, 100}, {133, 168}})) return false;
    return !inAny(getGroundLayerGid(x, y), {{62, 83}, {99, 110}, {133, 168}});
}

void MapBackGroundData::reset() {
    tile_.clear();
    ground_.clear();
    tilesets_ = nlohmann::json::array();
}

// x chooses a run of 600 entries and y the place inside it, both backwards. Counted from 0, cell
// (599, 599) is entry 0, (599, 598) is entry 1, (598, 599) is entry 600 and (0, 0) is the last,
// 359,999.
int MapBackGroundData::gidAt(const std::vector<int>& layer, int x, int y) {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return 0;
    // The file stores the map turned: cell (x, y) is entry (599 - x) * 600 + (600 - y), counted from 1.
    const auto index = static_cast<std::size_t>((kSize - 1 - x) * kSize + (kSize - 1 - y));
    // This test lets an empty or short layer answer 0 instead of reading past its end.
    return index < layer.size() ? layer[index] : 0;
}

// Frame name of every gid the map's tile sets know: 1 to 98 the base tiles, 99 to 189 the ground images,
// and the tiles of the set "x3" by their own image (the first run of letters and digits with its ".png").
std::vector<std::string> MapBackGroundData::gidFrameNames() const {
    constexpr int kLastGroundGid = 189;
    std::vector<std::string> out(kLastGroundGid + 1);
    static const std::regex imageName(R"([A-Za-z0-9]+.png)");
    for (const auto& set : tilesets_) {
        if (!set.is_object()) continue;
        const int first = set.value("firstgid", 0);
        if (set.value("name", std::string()) == "x3") {
            for (const auto& tile : set.value("tiles", nlohmann::json::array())) {
                const int gid = first + tile.value("id", 0);
                std::smatch m;
                const auto image = tile.value("image", std::string());
                // Ids up to 189 are left to the numbered names below, and the upper limit bounds
                // how far the list can grow.
                if (gid <= kLastGroundGid || gid > kMaxGid || !std::regex_search(image, m, imageName)) continue;
                // Grows only as needed, so the list ends at the highest id that got a name;
                // callers must check its size before indexing by gid.
                if (static_cast<int>(out.size()) <= gid) out.resize(static_cast<std::size_t>(gid) + 1);
                out[static_cast<std::size_t>(gid)] = m.str();
            }
            continue;
        }
        // The last id is inclusive and cut at 189: a set starting at 99 with 200 tiles would end
        // at 298 but stops at 189. A missing tilecount gives an empty range.
        const int last = std::min(first + set.value("tilecount", 0) - 1, kLastGroundGid);
        for (int gid = std::max(first, 1); gid <= last; ++gid)
            out[static_cast<std::size_t>(gid)] = gid <= 98 ? fmt::format("maptile_{}.png", gid)
                                                           : fmt::format("mapground_{}.png", gid);
    }
    return out;
}

}  // namespace korvane
