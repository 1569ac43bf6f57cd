/*
 * Keeps the war map's fort positions, the parsed move links and the arithmetic of legion scores.
 * Positions and links sit in two function-local statics that reset() replaces, while a Statistics
 * object carries its own holders and totals. The map size has to be set before forts are recorded,
 * and edge points are worth asking for once the last fort is in. Links are parsed from the fort
 * table on first use and then kept.
 */
#include "src/features/cross_war/CrossWarDataHelper.h"

#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "src/features/cross_war/CrossWarConstants.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/core/tools/ProcessReset.h"

namespace korvane {

namespace {

// The highest id recorded so far names the centre fort, so recording a higher one moves the centre
// that edge points are aimed from.
struct Positions {
    engine::Size mapSize;
    std::map<int, engine::Vec2> raw;
    std::map<int, engine::Vec2> normalized;
    int maxId = 0;
};

Positions& positions() {
    static Positions p;
    return p;
}

struct Links {
    bool built = false;
    std::map<int, std::vector<int>> targets;
};

Links& links() {
    static Links l;
    return l;
}

const TableRowsOf<LegionBattleConfigRow>& forts() { return tableRows<LegionBattleConfigRow>(); }

// The flag marks the work as done rather than a filled map, so a table without usable rows is not
// walked again. Vectors handed out from here live until reset() swaps the Links.
const Links& builtLinks() {
    auto& l = links();
    if (l.built) return l;
    l.built = true;
    for (const auto& row : forts()) {
        // A row without a fortId is filed under none; of two rows with one id the later is filed.
        if (forts().byKey(row.fortId) != &row) {
            engine::log().warn("LegionBattleConfig: a row not filed under its fortId is skipped");
            continue;
        }
        l.targets[static_cast<int>(row.fortId)] = CrossWarDataHelper::parseMoveTargets(row.moveFortID);
    }
    return l;
}

// The bool itself is not read; its initialiser registers reset() while the program's statics are
// set up.
[[maybe_unused]] const bool registered = registerReset(ResetLayer::Features, 20, "CrossWarDataHelper",
                                                       [] { CrossWarDataHelper::reset(); });

}  // namespace

void CrossWarDataHelper::reset() {
    positions() = Positions{};
    links() = Links{};
}

void CrossWarDataHelper::setMapSize(engine::Size size) { positions().mapSize = size; }

engine::Size CrossWarDataHelper::getMapSize() { return positions().mapSize; }

void CrossWarDataHelper::setRawPos(int id, float x, float y) {
    auto& p = positions();
    p.raw[id] = {x, y};
    if (id > p.maxId) p.maxId = id;
}

void CrossWarDataHelper::setBaseNormalizedPos(int id, float fx, float fy) { positions().normalized[id] = {fx, fy}; }

std::optional<engine::Vec2> CrossWarDataHelper::getBaseNormalizedPos(int id) {
    const auto& n = positions().normalized;
    const auto it = n.find(id);
    if (it == n.end()) return std::nullopt;
    return it->second;
}

const std::map<int, engine::Vec2>& CrossWarDataHelper::baseNormalizedPositions() { return positions().normalized; }

// Stores the raw point in either case, but the fraction only when both sides of the map are above
// zero, which keeps the division defined. On a 1000 by 800 map the point (250, 600) becomes (0.25,
// 0.75).
void CrossWarDataHelper::recordFort(int id, engine::Vec2 point) {
    const auto size = positions().mapSize;
    setRawPos(id, point.x, point.y);
    if (size.width > 0 && size.height > 0) {
        setBaseNormalizedPos(id, point.x / size.width, point.y / size.height);
    } else {
        engine::log().warn("CrossWarDataHelper: fort {} recorded before the map size", id);
    }
}

int CrossWarDataHelper::maxId() { return positions().maxId; }

bool CrossWarDataHelper::hasPositions() { return !positions().raw.empty(); }

std::optional<engine::Vec2> CrossWarDataHelper::getRawPos(int id, bool fake) {
    const auto& p = positions();
    const auto it = p.raw.find(id);
    if (it == p.raw.end()) return std::nullopt;
    const auto point = it->second;
    if (!fake) return point;

    // The edge point: from the centre fort out through this one, to the border line of the dominant axis.
    const auto centre = p.raw.find(p.maxId);
    if (centre == p.raw.end()) return std::nullopt;
    // Worked through on a 1000 by 800 map with the centre at (500, 400) and the fort at (700,
    // 500): d is (200, 100), x dominates, the right border is x = 1000, and y is 500 + 300 * 0.5 =
    // 650.
    const auto d = point - centre->second;
    const auto length = d.length();
    if (length <= 0) return point;  // the centre itself (or a fort on it) has no direction: it stays put
    const auto u = d / length;
    if (std::fabs(u.x) > std::fabs(u.y)) {
        const float x = u.x > 0 ? p.mapSize.width : 0.f;
        return engine::Vec2{x, point.y + (x - point.x) * u.y / u.x};
    }
    // Equal axes land here too. u has length one and u.y is its larger part, so the division by
    // u.y cannot meet zero.
    const float y = u.y > 0 ? p.mapSize.height : 0.f;
    return engine::Vec2{point.x + (y - point.y) * u.x / u.y, y};
}

const std::vector<int>& CrossWarDataHelper::getBaseMoveTargets(int fortId) {
    static const std::vector<int> none;
    const auto& t = builtLinks().targets;
    const auto it = t.find(fortId);
    return it == t.end() ? none : it->second;
}

std::vector<int> CrossWarDataHelper::parseMoveTargets(std::string_view text) {
    std::vector<int> out;
    std::size_t start = 0;
    // The test is <= so that empty text or a trailing bar still yields one last empty piece, which
    // is then dropped.
    while (start <= text.size()) {
        const auto bar = text.find('|', start);
        const auto piece = text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
        int value = 0;
        const auto* end = piece.data() + piece.size();
        const auto [ptr, ec] = std::from_chars(piece.data(), end, value);
        // The number must fill the whole piece: "4a", "4 " and a value too large for int are
        // skipped, while "-1" is accepted.
        if (!piece.empty() && ec == std::errc{} && ptr == end) out.push_back(value);
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return out;
}

int CrossWarDataHelper::fortScore(int fortId) {
    const auto* row = forts().byKey(fortId);
    return row ? static_cast<int>(row->Score) : 0;
}

std::string CrossWarDataHelper::fortName(int fortId) {
    const auto* row = forts().byKey(fortId);
    return row ? row->fortName : std::string{};
}

// A row with an empty name gives an empty label; the id stands in only when the row itself is
// absent.
std::string CrossWarDataHelper::fortLabel(int fortId, std::string_view screen) {
    if (forts().byKey(fortId)) return fortName(fortId);
    engine::log().warn("{}: no LegionBattleConfig row for fort {}", screen, fortId);
    return std::to_string(fortId);
}

int CrossWarDataHelper::fortType(int fortId) {
    const auto* row = forts().byKey(fortId);
    return row ? static_cast<int>(row->fortType) : 0;
}

// ---- the score tally ----

void CrossWarDataHelper::Statistics::updateWithCrossRoomMapNodeBriefs(
    const google::protobuf::RepeatedPtrField<Brief>& briefs) {
    for (const auto& b : briefs) fold(b);
}

void CrossWarDataHelper::Statistics::updateWithCrossRoomMapNodeBriefs(std::span<const Brief> briefs) {
    for (const auto& b : briefs) fold(b);
}

std::int64_t CrossWarDataHelper::Statistics::ownerOf(int fortId) const {
    const auto it = owners_.find(fortId);
    return it == owners_.end() ? 0 : it->second;
}

// Moves a fort's score from its former holder to the new one. If a fort worth 30 goes from legion
// 7 with 50 points to legion 9 with none, 7 keeps 20 and 9 gets an entry with 30.
void CrossWarDataHelper::Statistics::fold(const Brief& brief) {
    const int fort = brief.nodeid();
    auto& owner = owners_[fort];  // a fort not seen yet is held by nobody
    // The old holder is copied out first, because owner is a reference into the map and is
    // overwritten two lines on.
    const std::int64_t old = owner;
    const std::int64_t now = brief.lastwinnerguildid();
    owner = now;
    if (old == now) return;  // a repeated brief changes no score
    const auto* row = forts().byKey(fort);
    if (!row) engine::log().warn("CrossWarDataHelper: fort {} has no LegionBattleConfig row; it scores 0", fort);
    const int score = row ? static_cast<int>(row->Score) : 0;
    if (old != 0) {
        auto& entry = guilds_[old];
        entry.score -= score;
        if (entry.score <= 0) guilds_.erase(old);
    }
    // A holder id of 0 means nobody, so a fort that becomes free takes points away and gives them
    // to no entry.
    if (now != 0) {
        auto& entry = guilds_[now];
        entry.score += score;
        entry.colorid = brief.colorid();
        // A legion's name and server are taken once, when its entry is made.
        if (entry.serverid == 0) {
            entry.serverid = brief.lastwinnerserverid();
            entry.guildname = brief.lastwinnerguildname();
        }
    }
}

}  // namespace korvane
