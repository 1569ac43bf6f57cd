// The dominion map: the marches to and from castles (the legion's members, the player's own, the hostile
// troops on the legion's castles), the list of those hostile troops, the castles' NPC attack stages, and the
// base relocations the map offers (the free move token, the relocation item used, or bought and used), each
// to a free tile of a district that suits the player's level.
#include <algorithm>
#include <random>
#include <sstream>

#include "engine/core/Log.h"
#include "testserver/GameState.h"
#include "testserver/Rewards.h"

namespace testserver {
namespace {

using nlohmann::json;

constexpr int kRelocationItem = 9102;
// The dominion map buys the relocation under this shop reference; it costs what the item's gold row asks.
constexpr std::int64_t kRelocationOffer = 406;
constexpr int kDominionOnWay = 1, kDominionOnWayBackBase = 3;  // TroopStatus
constexpr int kAccessible = 1, kUsedUp = 2;                    // FreeMoveBaseStatus
constexpr int kTopEmpire = 2, kDominionLocalEmpire = 3;        // MovingTroopType
constexpr int kSuperCastle = 37;
constexpr int kAttackOver = 2;  // S2C_ATTACK_IS_COMING: any value but 0, 1 and 3 clears the legion's flag
constexpr int kLastReviveRow = 70;
constexpr int kDistrictMargin = 10;  // relocated bases keep this far from their district's edges
// The lowest tile of each district 1 to 9.
constexpr std::pair<int, int> kDistrictOffset[10] = {{0, 0},   {0, 0},   {400, 0},   {0, 400},   {400, 400},
                                                     {200, 0}, {0, 200}, {400, 200}, {200, 400}, {200, 200}};

std::int64_t whole(const json& v) { return num(json{{"v", v}}, "v"); }

const json* castleRow(std::int64_t id) { return GameData::instance().row("castleConfig", "castleId", id); }

const json* castleAtTile(std::int64_t x, std::int64_t y) {
    for (const json& row : GameData::instance().rows("castleConfig"))
        if (num(row, "castleX") == x && num(row, "castleY") == y) return &row;
    return nullptr;
}

int castleIdAt(std::int64_t x, std::int64_t y) {
    const json* row = castleAtTile(x, y);
    return row ? static_cast<int>(num(*row, "castleId")) : 0;
}

std::int64_t legionId(const PlayerState& s) { return s.legion.full.is_object() ? num(s.legion.full, "guildId") : 0; }

// The districts of the player's level row, or of the last row for levels beyond the table; all nine when the
// table has neither.
std::vector<int> suitedDistricts(int level) {
    const json& rows = GameData::instance().rows("playerReviveConfig");
    const json* row = nullptr;
    if (rows.is_array() && level >= 1 && static_cast<std::size_t>(level) <= rows.size())
        row = &rows[static_cast<std::size_t>(level - 1)];
    else if (rows.is_array() && rows.size() >= kLastReviveRow) row = &rows[kLastReviveRow - 1];
    std::vector<int> out;
    if (row && row->contains("scatterAreaID") && (*row)["scatterAreaID"].is_string()) {
        std::stringstream list((*row)["scatterAreaID"].get<std::string>());
        for (std::string id; std::getline(list, id, ',');) {
            const int d = static_cast<int>(whole(id));
            if (d >= 1 && d <= 9) out.push_back(d);
        }
    }
    if (out.empty()) {
        engine::log().warn("testserver: no districts for level {} in playerReviveConfig; any district", level);
        for (int d = 1; d <= 9; ++d) out.push_back(d);
    }
    return out;
}

// The NPC attack stage of a castle whose attacks began at `since`: stage n + 1 follows stage n after the
// castle row's "NpcAttackStage" n + 1 seconds, up to 10; with the time the stage began.
std::pair<int, std::int64_t> attackStage(const json& row, std::int64_t since, std::int64_t now) {
    int stage = 0;
    std::int64_t at = since;
    while (stage < 10) {
        const std::int64_t lasts = num(row, ("NpcAttackStage" + std::to_string(stage + 1)).c_str()) * 1000;
        if (lasts <= 0 || at + lasts > now) break;
        at += lasts;
        ++stage;
    }
    return {stage, at};
}

// Ends what is due. A march that reached its castle turns home, the way back as long as the way there; a march
// home ends; an attack that arrived leaves the list, and with the last one the legion's flag drops. With
// `tell`, the castles whose marches changed are broadcast, so that an open dominion map asks again.
void advanceDominion(Turn& t, bool tell) {
    DominionState& d = t.state.dominion;
    std::vector<int> changed;
    for (auto it = d.marches.begin(); it != d.marches.end();) {
        json& m = *it;
        const std::int64_t end = num(m, "endTime");
        if (end > t.nowMs) {
            ++it;
            continue;
        }
        changed.push_back(castleIdAt(num(m, "targetx"), num(m, "targety")));
        if (num(m, "status") == kDominionOnWay) {
            const std::int64_t took = std::max<std::int64_t>(end - num(m, "startTime"), 1000);
            m["status"] = kDominionOnWayBackBase;
            m["startTime"] = end;
            m["endTime"] = end + took;
            continue;  // the way back may be over too
        }
        it = d.marches.erase(it);
    }
    const bool attacked = !d.incoming.empty();
    std::erase_if(d.incoming, [&](const json& a) {
        if (num(a, "endTime") > t.nowMs) return false;
        changed.push_back(castleIdAt(num(a, "targetx"), num(a, "targety")));
        return true;
    });
    if (attacked && d.incoming.empty() && t.state.legion.full.is_object()) {
        t.state.legion.full["hasAttackComing"] = 0;
        t.send("S2C_ATTACK_IS_COMING", {{"value", kAttackOver}});
    }
    std::erase(changed, 0);
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    if (tell && !changed.empty()) t.send("S2C_BROADCAST_CHANGED_EMPIRE_NODE_IDS", {{"values", changed}});
}

std::optional<std::int64_t> nextEndDominion(const PlayerState& s) {
    std::optional<std::int64_t> due;
    for (const auto* list : {&s.dominion.marches, &s.dominion.incoming})
        for (const json& m : *list) {
            const std::int64_t end = num(m, "endTime");
            if (!due || end < *due) due = end;
        }
    return due;
}

json lineOfAttack(const json& a) {
    return {{"uniqid", num(a, "uniqid")},    {"startx", num(a, "startx")},         {"starty", num(a, "starty")},
            {"targetx", num(a, "targetx")},  {"targety", num(a, "targety")},       {"status", kDominionOnWay},
            {"playerId", num(a, "ownerid")}, {"guildId", num(a, "senderGuildId")}, {"startTime", num(a, "startTime")},
            {"endTime", num(a, "endTime")},  {"name", a.value("senderName", "")}};
}

void troopsOnMapRequest(const json&, Turn& t) {
    advanceDominion(t, false);
    const PlayerState& s = t.state;
    json lines = json::array();
    for (const json& m : s.dominion.marches) lines.push_back(m);
    for (const json& a : s.dominion.incoming) lines.push_back(lineOfAttack(a));
    // The player's own marches on castles, from the army's state.
    for (const json& troop : s.army.movingTroops) {
        const auto status = num(troop, "status");
        const bool marching = status == kDominionOnWay || status == kDominionOnWayBackBase;
        if (!marching || !castleAtTile(num(troop, "targetx"), num(troop, "targety"))) continue;
        lines.push_back({{"uniqid", num(troop, "uniqid")},
                         {"startx", s.army.baseX},
                         {"starty", s.army.baseY},
                         {"targetx", num(troop, "targetx")},
                         {"targety", num(troop, "targety")},
                         {"status", status},
                         {"playerId", s.army.cid},
                         {"guildId", legionId(s)},
                         {"startTime", num(troop, "startTime")},
                         {"endTime", num(troop, "endTime")},
                         {"name", s.army.name}});
    }
    t.send("S2C_EMPIRE_TROOPS_ON_MAP", {{"lines", lines}});
}

void comingAttacksDominionRequest(const json&, Turn& t) {
    advanceDominion(t, false);
    // Outside a legion nothing marches on the player's legion.
    const json troops = legionId(t.state) > 0 ? json(t.state.dominion.incoming) : json::array();
    t.send("S2C_GUILD_COMING_ATTACK_TROOPS", {{"movingTroops", troops}});
}

void freeMoveRequest(const json&, Turn& t) {
    const char* name = "C2S_USE_MOVE_BASE_TOKEN";
    DominionState& d = t.state.dominion;
    if (d.moveToken != kAccessible) return t.refuse(name, "no free move left");
    const auto at = relocationTile(t.state, t.nowMs);
    if (!at) return t.refuse(name, "no free tile in a district of the player's level");
    d.moveToken = kUsedUp;
    moveBase(t, at->first, at->second);
}

// The gold row that sells the relocation under that reference.
const json* relocationOffer(std::int64_t refId) {
    for (const json& row : GameData::instance().rows("shopConfig"))
        if (num(row, "itemId") == kRelocationItem && num(row, "priceType") == 1 &&
            (num(row, "refId") == refId || refId == kRelocationOffer))
            return &row;
    return nullptr;
}

void buyAndUseRequest(const json& body, Turn& t) {
    const char* name = "C2S_BUY_AND_USE_ITEM";
    const auto v = bodyValues(body);
    PlayerState& s = t.state;
    if (buyAndUseSpeedup(v, t)) return;
    if (v.size() < 3) return t.refuse(name, "no shop reference, item and count");
    if (v[1] != kRelocationItem) return t.refuse(name, "only the base relocation and speed-ups are bought and used");
    if (v[2] != 1) return t.refuse(name, "the base moves once per use");
    const json* offer = relocationOffer(v[0]);
    if (!offer) return t.refuse(name, "no gold offer " + std::to_string(v[0]) + " of the relocation");
    if (!s.army.movingTroops.empty()) return t.refuse(name, "troops are on the move");
    const std::int64_t price = num(*offer, "price");
    if (s.gold() < price) return t.refuse(name, "not enough gold");
    const auto at = relocationTile(s, t.nowMs);
    if (!at) return t.refuse(name, "no free tile in a district of the player's level");
    spendGold(t, price);
    moveBase(t, at->first, at->second);
}

// Where a scenario march or attack starts when it names no tile: the base of the player it belongs to.
std::pair<std::int64_t, std::int64_t> startOf(const PlayerState& s, const json& entry, const char* owner) {
    if (entry.contains("startx") && entry.contains("starty")) return {num(entry, "startx"), num(entry, "starty")};
    const std::int64_t id = num(entry, owner);
    if (id != 0 && id == s.army.cid) return {s.army.baseX, s.army.baseY};
    for (const json& p : s.mail.players)
        if (num(p, "playerId") == id && p.contains("x")) return {num(p, "x"), num(p, "y")};
    return {s.army.baseX, s.army.baseY};
}

// The castle a scenario entry marches on ("castleId"), or null with a log line.
const json* targetOf(const json& entry, const char* what) {
    const json* row = castleRow(num(entry, "castleId"));
    if (!row)
        engine::log().warn("testserver: dominion {} on castle {} has no castle row; left out", what,
                           num(entry, "castleId"));
    return row;
}

}  // namespace

std::optional<std::pair<int, int>> relocationTile(const PlayerState& s, std::int64_t nowMs) {
    const std::vector<int> districts = suitedDistricts(s.level);
    std::mt19937 random(static_cast<std::uint32_t>(nowMs ^ s.army.cid));
    std::uniform_int_distribution<std::size_t> district(0, districts.size() - 1);
    std::uniform_int_distribution<int> offset(kDistrictMargin, 199 - kDistrictMargin);
    for (int attempt = 0; attempt < 500; ++attempt) {
        const auto [ox, oy] = kDistrictOffset[districts[district(random)]];
        const int x = ox + offset(random), y = oy + offset(random);
        if (std::pair(x, y) != std::pair(s.army.baseX, s.army.baseY) && baseTileFree(s, x, y)) return std::pair(x, y);
    }
    return std::nullopt;
}

void dominionNodeDetail(Turn& t, int castleId, json& detail) {
    advanceDominion(t, false);
    const DominionState& d = t.state.dominion;
    json& special = detail["specialNodeInfo"];
    const json* row = castleRow(castleId);
    const auto since = d.npcAttackSince.find(castleId);
    if (row && since != d.npcAttackSince.end()) {
        const auto [stage, changedAt] = attackStage(*row, since->second, t.nowMs);
        special["attackStage"] = stage;
        special["lastStageChangedTime"] = changedAt;
    }
    json troops = json::array();
    for (const json& a : d.incoming)
        if (num(a, "targetx") == num(detail, "x") && num(a, "targety") == num(detail, "y")) troops.push_back(a);
    detail["movingTroops"] = troops;
}

void DominionState::applyTo(json& c) const {
    if (moveToken) c["moveToken"] = *moveToken;
}

void seedDominion(PlayerState& s, const json& dominion, const json& enterGameChar) {
    DominionState& d = s.dominion;
    if (enterGameChar.is_object() && enterGameChar.contains("moveToken")) d.moveToken = num(enterGameChar, "moveToken");
    if (!dominion.is_object()) return;
    for (const json& m : dominion.value("marches", json::array())) {
        const json* castle = targetOf(m, "march");
        if (!castle) continue;
        const auto [x, y] = startOf(s, m, "playerId");
        d.marches.push_back({{"uniqid", d.nextUniqid++},
                             {"startx", x},
                             {"starty", y},
                             {"targetx", num(*castle, "castleX")},
                             {"targety", num(*castle, "castleY")},
                             {"status", m.contains("status") ? num(m, "status") : kDominionOnWay},
                             {"playerId", num(m, "playerId")},
                             {"guildId", num(m, "guildId")},
                             {"startTime", num(m, "startTime")},
                             {"endTime", num(m, "endTime")},
                             {"name", m.value("name", "")}});
    }
    for (const json& a : dominion.value("incoming", json::array())) {
        const json* castle = targetOf(a, "attack");
        if (!castle) continue;
        json troop = a;
        troop.erase("castleId");
        const auto [x, y] = startOf(s, a, "ownerid");
        troop["uniqid"] = d.nextUniqid++;
        troop["type"] = num(*castle, "castleId") == kSuperCastle ? kTopEmpire : kDominionLocalEmpire;
        troop["status"] = kDominionOnWay;
        troop["startx"] = x;
        troop["starty"] = y;
        troop["targetx"] = num(*castle, "castleX");
        troop["targety"] = num(*castle, "castleY");
        troop["targetName"] = castle->value("castleName", "");
        d.incoming.push_back(std::move(troop));
    }
    const json attacks = dominion.value("npcAttacks", json::object());
    for (const auto& [castle, since] : attacks.items())
        d.npcAttackSince[static_cast<int>(whole(castle))] = whole(since);
    // The legion's record says what is coming, so the main scene shows its tip from the first full record on.
    if (!d.incoming.empty() && s.legion.full.is_object()) s.legion.full["hasAttackComing"] = 1;
}

void registerDominion(AreaHandlers& table) {
    table.on("C2S_GET_EMPIRE_TROOPS_ON_MAP", troopsOnMapRequest);
    table.on("C2S_GET_GUILD_COMING_ATTACK_TROOPS", comingAttacksDominionRequest);
    table.on("C2S_USE_MOVE_BASE_TOKEN", freeMoveRequest);
    table.on("C2S_BUY_AND_USE_ITEM", buyAndUseRequest);
    table.onTime(nextEndDominion, [](Turn& t) { advanceDominion(t, true); });
}

}  // namespace testserver
