/*
 * Turns one news record into a line of markup plus the tiles its tappable runs lead to. newsLine
 * picks the civil or the military builder, because the same kind number means a different event in
 * each log; the builder picks a text by kind, and fill puts the values into its placeholders. Each
 * value travels as a Piece that says whether it gets escaped, so a new name from a player, the
 * server or a table belongs in outside. A row missing from a table yields an empty name or tile 0,
 * 0, not a failure.
 */
#include "src/features/legion/LegionNewsLines.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/widgets/RichMarkup.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"

namespace korvane::legion {

namespace {

using nlohmann::json;
using proto::GuildNewsInfoProto;

// The markup of a civil record whose kind or building has no text here; a military record of an
// unknown kind gets an empty line instead.
constexpr const char* kNoLine = "null";

// A value for a word-table markup: outside text is escaped, markup the game made itself is not.
struct Piece {
    std::string text;
    // Set only for numbers and for markup written in this file; set on a player's name, it would
    // let that name bring in tags of its own.
    bool trusted = false;
};
Piece outside(std::string text) { return {std::move(text), false}; }
Piece number(std::int64_t n) { return {std::to_string(n), true}; }
Piece trusted(std::string markup) { return {std::move(markup), true}; }

// The "%s" and "%d" placeholders of a word-table markup take the pieces in order.
std::string fill(int textId, const std::vector<Piece>& pieces) {
    const std::string& templ = TT(textId).text();
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < templ.size(); ++i) {
        // Once the pieces run out, further placeholders are copied as they stand. Only the
        // template is scanned, so a %s inside a name stays text: "%s, %d" with A%s and 5 gives
        // "A%s, 5".
        if (templ[i] == '%' && i + 1 < templ.size() && (templ[i + 1] == 's' || templ[i + 1] == 'd') &&
            next < pieces.size()) {
            const Piece& p = pieces[next++];
            out += p.trusted ? p.text : escapeMarkup(p.text);
            ++i;
        } else {
            out += templ[i];
        }
    }
    return out;
}

std::pair<int, int> castleTile(std::int64_t castleId) {
    const auto* row = tableRows<CastleConfigRow>().byKey(castleId);
    // A castle the table lacks gives tile 0, 0, with no log line from here.
    if (!row) return {0, 0};
    return {static_cast<int>(row->castleX), static_cast<int>(row->castleY)};
}

NewsLine civil(const GuildNewsInfoProto& r) {
    NewsLine line;
    switch (r.infotype()) {
        case 1: line.markup = fill(txt::legionwelfare::ColorGreenJoinedLegion, {outside(r.name1())}); break;
        case 2: line.markup = fill(txt::legionwelfare::ColorGreenLeftLegion, {outside(r.name1())}); break;
        case 3: line.markup = fill(txt::legionwelfare::ColorGreenNewTitle, {outside(r.name1())}); break;
        case 4: {
            const TextId texts[] = {txt::legionwelfare::LegionHallReachedLevel,
                                    txt::legionwelfare::TechnologyCentreReachedLevel,
                                    txt::legionwelfare::WelfareBuildingReachedLevel};
            // The building id indexes the array, so its range is tested first; id 1 picks the
            // technology centre's text.
            if (r.buildingid() >= 0 && r.buildingid() <= 2)
                line.markup = fill(texts[r.buildingid()], {number(r.level())});
            else line.markup = kNoLine;
            break;
        }
        case 5:
            line.markup = fill(txt::legionwelfare::TechnologyColorGreenReached,
                               {outside(technologyName(r.techid())), number(r.level())});
            break;
        // The third value is the attribute that colours the item's run.
        case 6:
            line.markup = fill(txt::legionwelfare::ColorGreenReceivedLegion,
                               {outside(r.name1()), outside(itemName(r.instanceid())), trusted("color=purple")});
            break;
        case 7: {
            const std::string castle = r.has_buildingid() ? castleName(r.buildingid()) : std::string();
            // The fuller wording needs an item the table knows and a level in the record;
            // otherwise the plain supplies text takes its place.
            const bool known = GCfg("ItemConfig").byKey(std::to_string(r.instanceid())) != nullptr;
            const std::string income =
                known && r.has_level() ? fill(txt::legionwelfare::ColorPurple,
                                              {number(r.level()), outside(itemName(r.instanceid())), outside(castle)})
                                       : fill(txt::legionwelfare::Supplies, {});
            // income is finished markup whose names the inner fill has escaped; escaping it again
            // would show its tags as text.
            line.markup = fill(txt::legionwelfare::LegionReceivedColorOrange, {trusted(income), outside(castle)});
            break;
        }
        case 8:
            // Number and name go in as one piece, so level 3 and item X fill a single placeholder
            // with "3 X".
            line.markup = fill(txt::legionwelfare::LegionWonRankingReward,
                               {outside(std::to_string(r.level()) + " " + itemName(r.instanceid()))});
            break;
        case 9:
            line.markup = fill(txt::legionwelfare::ColorGreenLeviedCastle,
                               {outside(r.attackername()), outside(castleName(r.buildingid()))});
            break;
        case 10:
            line.markup = fill(txt::legionwelfare::CastleColorOrangeRose,
                               {outside(castleName(r.buildingid())), number(r.level())});
            break;
        case 11:
            line.markup = fill(txt::legionwelfare::OurTroopsSentBack, {outside(castleName(r.buildingid()))});
            break;
        case 12:
            line.markup = fill(txt::legionwelfare::CrossServerWarReward,
                               {number(r.level()), outside(itemName(r.instanceid()))});
            break;
        default: line.markup = kNoLine; break;
    }
    return line;
}

NewsLine military(const GuildNewsInfoProto& r) {
    NewsLine line;
    const auto castle = [&] { return outside(castleName(r.castleid())); };
    const std::pair<int, int> attacker{r.attackerx(), r.attackery()}, defender{r.defenderx(), r.defendery()};
    switch (r.infotype()) {
        case 1: line.markup = fill(txt::legionwelfare::OurLegionAttackedCastle, {castle()}); break;
        case 2: line.markup = fill(txt::legionwelfare::OurLegionTookCastle, {castle()}); break;
        case 3: {
            const auto [x, y] = castleTile(r.castleid());
            line.markup = fill(txt::legionwelfare::CastleColorOrangeFlag, {castle(), number(x), number(y)});
            break;
        }
        case 4: line.markup = fill(txt::legionwelfare::OurLegionLostCastle, {castle()}); break;
        case 5: line.markup = fill(txt::legionwelfare::OurLegionWonDominion, {castle()}); break;
        case 6:
            line.markup = fill(txt::legionwelfare::ColorGreenFlag1,
                               {outside(r.attackername()), outside(r.defendername())});
            // Flag 1 goes with the first piece, here the attacker. Kind 7 swaps both the names and
            // the tiles, so the two must change together.
            line.jumps = {{"1", attacker}, {"2", defender}};
            // Returns here, since the shared ending would replace both jumps with a castle's tile.
            return line;
        case 7:
            line.markup = fill(txt::legionwelfare::ColorGreenFlag1Attacked,
                               {outside(r.defendername()), outside(r.attackername())});
            line.jumps = {{"1", defender}, {"2", attacker}};
            return line;
        case 8: {
            std::string name = r.attackername();
            // An attacker id above 0 is looked up among the NPC cities, and a city found there
            // replaces the record's name; otherwise attackername stays.
            if (r.attackerid() > 0)
                if (const auto* city = tableRows<NpcCityRow>().byKey(std::int64_t{r.attackerid()})) name = city->name;
            line.markup = fill(txt::legionwelfare::CastleColorOrangeFlag1, {castle(), outside(name)});
            break;
        }
        default: return line;  // an empty line
    }
    // Kinds 1 to 5 and 8 end up here, with flag 1 leading to their castle.
    line.jumps = {{"1", castleTile(r.castleid())}};
    return line;
}

}  // namespace

bool isShownNews(const GuildNewsInfoProto& record) { return record.has_infotype() && record.infotype() > 0; }

NewsLine newsLine(NewsLog log, const GuildNewsInfoProto& record) {
    return log == NewsLog::Military ? military(record) : civil(record);
}

// The division drops the rest of a second: 1999 ms counts as second 1.
std::string newsTime(std::int64_t ms) { return engine::formatLocalTime("%m-%d\n%H:%M:%S", ms / 1000); }

// A missing castle leaves its placeholder blank, and the line is still built.
std::string castleName(std::int64_t castleId) {
    const auto* row = tableRows<CastleConfigRow>().byKey(castleId);
    if (!row) engine::log().warn("legion news: castleConfig has no castle {}", castleId);
    return row ? row->castleName : std::string();
}

std::string itemName(std::int64_t itemId) {
    const auto* row = tableRows<ItemConfigRow>().byKey(itemId);
    if (!row) engine::log().warn("legion news: ItemConfig has no item {}", itemId);
    return row ? row->name : std::string();
}

// Looks for a row whose type is the id, then falls back to the row at that position. An id of 0 is
// kept from matching a row whose type is 0, and only ids above 0 reach the fallback, where a
// negative one would turn into a huge position.
std::string technologyName(std::int64_t techId) {
    const auto& table = tableRows<LegionScienceTypeRefRow>();
    for (const auto& row : table)
        if (techId != 0 && row.type == techId) return row.name;
    // Tables without the id column list the technologies in id order from 1.
    const auto* row = techId > 0 ? table.byPosition(static_cast<std::size_t>(techId)) : nullptr;
    if (!row) engine::log().warn("legion news: LegionScienceTypeRef has no technology {}", techId);
    return row ? row->name : std::string();
}

}  // namespace korvane::legion
