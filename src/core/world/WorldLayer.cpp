/*
 * Works out which legion holds which part of the world map and which castle buffs apply there.
 * updateWorldOccupiedInfo() turns the list of castle holders into dominion_, which keeps, by
 * legion and district, the buff rows and the set of sub-districts they cover. The lookups
 * translate a world cell into a district and sub-district and search that table. It is rebuilt
 * from scratch on each update, so an entry placed with setDominion() lasts only until the next
 * one.
 */
#include "src/core/world/WorldLayer.h"

#include <algorithm>
#include <charconv>
#include <set>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "src/core/app/Global.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"

namespace korvane {

namespace {

constexpr int kWorld = 600;

// The whole text must be one number apart from spaces around it: " 12 " gives 12, while "12a", an
// empty text or a value too big for int gives nothing.
std::optional<int> number(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace

// Each word holds 25 numbers, counted from 1: 26 is bit 0 of word 1 and 100 is bit 24 of word 3.
// Numbers outside 1 to 100 are ignored, which keeps the index within the words.
void SubDistrictSet::add(int k) {
    if (k < 1 || k > 100) return;
    words[static_cast<std::size_t>((k - 1) / 25)] |= 1u << ((k - 1) % 25);
}

bool SubDistrictSet::contains(int k) const {
    if (k < 1 || k > 100) return false;
    return (words[static_cast<std::size_t>((k - 1) / 25)] >> ((k - 1) % 25)) & 1u;
}

SubDistrictSet SubDistrictSet::all() {
    SubDistrictSet s;
    for (int k = 1; k <= 100; ++k) s.add(k);
    return s;
}

// Reads "start,end" pairs separated by colons, both ends included: "1,3:11,13" adds 1, 2, 3, 11,
// 12 and 13. A malformed pair is skipped and the rest still count.
void SubDistrictSet::addRanges(std::string_view text) {
    while (!text.empty()) {
        const auto colon = text.find(':');
        const auto range = text.substr(0, colon);
        text = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
        const auto comma = range.find(',');
        if (comma == std::string_view::npos) continue;
        const auto start = number(range.substr(0, comma));
        const auto end = number(range.substr(comma + 1));
        if (!start || !end) continue;
        // Limiting the ends first keeps a huge range in the table from causing a long loop; a
        // start above the end adds nothing.
        for (int k = std::max(*start, 1); k <= std::min(*end, 100); ++k) add(k);
    }
}

// Districts are 200 cells wide, each cut into 10 x 10 sub-districts of 20 cells, numbered from the
// highest y down. Cell (250, 30) is in column 1, row 0, so district 5; its local column 2 and
// local row 1 give (9 - 1) * 10 + 2 + 1 = 83.
std::optional<DistrictPosition> WorldLayer::getPositionDistrictId(int x, int y) {
    if (x < 0 || y < 0 || x >= kWorld || y >= kWorld) return std::nullopt;
    static constexpr int kDistricts[3][3] = {{1, 5, 2}, {6, 9, 7}, {3, 8, 4}};
    const int column = x / 200;
    const int row = y / 200;
    const int localColumn = (x - 200 * column) / 20;
    const int localRow = (y - 200 * row) / 20;
    return DistrictPosition{kDistricts[row][column], (9 - localRow) * 10 + localColumn + 1};
}

std::optional<CastleBuffRows> WorldLayer::getCastleBuff(int guildId, int x, int y) const {
    const auto at = getPositionDistrictId(x, y);
    if (!at) return std::nullopt;
    const auto legion = dominion_.find(guildId);
    if (legion == dominion_.end()) return std::nullopt;
    const auto entry = legion->second.find(at->district);
    if (entry == legion->second.end() || entry->second.buffs.empty() || !entry->second.set.contains(at->subDistrict))
        return std::nullopt;
    return entry->second.buffs;
}

std::optional<int> WorldLayer::getOccupiedGuild(int x, int y) const {
    const auto at = getPositionDistrictId(x, y);
    if (!at) return std::nullopt;
    // Should two legions cover the same sub-district, the one that comes first in dominion_ is
    // returned.
    for (const auto& [guildId, districts] : dominion_) {
        const auto entry = districts.find(at->district);
        if (entry != districts.end() && entry->second.set.contains(at->subDistrict)) return guildId;
    }
    return std::nullopt;
}

void WorldLayer::updateWorldOccupiedInfo() { updateWorldOccupiedInfo(Player::instance().mapEmpireNodeOccupiedInfo); }

void WorldLayer::updateWorldOccupiedInfo(const std::optional<std::vector<int>>& holders) {
    // Cleared before the test, so a missing holder list leaves nobody holding land rather than
    // keeping the old state.
    dominion_.clear();
    if (!holders) return;
    // (legion, district) -> location numbers held there, ascending.
    std::map<std::pair<int, int>, std::set<int>> groups;
    for (std::size_t i = 0; i < holders->size(); ++i) {
        const int guildId = (*holders)[i];
        if (guildId <= 0) continue;
        // The list counts from 0 and castle keys from 1: the first holder belongs to castle 1.
        const auto* castle = tableRows<CastleConfigRow>().byKey(static_cast<std::int64_t>(i + 1));
        if (!castle) {
            engine::log().warn("castle holders: castle {} has no castleConfig row", i + 1);
            continue;
        }
        // The ordered set makes the key below independent of castle order and of duplicates:
        // locations 3 and 1 give "1,3".
        groups[{guildId, static_cast<int>(castle->areaID)}].insert(static_cast<int>(castle->castleLocationID));
    }
    const auto& locations = GCfg("castleLocation");
    for (const auto& [key, numbers] : groups) {
        std::string combination;
        for (int n : numbers) {
            if (!combination.empty()) combination += ',';
            combination += std::to_string(n);
        }
        CastleBuffRows rows;
        // A row for the exact combination replaces the rows of its single locations; only without
        // one are the single rows collected. If none is found, the entry stays empty and both
        // lookups pass over it.
        if (const auto* row = locations.byKey(std::string_view(combination))) {
            rows.push_back(row);
        } else {
            for (int n : numbers)
                if (const auto* single = locations.byKey(static_cast<std::int64_t>(n))) rows.push_back(single);
        }
        auto& entry = dominion_[key.first][key.second];
        for (const auto* row : rows) {
            entry.buffs.push_back(row);
            for (int j = 1; j <= 8; ++j) {
                // A row may fill fewer than eight interval columns; those absent or not text add
                // no area.
                const auto it = row->find(fmt::format("areaInterval{}", j));
                if (it != row->end() && it->is_string()) entry.set.addRanges(it->get_ref<const std::string&>());
            }
        }
    }
}

// Replaces the whole entry for this legion and district instead of merging with it.
void WorldLayer::setDominion(int guildId, int districtId, CastleBuffRows rows, SubDistrictSet set) {
    dominion_[guildId][districtId] = DominionEntry{set, std::move(rows)};
}

bool WorldLayer::changeDominionAreaVisible() {
    Global.dominionAreaVisible = !Global.dominionAreaVisible;
    return Global.dominionAreaVisible;
}

// Returns the shared slot itself, so callers can set or clear it; it is null until one is
// assigned, and an assigned layer stays alive while it is held here.
std::shared_ptr<WorldLayer>& currentWorldLayer() {
    static std::shared_ptr<WorldLayer> view;
    return view;
}

}  // namespace korvane
