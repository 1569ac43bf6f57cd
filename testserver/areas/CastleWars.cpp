// The castle war: each castle's state (status and its end, holder and since when, tribute), its garrison and
// NPC defenders, its two levy slots, and the super castle's phases. Castles start from the world's holders;
// an ordinary castle stays open for two hours, then is protected for ten minutes and opens again; the super
// castle goes through protection, preparation and the open war in turn. Every change is pushed as
// S2C_MAP_EMPIRE_MAIN_BLDG_INFO and S2C_BROADCAST_CHANGED_EMPIRE_NODE_IDS.
#include <algorithm>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "testserver/GameState.h"

namespace testserver {

using nlohmann::json;

namespace {

constexpr int kSuper = 37;
constexpr int kProtected = 0, kPreparing = 1, kOpenNoBattle = 2;
constexpr std::int64_t kProtectMs = 600 * 1000, kPrepareMs = 3600 * 1000, kOpenMs = 2 * 3600 * 1000;
constexpr std::int64_t kSuperWarMs = 21600 * 1000;
constexpr std::int64_t kHeldForMs = 300 * 1000;   // the seeded holders took their castles five minutes ago
constexpr std::int64_t kLevyStayMs = 3600 * 1000;  // a levy troop gathers for an hour after it arrives
constexpr int kHolding = 7, kCastleCollecting = 8;
constexpr int kLocalEmpire = 3;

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

json castleRecord(int id, int holder, std::int64_t now) {
    const bool super = id == kSuper;
    const std::int64_t lasts = super ? kPrepareMs : kOpenMs;
    json occupy = {{"guildId", holder}};
    if (holder > 0)
        occupy.update({{"lastOccupiedTimeStamp", now - kHeldForMs}, {"continueOccupyTimeToNow", kHeldForMs}});
    json r = {{"castleId", id}, {"status", super ? kPreparing : kOpenNoBattle}, {"curStatusStartTime", now},
              {"curStatusEndTime", now + lasts}, {"curOccupyGuildInfo", occupy}, {"lastWinnerGuildId", 0}};
    if (!super) {
        r["tributeNumber"] = holder > 0 ? 3 : 0;
        r["tributeKeyTime"] = now - 600 * 1000;
        r["getTributeCD"] = holder > 0 ? 1800 * 1000 : 0;
        r["benefitTroops"] = json::array({0, 0});
    } else {
        r["lastWinnerGuildId"] = holder;
    }
    return r;
}

void seedCastleWars(Turn& t) { seedCastleWar(t.state, t.nowMs, json::object()); }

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
        json tr = {{"uniqid", 880000 + 10 * id + k}, {"type", kLocalEmpire}, {"status", kHolding},
                   {"startTime", now - kHeldForMs}, {"endTime", now + (k + 1) * 1800 * 1000},
                   {"senderGuildId", holder}, {"senderPhoto", 2 + k}, {"senderSubPhoto", k}};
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

// An own levy troop as the castle shows it: gathering once it arrived, for an hour.
json levyTroop(const PlayerState& s, const json& troop, std::int64_t now) {
    json tr = troop;
    const std::int64_t arrive = num(troop, "endTime");
    tr.update({{"ownerid", s.army.cid}, {"senderName", s.army.name}, {"senderGuildId", castleWarLegion(s)},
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
    if (num(r["curOccupyGuildInfo"], "guildId") != holder) r = castleRecord(castleId, holder, t.nowMs);
    if (holder > 0) {
        const std::int64_t since = num(r["curOccupyGuildInfo"], "lastOccupiedTimeStamp");
        r["curOccupyGuildInfo"]["continueOccupyTimeToNow"] = std::max<std::int64_t>(0, t.nowMs - since);
    }
    json troops = detail.value("movingTroops", json::array());
    for (const json& g : garrisonOf(t.state, castleId, holder, t.nowMs)) troops.push_back(g);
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
    if (slots[static_cast<std::size_t>(slot)].get<std::int64_t>() > 0)
        return engine::log().warn("testserver: levy slot {} of castle {} is taken; the troop marches on", slot, id);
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
