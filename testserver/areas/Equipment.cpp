// Equipment: dressing and taking off items, the server's own choice for a position (auto-dress), shards
// combined into an item, sales, more room, strengthening and the draws, and the warning when items coming in
// leave the storage full or nearly so. A dress on a slot that holds an item of
// the same buff type takes that item off first; every move is told with the undress and dress messages the
// client applies. Strengthening eats the fodder (removals first) before it tells the new level.
#include <algorithm>
#include <charconv>
#include <map>
#include <string>

#include "engine/core/Log.h"
#include "testserver/GameState.h"
#include "testserver/Rewards.h"

namespace testserver {
namespace {

using nlohmann::json;

constexpr int kPositions = 6;
constexpr int kShardType = 11;

// The record's field of a draw box's last draw (box 0 to 2: green, blue, purple).
std::string drawTimeKey(int box) { return "lastEquipBox" + std::to_string(box + 1) + "DrawTime"; }

// Rows of one of the client's sample tables by their key.
std::map<int, json> table(const std::string& name, const char* key) {
    std::map<int, json> rows;
    for (const json& row : GameData::instance().rows(name)) rows[static_cast<int>(tableNumber(row, key))] = row;
    return rows;
}

const json* equipRow(int staticId) {
    static const auto rows = table("equipsDataConfig", "id");
    const auto it = rows.find(staticId);
    return it == rows.end() ? nullptr : &it->second;
}

const json* itemRow(int itemId) {
    static const auto rows = table("ItemConfig", "Id");
    const auto it = rows.find(itemId);
    return it == rows.end() ? nullptr : &it->second;
}

int buffType(const EquipState& e) {
    const json* row = equipRow(e.id);
    return row ? static_cast<int>(tableNumber(*row, "equipBuffType")) : 0;
}

int quality(const EquipState& e) {
    const json* row = equipRow(e.id);
    return row ? static_cast<int>(tableNumber(*row, "ColorLvl")) : 0;
}

std::vector<int> ints(const json& body) {
    std::vector<int> out;
    if (body.is_object() && body.contains("values") && body["values"].is_array())
        for (const json& v : body["values"])
            if (v.is_number_integer()) out.push_back(v.get<int>());
    return out;
}

std::optional<int> intValueEquipment(const json& body) {
    if (!body.is_object() || !body.contains("value") || !body["value"].is_number_integer()) return std::nullopt;
    return body["value"].get<int>();
}

void undress(Turn& t, EquipState& e) {
    const int from = e.position;
    e.position = 0;
    t.send("S2C_POSITION_UNDRESSED_EQUIP", {{"values", {from, e.instId}}});
}

// Puts the item on the position: what that slot wore comes off first, and so does the item's old place.
void dress(Turn& t, EquipState& item, int position) {
    const int type = buffType(item);
    for (EquipState& other : t.state.equips)
        if (other.instId != item.instId && other.position == position && buffType(other) == type) undress(t, other);
    if (item.position != 0 && item.position != position) undress(t, item);
    item.position = position;
    t.send("S2C_POSITION_DRESSED_EQUIP", {{"values", {position, item.instId}}});
}

bool dressable(const EquipState& e) {
    const int type = buffType(e);
    return type >= 1 && type <= kPositions;
}

struct Recipe {
    int equipId = 0;
    int need = 0;
};
std::optional<Recipe> recipeOf(const json& row) {
    const auto it = row.find("prop1");
    if (it == row.end() || !it->is_string()) return std::nullopt;
    const std::string& s = it->get_ref<const std::string&>();
    const auto colon = s.find(':');
    if (colon == std::string::npos) return std::nullopt;
    Recipe r;
    const char* end = s.data() + s.size();
    const auto a = std::from_chars(s.data(), s.data() + colon, r.equipId);
    const auto b = std::from_chars(s.data() + colon + 1, end, r.need);
    if (a.ec != std::errc() || a.ptr != s.data() + colon || b.ec != std::errc() || b.ptr != end || r.need <= 0)
        return std::nullopt;
    return r;
}

std::vector<int> foodIds(const json& body) {
    std::vector<int> out;
    if (body.is_object() && body.contains("foodItems") && body["foodItems"].is_array())
        for (const json& f : body["foodItems"]) out.push_back(static_cast<int>(tableNumber(f, "equipInstId")));
    return out;
}

void removeEquip(Turn& t, int instId) {
    auto& list = t.state.equips;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const EquipState& e) { return e.instId == instId; }),
               list.end());
    t.send("S2C_EQUIP_REMOVE", {{"value", instId}});
}

constexpr int kExpCard = 99;
constexpr int kCapacityCeiling = 500, kExpandGold = 50, kExpandRoom = 10;
// With this many places or fewer left, a turn that brought items in warns that the storage is nearly full.
constexpr int kAlmostFullRoom = 5;

// After a turn that brought items into the storage (a draw, a shard combine, a reward), the warning of a full or
// nearly full storage with the number of items held, once per turn.
void settleStorageRoom(Turn& t) {
    const bool added = std::any_of(t.out.begin(), t.out.end(),
                                   [](const ScenarioMessage& m) { return m.message == "S2C_EQUIP_ADD"; });
    if (!added) return;
    const int held = static_cast<int>(t.state.equips.size());
    const int room = t.state.maxEquipCount - held;
    if (room <= 0) t.send("S2C_EQUIP_FULL", {{"value", held}});
    else if (room <= kAlmostFullRoom) t.send("S2C_EQUIP_ALMOST_FULL", {{"value", held}});
}
constexpr const char* kColours[] = {"White", "Green", "Blue", "Purple", "Orange", "Red", "Black", "Diamond"};

// The equipsExpConfig field of a quality at a level; 0 without a row.
int expField(int q, int level, const char* suffix) {
    static const auto rows = table("equipsExpConfig", "equiplevel");
    const auto it = rows.find(level);
    if (q < 1 || q > 8 || it == rows.end()) return 0;
    return static_cast<int>(tableNumber(it->second, (std::string(kColours[q - 1]) + suffix).c_str()));
}

int levelCap() {
    static const auto rows = table("openLv", "id");
    const auto it = rows.find(3);
    return it == rows.end() ? 0 : static_cast<int>(tableNumber(it->second, "maxLv"));
}

int fodderExp(const EquipState& e) {
    const json* row = equipRow(e.id);
    if (!row) return 0;
    if (tableNumber(*row, "equipBuffType") == kExpCard) return static_cast<int>(tableNumber(*row, "EquipsExpGrow"));
    return expField(quality(e), e.level, "EquipEatedExp");
}

struct DrawBox {
    std::int64_t intervalMs;
    std::int64_t price;
    int lowest, highest;  // qualities drawn
};
constexpr DrawBox kBoxes[3] = {{14400000, 5, 1, 2}, {86400000, 60, 2, 3}, {172800000, 120, 3, 4}};

// The equipment a box gives: kinds of its qualities, experience cards included, taken in turn by instance id.
int drawnKind(const DrawBox& box, int instId) {
    static const auto rows = table("equipsDataConfig", "id");
    std::vector<int> pool;
    for (const auto& [id, row] : rows) {
        const auto q = tableNumber(row, "ColorLvl");
        if (q >= box.lowest && q <= box.highest) pool.push_back(id);
    }
    return pool.empty() ? 0 : pool[static_cast<std::size_t>(instId) % pool.size()];
}

// Stored items sold for their rows' price in the second currency.
void equipSell(const json& body, Turn& t) {
    const auto ids = foodIds(body);
    for (int id : ids) {
        const EquipState* e = t.state.equip(id);
        if (!e || e->position != 0) {
            t.refuse("C2S_SELL_EQUIP", "not every item is stored");
            return;
        }
    }
    std::int64_t paid = 0;
    for (int id : ids) {
        const json* row = equipRow(t.state.equip(id)->id);
        paid += row ? tableNumber(*row, "sellPrice") : 0;
        removeEquip(t, id);
    }
    if (paid > 0) {
        t.state.gold2 += paid;
        t.send("S2C_GOLD2_CHANGE", {{"value", t.state.gold2}});
    }
}

// More room in the storage, bought with gold up to the ceiling.
void equipBuyRoom(const json&, Turn& t) {
    PlayerState& s = t.state;
    if (s.gold() < kExpandGold || s.maxEquipCount >= kCapacityCeiling) {
        t.refuse("C2S_BUY_EQUIP_MAX_COUNT", "too little gold, or the room is at its ceiling");
        return;
    }
    spendGold(t, kExpandGold);
    s.maxEquipCount = std::min(kCapacityCeiling, s.maxEquipCount + kExpandRoom);
    t.send("S2C_EQUIP_MAX_COUNT_CHANGED", {{"value", s.maxEquipCount}});
}

// An item fed other stored items: their experience raises its level.
void equipStrengthen(const json& body, Turn& t) {
    const int target = static_cast<int>(body.is_object() ? tableNumber(body, "equipInstId") : 0);
    const auto ids = foodIds(body);
    EquipState* item = t.state.equip(target);
    if (!item || ids.empty() || item->level >= levelCap()) {
        t.refuse("C2S_EQUIP_STRENGTHEN", "no such item, nothing to eat, or the item is at the top level");
        return;
    }
    int gained = 0;
    for (int id : ids) {
        const EquipState* e = t.state.equip(id);
        if (!e || e->position != 0 || id == target) {
            t.refuse("C2S_EQUIP_STRENGTHEN", "fodder must be other stored items");
            return;
        }
        gained += fodderExp(*e);
    }
    for (int id : ids) removeEquip(t, id);
    item = t.state.equip(target);
    item->experience += gained;
    const int q = quality(*item);
    for (int need = expField(q, item->level, "EquipExp");
         need > 0 && item->experience >= need && item->level < levelCap();
         need = expField(q, item->level, "EquipExp")) {
        item->experience -= need;
        ++item->level;
    }
    t.send("S2C_EQUIP_LEVEL_EXPERIENCE_CHANGE",
           {{"equipInstId", target}, {"level", item->level}, {"experience", item->experience}});
}

// Items drawn from a box: free once a period has passed, else for gold.
void equipDraw(const json& body, Turn& t) {
    const auto v = ints(body);
    if (v.size() < 2 || v[0] < 1 || v[0] > 3 || !(v[1] == 1 || (v[1] == 9 && v[0] == 3))) {
        t.refuse("C2S_DRAW_EQUIP", "a box 1 to 3 and one draw, or nine of the purple box");
        return;
    }
    PlayerState& s = t.state;
    const DrawBox& box = kBoxes[v[0] - 1];
    const int count = v[1];
    if (static_cast<int>(s.equips.size()) + count > s.maxEquipCount) {
        t.refuse("C2S_DRAW_EQUIP", "the storage is full");
        return;
    }
    std::int64_t& last = s.lastEquipBoxDrawMs[v[0] - 1];
    const std::int64_t periods = count == 1 ? (t.nowMs - last) / box.intervalMs : 0;
    std::int64_t newLast = 0;
    if (periods >= 1) {
        // The green box keeps the periods it piled up (at most five) less the one used now; the other
        // boxes start again from this second.
        if (v[0] == 1) newLast = std::max(last, t.nowMs - 5 * box.intervalMs) + box.intervalMs;
        else newLast = t.nowMs / 1000 * 1000;
        last = newLast;
    } else if (s.gold() < box.price * count) {
        t.refuse("C2S_DRAW_EQUIP", "too little gold");
        return;
    } else {
        spendGold(t, box.price * count);
    }
    json drawn = json::array();
    for (int i = 0; i < count; ++i) {
        int top = 0;
        for (const EquipState& e : s.equips) top = std::max(top, e.instId);
        EquipState made{drawnKind(box, top + 1), top + 1, 1, 0, 0, 0, 0};
        s.equips.push_back(made);
        t.send("S2C_EQUIP_ADD", {{"id", made.id}, {"instId", made.instId}, {"level", 1}, {"star", 0}});
        drawn.push_back({{"id", made.id}, {"instId", made.instId}, {"level", 1}, {"star", 0}});
    }
    json answer = {{"boxQuality", v[0]}, {"newLastDrawTime", newLast}, {"equips", drawn}};
    if (v[0] == 3) {
        s.canGetPurpleEquipCount = std::max(0, s.canGetPurpleEquipCount - count);
        answer["canGetPurpleEquipCount"] = s.canGetPurpleEquipCount;
    }
    t.send("S2C_EQUIP_DRAWED", std::move(answer));
}

void registerStorage(AreaHandlers& table) {
    table.on("C2S_SELL_EQUIP", equipSell);
    table.on("C2S_BUY_EQUIP_MAX_COUNT", equipBuyRoom);
    table.on("C2S_EQUIP_STRENGTHEN", equipStrengthen);
    table.on("C2S_DRAW_EQUIP", equipDraw);
}

}  // namespace

EquipmentState EquipmentState::fromEnterGame(const json& c) {
    EquipmentState s;
    s.maxEquipCount = static_cast<int>(num(c, "maxEquipCount"));
    for (const json& e : recordList(c, "equips", "equips"))
        s.equips.push_back({static_cast<int>(num(e, "id")), static_cast<int>(num(e, "instId")),
                            static_cast<int>(num(e, "level")), static_cast<int>(num(e, "star")),
                            static_cast<int>(num(e, "experience")), static_cast<int>(num(e, "starExp")),
                            static_cast<int>(num(e, "ownerPositionId"))});
    for (int box = 0; box < 3; ++box) s.lastEquipBoxDrawMs[box] = num(c, drawTimeKey(box).c_str());
    s.canGetPurpleEquipCount = static_cast<int>(num(c, "canGetPurpleEquipCount"));
    return s;
}

void EquipmentState::applyTo(json& c) const {
    c["maxEquipCount"] = maxEquipCount;
    json list = json::array();
    for (const EquipState& e : equips)
        list.push_back({{"id", e.id},
                        {"instId", e.instId},
                        {"level", e.level},
                        {"star", e.star},
                        {"experience", e.experience},
                        {"starExp", e.starExp},
                        {"ownerPositionId", e.position}});
    c["equips"] = {{"equips", std::move(list)}};
    for (int box = 0; box < 3; ++box) c[drawTimeKey(box)] = lastEquipBoxDrawMs[box];
    c["canGetPurpleEquipCount"] = canGetPurpleEquipCount;
}

EquipState* EquipmentState::equip(int instId) { return recordWith(equips, &EquipState::instId, instId); }

void registerEquipment(AreaHandlers& table) {
    table.on("C2S_DRESS_EQUIP", [](const json& body, Turn& t) {
        const auto v = ints(body);
        if (v.size() < 2 || v[1] < 1 || v[1] > kPositions) {
            t.refuse("C2S_DRESS_EQUIP", "no item and position 1 to 6");
            return;
        }
        EquipState* item = t.state.equip(v[0]);
        if (!item || !dressable(*item)) {
            t.refuse("C2S_DRESS_EQUIP", "no such item, or one that no slot takes");
            return;
        }
        dress(t, *item, v[1]);
    });
    table.on("C2S_UNDRESS_EQUIP", [](const json& body, Turn& t) {
        const auto id = intValueEquipment(body);
        EquipState* item = id ? t.state.equip(*id) : nullptr;
        if (!item || item->position == 0) {
            t.refuse("C2S_UNDRESS_EQUIP", "no such item worn");
            return;
        }
        undress(t, *item);
    });
    table.on("C2S_AUTO_DRESS_EQUIP_4_TROOP", [](const json& body, Turn& t) {
        const auto position = intValueEquipment(body);
        if (!position || *position < 1 || *position > kPositions) {
            t.refuse("C2S_AUTO_DRESS_EQUIP_4_TROOP", "no position 1 to 6");
            return;
        }
        // Per slot, the best stored item (quality, then level) replaces a worse one or fills the empty slot.
        for (int type = 1; type <= kPositions; ++type) {
            EquipState* best = nullptr;
            EquipState* worn = nullptr;
            for (EquipState& e : t.state.equips) {
                if (buffType(e) != type) continue;
                if (e.position == *position) worn = &e;
                auto key = [](const EquipState& x) { return std::pair(quality(x), x.level); };
                if (e.position == 0 && (!best || key(e) > key(*best))) best = &e;
            }
            if (!best) continue;
            if (worn && std::pair(quality(*worn), worn->level) >= std::pair(quality(*best), best->level)) continue;
            dress(t, *best, *position);
        }
        t.send("S2C_AUTO_DRESS_EQUIP_4_TROOP", {{"value", *position}});
    });
    table.on("C2S_COMBINE_EQUIPMENT", [](const json& body, Turn& t) {
        const auto v = ints(body);
        const json* row = v.empty() ? nullptr : itemRow(v[0]);
        if (!row || tableNumber(*row, "Type") != kShardType) {
            t.refuse("C2S_COMBINE_EQUIPMENT", "not an equipment shard");
            return;
        }
        const auto recipe = recipeOf(*row);
        if (!recipe || !equipRow(recipe->equipId)) {
            t.refuse("C2S_COMBINE_EQUIPMENT", "the shard names no equipment");
            return;
        }
        PlayerState& s = t.state;
        const std::int64_t have = s.itemCount(v[0]);
        if (have < recipe->need) {
            t.refuse("C2S_COMBINE_EQUIPMENT", "too few shards");
            return;
        }
        if (static_cast<int>(s.equips.size()) >= s.maxEquipCount) {
            t.refuse("C2S_COMBINE_EQUIPMENT", "the storage is full");
            return;
        }
        int top = 0;
        for (const EquipState& e : s.equips) top = std::max(top, e.instId);
        EquipState made{recipe->equipId, top + 1, 1, 0, 0, 0, 0};
        s.equips.push_back(made);
        s.setItemCount(v[0], have - recipe->need);
        t.send("S2C_COMBINE_EQUIPMENT_SUCCEEDED", {{"value", recipe->equipId}});
        t.send("S2C_EQUIP_ADD", {{"id", made.id}, {"instId", made.instId}, {"level", made.level}, {"star", made.star}});
        t.send("S2C_ITEM_NUM_CHANGE", {{"id", v[0]}, {"value", have - recipe->need}});
    });
    registerStorage(table);
    table.onSettle(settleStorageRoom);
}

}  // namespace testserver
