/*
 * Turns reward descriptions into changes of the player's state and the messages that tell the
 * client about them. rewardsOfMail reads the JSON form and rewardsOfText the compact text form;
 * both yield a list of Reward, which grantRewards applies entry by entry through the Turn. Changes
 * go into t.state first and are then sent, so a message carries the new value. Room for equipment
 * is not tested while granting, so a caller that must respect the limit asks equipmentPieces and
 * equipmentFits beforehand. CoreState moves the basic balances between the enter-game JSON and
 * typed fields.
 */
#include "testserver/Rewards.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "engine/core/Log.h"

namespace testserver {
namespace {

constexpr int kSkillBook = 9104;

using nlohmann::json;
using Kind = Reward::Kind;

std::string lowerRewards(std::string s) {
    // std::tolower is undefined for negative values other than EOF, so each byte is taken as
    // unsigned char first.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

CoreState CoreState::fromEnterGame(const json& c) {
    CoreState s;
    s.iron = num(c, "ironres");
    s.copper = num(c, "copperres");
    s.oil = num(c, "oilres");
    s.si = num(c, "sires");
    s.diamond = num(c, "diamondres");
    s.gold1 = num(c, "gold1");
    s.gold2 = num(c, "gold2");
    // A level below 1 is raised to 1; levels count from 1, and gainExperience uses level - 1 as a
    // table index.
    s.level = std::max(1, static_cast<int>(num(c, "lv")));
    s.exp = num(c, "exp");
    s.silver = num(c, "silver");
    s.rankLv = static_cast<int>(num(c, "rankLv"));
    return s;
}

// Writes back the same keys that fromEnterGame reads and leaves the other keys of c as they are.
void CoreState::applyTo(json& c) const {
    c["ironres"] = iron;
    c["copperres"] = copper;
    c["oilres"] = oil;
    c["sires"] = si;
    c["diamondres"] = diamond;
    c["gold1"] = gold1;
    c["gold2"] = gold2;
    c["lv"] = level;
    c["exp"] = exp;
    c["silver"] = silver;
    c["rankLv"] = rankLv;
}

// Collects the plain amounts first and then the item list, so {"gold": 50, "items": [{"type": 1,
// "id": 7, "num": 3}]} gives Gold 50 followed by three of item 7. Amounts of zero or less add
// nothing, and a value that is not an object gives an empty list.
std::vector<Reward> rewardsOfMail(const json& reward) {
    std::vector<Reward> out;
    if (!reward.is_object()) return out;
    if (const auto n = num(reward, "experience"); n > 0) out.push_back({Kind::Exp, 0, n});
    if (const auto n = num(reward, "silver"); n > 0) out.push_back({Kind::Silver, 0, n});
    if (const auto n = num(reward, "gold"); n > 0) out.push_back({Kind::Gold, 0, n});
    if (const auto n = num(reward, "energy"); n > 0) out.push_back({Kind::Energy, 0, n});
    // The client's reward item kinds: 1 item, 2 gold, 3 silver, 5 rank experience, 6 tank, 7 skill points, 8 to
    // 12 the resources, 13 equipment, 14 part, 15 general.
    static const std::map<std::int64_t, Kind> kinds{
        {1, Kind::Item},       {2, Kind::Gold},    {3, Kind::Silver}, {5, Kind::Prestige}, {6, Kind::Tank},
        {7, Kind::SkillPoint}, {8, Kind::Diamond}, {9, Kind::Oil},    {10, Kind::Copper},  {11, Kind::Iron},
        {12, Kind::Si},        {13, Kind::Equip},  {14, Kind::Part},  {15, Kind::General}};
    // The contains test must come first: reward is const, and operator[] on a const json may not
    // be used with a missing key.
    if (reward.contains("items") && reward["items"].is_array())
        for (const json& item : reward["items"]) {
            const std::int64_t type = num(item, "type"), count = num(item, "num");
            const auto kind = kinds.find(type);
            // A type without an entry, such as 4, drops only that item; the rest of the list is
            // still read.
            if (kind == kinds.end()) {
                engine::log().info("testserver: reward kind {} is not kept; skipped", type);
                continue;
            }
            if (count > 0) out.push_back({kind->second, static_cast<int>(num(item, "id")), count});
        }
    return out;
}

// Entries are separated by commas and fields by colons: "item:7:3,gold:50" gives three of item 7
// and 50 gold. Kinds in withId need an id and a count, kinds in plain only a count, so "gold:1:50"
// matches neither and is skipped. Case is ignored, but spaces are not trimmed. Zero and negative
// counts pass through here and are dropped by grantRewards.
std::vector<Reward> rewardsOfText(const std::string& text) {
    static const std::map<std::string, Kind> withId{{"item", Kind::Item},
                                                    {"equip", Kind::Equip},
                                                    {"tank", Kind::Tank},
                                                    {"part", Kind::Part},
                                                    {"general", Kind::General}};
    static const std::map<std::string, Kind> plain{{"gold", Kind::Gold},     {"exp", Kind::Exp},
                                                   {"energy", Kind::Energy}, {"iron", Kind::Iron},
                                                   {"copper", Kind::Copper}, {"oil", Kind::Oil},
                                                   {"si", Kind::Si},         {"diamond", Kind::Diamond},
                                                   {"silver", Kind::Silver}, {"prestigeexp", Kind::Prestige}};
    std::vector<Reward> out;
    std::stringstream entries(text);
    for (std::string entry; std::getline(entries, entry, ',');) {
        if (entry.empty()) continue;
        std::vector<std::string> parts;
        std::stringstream ps(entry);
        for (std::string p; std::getline(ps, p, ':');) parts.push_back(p);
        // std::stoi and std::stoll throw when no number can be read or it is out of range. The
        // empty handler lets such an entry fall through to the warning below, so one bad entry
        // does not lose the others.
        try {
            const std::string kind = parts.empty() ? std::string() : lowerRewards(parts[0]);
            if (parts.size() == 3 && withId.contains(kind)) {
                out.push_back({withId.at(kind), std::stoi(parts[1]), std::stoll(parts[2])});
                continue;
            }
            if (parts.size() == 2 && plain.contains(kind)) {
                out.push_back({plain.at(kind), 0, std::stoll(parts[1])});
                continue;
            }
        } catch (const std::exception&) {}
        engine::log().warn("testserver: reward entry \"{}\" is not understood; skipped", entry);
    }
    return out;
}

// A negative count adds nothing, so it cannot offset the pieces of another entry: counts 2, 3 and
// -1 give 5.
std::int64_t equipmentPieces(const std::vector<Reward>& rewards) {
    std::int64_t n = 0;
    for (const Reward& r : rewards)
        if (r.kind == Kind::Equip) n += std::max<std::int64_t>(0, r.count);
    return n;
}

// With 48 pieces held and a limit of 50, 2 more fit and 3 do not. Rewards without equipment fit
// even when the player is already over the limit.
bool equipmentFits(const PlayerState& s, std::int64_t pieces) {
    return pieces <= 0 || static_cast<std::int64_t>(s.equips.size()) + pieces <= s.maxEquipCount;
}

// s.exp holds progress within the current level, not a lifetime total. At level 3 with 80
// experience and a need of 100, a gain of 50 makes 130, which becomes level 4 with 30 left. One
// gain can pass several levels, and each sends its own S2C_LEVELUP before the final experience
// value.
void gainExperience(Turn& t, std::int64_t exp) {
    PlayerState& s = t.state;
    s.exp += exp;
    const json& levels = GameData::instance().rows("levelConfigs");
    // The cap is the smaller of the number of level rows and the maxLv of openLv row 1. At the cap
    // experience still adds up, but the level stays.
    std::int64_t cap = static_cast<std::int64_t>(levels.size());
    for (const json& r : GameData::instance().rows("openLv"))
        if (num(r, "id") == 1) cap = std::min(cap, num(r, "maxLv"));
    while (s.level < cap && static_cast<std::size_t>(s.level) <= levels.size()) {
        const std::int64_t need = num(levels[static_cast<std::size_t>(s.level - 1)], "experience");
        // A need of zero or less ends the climb; otherwise such a row would give a level for
        // nothing.
        if (need <= 0 || s.exp < need) break;
        s.exp -= need;
        ++s.level;
        t.send("S2C_LEVELUP", {{"value", s.level}});
    }
    t.send("S2C_EXPERIENCE_CHANGE", {{"value", s.exp}});
}

void sendResources(Turn& t) {
    const PlayerState& s = t.state;
    // The array has no keys, so the order of the five values is part of the message. All are sent
    // even if just one changed.
    t.send("S2C_RESOURCE_CHANGED", {{"values", {s.iron, s.copper, s.oil, s.si, s.diamond}}});
}

// Takes from gold1 first and the rest from gold2: a price of 30 with gold1 at 20 and gold2 at 50
// leaves 0 and 40. The caller must make sure beforehand that both together cover the price, since
// nothing here tests it. Only a balance that changed is sent.
void spendGold(Turn& t, std::int64_t price) {
    PlayerState& s = t.state;
    const std::int64_t fromFirst = std::min(price, s.gold1);
    if (fromFirst > 0) {
        s.gold1 -= fromFirst;
        t.send("S2C_GOLD1_CHANGE", {{"value", s.gold1}});
    }
    if (price > fromFirst) {
        s.gold2 -= price - fromFirst;
        t.send("S2C_GOLD2_CHANGE", {{"value", s.gold2}});
    }
    s.sales.goldSpent += price;  // the spending goals count every gold paid
}

namespace {

void rewardItems(Turn& t, const Reward& r) {
    PlayerState& s = t.state;
    // The commander's skills are raised with skill books: a skill point is one book.
    const int id = r.kind == Kind::SkillPoint ? kSkillBook : r.id;
    s.setItemCount(id, s.itemCount(id) + r.count);
    // The value sent is the new total, not the amount gained.
    t.send("S2C_ITEM_NUM_CHANGE", {{"id", id}, {"value", s.itemCount(id)}, {"showFlyingReminder", true}});
}

// Rewarded kinds that name a row get it checked first: a missing row is logged and its reward skipped.
void rewardEquipPieces(Turn& t, const Reward& r) {
    PlayerState& s = t.state;
    if (!GameData::instance().row("equipsDataConfig", "id", r.id)) {
        engine::log().warn("testserver: no equipment {}; its reward is skipped", r.id);
        return;
    }
    for (std::int64_t i = 0; i < r.count; ++i) {
        int top = 0;
        // The highest instance id is searched again for every piece because the piece just added
        // raises it: with ids 4 and 9 held, two new pieces get 10 and 11.
        for (const EquipState& e : s.equips) top = std::max(top, e.instId);
        s.equips.push_back({r.id, top + 1, 1, 0, 0, 0, 0});
        t.send("S2C_EQUIP_ADD", {{"id", r.id}, {"instId", top + 1}, {"level", 1}, {"star", 0}});
    }
}

// Tanks are kept as one count per id instead of single instances, so a reward adds to the existing
// entry or starts one at 0.
void rewardTanks(Turn& t, const Reward& r) {
    PlayerState& s = t.state;
    if (!GameData::instance().row("TankPropertyConfig", "id", r.id)) {
        engine::log().warn("testserver: no tank {}; its reward is skipped", r.id);
        return;
    }
    auto& base = s.army.tanksAtBase;
    auto it = std::find_if(base.begin(), base.end(), [&](const auto& e) { return e.first == r.id; });
    // insert returns the position of the new entry, which keeps it usable below even if the
    // container had to move its elements.
    if (it == base.end()) it = base.insert(base.end(), {r.id, 0});
    it->second += r.count;
    // This message carries the total and the reminder after it the gain: 5 tanks plus 3 sends 8
    // here and 3 there.
    t.send("S2C_BASE_TANK_COUNT_CHANGED", {{"id", r.id}, {"value", it->second}});
    // Like a rewarded item's flying reminder: the gain pop-ups show the tanks gained (direction 0).
    t.send("S2C_SHOW_TANK_COUNT_REMINDER", {{"values", {r.id, r.count, 0}}});
}

void rewardParts(Turn& t, const Reward& r) {
    PlayerState& s = t.state;
    if (!GameData::instance().row("PartsConfig", "id", r.id)) {
        engine::log().warn("testserver: no tank part {}; its reward is skipped", r.id);
        return;
    }
    for (std::int64_t i = 0; i < r.count; ++i) {
        // Every part is an instance of its own, numbered from the counter in the state, which must
        // advance with each one.
        s.parts.parts.push_back({s.parts.nextInstId++, r.id, 0, 0, 0});
        t.send("S2C_SPAREPART_ADDED", s.parts.parts.back().toJson());
    }
}

void rewardGeneralCards(Turn& t, const Reward& r) {
    PlayerState& s = t.state;
    const json* general = GameData::instance().row("GeneralConfig", "id", r.id);
    if (!general) {
        engine::log().warn("testserver: no general {}; its reward is skipped", r.id);
        return;
    }
    for (std::int64_t i = 0; i < r.count; ++i) {
        GeneralCardState card;
        card.staticId = r.id;
        card.instId = s.nextGeneralCardInstId++;
        // The starting level comes from the general's configuration row and is at least 1.
        card.level = std::max(1, static_cast<int>(num(*general, "level")));
        card.usage = 0;
        s.generalCards.push_back(card);
        t.send("S2C_GENERAL_CARD_ADD", card.toJson());
    }
}

}  // namespace

// Applies the entries in list order. Gold, energy and resources change at once but are reported
// after the loop, so ten gold entries cause one message. Silver, prestige and the kinds with their
// own helper send theirs as they are handled.
void grantRewards(Turn& t, const std::vector<Reward>& rewards) {
    PlayerState& s = t.state;
    bool gold = false, energy = false, resources = false;
    // Experience is summed and granted once after the loop, so level-ups follow the messages sent
    // inside it.
    std::int64_t exp = 0;
    for (const Reward& r : rewards) {
        if (r.count <= 0) continue;
        switch (r.kind) {
            case Kind::Item:
            case Kind::SkillPoint: rewardItems(t, r); break;
            // Rewarded gold goes to gold2, which spendGold touches only once gold1 is used up.
            case Kind::Gold: s.gold2 += r.count, gold = true; break;
            case Kind::Exp: exp += r.count; break;
            case Kind::Silver:
                s.silver += r.count;
                t.send("S2C_SILVER_CHANGE", {{"value", s.silver}});
                break;
            case Kind::Prestige:
                s.commander.rankExp += static_cast<int>(r.count);
                // Carries the new total and then the amount gained.
                t.send("S2C_RANK_EXPERIENCE_CHANGE", {{"values", {s.commander.rankExp, r.count}}});
                break;
            case Kind::Energy: s.army.energy += static_cast<int>(r.count), energy = true; break;
            case Kind::Iron: s.iron += r.count, resources = true; break;
            case Kind::Copper: s.copper += r.count, resources = true; break;
            case Kind::Oil: s.oil += r.count, resources = true; break;
            case Kind::Si: s.si += r.count, resources = true; break;
            case Kind::Diamond: s.diamond += r.count, resources = true; break;
            case Kind::Equip: rewardEquipPieces(t, r); break;
            case Kind::Tank: rewardTanks(t, r); break;
            case Kind::Part: rewardParts(t, r); break;
            case Kind::General: rewardGeneralCards(t, r); break;
        }
    }
    if (gold) t.send("S2C_GOLD2_CHANGE", {{"value", s.gold2}});
    if (exp > 0) gainExperience(t, exp);
    if (energy) t.send("S2C_ENERGY_CHANGE", {{"value", s.army.energy}});
    if (resources) sendResources(t);
}

}  // namespace testserver
