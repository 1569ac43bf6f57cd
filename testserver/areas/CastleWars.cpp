// The castle war: each castle's state (status and its end, holder and since when, tribute), its garrison and
// NPC defenders, its two levy slots, and the super castle's phases. Castles start from the world's holders;
// an ordinary castle stays open for two hours, then is protected for ten minutes and opens again; the super
// castle goes through protection, preparation and the open war in turn. Every change is pushed as
// S2C_MAP_EMPIRE_MAIN_BLDG_INFO and S2C_BROADCAST_CHANGED_EMPIRE_NODE_IDS. A troop that reaches a castle
// levies, reinforces, is sent back from a protected one, or fights its garrison and may take it.
// Each castle's record is made from the world's holders on first use (with its levy slots, `benefitTroops`), and the
// super castle's record goes into every later enter-game record (a scenario's own record of it stands).
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "testserver/Battle.h"
#include "testserver/GameState.h"

namespace testserver {

using nlohmann::json;

namespace {

constexpr int kSuper = 37;
constexpr int kProtected = 0, kPreparing = 1, kOpenNoBattle = 2;
constexpr std::int64_t kProtectMs = 600 * 1000, kPrepareMs = 3600 * 1000, kOpenMs = 2 * 3600 * 1000;
constexpr std::int64_t kSuperWarMs = 21600 * 1000;
constexpr std::int64_t kHeldForMs = 300 * 1000;    // the seeded holders took their castles five minutes ago
constexpr std::int64_t kLevyStayMs = 3600 * 1000;  // a levy troop gathers for an hour after it arrives
constexpr int kHolding = 7, kCastleCollecting = 8, kAllDead = 6;
constexpr int kLocalEmpire = 3;
// Mail types of the castle battles and of the troops a castle sends back.
constexpr int kAttackCastle = 14, kDefendCastle = 15, kReturnOnProtected = 18, kLevyHome = 22, kSlotBusy = 24;

const json* castleRow(int id) { return GameData::instance().row("castleConfig", "castleId", id); }

int castleAt(int x, int y) {
    for (const json& row : GameData::instance().rows("castleConfig"))
        if (num(row, "castleX") == x && num(row, "castleY") == y) return static_cast<int>(num(row, "castleId"));
    return 0;
}

int holderOf(const PlayerState& s, int id) {
    const auto& h = s.world.castleHolders;
    return id >= 1 && id <= static_cast<int>(h.size()) ? h[static_cast<std::size_t>(id - 1)] : 0;
}

int castleWarLegion(const PlayerState& s) {
    return s.legion.full.is_object() ? static_cast<int>(num(s.legion.full, "guildId")) : 0;
}

// A castle's record as its holder took it `heldFor` ms ago.
json castleRecord(int id, int holder, std::int64_t now, std::int64_t heldFor = kHeldForMs) {
    const bool super = id == kSuper;
    const std::int64_t lasts = super ? kPrepareMs : kOpenMs;
    json occupy = {{"guildId", holder}};
    if (holder > 0) occupy.update({{"lastOccupiedTimeStamp", now - heldFor}, {"continueOccupyTimeToNow", heldFor}});
    json r = {{"castleId", id},
              {"status", super ? kPreparing : kOpenNoBattle},
              {"curStatusStartTime", now},
              {"curStatusEndTime", now + lasts},
              {"curOccupyGuildInfo", occupy},
              {"lastWinnerGuildId", 0}};
    if (!super) {
        r["tributeNumber"] = holder > 0 && heldFor > 0 ? 3 : 0;  // a castle just taken has paid no tribute yet
        r["tributeKeyTime"] = now - 600 * 1000;
        r["getTributeCD"] = holder > 0 ? 1800 * 1000 : 0;
        r["benefitTroops"] = json::array({0, 0});
    } else {
        r["lastWinnerGuildId"] = holder;
    }
    return r;
}

int ownLegion(const PlayerState& s) {
    return s.legion.full.is_object() ? static_cast<int>(num(s.legion.full, "guildId")) : 0;
}

void seedCastleWars(Turn& t) { seedCastleWar(t.state, t.nowMs, json::object()); }

// The super castle's war ends when a legion has held it for the war's length: while it is open with a holder,
// its phase ends then, so that every panel counts down to the same moment.
void alignSuperHolding(json& r) {
    if (num(r, "castleId") != kSuper || (num(r, "status") != kOpenNoBattle && num(r, "status") != kOpenNoBattle + 1))
        return;
    if (!r.contains("curOccupyGuildInfo") || num(r["curOccupyGuildInfo"], "guildId") <= 0) return;
    const std::int64_t since = num(r["curOccupyGuildInfo"], "lastOccupiedTimeStamp");
    if (since > 0) r["curStatusEndTime"] = since + kSuperWarMs;
}

void push(Turn& t, int id) {
    t.send("S2C_MAP_EMPIRE_MAIN_BLDG_INFO", t.state.castleWar.castles[id]);
    t.send("S2C_BROADCAST_CHANGED_EMPIRE_NODE_IDS", {{"values", json::array({id})}});
}

// The next phase of a castle whose status ended.
void advanceCastle(Turn& t, int id, json& r) {
    const int status = static_cast<int>(num(r, "status"));
    const std::int64_t end = num(r, "curStatusEndTime");
    int next = kOpenNoBattle;
    std::int64_t lasts = id == kSuper ? kSuperWarMs : kOpenMs;
    if (status != kProtected && !(id == kSuper && status == kPreparing)) {
        next = kProtected;
        lasts = kProtectMs;
    } else if (id == kSuper && status == kProtected) {
        next = kPreparing;
        lasts = kPrepareMs;
    }
    r["status"] = next;
    r["curStatusStartTime"] = end;
    r["curStatusEndTime"] = end + lasts;
    alignSuperHolding(r);
    engine::log().info("testserver: castle {} turns to status {}", id, next);
    push(t, id);
}

std::optional<std::int64_t> nextEnd(const PlayerState& s) {
    std::optional<std::int64_t> due;
    for (const auto& [id, r] : s.castleWar.castles) {
        const std::int64_t end = num(r, "curStatusEndTime");
        if (end > 0 && (!due || end < *due)) due = end;
    }
    return due;
}

void runDue(Turn& t) {
    for (auto& [id, r] : t.state.castleWar.castles) {
        // A phase that ended long ago (a scenario's record) starts over from now rather than catching up.
        if (num(r, "curStatusEndTime") > 0 && num(r, "curStatusEndTime") < t.nowMs - kSuperWarMs)
            r["curStatusEndTime"] = t.nowMs;
        while (num(r, "curStatusEndTime") > 0 && num(r, "curStatusEndTime") <= t.nowMs) advanceCastle(t, id, r);
    }
}

// The garrison of a held castle: two troops of the holding legion (the own legion's other members by name). A
// castle nobody holds has only the troops the dominion map puts there.
json garrisonOf(const PlayerState& s, int id, int holder, std::int64_t now) {
    json troops = json::array();
    if (holder <= 0) return troops;
    std::vector<std::pair<std::int64_t, std::string>> senders;
    if (holder > 0 && holder == castleWarLegion(s) && s.legion.full.contains("detail"))
        for (const json& m : s.legion.full["detail"].value("members", json::array()))
            if (num(m, "playerId") != s.army.cid) senders.emplace_back(num(m, "playerId"), m.value("playerName", ""));
    for (int k = 0; k < 2; ++k) {
        json tr = {{"uniqid", 880000 + 10 * id + k},
                   {"type", kLocalEmpire},
                   {"status", kHolding},
                   {"startTime", now - kHeldForMs},
                   {"endTime", now + (k + 1) * 1800 * 1000},
                   {"senderGuildId", holder},
                   {"senderPhoto", 2 + k},
                   {"senderSubPhoto", k}};
        const json units = json::array({{{"slotid", 1}, {"tankInfo", {{"id", 101 + k}, {"count", 40 + 25 * k}}}},
                                        {{"slotid", 2}, {"tankInfo", {{"id", 201}, {"count", 15}}}}});
        tr["units"] = units;
        const std::pair<std::int64_t, std::string> who =
            k < static_cast<int>(senders.size())
                ? senders[static_cast<std::size_t>(k)]
                : std::pair<std::int64_t, std::string>(770000 + 10 * id + k, "Sentry " + std::to_string(k + 1));
        tr.update({{"ownerid", who.first}, {"senderName", who.second}});
        troops.push_back(tr);
    }
    return troops;
}

// The NPC defenders of a castle nobody holds: two troops of three stacks, of the tank tier of the castle's type
// and as many tanks as its opening level asks.
std::vector<json> npcDefenders(int id, std::int64_t now) {
    const json* row = castleRow(id);
    const std::int64_t tier = std::clamp<std::int64_t>(row ? num(*row, "castleType") : 1, 1, 4);
    const std::int64_t level = std::max<std::int64_t>(1, row ? num(*row, "openLevel") : 1);
    std::vector<json> troops;
    for (int k = 0; k < 2; ++k) {
        json units = json::array();
        for (int slot = 0; slot < 3; ++slot)
            units.push_back({{"slotid", slot},
                             {"tankInfo", {{"id", 100 * tier + 1 + (slot + k) % 4}, {"count", 2 * level + 5 * k}}}});
        troops.push_back({{"uniqid", 890000 + 10 * id + k},
                          {"type", kLocalEmpire},
                          {"status", kHolding},
                          {"startTime", now - kHeldForMs},
                          {"endTime", now + (k + 1) * 3600 * 1000},
                          {"senderGuildId", 0},
                          {"ownerid", 0},
                          {"senderPhoto", k},
                          {"units", units}});
    }
    return troops;
}

// The troops holding a castle for its holder, or its NPC defenders, as the battles left them.
std::vector<json>& garrison(PlayerState& s, int id, std::int64_t now) {
    auto& all = s.castleWar.garrisons;
    auto it = all.find(id);
    if (it == all.end()) {
        const int holder = holderOf(s, id);
        it = all.emplace(id,
                         holder > 0 ? garrisonOf(s, id, holder, now).get<std::vector<json>>() : npcDefenders(id, now))
                 .first;
    }
    return it->second;
}

// The player's own troops holding the castle at (x, y) (a win or a reinforcement).
std::vector<json> ownHolding(const PlayerState& s, int x, int y) {
    std::vector<json> out;
    for (const json& m : s.army.movingTroops)
        if (num(m, "status") == kHolding && num(m, "targetx") == x && num(m, "targety") == y) {
            json tr = m;
            tr.erase("marchMs");
            tr.update({{"ownerid", s.army.cid},
                       {"senderName", s.army.name},
                       {"senderGuildId", ownLegion(s)},
                       {"senderPhoto", s.army.photo}});
            out.push_back(std::move(tr));
        }
    return out;
}

// An own levy troop as the castle shows it: gathering once it arrived, for an hour.
json levyTroop(const PlayerState& s, const json& troop, std::int64_t now) {
    json tr = troop;
    tr.erase("marchMs");
    const std::int64_t arrive = num(troop, "endTime");
    tr.update({{"ownerid", s.army.cid},
               {"senderName", s.army.name},
               {"senderGuildId", castleWarLegion(s)},
               {"senderPhoto", s.army.photo}});
    if (num(troop, "status") == 1 && arrive <= now) {
        tr["status"] = kCastleCollecting;
        tr["endTime"] = arrive + kLevyStayMs;
        tr["lastResourceUpdateTime"] = arrive;
    }
    return tr;
}

}  // namespace

void seedCastleWar(PlayerState& s, std::int64_t nowMs, const json& enterGameChar) {
    CastleWarState& w = s.castleWar;
    if (w.seeded) return;
    w.seeded = true;
    for (const json& row : GameData::instance().rows("castleConfig")) {
        const int id = static_cast<int>(num(row, "castleId"));
        w.castles[id] = castleRecord(id, holderOf(s, id), nowMs);
    }
    // A scenario's own super castle record stands.
    if (enterGameChar.is_object() && enterGameChar.contains("empireMainBldgInfo") &&
        enterGameChar["empireMainBldgInfo"].is_object()) {
        json r = enterGameChar["empireMainBldgInfo"];
        r["castleId"] = kSuper;
        alignSuperHolding(r);
        w.castles[kSuper] = r;
    }
}

void CastleWarState::applyTo(json& c) const {
    if (const auto it = castles.find(kSuper); it != castles.end()) c["empireMainBldgInfo"] = it->second;
}

void castleWarNodeDetail(Turn& t, int castleId, json& detail) {
    seedCastleWars(t);
    auto it = t.state.castleWar.castles.find(castleId);
    if (it == t.state.castleWar.castles.end()) return;
    json& r = it->second;
    // Holders change through the world's record (a scenario, a win): the castle follows.
    const int holder = holderOf(t.state, castleId);
    if (num(r["curOccupyGuildInfo"], "guildId") != holder) {
        r = castleRecord(castleId, holder, t.nowMs);
        t.state.castleWar.garrisons.erase(castleId);
    }
    if (holder > 0) {
        const std::int64_t since = num(r["curOccupyGuildInfo"], "lastOccupiedTimeStamp");
        r["curOccupyGuildInfo"]["continueOccupyTimeToNow"] = std::max<std::int64_t>(0, t.nowMs - since);
    }
    json troops = detail.value("movingTroops", json::array());
    for (const json& g : garrison(t.state, castleId, t.nowMs)) troops.push_back(g);
    const json* row = castleRow(castleId);
    if (row)
        for (json& own :
             ownHolding(t.state, static_cast<int>(num(*row, "castleX")), static_cast<int>(num(*row, "castleY"))))
            troops.push_back(std::move(own));
    if (r.contains("benefitTroops"))
        for (json& slot : r["benefitTroops"]) {
            const std::int64_t id = slot.get<std::int64_t>();
            if (id <= 0) continue;
            const auto own = std::find_if(t.state.army.movingTroops.begin(), t.state.army.movingTroops.end(),
                                          [&](const json& m) { return num(m, "uniqid") == id; });
            // A troop that went home or ended leaves its slot.
            if (own == t.state.army.movingTroops.end() || num(*own, "status") == 3) {
                slot = 0;
                continue;
            }
            troops.push_back(levyTroop(t.state, *own, t.nowMs));
        }
    detail["movingTroops"] = troops;
    detail["specialNodeInfo"]["mainBldgInfo"] = r;
}

void castleLevySent(Turn& t, const json& troop, std::int64_t slot) {
    if (slot < 0 || slot > 1) return;
    seedCastleWars(t);
    const int id = castleAt(static_cast<int>(num(troop, "targetx")), static_cast<int>(num(troop, "targety")));
    auto it = t.state.castleWar.castles.find(id);
    if (id == 0 || it == t.state.castleWar.castles.end() || !it->second.contains("benefitTroops"))
        return engine::log().warn("testserver: levy slot {} asked for on a tile without an ordinary castle", slot);
    if (castleWarLegion(t.state) <= 0 || holderOf(t.state, id) != castleWarLegion(t.state))
        return engine::log().warn("testserver: levy on castle {} that the own legion does not hold", id);
    json& slots = it->second["benefitTroops"];
    if (slots[static_cast<std::size_t>(slot)].get<std::int64_t>() > 0) {
        // It marches all the same, and comes back from the castle with the busy slot's mail.
        t.state.castleWar.busyLevies.insert(num(troop, "uniqid"));
        return;
    }
    slots[static_cast<std::size_t>(slot)] = num(troop, "uniqid");
    push(t, id);
}

bool castleLevyRecall(Turn& t, std::int64_t uniqid) {
    seedCastleWars(t);
    for (auto& [id, r] : t.state.castleWar.castles) {
        if (!r.contains("benefitTroops")) continue;
        for (json& slot : r["benefitTroops"])
            if (slot.get<std::int64_t>() == uniqid) {
                slot = 0;
                t.send("S2C_RETURN_GUILD_TROOP_SUCCEED", {{"value", uniqid}});
                push(t, id);
                const bool own = std::any_of(t.state.army.movingTroops.begin(), t.state.army.movingTroops.end(),
                                             [&](const json& m) { return num(m, "uniqid") == uniqid; });
                return !own;
            }
    }
    return false;
}

namespace {

json castleMail(int type, int id, std::int64_t now, json report = nullptr) {
    json m = {{"type", type}, {"subtype", 0}, {"status", 0}, {"time", now}, {"extraParam1", std::to_string(id)}};
    m["content"] = report.is_null() ? json::object() : json{{"report", {{"mapBattleReport", std::move(report)}}}};
    return m;
}

std::string legionName(const PlayerState& s, int guild) {
    if (guild <= 0) return "none";
    if (s.legion.full.is_object() && num(s.legion.full, "guildId") == guild) return s.legion.full.value("name", "");
    for (const json& l : s.social.legions)
        if (num(l, "guildId") == guild && l.contains("name") && l["name"].is_string()) return l["name"];
    return "";
}

// The troop stays at the castle (holding it, or gathering its levy) for the stay from its arrival.
void stayAt(json& troop, int status) {
    const std::int64_t arrived = num(troop, "endTime");
    troop["status"] = status;
    troop["type"] = kLocalEmpire;
    troop["startTime"] = arrived;
    troop["endTime"] = arrived + kLevyStayMs;
    if (status == kCastleCollecting) troop["lastResourceUpdateTime"] = arrived;
}

// A troop that meets no fight: a levy turned away from a busy slot or back from a taken one, a reinforcement of
// the holding legion, or one sent back from a protected castle. False when the troop must fight.
bool castleArrivalWithoutFight(Turn& t, json& troop, json& r, int id, int holder, int own) {
    PlayerState& s = t.state;
    const std::int64_t uniqid = num(troop, "uniqid");
    if (s.castleWar.busyLevies.erase(uniqid) > 0) {
        fileMail(t, castleMail(kSlotBusy, id, t.nowMs));
        sendTroopHome(troop);
        return true;
    }
    if (r.contains("benefitTroops"))
        for (const json& slot : r["benefitTroops"])
            if (slot.get<std::int64_t>() == uniqid) {
                stayAt(troop, kCastleCollecting);
                push(t, id);
                return true;
            }
    if (own > 0 && holder == own) {
        stayAt(troop, kHolding);
        push(t, id);
        return true;
    }
    const int status = static_cast<int>(num(r, "status"));
    if (status == kProtected || (id == kSuper && status == kPreparing)) {
        fileMail(t, castleMail(kReturnOnProtected, id, t.nowMs));
        sendTroopHome(troop);
        return true;
    }
    return false;
}

// The garrison fights as one side: its troops' tanks by kind, in the order they stand.
BattleSide garrisonSide(const std::vector<json>& holders) {
    BattleSide defender;
    std::vector<int> tanks;
    for (const json& g : holders)
        for (const BattleStack& st : unitStacks(g.value("units", json::array()))) {
            auto at = std::find(tanks.begin(), tanks.end(), st.tank);
            if (at == tanks.end()) {
                if (tanks.size() == 6) continue;  // six kinds fill the side
                tanks.push_back(st.tank);
                defender.stacks.push_back({static_cast<int>(tanks.size() - 1), st.tank, 0});
                at = tanks.end() - 1;
            }
            defender.stacks[static_cast<std::size_t>(at - tanks.begin())].count += st.count;
        }
    return defender;
}

// The losses of each kind fall on the garrison's troops in the order they stand.
void garrisonLosses(std::vector<json>& holders, const BattleSide& defender, const BattleOutcome& outcome) {
    for (std::size_t k = 0; k < defender.stacks.size(); ++k) {
        std::int64_t left = outcome.defenderLost[k];
        for (json& g : holders) {
            json units = g.value("units", json::array());
            for (json& u : units) {
                if (left <= 0 || num(u.value("tankInfo", json::object()), "id") != defender.stacks[k].tank) continue;
                const std::int64_t take = std::min(left, num(u["tankInfo"], "count"));
                u["tankInfo"]["count"] = num(u["tankInfo"], "count") - take;
                left -= take;
            }
            takeLosses(units, {});
            g["units"] = units;
        }
    }
}

// The report mailed to the attacker and, with the defence's result, to the owner of every garrison troop.
void mailCastleBattle(Turn& t, json& report, const json* row, int id, int holder, bool won,
                      const std::vector<json>& holders) {
    PlayerState& s = t.state;
    const std::string castleName = row ? row->value("castleName", "") : "";
    report.update({{"defenderName", holder > 0 ? legionName(s, holder) : "system"},
                   {"defenderGuildName", legionName(s, holder)},
                   {"location", castleName},
                   {"defenderParam1", 0},
                   {"defenderParam2", 0},
                   {"defenderParam3", 0}});
    fileMail(t, castleMail(kAttackCastle, id, t.nowMs, report));
    json defence = report;
    defence["result"] = won ? 1 : 0;
    for (const json& g : holders) deliverMail(s, num(g, "ownerid"), castleMail(kDefendCastle, id, t.nowMs, defence));
}

// A won castle passes to the player's legion, the winning troop holding it.
void castleTakenBy(Turn& t, json& troop, json& r, int id, int own) {
    PlayerState& s = t.state;
    if (s.world.castleHolders.size() < 37) s.world.castleHolders.resize(37, 0);
    s.world.castleHolders[static_cast<std::size_t>(id - 1)] = own;
    r = castleRecord(id, own, t.nowMs, 0);
    engine::log().info("testserver: castle {} taken by legion {}", id, own);
    push(t, id);
    t.send("S2C_MAP_EMPIRE_NODE_OCCUPIED_INFO", {{"values", s.world.castleHolders}});
    // A player outside any legion takes nothing: the castle is left empty and the troop comes home.
    if (own > 0) stayAt(troop, kHolding);
    else sendTroopHome(troop);
}

}  // namespace

// A troop at a castle: a levy troop takes its slot (or comes back from a taken one), a troop of the holding
// legion reinforces it, a protected castle sends it back; any other fights the castle's garrison, and a win
// takes the castle for the player's legion, which the winning troop then holds.
bool castleArrival(Turn& t, json& troop, int id) {
    seedCastleWars(t);
    PlayerState& s = t.state;
    auto it = s.castleWar.castles.find(id);
    if (it == s.castleWar.castles.end()) return false;
    json& r = it->second;
    const int holder = holderOf(s, id), own = ownLegion(s);
    if (castleArrivalWithoutFight(t, troop, r, id, holder, own)) return true;
    std::vector<json>& holders = garrison(s, id, t.nowMs);
    const BattleSide defender = garrisonSide(holders);
    MarchBattle b = fightMarch(t, troop, defender);
    const bool won = b.outcome.attackerWon;
    garrisonLosses(holders, defender, b.outcome);
    const json* row = castleRow(id);
    mailCastleBattle(t, b.report, row, id, holder, won, holders);
    std::erase_if(holders, [](const json& g) { return g.value("units", json::array()).empty(); });
    sendWorldBattleResult(t, troop, castleNodeType(id), row ? num(*row, "openLevel") : 0, won, std::to_string(id));
    if (!won) {
        if (b.troopGone) troop["status"] = kAllDead;
        else sendTroopHome(troop);
        return true;
    }
    holders.clear();
    castleTakenBy(t, troop, r, id, own);
    return true;
}

void castleStayOver(Turn& t, json& troop) {
    seedCastleWars(t);
    const std::int64_t uniqid = num(troop, "uniqid");
    for (auto& [id, r] : t.state.castleWar.castles) {
        if (!r.contains("benefitTroops")) continue;
        json& slots = r["benefitTroops"];
        for (std::size_t k = 0; k < slots.size(); ++k) {
            if (slots[k].get<std::int64_t>() != uniqid) continue;
            const json* row = castleRow(id);
            int stage = 0;
            if (row) {
                json here = {{"x", num(*row, "castleX")}, {"y", num(*row, "castleY")}};
                dominionNodeDetail(t, id, here);
                stage = static_cast<int>(num(here["specialNodeInfo"], "attackStage"));
            }
            // The levy of the stay at the stage's rate of the slot, within the troop's load.
            const std::string field = std::string(k == 0 ? "First" : "Second") + "PayTaxes" + std::to_string(stage);
            const double rate = row && row->contains(field) && (*row)[field].is_number() ? (*row)[field].get<double>()
                                                                                         : 0;
            const double seconds = static_cast<double>(num(troop, "endTime") - num(troop, "lastResourceUpdateTime")) /
                                   1000;
            const std::int64_t levy = std::min(num(troop, "collectCapacity"),
                                               static_cast<std::int64_t>(std::floor(rate * std::max(0.0, seconds))));
            std::int64_t kind = 2;
            if (row && row->contains("PayTaxesType")) {
                const json& type = (*row)["PayTaxesType"];
                kind = type.is_string() ? std::strtoll(type.get<std::string>().c_str(), nullptr, 10)
                                        : num(*row, "PayTaxesType");
            }
            const char* kinds[5] = {"iron", "copper", "oil", "si", "diamond"};
            const char* resource = kinds[std::clamp<std::int64_t>(kind, 1, 5) - 1];
            troop[resource] = num(troop, resource) + levy;
            slots[k] = 0;
            push(t, id);
            json settled = {{"castleId", id}, {"iron", 0}, {"copper", 0}, {"oil", 0}, {"si", 0}, {"diamond", 0}};
            settled[resource] = levy;
            fileMail(t, {{"type", kLevyHome},
                         {"subtype", 0},
                         {"status", 0},
                         {"time", t.nowMs},
                         {"content", {{"report", {{"resourceSettlementReport", settled}}}}}});
            return;
        }
    }
}

std::optional<json> castleWarGuildBrief(const PlayerState& s, std::int64_t guildId) {
    const json& own = s.legion.full;
    if (!own.is_object() || guildId <= 0 || num(own, "guildId") != guildId) return std::nullopt;
    json brief = {{"guildId", guildId}};
    for (const char* k : {"name", "level", "memberCount", "allMemberPower", "joinType", "announce"})
        if (own.contains(k)) brief[k] = own[k];
    return brief;
}

void registerCastleWars(AreaHandlers& table) { table.onTime(nextEnd, runDue); }

}  // namespace testserver
