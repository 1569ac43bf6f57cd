// Equipment: dressing and taking off items, the server's own choice for a position (auto-dress), and shards
// combined into an item. A dress on a slot that holds an item of the same buff type takes that item off
// first; every move is told with the undress and dress messages the client applies.
#include <algorithm>
#include <charconv>
#include <map>
#include <string>

#include "engine/core/Log.h"
#include "testserver/GameState.h"

namespace testserver {
namespace {

using nlohmann::json;

constexpr int kPositions = 6;
constexpr int kShardType = 11;

std::int64_t field(const json& row, const char* key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_number() ? it->get<std::int64_t>() : 0;
}

// Rows of one of the client's sample tables by their key.
std::map<int, json> table(const std::string& name, const char* key) {
    std::map<int, json> rows;
    for (const json& row : GameData::instance().rows(name)) rows[static_cast<int>(field(row, key))] = row;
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
    return row ? static_cast<int>(field(*row, "equipBuffType")) : 0;
}

int quality(const EquipState& e) {
    const json* row = equipRow(e.id);
    return row ? static_cast<int>(field(*row, "ColorLvl")) : 0;
}

std::vector<int> ints(const json& body) {
    std::vector<int> out;
    if (body.is_object() && body.contains("values") && body["values"].is_array())
        for (const json& v : body["values"])
            if (v.is_number_integer()) out.push_back(v.get<int>());
    return out;
}

std::optional<int> intValue(const json& body) {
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

}  // namespace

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
        const auto id = intValue(body);
        EquipState* item = id ? t.state.equip(*id) : nullptr;
        if (!item || item->position == 0) {
            t.refuse("C2S_UNDRESS_EQUIP", "no such item worn");
            return;
        }
        undress(t, *item);
    });
    table.on("C2S_AUTO_DRESS_EQUIP_4_TROOP", [](const json& body, Turn& t) {
        const auto position = intValue(body);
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
        if (!row || field(*row, "Type") != kShardType) {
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
}

}  // namespace testserver
