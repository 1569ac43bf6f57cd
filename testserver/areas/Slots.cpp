// The daily slot, the 3x3 slot and treasure search. The daily slot spins once a server day for free; a 3x3 spin
// costs 200 gold (tank slot) or 400 (spare-part slot). A spin's three symbols are rows of the machine's table,
// granted when the claim comes, once. A treasure draw uses free draws (1 normal, 3 expert) or gold (15, 45) and
// wins a row of the page's "TreasureConfig" rows for the player's level band; the free draws come back to 3 on
// every server day. The new free-draw count and the gold go out before the draw's result, as the screen reads
// them when the result arrives.
#include <algorithm>
#include <random>
#include <string>

#include "engine/core/Log.h"
#include "testserver/GameState.h"
#include "testserver/Rewards.h"

namespace testserver {
namespace {

using nlohmann::json;

constexpr int kSlotsTankSlot = 1, kSparePartSlot = 2;
constexpr int kDailyFreeDraws = 3;
constexpr int kValuableChance = 20;  // in a hundred

std::mt19937& random() {
    static std::mt19937 r{std::random_device{}()};
    return r;
}

// The rows of a slot table with a reward, by id.
std::vector<const json*> slotRows(const char* table) {
    std::vector<const json*> out;
    for (const json& row : GameData::instance().rows(table))
        if (num(row, "id") > 0 && !rowText(row, "rewardItem").empty()) out.push_back(&row);
    return out;
}

const json* slotRow(const char* table, int id) {
    for (const json* row : slotRows(table))
        if (num(*row, "id") == id) return row;
    return nullptr;
}

std::vector<int> pickThree(const char* table) {
    const auto rows = slotRows(table);
    std::vector<int> out;
    if (rows.empty()) return out;
    std::uniform_int_distribution<std::size_t> pick(0, rows.size() - 1);
    for (int k = 0; k < 3; ++k) out.push_back(static_cast<int>(num(*rows[pick(random())], "id")));
    return out;
}

// The wire form both machines use: values 1, 2, 4 and 6 are read (the day or kind, then the symbols); 3 and 5
// carry each symbol's multiplier, always 1 here.
json result(int first, const std::vector<int>& ids) { return {{"values", {first, ids[0], 1, ids[1], 1, ids[2]}}}; }

// The symbols' rewards; prestige experience is the commander's rank experience.
void grantSymbols(Turn& t, const char* table, const std::vector<int>& ids) {
    std::vector<Reward> rewards;
    for (int id : ids) {
        const json* row = slotRow(table, id);
        if (!row) {
            engine::log().info("testserver: {} has no row {}; nothing granted for it", table, id);
            continue;
        }
        const std::string reward = rowText(*row, "rewardItem");
        if (reward.starts_with("PrestigeExp:")) {
            try {
                const int n = std::stoi(reward.substr(12));
                auto& c = t.state.commander;
                c.rankExp += n;
                t.send("S2C_RANK_EXPERIENCE_CHANGE", {{"values", {c.rankExp, n}}});
            } catch (const std::exception&) {
                engine::log().info("testserver: {} row {}: bad reward '{}'", table, id, reward);
            }
            continue;
        }
        for (const Reward& r : rewardsOfText(reward)) rewards.push_back(r);
    }
    grantRewards(t, rewards);
}

void spinDaily(Turn& t) {
    const char* name = "C2S_SPIN_DAILY_SLOT";
    SlotState& s = t.state.slots;
    const int today = serverDay(t.nowMs);
    if (s.lastSpinDailySlotDay >= today) return t.refuse(name, "spun today already");
    auto ids = pickThree("SlotMachineConfig");
    if (ids.size() != 3) return t.refuse(name, "no slot rows");
    s.lastSpinDailySlotDay = today;
    s.dailyResult = ids;
    t.send("S2C_SPIN_DAILY_SLOT_RESULT", result(today, ids));
}

void claimDaily(Turn& t) {
    SlotState& s = t.state.slots;
    if (s.dailyResult.empty()) return t.refuse("C2S_CLAIM_DAILY_SLOT", "nothing to claim");
    const auto ids = std::move(s.dailyResult);
    s.dailyResult.clear();
    grantSymbols(t, "SlotMachineConfig", ids);
    t.send("S2C_DAILY_SLOT_CLAIMED", {{"value", 1}});
}

const char* slotTable(std::int64_t kind) {
    if (kind == kSlotsTankSlot) return "ActivityTankSlot";
    if (kind == kSparePartSlot) return "ActivitySparePartSlot";
    return nullptr;
}

void spin3x3(const json& body, Turn& t) {
    const char* name = "C2S_SPIN_3X3_SLOT";
    const auto kind = bodyValue(body);
    const char* table = kind ? slotTable(*kind) : nullptr;
    if (!table) return t.refuse(name, "no such slot");
    const int slot = static_cast<int>(*kind);
    const int price = slot == kSlotsTankSlot ? 200 : 400;
    if (t.state.gold() < price) return t.refuse(name, "not enough gold");
    SlotState& s = t.state.slots;
    // A spin whose claim never came is granted before the next one.
    if (const auto it = s.pending.find(slot); it != s.pending.end()) {
        engine::log().info("testserver: slot {}'s last spin was not claimed; granted now", slot);
        const auto ids = it->second;
        s.pending.erase(it);
        grantSymbols(t, table, ids);
    }
    auto ids = pickThree(table);
    if (ids.size() != 3) return t.refuse(name, "no slot rows");
    spendGold(t, price);
    s.pending[slot] = ids;
    t.send("S2C_SPIN_3X3_SLOT", result(slot, ids));
}

void claim3x3(const json& body, Turn& t) {
    const char* name = "C2S_CLAIM_3X3_SLOT";
    const auto kind = bodyValue(body);
    const char* table = kind ? slotTable(*kind) : nullptr;
    if (!table) return t.refuse(name, "no such slot");
    SlotState& s = t.state.slots;
    const auto it = s.pending.find(static_cast<int>(*kind));
    if (it == s.pending.end()) return t.refuse(name, "nothing to claim");
    const auto ids = it->second;
    s.pending.erase(it);
    grantSymbols(t, table, ids);
    t.send("S2C_3X3_SLOT_CLAIMED", {{"value", *kind}});
}

bool inBand(const std::string& band, int level) {
    const auto colon = band.find(':');
    if (colon == std::string::npos) return false;
    try {
        return std::stoi(band.substr(0, colon)) <= level && level <= std::stoi(band.substr(colon + 1));
    } catch (const std::exception&) {
        return false;
    }
}

// Free draws come back on every server day.
void giveBackFreeDraws(Turn& t) {
    SlotState& s = t.state.slots;
    const int today = serverDay(t.nowMs);
    if (s.lastFreeDrawDay == 0) s.lastFreeDrawDay = today;  // the scenario's count is today's
    if (today <= s.lastFreeDrawDay) return;
    s.lastFreeDrawDay = today;
    if (s.freeTreasureDraws >= kDailyFreeDraws) return;
    s.freeTreasureDraws = kDailyFreeDraws;
    t.send("S2C_DRAW_TREASURE_FREE_TIME_CHANGED", {{"value", s.freeTreasureDraws}});
}

void drawTreasure(const json& body, Turn& t) {
    const char* name = "C2S_DRAW_TREASURE_ITEM";
    const auto values = bodyValues(body);
    if (values.size() < 2 || (values[0] != 1 && values[0] != 2) || (values[1] != 0 && values[1] != 1))
        return t.refuse(name, "bad draw");
    const int type = static_cast<int>(values[0]);
    const bool paid = values[1] == 1;
    giveBackFreeDraws(t);
    SlotState& s = t.state.slots;
    const int freeCost = type == 2 ? 3 : 1, goldCost = type == 2 ? 45 : 15;
    if (!paid && s.freeTreasureDraws < freeCost) return t.refuse(name, "not enough free draws");
    if (paid && t.state.gold() < goldCost) return t.refuse(name, "not enough gold");
    std::vector<const json*> ordinary, valuable;
    for (const json& row : GameData::instance().rows("TreasureConfig")) {
        if (num(row, "type") != type || !inBand(rowText(row, "level"), t.state.level)) continue;
        if (num(row, "isValuables") == 1) valuable.push_back(&row);
        else if (num(row, "isValuables") == 0) ordinary.push_back(&row);
    }
    const bool rare = !valuable.empty() &&
                      (ordinary.empty() || std::uniform_int_distribution<int>(1, 100)(random()) <= kValuableChance);
    const auto& pool = rare ? valuable : ordinary;
    if (pool.empty()) return t.refuse(name, "no rows for the level");
    const json& won = *pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random())];
    if (paid) {
        spendGold(t, goldCost);
    } else {
        s.freeTreasureDraws -= freeCost;
    }
    t.send("S2C_DRAW_TREASURE_FREE_TIME_CHANGED", {{"value", s.freeTreasureDraws}});
    grantRewards(t, rewardsOfText(rowText(won, "rewards")));
    t.send("S2C_DRAW_TREASURE_ITEM", {{"value", num(won, "id")}});
}

}  // namespace

SlotState SlotState::fromEnterGame(const json& c) {
    SlotState s;
    s.lastSpinDailySlotDay = static_cast<int>(num(c, "lastSpinDailySlotDay"));
    s.freeTreasureDraws = static_cast<int>(num(c, "freeTreasureDrawTimes"));
    return s;
}

void SlotState::applyTo(json& c) const {
    c["lastSpinDailySlotDay"] = lastSpinDailySlotDay;
    c["freeTreasureDrawTimes"] = freeTreasureDraws;
}

void registerSlots(AreaHandlers& table) {
    table.on("C2S_SPIN_DAILY_SLOT", [](const json&, Turn& t) { spinDaily(t); });
    table.on("C2S_CLAIM_DAILY_SLOT", [](const json&, Turn& t) { claimDaily(t); });
    table.on("C2S_SPIN_3X3_SLOT", spin3x3);
    table.on("C2S_CLAIM_3X3_SLOT", claim3x3);
    table.on("C2S_DRAW_TREASURE_ITEM", drawTreasure);
    table.onEnterGame(giveBackFreeDraws);
}

}  // namespace testserver
