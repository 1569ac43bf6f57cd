// The player's own legion and the legions of the server: the ranking by total power, founding (50 gold or
// 400000 of each of the five resources, 600 s after leaving the last legion), joining a legion that takes
// anyone (one that wants to approve keeps the player waiting), leaving, and the legion's full record.
#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "testserver/GameState.h"
#include "testserver/Rewards.h"

namespace testserver {
namespace {

using nlohmann::json;

// Milliseconds, to match nowMs and leftAtMs.
constexpr std::int64_t kRejoinWaitMs = 600 * 1000;
constexpr int kFoundLevel = 12;
constexpr std::int64_t kFoundGold = 50, kFoundResource = 400000;
// Guild ranks as stored in a member record. fullFromBrief also uses the leader rank to tell a
// legion the player leads from one being joined.
constexpr int kLegionLeader = 100, kJuniorSoldier = 0;
constexpr int kOnline = 1;
constexpr std::size_t kLongestName = 24;  // bytes
// Codes sent as the value of S2C_CREATE_GUILD_FAILED. Other grounds, such as the level or the
// waiting time, go through refuse instead.
constexpr int kFailName = 1, kFailTaken = 2, kFailPrice = 3, kFailInLegion = 4;

// The pointer leads into the given array, so adding or erasing a legion makes it stale. Null means
// that the id is not there or the value is no array.
json* findLegion(json& legions, std::int64_t id) {
    if (!legions.is_array()) return nullptr;
    for (json& l : legions)
        if (num(l, "guildId") == id) return &l;
    return nullptr;
}

std::string lowerLegion(std::string s) {
    // tolower needs a value in the unsigned char range; a plain char above 127 may be negative,
    // which is undefined behaviour. It works byte by byte, so multi-byte characters are not folded
    // as a whole.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Repairs the record in place: a missing or wrongly typed detail or list is replaced by an empty
// one. Callers can then loop over members without testing, and the reference they get belongs to
// the record itself.
json& legionDetail(json& full) {
    if (!full.contains("detail") || !full["detail"].is_object()) full["detail"] = json::object();
    json& d = full["detail"];
    for (const char* key : {"members", "joinRequests", "techs"})
        if (!d.contains(key) || !d[key].is_array()) d[key] = json::array();
    return d;
}

// Builds the player's member record from the current state. Power is written as text, as in the
// other legion records here.
json selfMember(const PlayerState& s, int rank) {
    return {{"playerId", s.army.cid}, {"playerName", s.army.name},
            {"guildRank", rank},      {"lastOfflineTime", kOnline},
            {"playerLevel", s.level}, {"playerPower", std::to_string(s.legion.maxPower)},
            {"contribution", 0},      {"photo", s.army.photo},
            {"x", s.army.baseX},      {"y", s.army.baseY}};
}

// Adds up the members' recorded power; a record without a member list gives 0.
std::int64_t memberPower(const json& full) {
    std::int64_t sum = 0;
    if (full.contains("detail") && full["detail"].contains("members"))
        for (const json& m : full["detail"]["members"]) sum += num(m, "playerPower");
    return sum;
}

// The own legion's public record, as the ranking and the legion cards show it.
json briefOf(const json& full) {
    // The full record nests the owner's name and the join requirements in detail, while the public
    // one is flat. The power shown is the larger of the stored total and the members' sum: 5000
    // stored and 7200 summed gives "7200".
    const json d = full.value("detail", json::object());
    return {{"guildId", num(full, "guildId")},
            {"name", full.value("name", std::string())},
            {"level", num(full, "level")},
            {"memberCount", num(full, "memberCount")},
            {"allMemberPower", std::to_string(std::max(num(full, "allMemberPower"), memberPower(full)))},
            {"ownerName", d.value("ownerName", std::string())},
            {"joinType", num(full, "joinType")},
            {"joinReqLevel", num(d, "joinReqLevel")},
            {"joinReqMaxPower", std::to_string(num(d, "joinReqMaxPower"))},
            {"announce", full.value("announce", std::string())}};
}

// The own member record follows the player's level, name and base.
void refreshSelf(PlayerState& s) {
    // full is an object exactly while the player is in a legion, and the handlers below use the
    // same test.
    if (!s.legion.full.is_object()) return;
    json& d = legionDetail(s.legion.full);
    for (json& m : d["members"])
        if (num(m, "playerId") == s.army.cid) {
            m["playerLevel"] = s.level;
            m["playerName"] = s.army.name;
            m["lastOfflineTime"] = kOnline;
            m["x"] = s.army.baseX;
            m["y"] = s.army.baseY;
        }
}

// A leaving time of 0 means there is nothing to wait for. The limit is inclusive: after leaving at
// 1000000 ms the player still waits at 1600000 and is free at 1600001.
bool waiting(const Turn& t) {
    return t.state.legion.leftAtMs != 0 && t.nowMs - t.state.legion.leftAtMs <= kRejoinWaitMs;
}

// A legion's full record made from its public one, with the player as a member of that rank. The legion's
// leader, whom the brief names only, is a member of its own.
json fullFromBrief(const PlayerState& s, const json& brief, int rank) {
    const std::int64_t id = num(brief, "guildId");
    json members = json::array();
    std::int64_t owner = s.army.cid;
    if (rank != kLegionLeader) {
        // The brief has no player id for its leader, so one is derived from the legion's id:
        // legion 7 gets leader 900007.
        owner = 900000 + id;
        members.push_back({{"playerId", owner},
                           {"playerName", brief.value("ownerName", std::string())},
                           {"guildRank", kLegionLeader},
                           {"lastOfflineTime", kOnline},
                           {"playerLevel", 30},
                           {"playerPower", "0"},
                           {"contribution", 0},
                           {"photo", 1}});
    }
    members.push_back(selfMember(s, rank));
    // A joining player is added to the brief's member count, so the caller must raise the brief's
    // own count afterwards, not before. A leader is already part of the count, which is at least 1
    // even if the brief gives none.
    json full = {{"guildId", id},
                 {"name", brief.value("name", std::string())},
                 {"level", std::max<std::int64_t>(1, num(brief, "level"))},
                 {"exp", 0},
                 {"ownerHumanId", owner},
                 {"memberCount", rank == kLegionLeader ? std::max<std::int64_t>(1, num(brief, "memberCount"))
                                                       : num(brief, "memberCount") + 1},
                 {"announce", brief.value("announce", std::string())},
                 {"joinType", num(brief, "joinType")},
                 {"allMemberPower", std::to_string(num(brief, "allMemberPower"))},
                 {"detail",
                  {{"members", members},
                   {"joinRequests", json::array()},
                   {"techs", json::array()},
                   {"techBuildingLevel", 1},
                   {"welfareBuildingLevel", 1},
                   {"ownerName", rank == kLegionLeader ? s.army.name : brief.value("ownerName", std::string())},
                   {"joinReqLevel", num(brief, "joinReqLevel")},
                   {"joinReqMaxPower", std::to_string(num(brief, "joinReqMaxPower"))}}}};
    return full;
}

void selfFullInfoRequest(const json&, Turn& t) {
    PlayerState& s = t.state;
    // A player without a legion gets a plain acknowledgement, not a refusal.
    if (!s.legion.full.is_object()) return t.send("S2C_ACK");
    // Refreshed before sending, because level, name and base may have changed since the record was
    // made.
    refreshSelf(s);
    t.send("S2C_GUILD_FULL_INFO", s.legion.full);
}

void legionRankingRequest(const json& body, Turn& t) {
    PlayerState& s = t.state;
    const auto v = bodyValues(body);
    // The start may be 0 but the count must be positive. The first value, the board, has to be
    // present but does not change the result.
    if (v.size() < 3 || v[1] < 0 || v[2] <= 0)
        return t.refuse("C2S_GET_GUILD_RANKING_LIST", "needs [board, start, count]");
    // A copy, so that merging in the own legion and sorting leave the order of the stored list
    // alone.
    json all = s.social.legions.is_array() ? s.social.legions : json::array();
    if (s.legion.full.is_object()) {
        refreshSelf(s);
        json own = briefOf(s.legion.full);
        // The own legion's entry is rebuilt from the full record and replaces the listed one, so
        // it appears once; if it was not listed it is added.
        if (json* known = findLegion(all, num(own, "guildId"))) *known = own;
        else all.push_back(own);
    }
    // Highest power first, with ties broken by the lower id. That gives a fixed order, so
    // consecutive pages neither repeat nor skip a legion while the data stays the same.
    std::stable_sort(all.begin(), all.end(), [](const json& a, const json& b) {
        const auto pa = num(a, "allMemberPower"), pb = num(b, "allMemberPower");
        return pa != pb ? pa > pb : num(a, "guildId") < num(b, "guildId");
    });
    json list = json::array();
    json self;
    // Ranks count from 0: start 10 and count 10 give ranks 10 to 19. The loop runs over the whole
    // list even past the page, because the player's own entry is wanted wherever it ranks.
    for (std::size_t i = 0; i < all.size(); ++i) {
        const json entry = {{"rank", static_cast<std::int64_t>(i)}, {"guildInfo", all[i]}};
        if (static_cast<std::int64_t>(i) >= v[1] && static_cast<std::int64_t>(i) < v[1] + v[2]) list.push_back(entry);
        if (s.legion.full.is_object() && num(all[i], "guildId") == num(s.legion.full, "guildId")) self = entry;
    }
    json reply = {{"list", list}};
    // self stays null when the player has no legion, and the key is then left out of the reply.
    if (!self.is_null()) reply["selfEntry"] = self;
    t.send("S2C_GUILD_RANKING_LIST", reply);
}

// createType 0 pays in gold and 1 in resources. Membership, level, waiting time, name and funds
// are checked before anything is taken, so a failed founding costs nothing.
void createRequest(const json& body, Turn& t) {
    PlayerState& s = t.state;
    const std::string name = body.is_object() ? body.value("name", std::string()) : std::string();
    const auto joinType = num(body, "joinType"), createType = num(body, "createType");
    if (s.legion.full.is_object()) return t.send("S2C_CREATE_GUILD_FAILED", {{"value", kFailInLegion}});
    if (s.level < kFoundLevel) return t.refuse("C2S_CREATE_GUILD", "below level 12");
    if (waiting(t)) return t.refuse("C2S_CREATE_GUILD", "left a legion less than 600 s ago");
    if (name.empty() || name.size() > kLongestName || (joinType != 0 && joinType != 1) ||
        (createType != 0 && createType != 1))
        return t.send("S2C_CREATE_GUILD_FAILED", {{"value", kFailName}});
    if (s.social.legions.is_array())
        for (const json& l : s.social.legions)
            if (lowerLegion(l.value("name", std::string())) == lowerLegion(name))
                return t.send("S2C_CREATE_GUILD_FAILED", {{"value", kFailTaken}});
    if (createType == 0) {
        if (s.gold() < kFoundGold) return t.send("S2C_CREATE_GUILD_FAILED", {{"value", kFailPrice}});
        spendGold(t, kFoundGold);
    } else {
        // The first loop checks the five amounts and the second takes them. Doing both in one loop
        // could take iron and then fail on oil.
        for (const std::int64_t held : {s.iron, s.copper, s.oil, s.si, s.diamond})
            if (held < kFoundResource) return t.send("S2C_CREATE_GUILD_FAILED", {{"value", kFailPrice}});
        for (std::int64_t* held : {&s.iron, &s.copper, &s.oil, &s.si, &s.diamond}) *held -= kFoundResource;
        t.send("S2C_RESOURCE_CHANGED", {{"values", {s.iron, s.copper, s.oil, s.si, s.diamond}}});
    }
    // The new id is one above the highest in use and never below 100: a highest id of 103 gives
    // 104, an empty list gives 100.
    std::int64_t id = 100;
    if (s.social.legions.is_array())
        for (const json& l : s.social.legions) id = std::max(id, num(l, "guildId") + 1);
    json brief = {{"guildId", id},
                  {"name", name},
                  {"level", 1},
                  {"memberCount", 1},
                  {"allMemberPower", std::to_string(s.legion.maxPower)},
                  {"ownerName", s.army.name},
                  {"joinType", joinType},
                  {"joinReqLevel", 0},
                  {"joinReqMaxPower", "0"},
                  {"announce", ""}};
    s.legion.full = fullFromBrief(s, brief, kLegionLeader);
    if (!s.social.legions.is_array()) s.social.legions = json::array();
    // The listed entry is derived from the full record, so the two agree from the start.
    s.social.legions.push_back(briefOf(s.legion.full));
    t.send("S2C_CREATE_GUILD_SUCCEEDED", {{"value", id}});
}

// brief points into the stored list, so nothing may be added to or erased from that list until the
// join is finished.
void joinRequest(const json& body, Turn& t) {
    PlayerState& s = t.state;
    const auto id = bodyValue(body);
    if (s.legion.full.is_object()) return t.refuse("C2S_JOIN_GUILD", "already in a legion");
    json* brief = id ? findLegion(s.social.legions, *id) : nullptr;
    if (!brief) return t.refuse("C2S_JOIN_GUILD", "no such legion");
    if (waiting(t)) return t.refuse("C2S_JOIN_GUILD", "left a legion less than 600 s ago");
    if (s.level < num(*brief, "joinReqLevel")) return t.refuse("C2S_JOIN_GUILD", "below the legion's level");
    if (s.legion.maxPower < num(*brief, "joinReqMaxPower")) return t.refuse("C2S_JOIN_GUILD", "below its power");
    // Join type 1 means that the legion approves its members. The request is logged and nothing is
    // sent or changed, so the player stays without a legion.
    if (num(*brief, "joinType") == 1) {
        engine::log().info("testserver: C2S_JOIN_GUILD waits for legion {}'s approval", *id);
        return;
    }
    // The full record is made first because it adds the player to the brief's count itself. With 8
    // members both then say 9; in the other order the full record would say 10.
    s.legion.full = fullFromBrief(s, *brief, kJuniorSoldier);
    (*brief)["memberCount"] = num(*brief, "memberCount") + 1;
    t.send("S2C_JOINED_GUILD", {{"value", *id}});
}

void quitRequest(const json&, Turn& t) {
    PlayerState& s = t.state;
    if (!s.legion.full.is_object()) return t.refuse("C2S_QUIT_GUILD", "in no legion");
    const std::int64_t id = num(s.legion.full, "guildId");
    // The last member to leave takes the legion with them.
    if (json* brief = findLegion(s.social.legions, id)) {
        // The count includes the player, so a count of 1 leaves 0 and the legion is erased from
        // the list.
        const std::int64_t left = num(*brief, "memberCount") - 1;
        if (left > 0) {
            (*brief)["memberCount"] = left;
        } else {
            auto& l = s.social.legions;
            // brief is stale after this erase; the legion is matched by the id copied beforehand.
            l.erase(std::remove_if(l.begin(), l.end(), [id](const json& e) { return num(e, "guildId") == id; }),
                    l.end());
        }
    }
    // A null record marks the player as being in no legion. Its id had to be read before this, and
    // leftAtMs starts the wait that waiting() checks.
    s.legion.full = nullptr;
    s.legion.leftAtMs = t.nowMs;
    t.send("S2C_LEFT_GUILD", {{"value", 0}});
}

}  // namespace

// Takes the legion record out of the scenario's scripted replies, first match in order. Null means
// there is none, and seedLegion then builds one from the brief.
json scenarioOwnLegion(const Scenario& scenario) {
    const auto it = scenario.requests.find("C2S_GET_SELF_GUILD_FULL_INFO");
    if (it == scenario.requests.end()) return nullptr;
    for (const ScenarioRule& rule : it->second)
        for (const ScenarioMessage& m : rule.reply)
            if (m.message == "S2C_GUILD_FULL_INFO" && m.body.is_object()) return m.body;
    return nullptr;
}

// The player's army, level and the server's legion list must be in the state already, because
// building a record from a brief reads them.
void seedLegion(PlayerState& state, const json& ownLegion, const json& enterGameChar) {
    LegionState& l = state.legion;
    l.leftAtMs = num(enterGameChar, "lastQuitGuildTime");
    l.maxPower = num(enterGameChar, "maxPower");
    const std::int64_t id = num(enterGameChar, "guildId");
    // An id of 0 stands for no legion, so full is left untouched; applyTo writes the same 0 back.
    if (id == 0) return;
    // The scripted record is used only if it belongs to the legion that the character names.
    // Otherwise the brief decides.
    if (ownLegion.is_object() && num(ownLegion, "guildId") == id) {
        l.full = ownLegion;
        legionDetail(l.full);
        return;
    }
    // The scenario names the legion but not its record: the player leads what its brief says.
    json brief = {{"guildId", id}, {"name", "Legion " + std::to_string(id)}, {"level", 1}};
    // The made-up brief is the fallback; a listed legion of that id replaces it completely.
    if (json* known = findLegion(state.social.legions, id)) brief = *known;
    l.full = fullFromBrief(state, brief, kLegionLeader);
}

void LegionState::applyTo(json& c) const {
    c["guildId"] = full.is_object() ? num(full, "guildId") : 0;
    c["lastQuitGuildTime"] = std::to_string(leftAtMs);
    c["maxPower"] = maxPower;
}

void registerLegion(AreaHandlers& table) {
    table.on("C2S_GET_SELF_GUILD_FULL_INFO", selfFullInfoRequest);
    table.on("C2S_GET_GUILD_RANKING_LIST", legionRankingRequest);
    table.on("C2S_CREATE_GUILD", createRequest);
    table.on("C2S_JOIN_GUILD", joinRequest);
    table.on("C2S_QUIT_GUILD", quitRequest);
}

}  // namespace testserver
