#pragma once
// The dominion map's node-free rules: the nine districts and their castles, the two projections, the
// territory of a legion's castle places (the overview's 3 x 3 cells and the district's 10 x 10 grid), the
// march lines drawn in a district, the legions' colours and their stored form, and the move-base offer.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/Types.h"
#include "proto/ExternalCommonProtocol.pb.h"

namespace korvane::dominion {

inline constexpr int kDistricts = 9;
inline constexpr int kSuperCastle = 37;
inline constexpr int kOwnColour = 458496;  // the last colour of the palette, the own legion's
inline constexpr int kMoveItem = 9102;
inline constexpr int kMoveItemShopRef = 406;
inline constexpr engine::Color3B kPressedTint{255, 245, 104};

struct District {
    int id = 0;
    int ox = 0, oy = 0;  // its lowest tile
    engine::Color3B tint, tapTint;
    float scrollPercent = 50;  // where the overview is scrolled horizontally when the district opens
};
// Null outside 1 to 9.
const District* district(int id);

struct Castle {
    int id = 0, district = 0, place = 0, type = 1, openLevel = 0, x = 0, y = 0;
    std::string name;
};
// Every row of "castleConfig", in table order (row n is castle n).
std::vector<Castle> castles();
// The castle standing on that tile, when one does.
std::optional<Castle> castleAt(int x, int y);
// Place 1 to 10 to its overview cell (1, 3, 7, 9, 1, 3, 7, 9, 5, 5); 0 for any other place.
int placeToCell(int place);
// The castles of a district by overview cell (a later row on the same cell replaces an earlier one), in
// cell order.
std::vector<Castle> castlesOfDistrict(int districtId);
// `areaIDName` of the district's first castle row; empty when it has none.
std::string districtName(int districtId);

// ---- territory ----
// A territory field of one grid row: empty, "aa,bb" or "aa,bb:cc,dd" (inclusive cell numbers).
std::vector<std::pair<int, int>> fieldRanges(std::string_view field);
bool inField(std::string_view field, int cell);
// The row's field of grid row 0 to 9 ("areaInterval" + row); empty when absent.
std::string fieldOf(const nlohmann::json& row, int gridRow);
// The overview cells (bit n - 1 for cell n) a territory row covers, sampled from its grid.
unsigned overviewCellsOf(const nlohmann::json& row);
// Place set (bit n - 1 for place n) to overview cell set, from every "castleLocation" row.
using ShapeTable = std::map<unsigned, unsigned>;
const ShapeTable& shapeTable();
// The overview cells of a place set: its own row's, else the union of its places' own rows.
unsigned overviewCellsOfPlaces(unsigned placeSet);
// The "castleLocation" rows that draw a place set in the district view: the row keyed by the places in
// ascending order, else the rows of each place alone.
std::vector<const nlohmann::json*> territoryRows(std::vector<int> places);
// The grid cells (row i 0-9, column k 1-10) those rows cover.
std::set<std::pair<int, int>> gridCells(const std::vector<const nlohmann::json*>& rows);

// ---- geometry ----
// Tile to the overview's scrolled content.
engine::Vec2 overviewPoint(int x, int y);
// Tile to the district image of that district.
engine::Vec2 districtPoint(int x, int y, int districtId);
// District image point to the district's own tile (x', y'), which may lie outside 0 to 199.
std::pair<int, int> districtTileAt(engine::Vec2 p);
// The centre of grid cell n (1 to 100) on the district image.
engine::Vec2 gridCellCentre(int n);
// Strictly inside the diamond whose corners are the midpoints of a W x H frame's sides.
bool insideFrameDiamond(engine::Vec2 p, engine::Size frame);
// Strictly inside the district image's diamond of 1624 x 812.
bool insideDistrictDiamond(engine::Vec2 p);

// A tap on the district image: the tile the world map goes to, or none for a tap outside the district.
struct TapTarget {
    int x = 0, y = 0;
    int castleId = 0;  // 0: a plain tile
    bool operator==(const TapTarget&) const = default;
};
std::optional<TapTarget> districtTap(engine::Vec2 p, int districtId, bool castlesShown);

// ---- march lines ----
// One march's line: keyed by the district with the march's start time, start tile, target tile and player,
// so marches started in the same millisecond keep lines of their own.
struct LineKey {
    int district = 0;
    std::int64_t startTime = 0;
    int startx = 0, starty = 0, targetx = 0, targety = 0;
    std::int64_t playerId = 0;
    auto operator<=>(const LineKey&) const = default;
};
LineKey lineKey(const proto::TroopLineProto& line, int districtId);
// Whether the march is drawn in that district: on its way out or back, to a castle, and starting or ending
// in the district.
bool drawnIn(const proto::TroopLineProto& line, int districtId);
struct LinePlan {
    std::vector<engine::Vec2> dots;  // from the start of the line, 20 units apart, inside the district
    float rotation = 0;              // degrees; each dot's upward direction points along the march
    std::string frame;               // whose march it is
    engine::Vec2 step;               // per-frame motion
    engine::Vec2 start;              // the first dot
    float span2 = 0;                 // squared distance after which the last dot returns to the start
};
// Null when no dot falls inside the district.
std::optional<LinePlan> planLine(const proto::TroopLineProto& line, int districtId, std::int64_t cid, int ownGuild);
// One frame of motion: the last dot past the span goes back to the start, then every dot moves on.
void advanceDots(std::vector<engine::Vec2>& dots, const LinePlan& plan);

// ---- colours ----
extern const std::array<int, 38> kPalette;
engine::Color3B colourOf(int id);
// The colours of the holding legions: the own legion the last free colour (the palette's last), others a
// stored colour while it is still free, else the first free one, in order of their lowest castle.
std::map<int, int> assignColours(const std::optional<std::vector<int>>& holders, int ownGuild,
                                 std::map<int, int> stored);
// The stored form: a JSON object of legion id to colour; anything else reads as no colours.
std::map<int, int> readColours(std::string_view text);
std::string writeColours(const std::map<int, int>& colours);

// ---- move-base offer ----
// The districts that suit a level (`scatterAreaID` of "playerReviveConfig" row level, else row 70).
std::vector<int> suitedDistricts(int level);
// The box's message for a base in that district: none when it suits, 9926 below the first suited
// district, 9927 otherwise.
std::optional<int> moveBaseText(int level, int districtId);
enum class MoveOffer { None, Free, UseItem, BuyItem };
// What the confirm button offers: the free move, the item in the bag or buying it; None without a
// `moveToken` in the record.
MoveOffer moveOffer(const proto::CharInfoProto& info, int itemCount);
int offerTitle(MoveOffer offer);  // text id, 0 for None
// Whether any march is out (the moving-troop queue).
bool troopsOut(const proto::CharInfoProto& info);

}  // namespace korvane::dominion
