/*
 * Computes what the dominion map draws and decides, from config rows and protocol records, without
 * touching any node. Territory goes from a set of castle places to config rows and then to covered
 * cells, while taps and march lines go through the tile projections and the district origins.
 * Colours are worked out from the holders and a stored map that readColours and writeColours turn
 * from and to text. Apart from the cached shape table, the functions keep no changing state, so
 * they can be called in any order.
 */
#include "src/features/dominion/DominionRules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "src/core/app/TextIds.h"
#include "src/core/model/Enums.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"

namespace korvane::dominion {

namespace {

using nlohmann::json;

// A missing key and a value that is no string both give an empty string, so callers need no type
// check and get no exception.
std::string text(const json& row, const char* key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<int> numbersOfList(std::string_view list) {
    std::vector<int> out;
    std::size_t at = 0;
    // The bound includes list.size() so that the last part is read too: "1,5" is cut at 0 and 2,
    // then at becomes 4 and the loop ends. An empty list makes one pass with an empty part and
    // adds nothing.
    while (at <= list.size()) {
        const std::size_t end = std::min(list.find(',', at), list.size());
        const std::string part(list.substr(at, end - at));
        try {
            if (!part.empty()) out.push_back(std::stoi(part));
        } catch (const std::exception&) {
            engine::log().warn("dominion: \"{}\" in a list of numbers is no number", part);
        }
        at = end + 1;
    }
    return out;
}

// Gives -1 when the two characters are missing or not both digits, which callers can tell from a
// real 00.
int twoDigits(std::string_view s, std::size_t at) {
    if (at + 2 > s.size()) return -1;
    const char a = s[at], b = s[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
    return (a - '0') * 10 + (b - '0');
}

}  // namespace

const District* district(int id) {
    static constexpr engine::Color3B kGreen{0, 128, 0}, kGreenTap{0, 255, 50};
    static constexpr engine::Color3B kBlue{0, 0, 128}, kBlueTap{0, 84, 255};
    static constexpr engine::Color3B kPurple{128, 0, 128}, kPurpleTap{255, 0, 246};
    // The lookup below uses id - 1 as the index, so the entries must stay in id order. Origins are
    // multiples of 200, the side of a district in tiles. The scroll value follows (ox - oy + 400)
    // / 8, as for district 5: (200 - 0 + 400) / 8 = 75.
    static const std::array<District, kDistricts> all = {{
        {1, 0, 0, kGreen, kGreenTap, 50},
        {2, 400, 0, kGreen, kGreenTap, 100},
        {3, 0, 400, kGreen, kGreenTap, 0},
        {4, 400, 400, kGreen, kGreenTap, 50},
        {5, 200, 0, kBlue, kBlueTap, 75},
        {6, 0, 200, kBlue, kBlueTap, 25},
        {7, 400, 200, kBlue, kBlueTap, 75},
        {8, 200, 400, kBlue, kBlueTap, 25},
        {9, 200, 200, kPurple, kPurpleTap, 50},
    }};
    return id >= 1 && id <= kDistricts ? &all[static_cast<std::size_t>(id - 1)] : nullptr;
}

std::vector<Castle> castles() {
    std::vector<Castle> out;
    for (const CastleConfigRow& row : tableRows<CastleConfigRow>()) {
        Castle c;
        c.id = static_cast<int>(row.castleId);
        c.district = static_cast<int>(row.areaID);
        c.place = static_cast<int>(row.castleLocationID);
        // The type is forced into 1 to 4, so a config value of 0 reads as 1 and one of 9 as 4.
        c.type = static_cast<int>(std::clamp<std::int64_t>(row.castleType, 1, 4));
        c.openLevel = static_cast<int>(row.openLevel);
        c.x = static_cast<int>(row.castleX);
        c.y = static_cast<int>(row.castleY);
        c.name = row.castleName;
        out.push_back(std::move(c));
    }
    return out;
}

std::optional<Castle> castleAt(int x, int y) {
    for (const Castle& c : castles())
        if (c.x == x && c.y == y) return c;
    return std::nullopt;
}

int placeToCell(int place) {
    static constexpr int kCells[] = {1, 3, 7, 9, 1, 3, 7, 9, 5, 5};
    return place >= 1 && place <= 10 ? kCells[place - 1] : 0;
}

std::vector<Castle> castlesOfDistrict(int districtId) {
    // The map both sorts by cell and settles clashes: places 1 and 5 share cell 1, so the later
    // row wins. Castles with an unknown place all fall on cell 0, where one remains and comes
    // first.
    std::map<int, Castle> byCell;
    for (Castle& c : castles())
        if (c.district == districtId) byCell[placeToCell(c.place)] = std::move(c);
    std::vector<Castle> out;
    for (auto& [cell, c] : byCell) out.push_back(std::move(c));
    return out;
}

std::string districtName(int districtId) {
    for (const CastleConfigRow& row : tableRows<CastleConfigRow>())
        if (row.areaID == districtId) return row.areaIDName;
    return {};
}

// ---- territory ----

std::vector<std::pair<int, int>> fieldRanges(std::string_view field) {
    std::vector<std::pair<int, int>> out;
    if (field.empty()) return out;
    // Numbers are read at fixed offsets 0, 3, 6 and 9, so each needs its leading zero:
    // "01,04:07,10" gives 1 to 4 and 7 to 10. The separators are not checked, and an unreadable
    // pair is dropped while the other is kept.
    const int a = twoDigits(field, 0), b = twoDigits(field, 3);
    if (a >= 0 && b >= 0) out.emplace_back(a, b);
    if (field.size() > 5) {
        const int c = twoDigits(field, 6), d = twoDigits(field, 9);
        if (c >= 0 && d >= 0) out.emplace_back(c, d);
    }
    if (out.empty()) engine::log().warn("dominion: territory field \"{}\" holds no range", field);
    return out;
}

bool inField(std::string_view field, int cell) {
    for (const auto& [lo, hi] : fieldRanges(field))
        if (cell >= lo && cell <= hi) return true;
    return false;
}

std::string fieldOf(const json& row, int gridRow) {
    return text(row, ("areaInterval" + std::to_string(gridRow)).c_str());
}

unsigned overviewCellsOf(const json& row) {
    unsigned cells = 0;
    for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b) {
            // Each overview cell is judged by one grid cell near its middle, in grid rows 2, 5 and
            // 8 and columns 2, 5 and 8. For a = 1, b = 2 that is grid cell 25, which sets bit 1
            // for overview cell 2.
            const int gridRow = 3 * a - 1;
            bool covered = inField(fieldOf(row, gridRow), 10 * gridRow + (3 * b - 1));
            // The middle overview cell has a second sample, cell 46 in grid row 4, so it also
            // counts as covered when 55 is not.
            if (!covered && a == 2 && b == 2) covered = inField(fieldOf(row, 4), 46);
            if (covered) cells |= 1u << (3 * (a - 1) + b - 1);
        }
    return cells;
}

const ShapeTable& shapeTable() {
    // Built once for the rows it was built from; other rows (a reloaded table) build it again.
    static json builtFor;
    static ShapeTable table;
    const json& rows = GCfg("castleLocation").rows();
    // The rows are compared by value, so each call costs a full comparison. A rebuild clears the
    // same table, so iterators and references to its entries must not be kept across calls.
    if (!table.empty() && builtFor == rows) return table;
    builtFor = rows;
    table.clear();
    for (const json& row : rows) {
        unsigned places = 0;
        // The bits make the order in the config text irrelevant: "1,3" and "3,1" both become 5.
        // Places beyond 32 have no bit in the set and are left out.
        for (int p : numbersOfList(text(row, "castleLocationCombination")))
            if (p >= 1 && p <= 32) places |= 1u << (p - 1);
        if (places) table[places] = overviewCellsOf(row);
    }
    return table;
}

unsigned overviewCellsOfPlaces(unsigned placeSet) {
    const ShapeTable& table = shapeTable();
    if (const auto it = table.find(placeSet); it != table.end()) return it->second;
    // No row describes this exact set, so the single places are merged. Set 5 becomes the cells of
    // place 1 joined with those of place 3, and a place without a row of its own adds nothing.
    unsigned cells = 0;
    for (int p = 1; p <= 32; ++p) {
        if (!(placeSet & (1u << (p - 1)))) continue;
        if (const auto it = table.find(1u << (p - 1)); it != table.end()) cells |= it->second;
    }
    return cells;
}

std::vector<const json*> territoryRows(std::vector<int> places) {
    // The joined key is matched as text, so order and duplicates matter: {3, 1, 3} has to become
    // "1,3" to find its row.
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    std::string key;
    for (int p : places) key += (key.empty() ? "" : ",") + std::to_string(p);
    const ConfigTable& table = GCfg("castleLocation");
    if (const json* row = table.byKey(key)) return {row};
    std::vector<const json*> out;
    for (int p : places)
        if (const json* row = table.byKey(static_cast<std::int64_t>(p))) out.push_back(row);
    return out;
}

// Cells in row i are numbered 10 * i + 1 to 10 * i + 10, so "32,34" in row 3 gives columns 2 to 4.
// Rows that overlap add a shared cell once, because the result is a set.
std::set<std::pair<int, int>> gridCells(const std::vector<const json*>& rows) {
    std::set<std::pair<int, int>> out;
    for (const json* row : rows)
        for (int i = 0; i < 10; ++i) {
            const std::string field = fieldOf(*row, i);
            if (field.empty()) continue;
            for (int k = 1; k <= 10; ++k)
                if (inField(field, 10 * i + k)) out.emplace(i, k);
        }
    return out;
}

// ---- geometry ----

engine::Vec2 overviewPoint(int x, int y) {
    // x - y moves a tile sideways and x + y moves it up. The + 1 puts the point at the middle of
    // the tile's height, as its corners span x + y to x + y + 2.
    return {1250.0f + static_cast<float>(x - y) * 2430.0f / 1200.0f,
            172.0f + static_cast<float>(x + y + 1) * 1215.0f / 1200.0f};
}

engine::Vec2 districtPoint(int x, int y, int districtId) {
    const District* d = district(districtId);
    // Tiles are taken relative to the district's origin, and those outside it give points beyond
    // the image, which planLine relies on for marches that cross the border. An unknown district
    // counts as origin 0, 0.
    const int dx = x - (d ? d->ox : 0), dy = y - (d ? d->oy : 0);
    return {812.0f + static_cast<float>(dx - dy) * 1624.0f / 400.0f, static_cast<float>(dx + dy + 1) * 812.0f / 400.0f};
}

std::pair<int, int> districtTileAt(engine::Vec2 p) {
    // This undoes districtPoint by solving for half the difference and half the sum of the tile
    // numbers. Tile (0, 0) has its point at (812, 2.03), which gives about 0.5 on both axes and
    // floors back to 0. Rounding down rather than towards zero keeps points just outside at -1
    // instead of on tile 0.
    const double u = (p.x - 812.0) / 8.115, v = p.y / 4.065;
    return {static_cast<int>(std::floor(u + v)), static_cast<int>(std::floor(v - u))};
}

engine::Vec2 gridCellCentre(int n) {
    // Cells count from 1, ten to a row; a column step goes right and up, a row step right and
    // down. Cell 1 lies at (80, 406) and cell 11 at (161.2, 364.5).
    const float col = static_cast<float>((n - 1) % 10), row = static_cast<float>((n - 1) / 10);
    return {80.0f + col * 81.2f + row * 81.2f, 406.0f + col * 41.5f - row * 41.5f};
}

bool insideFrameDiamond(engine::Vec2 p, engine::Size f) {
    const float hw = f.width / 2, hh = f.height / 2;
    // A frame without width or height has no inside, and leaving here also avoids dividing by
    // zero.
    if (hw <= 0 || hh <= 0) return false;
    return p.x / hw + p.y / hh > 1 && p.x / hw - p.y / hh < 1 && p.x / (3 * hw) + p.y / (3 * hh) < 1 &&
           -p.x / hw + p.y / hh < 1;
}

bool insideDistrictDiamond(engine::Vec2 p) {
    return p.x - 2 * p.y - 813 < 0 && p.x + 2 * p.y - 813 > 0 && p.x - 2 * p.y + 813 > 0 && p.x + 2 * p.y - 2438 < 0;
}

std::optional<TapTarget> districtTap(engine::Vec2 p, int districtId, bool castlesShown) {
    const District* d = district(districtId);
    if (!d) return std::nullopt;
    const auto [tx, ty] = districtTileAt(p);
    // Castles are tried before the bounds check, so a tap slightly outside the district still
    // reaches a castle within 18 tiles on both axes. Where two are in reach, the first in cell
    // order wins.
    if (castlesShown)
        for (const Castle& c : castlesOfDistrict(districtId))
            if (std::abs(d->ox + tx - c.x) <= 18 && std::abs(d->oy + ty - c.y) <= 18) return TapTarget{c.x, c.y, c.id};
    if (tx < 0 || ty < 0 || tx >= 200 || ty >= 200) return std::nullopt;
    return TapTarget{d->ox + tx, d->oy + ty, 0};
}

// ---- march lines ----

LineKey lineKey(const proto::TroopLineProto& l, int districtId) {
    return {districtId, l.starttime(), l.startx(), l.starty(), l.targetx(), l.targety(), l.playerid()};
}

bool drawnIn(const proto::TroopLineProto& l, int districtId) {
    if (l.status() != mdl::TroopStatus::OnWay2Target && l.status() != mdl::TroopStatus::OnWayBackBase) return false;
    // Castle rows are looked up by target x * 1000 + y, so tile (300, 150) becomes key 300150. A
    // target without such a row is not drawn.
    const auto* castle = tableRows<CastleConfigRow>().byKey(static_cast<std::int64_t>(l.targetx()) * 1000 +
                                                            l.targety());
    if (!castle) return false;
    const auto start = [&]() -> int {
        if (l.startx() < 0 || l.starty() < 0 || l.startx() >= 600 || l.starty() >= 600) return 0;
        // Indexed by row, then column, and it must agree with the origins in district(): a start
        // at (450, 10) reads [0][2], district 2. A start off the map gives 0, which is no
        // district's id.
        static constexpr int kIds[3][3] = {{1, 5, 2}, {6, 9, 7}, {3, 8, 4}};
        return kIds[l.starty() / 200][l.startx() / 200];
    }();
    return castle->areaID == districtId || start == districtId;
}

std::optional<LinePlan> planLine(const proto::TroopLineProto& l, int districtId, std::int64_t cid, int ownGuild) {
    // A returning march still names its outward start and target, so the ends are swapped to make
    // the dots run homeward.
    const bool back = l.status() == mdl::TroopStatus::OnWayBackBase;
    const engine::Vec2 from = districtPoint(back ? l.targetx() : l.startx(), back ? l.targety() : l.starty(),
                                            districtId);
    const engine::Vec2 to = districtPoint(back ? l.startx() : l.targetx(), back ? l.starty() : l.targety(), districtId);
    const float length = from.distance(to);
    // Equal ends have no direction, and the division below needs a length above zero.
    if (length <= 0) return std::nullopt;
    const engine::Vec2 u = (to - from) / length;
    LinePlan plan;
    // atan2 measures from the right, while the dot image points up: a march straight up gets 0 and
    // one to the right gets 90.
    plan.rotation = 90.0f - static_cast<float>(std::atan2(u.y, u.x) * 180.0 / std::numbers::pi);
    // The order decides the frame: the player's own march is tested first, since it may also carry
    // the own legion's id. ownGuild must be above 0, so a player without a legion does not match
    // others whose legion id is 0.
    if (l.playerid() == cid) plan.frame = "lineCellOnMapG.png";
    else if (l.playerid() == 0) plan.frame = "lineCellOnMapB.png";
    else if (ownGuild > 0 && l.guildid() == ownGuild) plan.frame = "lineCellOnMapY.png";
    else plan.frame = "lineCellOnMapR.png";
    // Steps are counted from the true start, even outside the district, and dots outside are
    // dropped. A line of 65 units inside the diamond gets dots at 0, 20, 40 and 60.
    for (float walked = 0; walked < length; walked += 20) {
        const engine::Vec2 p = from + u * walked;
        if (insideDistrictDiamond(p)) plan.dots.push_back(p);
    }
    if (plan.dots.empty()) return std::nullopt;
    plan.start = plan.dots.front();
    // The span reaches one gap past the last dot, so a returning dot keeps about the usual
    // distance. Three dots at 0, 20 and 40 give a span of 60 and a span2 of 3600.
    const engine::Vec2 end = plan.dots.back() + u * 20;
    plan.span2 = (end - plan.start).x * (end - plan.start).x + (end - plan.start).y * (end - plan.start).y;
    plan.step = u;
    return plan;
}

void advanceDots(std::vector<engine::Vec2>& dots, const LinePlan& plan) {
    if (dots.empty()) return;
    // Only the last dot is tested, as the dots stay ordered from start to end. Putting the
    // returning dot in front keeps that order for the next call.
    const engine::Vec2 d = dots.back() - plan.start;
    if (d.x * d.x + d.y * d.y > plan.span2) {
        dots.pop_back();
        dots.insert(dots.begin(), plan.start);
    }
    for (engine::Vec2& p : dots) p += plan.step;
}

// ---- colours ----

const std::array<int, 38> kPalette = {16580352, 16739328, 16748945, 14942463, 46335,    13158933, 12933644, 16724665,
                                      5898495,  65526,    9540126,  8665089,  14221455, 7221980,  2277305,  5394975,
                                      4923652,  8918113,  3342481,  32891,    5390361,  6946816,  5968707,  3218266,
                                      1790544,  9530656,  9437184,  4328776,  1522249,  13210140, 12910592, 6493804,
                                      24455,    16756224, 16711680, 11539906, 2399438,  458496};

engine::Color3B colourOf(int id) {
    // The id packs red, green and blue in one byte each: 458496 is 0x06FF00 and gives (6, 255, 0).
    return {static_cast<std::uint8_t>((id >> 16) & 0xff), static_cast<std::uint8_t>((id >> 8) & 0xff),
            static_cast<std::uint8_t>(id & 0xff)};
}

std::map<int, int> assignColours(const std::optional<std::vector<int>>& holders, int ownGuild,
                                 std::map<int, int> stored) {
    std::vector<int> free(kPalette.begin(), kPalette.end());
    std::map<int, int> colours;
    if (!holders) return colours;
    std::vector<int> waiting;
    const auto take = [&free](int colour) {
        const auto it = std::find(free.begin(), free.end(), colour);
        if (it == free.end()) return false;
        free.erase(it);
        return true;
    };
    // Stored colours are claimed in this first pass, before any new one is handed out, so a
    // newcomer cannot take a colour that a later holder has stored. With holders 7, 8 and 9, own
    // legion 9 and 16739328 stored for 8, legion 8 keeps it, 7 gets 16580352 and 9 gets 458496.
    for (int guild : *holders) {
        if (guild <= 0 || colours.count(guild)) continue;
        // The own legion waits whatever is stored for it, so a change of legion does not leave it
        // with an old colour.
        if (guild == ownGuild) {
            waiting.push_back(guild);
            continue;
        }
        const auto s = stored.find(guild);
        // Two legions stored with one colour: only the first still finds it free.
        if (s != stored.end() && s->second != kOwnColour && take(s->second)) {
            colours[guild] = s->second;
            stored.erase(s);
        } else {
            waiting.push_back(guild);
        }
    }
    for (int guild : waiting) {
        // A legion listed twice may be waiting twice, and the second entry is skipped. When the
        // palette is used up, the remaining legions get no entry, so callers must expect a missing
        // id.
        if (colours.count(guild) || free.empty()) continue;
        if (guild == ownGuild) {
            colours[guild] = free.back();
            free.pop_back();
        } else {
            colours[guild] = free.front();
            free.erase(free.begin());
        }
    }
    return colours;
}

std::map<int, int> readColours(std::string_view text) {
    std::map<int, int> out;
    if (text.empty()) return out;
    const json doc = engine::parseJson(text);
    if (!doc.is_object()) {
        engine::log().warn("dominion: the stored legion colours are no JSON object; they are replaced");
        return out;
    }
    for (const auto& [key, value] : doc.items()) {
        try {
            // Values that are not integers are passed over silently, while a key that stoi cannot
            // read is logged and skipped; the other entries are still used.
            if (value.is_number_integer()) out[std::stoi(key)] = value.get<int>();
        } catch (const std::exception&) {
            engine::log().warn("dominion: stored legion colour under \"{}\" skipped", key);
        }
    }
    return out;
}

std::string writeColours(const std::map<int, int>& colours) {
    json doc = json::object();
    // JSON object keys are strings, so the legion id is written as text and readColours turns it
    // back into a number.
    for (const auto& [guild, colour] : colours) doc[std::to_string(guild)] = colour;
    return doc.dump();
}

// ---- move-base offer ----

std::vector<int> suitedDistricts(int level) {
    const auto& table = tableRows<PlayerReviveConfigRow>();
    // The check for level 1 comes before the cast, as a negative level would become a huge
    // unsigned position. Lower levels and those without a row use row 70.
    const PlayerReviveConfigRow* row = level >= 1 ? table.byPosition(static_cast<std::size_t>(level)) : nullptr;
    if (!row) row = table.byPosition(70);
    if (!row) {
        engine::log().warn("dominion: playerReviveConfig has neither row {} nor row 70", level);
        return {};
    }
    return numbersOfList(row->scatterAreaID);
}

std::optional<int> moveBaseText(int level, int districtId) {
    const std::vector<int> suited = suitedDistricts(level);
    // Without a list there is nothing to compare with, so no message is given, and front() below
    // is never called on an empty list.
    if (suited.empty() || std::find(suited.begin(), suited.end(), districtId) != suited.end()) return std::nullopt;
    // A district inside the listed span that the list leaves out counts as above it.
    return districtId < suited.front() ? txt::dominion::BaseStandsInDistrict : txt::dominion::BaseStandsInDistrictAbove;
}

MoveOffer moveOffer(const proto::CharInfoProto& info, int itemCount) {
    if (!info.has_movetoken()) return MoveOffer::None;
    // The free move is tested before the bag, so an owned item is not offered while a free move is
    // open.
    if (info.movetoken() == mdl::FreeMoveBaseStatus::Accessible) return MoveOffer::Free;
    return itemCount > 0 ? MoveOffer::UseItem : MoveOffer::BuyItem;
}

int offerTitle(MoveOffer offer) {
    switch (offer) {
        case MoveOffer::Free: return txt::dominion::FreeMove;
        case MoveOffer::UseItem: return txt::dominion::UseMoveToken;
        case MoveOffer::BuyItem: return txt::dominion::BuyMove;
        case MoveOffer::None: break;
    }
    return 0;
}

bool troopsOut(const proto::CharInfoProto& info) {
    return info.has_movingtroopsqueue() && info.movingtroopsqueue().movingtroops_size() > 0;
}

}  // namespace korvane::dominion
