/*
 * Turns the treasure config rows and the player's free draws, gold and level into plain answers
 * that need no scene. Config cells are read leniently first, so a cell that is missing or cannot
 * be read becomes an absent value that matches no id, page or pool. The search functions compare
 * against the same costs, which keeps the button's wording in step with what a press does. Rewards
 * and decoys hand out pointers to rows inside the config tables, so callers depend on those tables
 * staying in place.
 */
#include "src/features/slots/FindLayerRules.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/data/GConfig.h"

namespace korvane::Treasure {
namespace {

using nlohmann::json;

// Accepts a number or a string made up entirely of one: 7, 7.9 and "7" all give 7, while "7a"
// gives nothing. Being absent differs from being 0, and the callers rely on that when they compare
// the result directly.
std::optional<std::int64_t> whole(const json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<std::int64_t>();
    if (it->is_number()) return static_cast<std::int64_t>(it->get<double>());
    if (it->is_string()) {
        try {
            std::size_t used = 0;
            const std::string s = it->get<std::string>();
            const auto n = std::stoll(s, &used);
            if (used == s.size()) return n;
        } catch (const std::exception&) {}
    }
    return std::nullopt;
}

std::string text(const json& row, const char* key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Conversion stops at the first character that is not a digit, so the used length is compared with
// the full length to refuse "12x". Empty and overflowing text throws and ends up absent as well.
std::optional<std::int64_t> number(const std::string& s) {
    try {
        std::size_t used = 0;
        const auto n = std::stoll(s, &used);
        if (used == s.size()) return n;
    } catch (const std::exception&) {}
    return std::nullopt;
}

}  // namespace

SearchButton searchButton(int drawType, std::int64_t freeDraws) {
    if (freeDraws >= freeCost(drawType)) return {txt::equipstore::FreeDraw, false};
    return {txt::slots::Search, true};
}

// Free draws are not combined with gold: an expert search with 2 free draws needs the full 45
// gold. Holding exactly the price is enough.
Search searchStep(int drawType, std::int64_t freeDraws, std::int64_t gold) {
    if (freeDraws >= freeCost(drawType)) return Search::Free;
    return gold >= goldCost(drawType) ? Search::Paid : Search::GoldShort;
}

// With "10:20", levels 10 and 20 are inside and 21 is not. A reversed band such as "20:10" holds
// no level.
bool inBand(const std::string& band, std::int64_t level) {
    const auto parts = UtilTools::stringSplit(band, ':');
    if (parts.size() != 2) return false;
    const auto low = number(parts[0]), high = number(parts[1]);
    return low && high && *low <= level && level <= *high;
}

std::optional<Reward> rewardOf(const std::string& reward) {
    const auto fields = UtilTools::stringSplit(reward, ':');
    if (fields.size() != 3) return std::nullopt;
    struct Source {
        const char* kind;
        const char* table;
        const char* key;
    };
    static constexpr Source kSources[] = {
        {"item", "ItemConfig", "Id"}, {"tank", "TankPropertyConfig", "id"}, {"equip", "equipsDataConfig", "id"}};
    const auto id = number(fields[1]);
    const auto count = number(fields[2]);
    if (!id || !count) return std::nullopt;
    for (const auto& s : kSources) {
        if (fields[0] != s.kind) continue;
        Reward r;
        r.kind = s.kind;
        // The first row with the id wins. A row whose key cell cannot be read compares unequal to
        // the id and is passed over.
        for (const json& row : GCfg(s.table))
            if (whole(row, s.key) == *id) {
                r.row = &row;
                break;
            }
        if (!r.row) return std::nullopt;
        r.count = *count;
        // The tables keep quality under different names, so the first of these keys that holds a
        // number is taken. With none of them the default of 1 stays.
        for (const char* key : {"iconbg", "ColorLvl", "color"})
            if (const auto q = whole(*r.row, key)) {
                r.quality = *q;
                break;
            }
        r.icon = text(*r.row, "icon");
        r.name = text(*r.row, "name");
        r.effect = whole(*r.row, "isEffect").value_or(0) != 0;
        return r;
    }
    return std::nullopt;
}

const json* rowById(int id) {
    for (const json& row : GCfg("TreasureConfig"))
        if (whole(row, "id") == id) return &row;
    return nullptr;
}

std::vector<const json*> decoys(int pageType, std::int64_t level, std::mt19937& random) {
    std::vector<const json*> ordinary, valuable;
    for (const json& row : GCfg("TreasureConfig")) {
        // A row without a readable type is skipped here too, because an absent value differs from
        // every page number.
        if (whole(row, "type") != pageType || !inBand(text(row, "level"), level)) continue;
        const auto kind = whole(row, "isValuables");
        if (kind == 0) ordinary.push_back(&row);
        if (kind == 1) valuable.push_back(&row);
    }
    if (ordinary.empty() || valuable.empty())
        engine::log().warn("FindLayer: level {} of page {} has {} ordinary and {} valuable rows", level, pageType,
                           ordinary.size(), valuable.size());
    auto pick = [&random](const std::vector<const json*>& pool) -> const json* {
        if (pool.empty()) return nullptr;
        return pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)];
    };
    std::vector<std::pair<int, const json*>> picks;
    std::uniform_int_distribution<int> rank(1, 2);
    // An empty pool still adds a null entry, so the list has eight entries whatever the config
    // holds.
    for (int k = 0; k < 8; ++k) picks.emplace_back(rank(random), pick(k < 3 ? ordinary : valuable));
    // The stable sort keeps picks of equal rank in drawing order. Ranks 1,2,1,2,2,1,1,2 put picks
    // 1,3,4,7 first and then 0,2,5,6, which mixes the ordinary picks among the valuable ones.
    std::stable_sort(picks.begin(), picks.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<const json*> out;
    for (const auto& p : picks) out.push_back(p.second);
    return out;
}

}  // namespace korvane::Treasure
