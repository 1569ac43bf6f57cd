// The world map file, its flat-ground test, the tile geometry and the dominion index built from the
// castle holders.
#include <gmock/gmock.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "tests/src/core/model/RulesFixture.h"
#include "src/core/world/MapBackGroundData.h"
#include "src/core/world/WorldLayer.h"
#include "src/core/world/WorldMapGeometry.h"
#include "support/TempDir.h"

namespace rulestest {
namespace {

using namespace korvane;
using json = nlohmann::json;
using BG = WorldMapGeometry;

// Builds the smallest map record the loader accepts, for the cases to bend. Without an encoding
// the data is one id per cell; with "rle" it is a flat list of count and id pairs, so {360000, 1}
// fills a layer with id 1.
json mapRecord(json tileData, json groundData, const std::string& encoding = "") {
    json tile{{"name", "tile"}, {"data", std::move(tileData)}};
    json ground{{"name", "ground"}, {"data", std::move(groundData)}};
    // Both layers get the same encoding. An empty one leaves the key out altogether, which is how
    // a plain list is marked.
    if (!encoding.empty()) tile["encoding"] = ground["encoding"] = encoding;
    return {{"width", 600},
            {"height", 600},
            {"tilesets", json::array({{{"firstgid", 1}, {"name", "test"}}})},
            {"layers", json::array({tile, ground})}};
}

// Reads the map file of the game and holds it against the data that places things on it. The
// counts of water, mountains and flat tiles are low bounds, so the map can be redrawn within
// reason, but a layer read wrongly or left empty fails.
TEST(MapBackGroundDataTest, TheShippedMapLoadsWithLandWaterAndMountains) {
    std::ifstream in(testsupport::sourceDir() / "res/map/WorldMapField.json");
    std::stringstream text;
    text << in.rdbuf();
    MapBackGroundData map;
    std::string error;
    ASSERT_TRUE(map.loadFromText(text.str(), error)) << error;
    int water = 0, mountains = 0, flat = 0;
    for (int x = 0; x < 600; ++x)
        for (int y = 0; y < 600; ++y) {
            // The comparison adds 1 for a match and 0 otherwise.
            water += map.getTileLayerGid(x, y) == 19;
            const int g = map.getGroundLayerGid(x, y);
            mountains += g >= 133 && g <= 168;
            flat += map.isFlatted(x, y);
        }
    EXPECT_GT(water, 10000);
    EXPECT_GT(mountains, 10000);
    EXPECT_GT(flat, 100000);
    EXPECT_EQ(map.getTileLayerGid(0, 0), 19);  // the border is sea
    // The super castle and the bases around it stand on open land.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{300, 300}, {312, 325}, {280, 320}})
        EXPECT_TRUE(map.isFlatted(x, y)) << x << "," << y;
    // So does every castle of the data tables, and every base, mine and city of the test server's scenarios.
    std::ifstream castlesIn(testsupport::sourceDir() / "res/configEN/castleConfig.json");
    // The false turns parse exceptions off. A missing or broken file then gives a discarded value,
    // and the check for "castleConfig" fails the test with a plain message instead of a throw.
    const auto castles = json::parse(castlesIn, nullptr, false);
    ASSERT_TRUE(castles.contains("castleConfig"));
    // A row without coordinates falls back to 0,0, which is sea, so it fails as well and isn't
    // passed over.
    for (const auto& c : castles["castleConfig"])
        EXPECT_TRUE(map.isFlatted(c.value("castleX", 0), c.value("castleY", 0))) << "castle " << c.value("castleId", 0);
    std::ifstream scenarioIn(testsupport::sourceDir() / "testserver/scenarios/default.json");
    std::stringstream scenario;
    scenario << scenarioIn.rdbuf();
    // Every record holding an "x" and a "y" (players' bases, world nodes).
    const auto records = json::parse(scenario.str(), nullptr, false).flatten();
    int nodes = 0;
    // The flattened record maps paths to plain values, so a node appears as two entries such as
    // "/nodes/3/x" and "/nodes/3/y", whatever the depth it stood at.
    for (const auto& v : records.items()) {
        const auto& key = v.key();
        // The slash in "/x" keeps out names that merely end in x. The length check comes first
        // because compare would throw on a start position beyond the end.
        if (key.size() < 2 || key.compare(key.size() - 2, 2, "/x") != 0) continue;
        const auto yKey = key.substr(0, key.size() - 1) + "y";
        // The y must be known to exist before the read below, since the records are const and a
        // const lookup of a missing key is undefined.
        if (!records.contains(yKey) || !v.value().is_number_integer()) continue;
        const int x = v.value().get<int>(), y = records[yKey].get<int>();
        ++nodes;
        EXPECT_TRUE(map.isFlatted(x, y)) << key << " " << x << "," << y;
    }
    // Guards the loop above: if the scenario changed shape and no pair were found, the checks in
    // it would pass without having run.
    EXPECT_GT(nodes, 3);
    // Water lies only where nothing stands: the border sea and the rivers along the district borders.
    for (int x = 12; x < 588; ++x)
        for (int y = 12; y < 588; ++y) {
            // Rivers may reach 6 tiles to either side of the district lines at 200 and 400, so x
            // 194 to 206 is allowed and 207 is not. The 12 tiles along the map's edge are left out
            // by the loops.
            const bool border = std::abs(x - 200) <= 6 || std::abs(x - 400) <= 6 || std::abs(y - 200) <= 6 ||
                                std::abs(y - 400) <= 6;
            if (!border && map.getTileLayerGid(x, y) == 19) ADD_FAILURE() << "water at " << x << "," << y;
        }
    EXPECT_EQ(map.tilesets().at(0).at("name"), "test");
}

TEST(MapBackGroundDataTest, GidPositionsAtTheCornersAndInside) {
    json data = json::array();
    // The remainder keeps the ids small, as the loader refuses ids that are too high, and still
    // gives neighbouring cells different ones. Tile 10,3 is element 589 x 600 + 597 = 353997, so
    // its id is 1997.
    for (int i = 1; i <= 360000; ++i) data.push_back(i % 4000);
    MapBackGroundData map;
    std::string error;
    auto record = mapRecord(data, json::array());
    // The ground layer becomes a run list while the tile layer stays a plain one, so the encoding
    // has to be read for each layer by itself.
    record["layers"][1] = {{"name", "ground"}, {"encoding", "rle"}, {"data", {360000, 5}}};
    ASSERT_TRUE(map.loadFromText(record.dump(), error)) << error;
    struct Case {
        int x, y, element;  // counted from 1
    };
    for (const auto& c : std::vector<Case>{
             {599, 599, 1}, {0, 0, 360000}, {10, 3, 589 * 600 + 597}, {599, 0, 600}, {0, 599, 599 * 600 + 1}}) {
        EXPECT_EQ(map.getTileLayerGid(c.x, c.y), c.element % 4000) << c.x << "," << c.y;
        EXPECT_EQ(map.getGroundLayerGid(c.x, c.y), 5) << c.x << "," << c.y;
    }
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, 600}, {600, 0}, {0, -1}}) {
        EXPECT_EQ(map.getTileLayerGid(x, y), 0);
        EXPECT_EQ(map.getGroundLayerGid(x, y), 0);
        // Off the map both ids read 0, and a tile on the map with two zeros counts as flat.
        // isFlatted therefore needs a bounds check of its own and can't rely on the ids.
        EXPECT_FALSE(map.isFlatted(x, y));
    }
}

TEST(MapBackGroundDataTest, RunListsAndBrokenFilesAreRefusedWithoutLosingTheEmptyMap) {
    MapBackGroundData map;
    std::string error;
    // The last run is a single 19, the 360000th id, which belongs to tile 0,0. The id before it
    // belongs to 0,1, so a run that ended one cell off would show here.
    ASSERT_TRUE(map.loadFromText(mapRecord({359999, 1, 1, 19}, {360000, 0}, "rle").dump(), error)) << error;
    EXPECT_EQ(map.getTileLayerGid(0, 0), 19);
    EXPECT_EQ(map.getTileLayerGid(0, 1), 1);
    struct Case {
        std::string name;
        json record;
        std::string error;
    };
    // The messages also fix the order of the checks. The small map has no layers, yet its size is
    // reported; the record without ground has a tile layer without data, yet the missing layer is
    // reported. The zero run is refused although the other run fills the layer exactly, so a
    // correct total is not enough.
    const std::vector<Case> cases{
        {"short", mapRecord({359999, 1}, {360000, 0}, "rle"), "layer \"tile\" holds 359999 ids, not 360000"},
        {"long", mapRecord({360000, 1}, {360001, 0}, "rle"), "layer \"ground\" holds more than 360000 ids"},
        {"negative", mapRecord({360000, -1}, {360000, 0}, "rle"), "layer \"tile\": id -1 is not a tile id"},
        {"too big", mapRecord({360000, 1}, {360000, 99999}, "rle"), "layer \"ground\": id 99999 is not a tile id"},
        {"text id", mapRecord({360000, "1"}, {360000, 0}, "rle"), "layer \"tile\": id \"1\" is not a tile id"},
        {"odd runs", mapRecord({360000}, {360000, 0}, "rle"), "layer \"tile\": run list of odd length"},
        {"zero run", mapRecord({0, 1, 360000, 1}, {360000, 0}, "rle"), "layer \"tile\": run length 0 is not a count"},
        {"no ground", json{{"width", 600}, {"height", 600}, {"layers", json::array({{{"name", "tile"}}})}},
         "no layer \"ground\""},
        {"small map", json{{"width", 60}, {"height", 600}}, "the map is not 600 x 600 tiles"},
    };
    for (const auto& c : cases) {
        std::string why;
        // The same map object is used throughout and held a good map before the first case. A
        // refused load must leave it empty, not with the earlier ids or a half-read layer.
        EXPECT_FALSE(map.loadFromText(c.record.dump(), why)) << c.name;
        EXPECT_EQ(why, c.error) << c.name;
        EXPECT_FALSE(map.loaded()) << c.name;
        EXPECT_EQ(map.getTileLayerGid(0, 0), 0) << c.name;
    }
    std::string why;
    EXPECT_FALSE(map.loadFromText("{not json", why));
    EXPECT_EQ(why, "not a JSON object");
}

// Ids 1-98 are base tiles, 99-189 ground tiles, and every tile of the "x3" set names its own image,
// however high its id.
TEST(MapBackGroundDataTest, FrameNamesOfTheTileSets) {
    auto record = mapRecord({360000, 1}, {360000, 0}, "rle");
    // The second set claims 300 tiles from 99 on, but the third starts at 190 and takes over from
    // there, so the start of the next set ends a range, not the tile count. Tiles of the "x3" set
    // count from 0 within the set: its id 400 is 190 + 400 = 590.
    record["tilesets"] = json::array({{{"firstgid", 1}, {"name", "test"}, {"tilecount", 98}},
                                      {{"firstgid", 99}, {"name", "ground"}, {"tilecount", 300}},
                                      {{"firstgid", 190},
                                       {"name", "x3"},
                                       {"tiles", json::array({{{"id", 0}, {"image", "../x3/bigRock3.png"}},
                                                              {{"id", 400}, {"image", "hill2.png"}}})}}});
    MapBackGroundData map;
    std::string error;
    ASSERT_TRUE(map.loadFromText(record.dump(), error)) << error;
    const auto names = map.gidFrameNames();
    // Tells an id beyond the end of the list from a known id without an image, which has an empty
    // name.
    auto name = [&](std::size_t gid) { return gid < names.size() ? names[gid] : std::string("(unknown)"); };
    EXPECT_EQ(name(1), "maptile_1.png");
    EXPECT_EQ(name(98), "maptile_98.png");
    EXPECT_EQ(name(99), "mapground_99.png");
    EXPECT_EQ(name(189), "mapground_189.png");
    // The folder in the image path is dropped and the bare file name remains.
    EXPECT_EQ(name(190), "bigRock3.png");
    // Id 191 lies in the "x3" set, which lists no tile 1. It gets an empty name and doesn't fall
    // back to the "ground" set, whose count would still cover it.
    EXPECT_EQ(name(191), "");
    EXPECT_EQ(name(590), "hill2.png");
}

TEST(MapBackGroundDataTest, TheLastLayerOfANameCounts) {
    auto record = mapRecord({360000, 1}, {360000, 0}, "rle");
    // The first two layers stay as they were, so a loader that stopped at the first "tile" layer
    // would read 1 here and not 7.
    record["layers"].push_back({{"name", "tile"}, {"encoding", "rle"}, {"data", {360000, 7}}});
    MapBackGroundData map;
    std::string error;
    ASSERT_TRUE(map.loadFromText(record.dump(), error)) << error;
    EXPECT_EQ(map.getTileLayerGid(4, 4), 7);
}

TEST(MapBackGroundDataTest, AMissingFileLogsALine) {
    MapBackGroundData map;
    engine::LogCapture log;
    EXPECT_FALSE(map.load("map/NoSuchMap.json"));
    EXPECT_TRUE(log.contains("world map: file \"map/NoSuchMap.json\" not found"));
}

// Start-up reads the map on a worker: instance() answers as the map read in place, and a missing file logs
// its line and leaves the map empty.
TEST(MapBackGroundDataTest, TheMapReadAheadAnswersAsOneReadInPlace) {
    auto& files = engine::FileUtils::instance();
    // The search paths belong to the whole process, so they are kept here and put back at the end
    // for the tests that follow.
    const auto paths = files.searchPaths();
    files.setSearchPaths({(testsupport::sourceDir() / "res").string()});
    MapBackGroundData direct;
    ASSERT_TRUE(direct.load());
    MapBackGroundData::loadAhead();
    auto& ahead = MapBackGroundData::instance();
    // Asked straight after loadAhead, instance() must already hold the finished map, so it has to
    // wait for the worker and not hand out a map still being filled.
    ASSERT_TRUE(ahead.loaded());
    EXPECT_EQ(ahead.tilesets(), direct.tilesets());
    for (int x = 0; x < MapBackGroundData::kSize; ++x)
        for (int y = 0; y < MapBackGroundData::kSize; ++y) {
            // An ASSERT stops at the first difference; an EXPECT could print a line for each of
            // the 720000 ids compared.
            ASSERT_EQ(ahead.getTileLayerGid(x, y), direct.getTileLayerGid(x, y)) << x << "," << y;
            ASSERT_EQ(ahead.getGroundLayerGid(x, y), direct.getGroundLayerGid(x, y)) << x << "," << y;
        }

    engine::LogCapture log;
    // The capture has to stand before this call, so that a line logged while loading is caught.
    // The map read before must not survive the failed load either, as the next checks show.
    MapBackGroundData::loadAhead("map/NoSuchMap.json");
    EXPECT_FALSE(MapBackGroundData::instance().loaded());
    EXPECT_TRUE(log.contains("world map: file \"map/NoSuchMap.json\" not found"));
    EXPECT_EQ(MapBackGroundData::instance().getTileLayerGid(300, 300), 0);
    files.setSearchPaths(paths);
}

// An id can block in one layer and not in the other: 105 is flat as a tile but not as ground, and
// 19 the other way round. The other cases sit at the edges of the ranges, such as 4 and 5, 83 and
// 84, or 168 and 169, where a bound moved by one would show.
TEST(MapBackGroundDataTest, FlatnessByLayer) {
    struct Case {
        int tileGid, groundGid;
        bool flat;
    };
    for (const auto& c : std::vector<Case>{
             {19, 0, false}, {1, 0, true},    {105, 1, true},  {1, 105, false}, {5, 0, false},   {4, 0, true},
             {20, 0, true},  {62, 0, false},  {83, 0, false},  {84, 0, true},   {99, 0, false},  {100, 0, false},
             {101, 0, true}, {1, 99, false},  {1, 110, false}, {1, 111, true},  {133, 0, false}, {168, 0, false},
             {169, 0, true}, {1, 133, false}, {1, 168, false}, {1, 169, true},  {0, 0, true},    {1, 19, true}}) {
        std::vector<int> tile(360000, 1), ground(360000, 0);
        const auto index = static_cast<std::size_t>((599 - 37) * 600 + (599 - 451));
        tile[index] = c.tileGid;
        ground[index] = c.groundGid;
        MapBackGroundData map;
        map.setLayers(std::move(tile), std::move(ground));
        EXPECT_EQ(map.isFlatted(37, 451), c.flat) << "tile " << c.tileGid << " ground " << c.groundGid;
    }
}

TEST(WorldMapGeometryTest, TilesAndPointsRoundTripOverAGrid) {
    const BG bg;
    const double w = BG::kTileWidth, h = BG::kTileHeight;
    const auto o = BG::kMapOrigin;
    EXPECT_DOUBLE_EQ(o.x, 602 * 1024.0 / 3 / 2);
    EXPECT_DOUBLE_EQ(o.y, 512.0 / 3);
    struct Case {
        int x, y;
        double px, py;
    };
    // A tile's point is the origin plus (x - y) / 2 widths and (x + y + 1) / 2 heights. For 10,3
    // that is 3.5 widths and 7 heights. The left corner 0,599 lies 299.5 widths left of an origin
    // at 301, which leaves 1.5 widths, or 512.
    for (const auto& c : std::vector<Case>{{0, 0, o.x, o.y + h / 2},
                                           {10, 3, o.x + 3.5 * w, o.y + 7 * h},
                                           {599, 0, o.x + 299.5 * w, o.y + 300 * h},
                                           {0, 599, 512, o.y + 300 * h},
                                           {599, 599, o.x, o.y + 599.5 * h}}) {
        const auto p = bg.tileToScreen(c.x, c.y);
        EXPECT_NEAR(p.x, c.px, 1e-6) << c.x << "," << c.y;
        EXPECT_NEAR(p.y, c.py, 1e-6) << c.x << "," << c.y;
    }
    EXPECT_DOUBLE_EQ(bg.tileToScreen(0, 0).y, 1.5 * h);
    // The grid starts at -5 and runs x up to 605, so the conversion has to hold beyond the map's
    // edge too and must not clip to it.
    for (int x = -5; x <= 605; x += 61)
        for (int y = -5; y <= 605; y += 59) {
            const auto p = bg.tileToScreen(x, y);
            EXPECT_EQ(bg.screenToTile(p.x, p.y), (MapTile{x, y})) << x << "," << y;
        }
    // The lower edges of a diamond belong to it, a hair left of the bottom vertex is the next tile over.
    EXPECT_EQ(bg.screenToTile(o.x, o.y), (MapTile{0, 0}));
    EXPECT_EQ(bg.screenToTile(o.x - 1e-6, o.y), (MapTile{-1, 0}));
}

// Each coordinate takes 12 bits, x above y, with a negative one stored as 2048 plus its size. So
// -5 becomes 2053, and -5,608 becomes 2053 x 4096 + 608 = 8409696. The range ends at 2047 either
// way: -2048 would need 4096, which spills into the neighbouring bits and breaks the way back.
TEST(WorldMapGeometryTest, FillerKeyAtItsBounds) {
    struct Case {
        int x, y;
        std::int32_t key;
    };
    for (const auto& c : std::vector<Case>{{0, 0, 0},
                                           {-1, 0, (2049 << 12)},
                                           {0, -1, 2049},
                                           {2047, 2047, (2047 << 12) | 2047},
                                           {-2047, -2047, (4095 << 12) | 4095},
                                           {-5, 608, (2053 << 12) | 608},
                                           {608, -5, (608 << 12) | 2053}}) {
        EXPECT_EQ(BG::encodeBushKey(c.x, c.y), c.key) << c.x << "," << c.y;
        EXPECT_EQ(BG::decodeBushKey(c.key), (MapTile{c.x, c.y})) << c.x << "," << c.y;
    }
}

// The area widens with the distance from the top of the view. Relative to the view's corner the
// first row reaches from -200 to 840; a fifth of the way down the left side is already at -400,
// and at the far end 1040 on the right is still inside. Both ends count as inside, so y 2000 and
// 2000 + v pass, while 1999 and 2001 + v don't.
TEST(WorldMapGeometryTest, DrawAreaBands) {
    const double v = BG::verticalDistance(1136);
    EXPECT_NEAR(v, 1136 / std::cos(M_PI / 6) + 600, 1e-9);
    const MapPoint pos{-1000, -2000};  // the view shows x from 1000 and y from 2000
    struct Case {
        double x, y;
        bool in;
    };
    for (const auto& c : std::vector<Case>{{800, 2000, true},
                                           {799, 2000, false},
                                           {1840, 2000, true},
                                           {1841, 2000, false},
                                           {700, 2000 + 0.2 * v, true},
                                           {600, 2000 + 0.2 * v, true},
                                           {599, 2000 + 0.2 * v, false},
                                           {2040, 2000 + v, true},
                                           {2040, 2001 + v, false},
                                           {1000, 1999, false}})
        EXPECT_EQ(BG::inDrawArea(pos, v, {c.x, c.y}), c.in) << c.x << "," << c.y;
}

class DominionTest : public RulesTest {
protected:
    // Castles 1 to 3 in district 4 at locations 3, 1 and 5, castle 4 in district 9 at location 1.
    void SetUp() override {
        RulesTest::SetUp();
        table("castleConfig", json::array({{{"castleId", 1}, {"areaID", 4}, {"castleLocationID", 3}},
                                           {{"castleId", 2}, {"areaID", 4}, {"castleLocationID", 1}},
                                           {{"castleId", 3}, {"areaID", 4}, {"castleLocationID", 5}},
                                           {{"castleId", 4}, {"areaID", 9}, {"castleLocationID", 1}}}));
    }
    // The tables must be in place before start, so each test hands in its location rows here and
    // begins afterwards.
    void locations(const json& rows) {
        table("castleLocation", rows);
        start();
    }
    WorldLayer view;
};

// A district is split into 100 squares of 20 x 20 tiles, numbered along x and starting from the
// row with the highest y. For 300,300 the offset in district 9 is 100,100: column 5, and row 4
// counted from the top, so 4 x 10 + 5 + 1 = 46. The same rule makes 0,0 number 91 and 0,599 number
// 1.
TEST_F(DominionTest, DistrictsAndSubDistrictsOfCornerTiles) {
    struct Case {
        int x, y;
        std::optional<DistrictPosition> at;
    };
    for (const auto& c : std::vector<Case>{{0, 0, DistrictPosition{1, 91}},
                                           {199, 199, DistrictPosition{1, 10}},
                                           {300, 300, DistrictPosition{9, 46}},
                                           {599, 0, DistrictPosition{2, 100}},
                                           {0, 599, DistrictPosition{3, 1}},
                                           {599, 599, DistrictPosition{4, 10}},
                                           {-1, 0, std::nullopt},
                                           {0, 600, std::nullopt}})
        EXPECT_EQ(WorldLayer::getPositionDistrictId(c.x, c.y), c.at) << c.x << "," << c.y;
}

TEST_F(DominionTest, SubDistrictSetsFromRanges) {
    SubDistrictSet set;
    set.add(25);
    set.add(26);
    set.add(100);
    // A word holds 25 numbers, not 32, so four words cover 1 to 100. Number 25 is bit 24 of the
    // first word, 26 is bit 0 of the second and 100 is bit 24 of the last.
    EXPECT_EQ(set.words, (std::array<std::uint32_t, 4>{1u << 24, 1u, 0, 1u << 24}));
    SubDistrictSet ranges;
    // Colons part the ranges and a comma parts first and last, both included, so "10,10" is the
    // single number 10.
    ranges.addRanges("3,5:10,10");
    for (int k = 1; k <= 100; ++k) EXPECT_EQ(ranges.contains(k), k == 3 || k == 4 || k == 5 || k == 10) << k;
    SubDistrictSet padded;
    // Leading zeros are read as plain numbers, and a range whose start isn't a number adds
    // nothing, not even its readable end 7. An end beyond 100 doesn't cost the range its valid
    // part.
    padded.addRanges("03,05:x,7:98,120");
    EXPECT_TRUE(padded.contains(3) && padded.contains(5) && padded.contains(100));
    EXPECT_FALSE(padded.contains(7));
}

TEST_F(DominionTest, HeldLocationsPickTheirCombinationOrTheSingleRows) {
    locations(json::array({{{"castleLocationCombination", "1"}, {"areaInterval1", "7,7"}, {"buffName", "one"}},
                           {{"castleLocationCombination", "3"}, {"areaInterval2", "7,7:1,1"}, {"buffName", "three"}},
                           {{"castleLocationCombination", "1,5"}, {"areaInterval8", "41,41"}, {"buffName", "both"}}}));
    // Locations 3 and 1 of district 4: no row "1,3", so rows "1" and "3" both apply.
    view.updateWorldOccupiedInfo(std::vector<int>{12, 12, 0, 12});
    // Entry i of the holder list is the legion of castle i + 1, and 0 means nobody. Legion 12 thus
    // holds castles 1, 2 and 4. The result is keyed by legion first and then by district, which is
    // why castle 4 has an entry of its own under 9.
    const auto& entry = view.worldOccupiedInfo().at(12).at(4);
    ASSERT_EQ(entry.buffs.size(), 2u);
    EXPECT_EQ(entry.buffs[0]->at("buffName"), "one");
    EXPECT_EQ(entry.buffs[1]->at("buffName"), "three");
    // The tiles of both rows are joined, so 7 may appear twice without harm. The ranges count
    // whichever areaInterval column they stand in.
    for (int k = 1; k <= 100; ++k) EXPECT_EQ(entry.set.contains(k), k == 1 || k == 7) << k;
    // Sub-district 7 of district 4 is x 520-539, y 580-599; sub-district 8 lies next to it.
    EXPECT_TRUE(view.getCastleBuff(12, 525, 590));
    EXPECT_FALSE(view.getCastleBuff(12, 545, 590));
    EXPECT_EQ(view.getOccupiedGuild(525, 590), 12);
    EXPECT_FALSE(view.getOccupiedGuild(545, 590));
    // The same legion in district 9 holds location 1 alone: its own entry, its own tiles.
    EXPECT_EQ(view.worldOccupiedInfo().at(12).at(9).buffs.size(), 1u);
    EXPECT_TRUE(view.getCastleBuff(12, 325, 390));
    // Tile 325,370 is one row of squares further down, in sub-district 17, which the row "1"
    // doesn't cover.
    EXPECT_FALSE(view.getCastleBuff(12, 325, 370));
    EXPECT_FALSE(view.getCastleBuff(13, 525, 590));

    // Locations 1 and 5 have a row of their own, which is the only one.
    view.updateWorldOccupiedInfo(std::vector<int>{0, 8, 8});
    EXPECT_FALSE(view.worldOccupiedInfo().contains(12));  // a rebuild starts from nothing
    // Castles 2 and 3 give locations 1 and 5. Since the row "1,5" exists, the single row "1" is
    // not added to it, and its sub-district 7 is lost below. The list is shorter than the castle
    // table, so castle 4 counts as not held.
    ASSERT_EQ(view.worldOccupiedInfo().at(8).at(4).buffs.size(), 1u);
    EXPECT_EQ(view.worldOccupiedInfo().at(8).at(4).buffs[0]->at("buffName"), "both");
    EXPECT_FALSE(view.getCastleBuff(8, 525, 590));
    EXPECT_TRUE(view.getCastleBuff(8, 400, 500));  // sub-district 41
}

TEST_F(DominionTest, NoHoldersOrNoRowsGiveNoDominion) {
    locations(json::array({{{"castleLocationCombination", "1"}, {"areaInterval1", "1,100"}}}));
    view.updateWorldOccupiedInfo(std::vector<int>{0, 0, 0, 0});
    EXPECT_TRUE(view.worldOccupiedInfo().empty());
    EXPECT_FALSE(view.getOccupiedGuild(300, 300));
    // A missing holder list is treated like one without holders: it clears what was there and
    // isn't an error.
    view.updateWorldOccupiedInfo(std::nullopt);
    EXPECT_FALSE(view.getCastleBuff(1, 300, 300));
    // Location 3 has no row: no bonus and no tiles; a castle without its row is skipped with a line.
    engine::LogCapture log;
    // Castle 1 is at location 3, so the legion still gets its entry for district 4, only an empty
    // one. Code that reads an entry can't take a buff for granted.
    view.updateWorldOccupiedInfo(std::vector<int>{4, 0, 0, 0, 4});
    EXPECT_TRUE(view.worldOccupiedInfo().at(4).at(4).buffs.empty());
    EXPECT_FALSE(view.getOccupiedGuild(500, 500));
    EXPECT_TRUE(log.contains("castle 5 has no castleConfig row"));
    EXPECT_FALSE(view.getCastleBuff(4, 600, 300));
}

}  // namespace
}  // namespace rulestest
