// World map districts and reserved cells, the world map's coordinates, and the game lookups.
#include <gmock/gmock.h>

#include <limits>

#include "engine/core/Log.h"
#include "tests/src/core/model/RulesFixture.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/world/MapBackGroundData.h"
#include "src/core/world/WorldLayer.h"
#include "src/core/world/WorldMapGeometry.h"
#include "src/core/data/GConfig.h"

namespace rulestest {
namespace {

using namespace korvane;
namespace UT = korvane::UtilTools;

class WorldLookupsTest : public RulesTest {
protected:
    // Both layers filled with 1 (a free id), with the given ids at one cell.
    void cell(int x, int y, int tileGid, int groundGid) {
        std::vector<int> tile(600 * 600, 1), ground(600 * 600, 1);
        // The layers are stored turned, with tile 599,599 first and 0,0 last. For 37,451 the index
        // is 562 x 600 + 148 = 337348, counted from 0.
        const auto index = static_cast<std::size_t>((599 - x) * 600 + (599 - y));
        tile[index] = tileGid;
        ground[index] = groundGid;
        // Replaces both layers of the shared map, so a cell set by an earlier call is gone and the
        // rest of the map is free again.
        MapBackGroundData::instance().setLayers(std::move(tile), std::move(ground));
    }
};

// The map is cut at 200 and 400 on both axes into nine districts, numbered corners first (1 to 4),
// then sides (5 to 8), then the centre (9). So 199,199 is still district 1, while 200,0 is 5. The
// last tile, 599, belongs to the map; 600 and negative values give no district, which callers must
// tell apart from a number.
TEST_F(WorldLookupsTest, DistrictsOfTilesIncludingTheMapEdge) {
    struct Case {
        int x, y;
        std::optional<int> district;
    };
    for (const auto& c : std::vector<Case>{{0, 0, 1},
                                           {199, 199, 1},
                                           {200, 0, 5},
                                           {599, 0, 2},
                                           {300, 300, 9},
                                           {0, 599, 3},
                                           {599, 599, 4},
                                           {0, 200, 6},
                                           {599, 399, 7},
                                           {399, 400, 8},
                                           {-1, 5, {}},
                                           {600, 0, {}},
                                           {5, -1, {}},
                                           {5, 600, {}}})
        EXPECT_EQ(UT::getPositionDistrictId(c.x, c.y), c.district) << c.x << "," << c.y;
}

// The cases stand at the ends of the id ranges, and the layers don't share all of them. Ids 5 and
// 19 reserve a tile only in the tile layer, 101 and 110 only in the ground layer, while 62, 83 and
// 168 do so in either. One reserved layer is enough.
TEST_F(WorldLookupsTest, ReservedTilesByLayer) {
    struct Case {
        int tileGid, groundGid;
        bool reserved;
    };
    for (const auto& c : std::vector<Case>{
             {5, 1, true},    {19, 1, true},  {4, 1, false},    {20, 1, false},  {1, 5, false},   {1, 19, false},
             {62, 1, true},   {83, 1, true},  {1, 62, true},    {1, 83, true},   {84, 84, false}, {100, 1, true},
             {101, 1, false}, {1, 101, true}, {1, 110, true},   {1, 111, false}, {110, 1, false}, {133, 1, true},
             {168, 1, true},  {1, 168, true}, {169, 169, false}}) {
        cell(37, 451, c.tileGid, c.groundGid);
        EXPECT_EQ(UT::isTileReserved(37, 451), c.reserved) << "tile " << c.tileGid << " ground " << c.groundGid;
        // The mirrored position holds the free id 1, so a lookup that swapped x and y would fail
        // here.
        EXPECT_FALSE(UT::isTileReserved(451, 37));
    }
}

TEST_F(WorldLookupsTest, LayerIdsAreReadTurnedAndOffTheMapReadZero) {
    std::vector<int> tile(600 * 600);
    // Each cell holds its own position counted from 1, so the id read back tells directly which
    // cell was read.
    for (std::size_t i = 0; i < tile.size(); ++i) tile[i] = static_cast<int>(i + 1);
    MapBackGroundData::instance().setLayers(tile, {});
    auto& map = MapBackGroundData::instance();
    // Position (599 - x) x 600 + (600 - y), counted from 1.
    EXPECT_EQ(map.getTileLayerGid(0, 0), 599 * 600 + 600);
    EXPECT_EQ(map.getTileLayerGid(599, 599), 1);
    EXPECT_EQ(map.getTileLayerGid(2, 7), 597 * 600 + 593);
    EXPECT_EQ(map.getTileLayerGid(600, 0), 0);
    // The ground layer was set empty, so even a position on the map must read 0 and not reach past
    // the end of the list.
    EXPECT_EQ(map.getGroundLayerGid(3, 3), 0);
}

TEST_F(WorldLookupsTest, TileAndScreenCoordinatesRoundTrip) {
    const WorldMapGeometry bg({100, 50}, 200, 100);
    // The point is the centre of the tile's diamond: x moves by half a width for each step of x -
    // y, and y by half a height for each step of x + y + 1. For 3,1 that is 2 x 100 and 5 x 50
    // beyond the origin.
    const auto p = bg.tileToScreen(3, 1);
    EXPECT_DOUBLE_EQ(p.x, 100 + 2 * 100);
    EXPECT_DOUBLE_EQ(p.y, 50 + 5 * 50);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {3, 1}, {599, 0}, {12, 577}}) {
        const auto at = bg.tileToScreen(x, y);
        const auto tile = bg.screenToTile(at.x, at.y);
        EXPECT_EQ(tile.x, x);
        EXPECT_EQ(tile.y, y);
    }
}

TEST_F(WorldLookupsTest, CastleBuffsOfALegionByDistrict) {
    WorldLayer view;
    const nlohmann::json row{{"productionSpeed", 0.1}};
    // Legion 7 is given district 9, the middle one. The row is passed by address, so it has to
    // outlive the lookups below. Tile 0,0 lies in district 1, legion 8 holds nothing and x 600 is
    // off the map, so those three find no buff.
    view.setDominion(7, 9, {&row});
    ASSERT_TRUE(view.getCastleBuff(7, 300, 300).has_value());
    EXPECT_EQ(view.getCastleBuff(7, 300, 300)->size(), 1u);
    EXPECT_FALSE(view.getCastleBuff(7, 0, 0));
    EXPECT_FALSE(view.getCastleBuff(8, 300, 300));
    EXPECT_FALSE(view.getCastleBuff(7, 600, 300));
}

TEST_F(WorldLookupsTest, TankBuildRowsCarryTheirTanksNameColourAndIcon) {
    table("TankBuildConfig",
          nlohmann::json::array({{{"tankId", 101}, {"reqTime", 20}}, {{"tankId", 999}, {"reqTime", 5}}}));
    table(
        "TankPropertyConfig",
        nlohmann::json::array({{{"id", 101}, {"name", "Light"}, {"color", 2}, {"icon", "tank_101.png"}, {"atk", 60}}}));
    start();
    // The joined rows don't come with the tables: they stay empty until setTankBuildConfig is
    // called, which therefore has to follow the loading of both tables.
    EXPECT_TRUE(UT::tankBuildConfig().empty());
    engine::LogCapture log;
    UT::setTankBuildConfig();
    UT::setTankBuildConfig();  // replaced, not added to
    const auto& rows = UT::tankBuildConfig();
    ASSERT_EQ(rows.size(), 2u);
    // The property row is found by its id, equal to tankId, and just name, color and icon are
    // taken over; atk stays behind.
    EXPECT_EQ(
        rows[0],
        (nlohmann::json{{"tankId", 101}, {"reqTime", 20}, {"name", "Light"}, {"color", 2}, {"icon", "tank_101.png"}}));
    // A tank without its property row keeps its build row as it is, with a log line.
    EXPECT_EQ(rows[1], (nlohmann::json{{"tankId", 999}, {"reqTime", 5}}));
    EXPECT_TRUE(log.contains("tank 999"));
    // The table itself is left as it was.
    EXPECT_FALSE(GCfg("TankBuildConfig").byPosition(1)->contains("name"));
}

TEST_F(WorldLookupsTest, NpcTroopSlotsFromItsRow) {
    table("MineTroopsInfo", nlohmann::json::array({{{"troopid", 7},
                                                    {"tank1", "101*5"},
                                                    {"tank2", ""},
                                                    {"tank3", "102*7"},
                                                    {"tank4", ""},
                                                    {"tank5", "oops"},
                                                    {"tank6", ""}}}));
    engine::LogCapture log;
    // A slot's text is tank id, star, count, and the slot number comes from the column name. So
    // "102*7" in tank3 keeps slot 3 although it is the second unit in the list. Empty slots are
    // passed over, and the unreadable "oops" costs its own slot and a log line, not the whole
    // troop. An unknown troop id gives no list at all.
    const auto units = UT::getTroopInfoWithStaticId(7);
    ASSERT_TRUE(units);
    ASSERT_EQ(units->size(), 2u);
    EXPECT_EQ((*units)[0].slotid(), 1);
    EXPECT_EQ((*units)[0].tankinfo().id(), 101);
    EXPECT_EQ((*units)[0].tankinfo().count(), 5);
    EXPECT_EQ((*units)[1].slotid(), 3);
    EXPECT_EQ((*units)[1].tankinfo().id(), 102);
    EXPECT_EQ((*units)[1].tankinfo().count(), 7);
    EXPECT_TRUE(log.contains("tank5"));
    EXPECT_FALSE(UT::getTroopInfoWithStaticId(8));
}

TEST_F(WorldLookupsTest, EquipmentBonusTextAndValue) {
    TextTables::load("en");
    const nlohmann::json attack{{"equipBuffType", 3}, {"baseattack", 5}, {"attackfactor", 1.5}};
    const auto bonus = UT::getEquipType(attack, 3, 2);
    ASSERT_TRUE(bonus);
    EXPECT_EQ(bonus->shown, "+10%");
    EXPECT_DOUBLE_EQ(*bonus->value, 10);

    const nlohmann::json dodge{{"equipBuffType", 5}, {"dod", 0.5}, {"DODGrow", 0.25}};
    // Level 2 adds one step of growth to the base: 0.5 + 0.25 = 0.75.
    EXPECT_EQ(UT::getEquipType(dodge, 2)->shown, "+0.75%");

    // Type 99 has an entry with a blank to show and no number, while type 42 has no entry. A
    // caller must therefore check the result first and then its value, before reading either.
    const auto card = UT::getEquipType(nlohmann::json{{"equipBuffType", 99}}, 1);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->text, "0");
    EXPECT_EQ(card->shown, " ");
    EXPECT_FALSE(card->value);
    EXPECT_FALSE(UT::getEquipType(nlohmann::json{{"equipBuffType", 42}}, 1));
}

TEST_F(WorldLookupsTest, HeadImagesAndBaseSprites) {
    // The result is the number plus one, and 9 wraps round to 0. The number is held to 0 to 9
    // first: the largest int then acts as 9 and gives 0, where adding one to it directly would
    // overflow.
    EXPECT_EQ(UT::getRealPhotoId(0), 1);
    EXPECT_EQ(UT::getRealPhotoId(8), 9);
    EXPECT_EQ(UT::getRealPhotoId(9), 0);
    // A head number off the table (a troop's sender photo, a changed photo) is held to it.
    EXPECT_EQ(UT::getRealPhotoId(std::numeric_limits<int>::max()), 0);
    EXPECT_EQ(UT::getRealPhotoId(std::numeric_limits<int>::min()), 1);
    EXPECT_FALSE(UT::getSubPhoto(0));
    EXPECT_FALSE(UT::getSubPhoto(10));
    // The frame as the run's language names it; "cn" keeps the frames 1 to 4 under their own names.
    struct Frame {
        const char* language;
        int frame;
        const char* image;
    };
    for (const auto& f : std::vector<Frame>{{"cn", 2, "headGift2.png"},
                                            {"cn", 9, "headGift9.png"},
                                            {"tw", 1, "headGift1_tw.png"},
                                            {"tw", 9, "headGift9_tw.png"},
                                            {"en", 4, "headGift4_en.png"},
                                            {"en", 5, "headGift5_en.png"}}) {
        // The empty text table serves only to switch the language, from which getSubPhoto takes
        // the file suffix.
        ASSERT_TRUE(TextTables::loadFromText(f.language, R"({"texts": {}})", "test"));
        EXPECT_EQ(UT::getSubPhoto(f.frame), f.image) << f.language << " " << f.frame;
    }

    struct Case {
        int level;
        std::optional<double> prosperity, full;
        std::string frame;
    };
    // Without prosperity the level alone picks the frame: 20 is the last level of 02 and 21 the
    // first of 03. At level 90, 100 of 1000 turns the frame to 01, while 300 of 1000 leaves the
    // level's own 06. If the full value is missing no share can be formed, so the level decides
    // again.
    for (const auto& c : std::vector<Case>{{1, {}, {}, "WorldPlayer02.png"},
                                           {20, {}, {}, "WorldPlayer02.png"},
                                           {21, {}, {}, "WorldPlayer03.png"},
                                           {61, {}, {}, "WorldPlayer05.png"},
                                           {120, {}, {}, "WorldPlayer06.png"},
                                           {90, 100, 1000, "WorldPlayer01.png"},
                                           {90, 300, 1000, "WorldPlayer06.png"},
                                           {1, 200, 400, "WorldPlayer02.png"},
                                           {1, 100, {}, "WorldPlayer02.png"}})
        EXPECT_EQ(UT::getWorldPlayerPicNameByLv(c.level, c.prosperity, c.full), c.frame) << c.level;
}

TEST_F(WorldLookupsTest, SmallLookups) {
    engine::LogCapture log;
    EXPECT_EQ(UT::guideName2GuideType("EquipLayer"), 6);
    EXPECT_EQ(UT::guideName2GuideType("OutSide"), 19);
    EXPECT_FALSE(UT::guideName2GuideType("Novice"));
    EXPECT_TRUE(log.contains("Invalid guideName :Novice"));

    // The position is kept inside UtilTools, so the unset state, x at -1 and y empty, has to be
    // checked before setCurrentPos below.
    EXPECT_EQ(UT::getCurrentPos().x, -1);
    EXPECT_FALSE(UT::getCurrentPos().y);
    UT::setCurrentPos(12, 34);
    EXPECT_EQ(UT::getCurrentPos().x, 12);
    EXPECT_EQ(UT::getCurrentPos().y, 34);

    const std::vector<int> empty, list{4, 9, 16};
    EXPECT_FALSE(UT::findByCondition(empty, [](int, int) { return true; }));
    // The result pairs the element with its position counted from 1. Both 9 and 16 pass the
    // condition, and the first one wins, at position 2.
    const auto found = UT::findByCondition(list, [](int v, int) { return v > 5; });
    ASSERT_TRUE(found);
    EXPECT_EQ(*found->first, 9);
    EXPECT_EQ(found->second, 2);

    EXPECT_TRUE(UT::troopLineIsNpc(0, 0));
    EXPECT_FALSE(UT::troopLineIsNpc(0, 3));

    const auto rows = nlohmann::json::array({{{"id", 1}, {"name", "a"}}, {{"id", 2}, {"name", "b"}}});
    EXPECT_EQ(UT::getNameById(rows, 2), "b");
    EXPECT_FALSE(UT::getNameById(rows, 3));

    start([](CharInfoProto& r) {
        auto* b = r.mutable_buildings()->add_buildings();
        b->set_id(6);
        b->set_instid(6);
        b->set_level(4);
    });
    ASSERT_NE(UT::getInfoById(6), nullptr);
    EXPECT_EQ(UT::getInfoById(6)->level(), 4);
    EXPECT_EQ(UT::getInfoById(7), nullptr);
}

}  // namespace
}  // namespace rulestest
