/*
 * Works out what the equipment screens show and which requests they may send, from the player
 * record and the equipsDataConfig rows. items() pairs each usable record with its config row, and
 * the worn lists, suits, counts, attribute rows and choices build on that list. The storage checks
 * ask PlayerRules for the owned count instead, so records that items() drops do not shrink it.
 * Nothing is kept between calls: a result describes the player at that moment, and an Item carries
 * a pointer to its row, not a copy.
 */
#include "src/features/equipment/EquipRules.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Log.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"

namespace korvane::EquipRules {
namespace {

using nlohmann::json;
using namespace PlayerRules;

// Reads a config field stored either as a number or as text. Text must be a number from its first
// to its last character: "12.5" gives 12.5, while "12a", " 12" and "" give 0. A missing field
// gives 0 too, so callers cannot tell it from a real 0.
double number(const json& row, const char* field) {
    const auto it = row.find(field);
    if (it == row.end()) return 0;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) {
        const std::string& s = it->get_ref<const std::string&>();
        double v = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        return ec == std::errc() && end == s.data() + s.size() ? v : 0;
    }
    return 0;
}

// True only when the whole text is one integer that fits an int; a minus sign passes, a plus sign
// or a blank does not. With "10x" the result is false although out already holds 10, so read out
// only after true.
bool wholeNumber(std::string_view s, int& out) {
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

struct BuffName {
    int type;
    int text;
};
// Besides naming the types, this table decides which items have a value at all: valueOf gives none
// for a type missing here. Each type in kAttributeOrder needs an entry, because attributeRows
// dereferences the lookup unchecked.
constexpr std::array<BuffName, 6> kBuffNames{{{mdl::EquipBuffType::IncreaseCrit, txt::equipment::Crit},
                                              {mdl::EquipBuffType::IncreaseLife, txt::equipment::Life},
                                              {mdl::EquipBuffType::IncreaseAttack, txt::equipment::Attack},
                                              {mdl::EquipBuffType::IncreaseHit, txt::equipment::Hit},
                                              {mdl::EquipBuffType::IncreaseDodge, txt::equipment::Dodge},
                                              {mdl::EquipBuffType::IncreaseDeCrit, txt::equipment::AntiCrit}}};
// The attribute list's rows before they are ranked.
constexpr std::array<int, 6> kAttributeOrder{mdl::EquipBuffType::IncreaseAttack, mdl::EquipBuffType::IncreaseLife,
                                             mdl::EquipBuffType::IncreaseHit,    mdl::EquipBuffType::IncreaseDodge,
                                             mdl::EquipBuffType::IncreaseCrit,   mdl::EquipBuffType::IncreaseDeCrit};

}  // namespace

// Position 1 opens at level 5 but position 2 at level 1, so a level 4 player starts on 2 and a
// level 5 player on 1.
int startPosition(int playerLevel) { return playerLevel < kPositionOpenLevel[0] ? 2 : 1; }

bool validPosition(int position) { return position >= 1 && position <= kPositions; }

const json* equipRow(int staticId) { return GConfig::getConfig("equipsDataConfig").byKey(staticId); }

// A fraction is cut off before the range check, and a missing or unreadable ColorLvl arrives here
// as 0, so it is logged and gives none.
std::optional<int> qualityOf(const json& row) {
    const int q = static_cast<int>(number(row, "ColorLvl"));
    if (q >= 1 && q <= 6) return q;
    engine::log().warn("equipsDataConfig {}: quality {} is not 1 to 6", static_cast<int>(number(row, "id")), q);
    return std::nullopt;
}

int buffTypeOf(const json& row) { return static_cast<int>(number(row, "equipBuffType")); }

std::optional<int> buffNameText(int buffType) {
    for (const auto& b : kBuffNames)
        if (b.type == buffType) return b.text;
    return std::nullopt;
}

std::vector<Item> items(const Player& p) {
    std::vector<Item> out;
    if (!p.charInfo) return out;
    for (const auto& e : p.charInfo->equips().equips()) {
        // 0 passes because it means the item lies in storage.
        if (e.ownerpositionid() < 0 || e.ownerpositionid() > kPositions) {
            engine::log().warn("equipment {}: position {} is not 0 to 6", e.instid(), e.ownerpositionid());
            continue;
        }
        const json* row = equipRow(e.id());
        if (!row) {
            engine::log().warn("equipment {}: no equipsDataConfig row for {}", e.instid(), e.id());
            continue;
        }
        out.push_back({e.instid(), e.id(), e.level(), e.ownerpositionid(), row});
    }
    return out;
}

std::vector<Item> wornAt(const Player& p, int position) {
    std::vector<Item> out;
    for (const Item& i : items(p))
        if (i.position == position) out.push_back(i);
    return out;
}

// Differs from items() for a position out of range: the item is still returned, with position 0 as
// if stored.
std::optional<Item> findItem(const Player& p, int instId) {
    const auto* e = p.findEquipWithInstId(instId);
    if (!e) return std::nullopt;
    const json* row = equipRow(e->id());
    if (!row) return std::nullopt;
    return Item{e->instid(), e->id(), e->level(), validPosition(e->ownerpositionid()) ? e->ownerpositionid() : 0, row};
}

// A suit takes all six slots in one quality: six purple give 10, six blue give 5, and five purple
// with one blue give 0.
Suit suitOf(int blue, int purple) {
    Suit s{blue, purple, 0, 0};
    if (purple == kPositions && blue == 0) {
        s.bonus = kPurpleSuitBonus;
        s.quality = kPurple;
    } else if (blue == kPositions && purple == 0) {
        s.bonus = kBlueSuitBonus;
        s.quality = kBlue;
    }
    return s;
}

Suit suitAt(const Player& p, int position) {
    int blue = 0, purple = 0;
    for (const Item& i : wornAt(p, position)) {
        // A quality of none equals neither constant, so such an item adds to no count and the suit
        // cannot complete.
        const auto q = qualityOf(*i.row);
        if (q == kBlue) ++blue;
        if (q == kPurple) ++purple;
    }
    return suitOf(blue, purple);
}

// owned comes from PlayerRules and the other three from items(), so they can add up to less than
// owned when records were dropped.
Counts counts(const Player& p) {
    Counts c;
    c.owned = getCurrentEquipsNum(p);
    for (const Item& i : items(p)) {
        if (i.position != 0) ++c.worn;
        else if (buffTypeOf(*i.row) == mdl::EquipBuffType::ExpCard) ++c.material;
        else ++c.unused;
    }
    return c;
}

std::optional<int> storageFullText(const Player& p, int n) {
    // The sum is made in 64 bits so that a large n cannot overflow. With 98 owned and room for
    // 100, n = 2 still fits and n = 3 is refused.
    if (getCurrentEquipsNum(p) + static_cast<std::int64_t>(n) <= getMaxEquipsNum(p)) return std::nullopt;
    // At the ceiling of 500 the text must not suggest expanding, as no further expansion is
    // offered there.
    return getMaxEquipsNum(p) >= kCapacityCeiling ? kFullAtCeilingText : kFullText;
}

std::optional<int> boxFullText(const Player& p, int boxItemId, int count) {
    // A check that yields no answer counts as not full, so no notice appears.
    if (!isBoxOpenEquipsFull(p, boxItemId, count).value_or(false)) return std::nullopt;
    return getMaxEquipsNum(p) >= kCapacityCeiling ? kFullAtCeilingText : kFullText;
}

std::optional<Value> valueOf(const Item& item, double suitBonus) {
    if (!item.row) return std::nullopt;
    const int type = buffTypeOf(*item.row);
    if (!buffNameText(type)) return std::nullopt;
    const auto bonus = UtilTools::getEquipType(*item.row, item.level, suitBonus);
    if (!bonus || !bonus->value) return std::nullopt;
    return Value{type, *bonus->value, bonus->shown};
}

// Builds one row per type in fixed order, fills it from the first worn item of that type that has
// a value, then ranks the rows. Types without such an item keep rank 0 and the "+0%" label.
std::vector<AttributeRow> attributeRows(const Player& p, int position) {
    const auto worn = wornAt(p, position);
    const double suit = suitAt(p, position).bonus;
    std::vector<AttributeRow> rows;
    for (const int type : kAttributeOrder) {
        AttributeRow row;
        row.buffType = type;
        row.captionText = *buffNameText(type);
        const std::string name = TT(row.captionText).text();
        row.label = name + " +0%";
        for (const Item& i : worn) {
            if (buffTypeOf(*i.row) != type) continue;
            const auto v = valueOf(i, suit);
            if (!v) continue;
            row.occupied = true;
            row.value = v->value;
            // The type only breaks ties: two values of 7 with types 1 and 3 rank as 7.01 and 7.03,
            // so type 3 comes first.
            row.rank = v->value + type / 100.0;
            row.label = name + " " + v->text;
            break;
        }
        rows.push_back(std::move(row));
    }
    // The stable sort leaves the empty rows, all of rank 0, in kAttributeOrder.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.rank > b.rank; });
    return rows;
}

// Compares values without the suit bonus; on equal values the item earlier in the list wins.
std::optional<int> bestBuff(const Player& p, int position) {
    std::optional<Value> best;
    for (const Item& i : wornAt(p, position)) {
        const auto v = valueOf(i);
        if (v && (!best || v->value > best->value)) best = v;
    }
    if (!best) return std::nullopt;
    return best->buffType;
}

// Reads the raw records rather than items(), so an item without a config row moves too. If
// position 1 wears 11 and 12 and position 2 wears 21, the result is (11,2), (12,2), (21,1). An
// empty position simply adds no requests.
std::vector<std::pair<int, int>> swapRequests(const Player& p, int i, int j) {
    std::vector<std::pair<int, int>> out;
    if (!p.charInfo || !p.charInfo->has_equips() || !validPosition(i) || !validPosition(j) || i == j) return out;
    std::vector<int> ofI, ofJ;
    for (const auto& e : p.charInfo->equips().equips()) {
        if (e.ownerpositionid() == i) ofI.push_back(e.instid());
        if (e.ownerpositionid() == j) ofJ.push_back(e.instid());
    }
    for (const int id : ofI) out.emplace_back(id, j);
    for (const int id : ofJ) out.emplace_back(id, i);
    return out;
}

// Worn and stored items are both listed. An item without a valid quality cannot be ranked and is
// left out; equal qualities keep list order.
std::vector<Item> choiceRows(const Player& p, int buffType, std::optional<int> leaveOut) {
    std::vector<std::pair<int, Item>> ranked;
    for (const Item& i : items(p)) {
        if (buffTypeOf(*i.row) != buffType || (leaveOut && i.instId == *leaveOut)) continue;
        const auto q = qualityOf(*i.row);
        if (!q) continue;
        ranked.emplace_back(*q, i);
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Item> out;
    for (auto& [q, i] : ranked) out.push_back(i);
    return out;
}

std::string positionText(int position) {
    std::string shown = std::to_string(position);
    if (UtilTools::language() == "en") {
        static constexpr std::array<const char*, kPositions> ordinals{"1st", "2nd", "3rd", "4th", "5th", "6th"};
        if (validPosition(position)) shown = ordinals[static_cast<std::size_t>(position - 1)];
    }
    return TF(txt::equipment::Tank, {shown}).text();
}

// "1203:10" gives kind 1203 and need 10. Only the first colon splits, so "1:2:3" fails on its
// second half "2:3".
std::optional<ShardRecipe> parseShardRecipe(std::string_view prop1) {
    const auto colon = prop1.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    ShardRecipe r;
    if (!wholeNumber(prop1.substr(0, colon), r.equipId) || !wholeNumber(prop1.substr(colon + 1), r.need))
        return std::nullopt;
    if (r.need <= 0) return std::nullopt;
    return r;
}

// Shards are checked before storage space, so a player short of both sees the shard notice. A
// malformed prop1 gives that notice as well, with a log line to tell the cases apart.
CombineCheck combineCheck(const Player& p, int shardCount, std::string_view prop1) {
    const auto recipe = parseShardRecipe(prop1);
    if (!recipe) {
        engine::log().warn("equipment shard: prop1 \"{}\" is not <equipment id>:<shards needed>", prop1);
        return {false, 0, kTooFewShardsText};
    }
    if (shardCount < recipe->need) return {false, 0, kTooFewShardsText};
    if (getEquipPackFreePosition(p) <= 0) return {false, 0, kCombineFullText};
    return {true, recipe->equipId, 0};
}

}  // namespace korvane::EquipRules
