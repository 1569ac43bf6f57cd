// The player's power, the figure of the heads-up display, the player's card, the arena's and the legion's lists
// and the power ranking. The server owns it and counts what the player fields, with the client's per-tank
// rules: every tank at the base and on the march counts with its base, technology-and-skill and tank-part
// power; the strongest troop those tanks make (six positions of as many tanks as the leadership, level and
// prosperity allow) adds the equipment worn at its positions and the general that adds most to it. A level,
// a building, a technology, a production, a piece of equipment, a part or a general that changes the figure
// pushes it at the end of its turn (S2C_MAX_POWER_CHANGED).
#include <algorithm>
#include <cmath>
#include <map>

#include "testserver/GameState.h"

namespace testserver {
namespace {

using nlohmann::json;

struct Bonus {
    double atk = 0, hp = 0, hit = 0, dodge = 0, crit = 0, deCrit = 0, spear = 0, armor = 0;
};

double typeFactor(int type) {
    switch (type) {
        case 2: return 3.2;
        case 3: return 2.1;
        case 4: return 6.7;
        default: return 1;
    }
}

const json* tankRow(int tank) { return GameData::instance().row("TankPropertyConfig", "id", tank); }

double basePower(const json& t) {
    const double f = typeFactor(static_cast<int>(num(t, "type")));
    return realNum(t, "atk") * 0.5 * f + realNum(t, "maxHp") * 0.1 +
           (realNum(t, "hitRate") + realNum(t, "dodgeRate") + realNum(t, "critRate") + realNum(t, "deCritRate")) * 100 +
           (realNum(t, "spear") + realNum(t, "armor")) * 10;
}

double bonusPower(const json& t, const Bonus& b) {
    const double f = typeFactor(static_cast<int>(num(t, "type")));
    return realNum(t, "atk") * b.atk * 0.5 * f + realNum(t, "maxHp") * b.hp * 0.1 +
           (b.hit + b.dodge + b.crit + b.deCrit) * 100 + (b.spear + b.armor) * 10;
}

int techOf(const PlayerState& s, int id) {
    for (const TechState& t : s.techs)
        if (t.id == id) return t.level;
    return 0;
}

int skillOf(const PlayerState& s, int id) {
    const auto it = s.commander.skills.find(id);
    return it == s.commander.skills.end() ? 0 : it->second;
}

double legionTechOf(const PlayerState& s, int id) {
    if (!s.legion.full.is_object() || !s.legion.full.contains("detail")) return 0;
    const json& d = s.legion.full["detail"];
    if (!d.is_object() || !d.contains("techs") || !d["techs"].is_array()) return 0;
    for (const json& t : d["techs"])
        if (num(t, "techId") == id) return 0.01 * static_cast<double>(num(t, "level"));
    return 0;
}

Bonus techSkill(const PlayerState& s, int type) {
    // By tank type 1 to 4: attack and life technologies, attack and life skills.
    static constexpr int kAtkTech[4] = {6, 3, 9, 12}, kHpTech[4] = {5, 2, 8, 11};
    static constexpr int kAtkSkill[4] = {8, 6, 10, 12}, kHpSkill[4] = {7, 5, 9, 11};
    Bonus b;
    if (type < 1 || type > 4) return b;
    const int i = type - 1;
    b.atk = techOf(s, kAtkTech[i]) * 0.05 + skillOf(s, kAtkSkill[i]) * 0.01;
    b.hp = techOf(s, kHpTech[i]) * 0.05 + skillOf(s, kHpSkill[i]) * 0.01;
    b.hit = skillOf(s, 1) * 0.01 + legionTechOf(s, 2);
    b.dodge = skillOf(s, 2) * 0.01 + legionTechOf(s, 3);
    b.crit = skillOf(s, 3) * 0.01 + legionTechOf(s, 4);
    b.deCrit = skillOf(s, 4) * 0.01 + legionTechOf(s, 5);
    return b;
}

Bonus equipAt(const PlayerState& s, int position) {
    Bonus b;
    for (const EquipState& e : s.equips) {
        if (e.position != position) continue;
        const json* row = GameData::instance().row("equipsDataConfig", "id", e.id);
        if (!row) continue;
        const double l = e.level;
        auto grow = [&](const char* base, const char* factor) {
            return (realNum(*row, base) + realNum(*row, factor) * l) / 100;
        };
        switch (num(*row, "equipBuffType")) {
            case 1: b.crit += grow("cri", "CRIGrow"); break;
            case 2: b.hp += grow("baselife", "lifefactor"); break;
            case 3: b.atk += grow("baseattack", "attackfactor"); break;
            case 4: b.hit += grow("hit", "HITGrow"); break;
            case 5: b.dodge += grow("dod", "DODGrow"); break;
            case 6: b.deCrit += grow("deCri", "DeCriGrow"); break;
            default: break;
        }
    }
    return b;
}

Bonus partsOf(const PlayerState& s, int type) {
    Bonus b;
    for (const PartsState::Part& p : s.parts.parts) {
        if (p.position <= 0) continue;
        const json* row = GameData::instance().row("PartsConfig", "id", p.staticId);
        if (!row || num(*row, "tankType") != type) continue;
        auto stat = [&](const std::string& name) {
            return realNum(*row, (name + "Base").c_str()) + p.level * realNum(*row, (name + "Reinforce").c_str()) +
                   p.star * realNum(*row, (name + "Transform").c_str());
        };
        const auto kind = num(*row, "part");
        if (kind == 1 || kind == 5 || kind == 7) b.hp += stat("hp");
        if (kind == 2 || kind == 6 || kind == 7) b.atk += stat("atk");
        if (kind == 3 || kind == 5 || kind == 8) b.armor += stat("armor");
        if (kind == 4 || kind == 6 || kind == 8) b.spear += stat("spear");
    }
    return b;
}

Bonus generalOf(int staticId) {
    Bonus b;
    const json* row = GameData::instance().row("GeneralConfig", "id", staticId);
    if (!row || !row->contains("property") || !(*row)["property"].is_string()) return b;
    const std::string text = (*row)["property"].get<std::string>();
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t bar = std::min(text.find('|', at), text.size());
        try {
            if (const json* p = GameData::instance().row("GeneralProperty", "id",
                                                         std::stoll(text.substr(at, bar - at)))) {
                const std::string kind = p->value("propertyType", "");
                const double v = realNum(*p, "propertyValue");
                if (kind == "Atk") b.atk += v;
                else if (kind == "MaxHP") b.hp += v;
                else if (kind == "HitRate") b.hit += v;
                else if (kind == "DodgeRate") b.dodge += v;
                else if (kind == "CritRate") b.crit += v;
                else if (kind == "DefRate") b.deCrit += v;
            }
        } catch (const std::exception&) {}
        at = bar + 1;
    }
    return b;
}

std::int64_t tanksPerSlot(const PlayerState& s) {
    static constexpr int kProsperity[11] = {0, 5, 10, 15, 25, 35, 45, 60, 75, 90, 110};
    const double l = s.commander.leadershipLevel, v = s.level;
    const auto p = std::clamp(s.commander.curProsperity / 600, 0, 10);
    return static_cast<std::int64_t>(std::ceil(1.677 * l + 0.047 * l * l) + std::ceil(3.54 + 0.73 * v + 0.1 * v * v)) +
           kProsperity[p];
}

// Every tank the player fields: at the base and in the troops on the march.
std::map<int, std::int64_t> fielded(const PlayerState& s) {
    std::map<int, std::int64_t> pool;
    for (const auto& [tank, count] : s.army.tanksAtBase)
        if (count > 0) pool[tank] += count;
    for (const json& troop : s.army.movingTroops)
        if (troop.contains("units") && troop["units"].is_array())
            for (const json& u : troop["units"])
                if (u.contains("tankInfo"))
                    pool[static_cast<int>(num(u["tankInfo"], "id"))] += num(u["tankInfo"], "count");
    return pool;
}

}  // namespace

std::int64_t playerPower(const PlayerState& s) {
    const auto pool = fielded(s);
    double total = 0;
    struct Candidate {
        int tank, position;
        double power;
    };
    std::vector<Candidate> candidates;
    std::map<int, std::int64_t> available;
    for (const auto& [tank, count] : pool) {
        const json* row = tankRow(tank);
        if (!row || count <= 0) continue;
        const int type = static_cast<int>(num(*row, "type"));
        const double each = basePower(*row) + bonusPower(*row, techSkill(s, type)) + bonusPower(*row, partsOf(s, type));
        total += each * static_cast<double>(count);
        available[tank] = count;
        for (int p = 1; p <= 6; ++p) candidates.push_back({tank, p, each + bonusPower(*row, equipAt(s, p))});
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.power != b.power ? a.power > b.power : a.position < b.position;
    });
    // The strongest troop: position by position, the stack of most power the tanks left allow.
    const std::int64_t n = tanksPerSlot(s);
    bool filled[7] = {};
    std::vector<std::pair<const Candidate*, std::int64_t>> troop;
    for (;;) {
        const Candidate* best = nullptr;
        std::int64_t bestUsable = 0;
        double bestValue = 0;
        for (const Candidate& c : candidates) {
            if (filled[c.position]) continue;
            const std::int64_t usable = std::min(available[c.tank], n);
            if (c.power * static_cast<double>(usable) > bestValue) {
                best = &c;
                bestUsable = usable;
                bestValue = c.power * static_cast<double>(usable);
            }
        }
        if (!best) break;
        filled[best->position] = true;
        available[best->tank] = std::max<std::int64_t>(0, available[best->tank] - bestUsable);
        troop.emplace_back(best, bestUsable);
        if (troop.size() == 6) break;
    }
    double generalBest = 0;
    for (const GeneralCardState& card : s.generalCards) {
        const Bonus g = generalOf(card.staticId);
        double sum = 0;
        for (const auto& [c, count] : troop) sum += bonusPower(*tankRow(c->tank), g) * static_cast<double>(count);
        generalBest = std::max(generalBest, sum);
    }
    for (const auto& [c, count] : troop)
        total += bonusPower(*tankRow(c->tank), equipAt(s, c->position)) * static_cast<double>(count);
    return static_cast<std::int64_t>(std::floor(total + generalBest));
}

void settlePower(Turn& t) {
    LegionState& l = t.state.legion;
    if (!l.powerTold) return;  // a record's own figure until the server seeded its own
    const std::int64_t power = playerPower(t.state);
    if (power == l.maxPower) return;
    l.maxPower = power;
    // The own row of the legion's member list shows the same figure.
    if (l.full.is_object() && l.full.contains("detail") && l.full["detail"].is_object() &&
        l.full["detail"].contains("members") && l.full["detail"]["members"].is_array())
        for (json& m : l.full["detail"]["members"])
            if (num(m, "playerId") == t.state.army.cid) m["playerPower"] = std::to_string(power);
    t.send("S2C_MAX_POWER_CHANGED", {{"value", power}});
}

void registerPower(AreaHandlers& table) {
    // A new account's first record carries the server's figure, not the scenario's.
    table.onSeed([](PlayerState& s, json& record) {
        s.legion.powerTold = true;
        s.legion.maxPower = -1;
        Turn silent{s, 0};
        settlePower(silent);
        record["maxPower"] = s.legion.maxPower;
    });
    // From the first enter-game on (also of a state kept from before) the figure is the server's and told.
    table.onEnterGame([](Turn& t) {
        t.state.legion.powerTold = true;
        settlePower(t);
    });
    table.onSettle(settlePower);
}

}  // namespace testserver
