// The own legion's members and rules (state.legion.full): rank steps within the caps, leadership transfer
// and take-over from an absent leader for gold, join approvals within the hall's member cap, the join
// rules, the notice, removals and the legion rename with its item. Each change goes out as the full
// record; a request the ranks do not allow gets the refusal the client shows, or no answer.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "testserver/GameState.h"
#include "testserver/Rewards.h"

namespace testserver {
namespace {

using nlohmann::json;

// Ranks go in steps of two, 0, 2, 4 and 6, with the leader apart at 100, so no promotion by one
// step reaches the leadership.
constexpr int kLeader = 100, kSeniorCommander = 6;
constexpr int kTakeOverGold = 100;
// Both text limits count code points and not bytes, so a name of ten three-byte characters still
// fits.
constexpr int kLegionMembersRenameItem = 9117, kNameMaxChars = 10, kNoticeMaxChars = 150;
// kOnlineNow stands in lastOfflineTime in place of a time; only values above kFirstTime are
// measured as a time in milliseconds.
constexpr std::int64_t kOnlineNow = 1, kFirstTime = 10;

// A number of the record; protobuf's JSON form writes 64-bit numbers as text.
std::int64_t numberIn(const json& j, const char* key, std::int64_t fallback = 0) {
    const auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (it->is_number()) return it->get<std::int64_t>();
    if (it->is_string()) {
        try {
            // Text that holds no number, or one too large for 64 bits, throws and ends in the
            // fallback.
            return std::stoll(it->get<std::string>());
        } catch (const std::exception&) {
            return fallback;
        }
    }
    return fallback;
}

// Empty when the list is missing, too short or holds something other than an integer at that
// place, so handlers can refuse a malformed body with one test.
std::optional<std::int64_t> value(const json& body, std::size_t at) {
    if (!body.is_object() || !body.contains("values") || !body["values"].is_array() || body["values"].size() <= at ||
        !body["values"][at].is_number_integer())
        return std::nullopt;
    return body["values"][at].get<std::int64_t>();
}

std::optional<std::int64_t> single(const json& body) {
    if (!body.is_object() || !body.contains("value") || !body["value"].is_number_integer()) return std::nullopt;
    return body["value"].get<std::int64_t>();
}

// Counts UTF-8 characters by their lead bytes and gives nothing when a sequence is cut short or
// malformed. The bytes C3 A9 count as one: C3 shifted right by five is 6, which means two bytes,
// and A9 has the form of a following byte.
std::optional<std::size_t> codePointsLegionMembers(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        // The length is checked before the following bytes are read, so the inner loop stays
        // within the text.
        if (!len || i + len > text.size()) return std::nullopt;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return std::nullopt;
        i += len;
    }
    return count;
}

json& detail(json& full) {
    if (!full.contains("detail") || !full["detail"].is_object()) full["detail"] = json::object();
    return full["detail"];
}

// Creates the list when it is missing, so full must already be an object; own checks that for the
// handlers.
json& members(json& full) {
    json& d = detail(full);
    if (!d.contains("members") || !d["members"].is_array()) d["members"] = json::array();
    return d["members"];
}

// The pointer leads into the members array and is no longer valid once a member is added or
// removed.
json* member(json& full, std::int64_t playerId) {
    for (json& m : members(full))
        if (numberIn(m, "playerId") == playerId) return &m;
    return nullptr;
}

int rankOf(const json& m) { return static_cast<int>(numberIn(m, "guildRank")); }

// Limits how many members may hold a rank at once; rankOperation compares it with the current
// holders before a promotion.
int capOf(int rank) {
    switch (rank) {
        case kSeniorCommander: return 2;
        case 4: return 4;
        case 2: return 10;
        default: return 0;  // the rest of the hall
    }
}

// Seconds the player's rank waits before taking over; -1 for none.
std::int64_t takeOverWait(int rank) {
    switch (rank) {
        case kSeniorCommander: return 172800;
        case 4: return 345600;
        case 2: return 518400;
        case 0: return 691200;
        default: return -1;
    }
}

// A record without a level counts as level 1, while a table row without one reads as -1 and so
// does not match it. If no row fits, the cap is 0 and processJoinRequest finds the hall full.
int hallCap(const json& full) {
    const std::int64_t level = numberIn(full, "level", 1);
    for (const json& row : GameData::instance().rows("LegionHallLvRef"))
        if (numberIn(row, "level", -1) == level) return static_cast<int>(numberIn(row, "personNum"));
    return 0;
}

// Sends the record as it stands, so call it after the last change.
void sendFull(Turn& t) { t.send("S2C_GUILD_FULL_INFO", t.state.legion.full); }

// The legion record and the player's own member entry, or a refusal.
struct Own {
    json* full = nullptr;
    json* self = nullptr;
};
// When this returns nothing the refusal has already been sent, and the handler just returns.
// Otherwise both pointers are set and lead into the player's state.
std::optional<Own> own(Turn& t, const char* request) {
    json& full = t.state.legion.full;
    if (!full.is_object()) {
        t.refuse(request, "not in a legion");
        return std::nullopt;
    }
    json* self = member(full, t.state.army.cid);
    if (!self) {
        t.refuse(request, "the player is not among the members");
        return std::nullopt;
    }
    return Own{&full, self};
}

// Goes by ownerHumanId, whereas rankOperation and removeMember go by guildRank. The two must
// agree, which is why passLeadership writes both.
bool isLeader(const Own& o, Turn& t) { return numberIn(*o.full, "ownerHumanId") == t.state.army.cid; }

// The leadership passes from the old leader to `heir`, who gives the old leader its own rank.
void passLeadership(json& full, json& heir, json* oldLeader, Turn& t) {
    // Read before ownerHumanId is overwritten, since the closing message names both the new and
    // the old leader.
    const std::int64_t oldId = numberIn(full, "ownerHumanId");
    // Must run before the heir's rank is set, or the heir's former rank is lost. An heir of rank 4
    // becomes 100 and the old leader 4; an heir already at 100 leaves the old leader at 0.
    if (oldLeader) oldLeader->operator[]("guildRank") = rankOf(heir) == kLeader ? 0 : rankOf(heir);
    heir["guildRank"] = kLeader;
    full["ownerHumanId"] = numberIn(heir, "playerId");
    detail(full)["ownerName"] = heir.value("playerName", std::string());
    t.send("S2C_GUILD_LEADER_TRANSATION", {{"values", {numberIn(heir, "playerId"), oldId}}});
}

// Operation 0 promotes and 1 demotes, each by one step. The answer carries code 0 for done, 1 for
// a rank that does not allow it and 2 for a rank that is full, followed by the target and its
// resulting rank.
void rankOperation(const json& body, Turn& t) {
    const char* name = "C2S_GUILD_RANK_OPERATION";
    const auto op = value(body, 0), target = value(body, 1);
    if (!op || !target || (*op != 0 && *op != 1)) return t.refuse(name, "malformed body");
    auto o = own(t, name);
    if (!o) return;
    json* m = member(*o->full, *target);
    if (!m) return t.refuse(name, "no such member");
    const int mine = rankOf(*o->self), theirs = rankOf(*m);
    const auto answer = [&](int code, int rank) {
        t.send("S2C_GUILD_RANK_OPERATION_RET", {{"values", {*op, code, *target, rank}}});
    };
    if (*op == 0) {
        // The leader may raise anyone below 6. Others may raise a member only to a rank still
        // below their own: a 6 can make a 2 into a 4 but not a 4 into a 6, and a 2 can promote
        // nobody.
        const bool allowed = mine == kLeader ? theirs < kSeniorCommander : theirs + 2 < mine;
        if (!allowed) return answer(1, theirs);
        const int next = theirs + 2;
        const int holders = static_cast<int>(std::count_if(members(*o->full).begin(), members(*o->full).end(),
                                                           [next](const json& x) { return rankOf(x) == next; }));
        if (holders >= capOf(next)) return answer(2, theirs);
        (*m)["guildRank"] = next;
        return answer(0, next);
    }
    // Rank 0 has no step below it, and equals or superiors are out of reach, which also keeps
    // players from demoting themselves.
    if (theirs <= 0 || theirs >= mine) return answer(1, theirs);
    (*m)["guildRank"] = theirs - 2;
    answer(0, theirs - 2);
}

void transferLeadership(const json& body, Turn& t) {
    const char* name = "C2S_GUILD_LEADER_TRANSATION";
    const auto target = single(body);
    if (!target) return t.refuse(name, "malformed body");
    auto o = own(t, name);
    if (!o) return;
    if (!isLeader(*o, t)) return t.refuse(name, "only the leader hands over the leadership");
    json* heir = member(*o->full, *target);
    // The leader cannot be the heir, because passLeadership would then write both ranks into the
    // same entry.
    if (!heir || heir == o->self) return t.refuse(name, "no such other member");
    passLeadership(*o->full, *heir, o->self, t);
}

void becomeLeader(const json&, Turn& t) {
    const char* name = "C2S_QUEST_GUILD_BECOME_LEADER";
    auto o = own(t, name);
    if (!o) return;
    if (isLeader(*o, t)) return t.refuse(name, "already the leader");
    json* leader = member(*o->full, numberIn(*o->full, "ownerHumanId"));
    // An owner without a member entry counts as online, so the take-over is refused.
    const std::int64_t offline = leader ? numberIn(*leader, "lastOfflineTime") : kOnlineNow;
    if (offline == kOnlineNow) return t.refuse(name, "the leader is online");
    if (offline > kFirstTime) {
        const std::int64_t wait = takeOverWait(rankOf(*o->self));
        // Both times are cut to seconds first. If the leader left at 5,000,000 ms, a member of
        // rank 6 can take over from second 5000 + 172800 = 177800. A rank without a wait gives -1
        // and is refused.
        if (wait < 0 || t.nowMs / 1000 - offline / 1000 < wait)
            return t.refuse(name, "the leader is not away long enough");
    }
    PlayerState& s = t.state;
    // Gold is checked and spent last, so a refused take-over costs nothing.
    if (s.gold1 + s.gold2 < kTakeOverGold) return t.refuse(name, "not enough gold");
    spendGold(t, kTakeOverGold);
    passLeadership(*o->full, *o->self, leader, t);
}

void processJoinRequest(const json& body, Turn& t) {
    const char* name = "C2S_GUILD_PROCESS_JOIN_REQUEST";
    // Only an accept value of 1 admits the applicant; any other number drops the request.
    const auto target = value(body, 0), accept = value(body, 1);
    if (!target || !accept) return t.refuse(name, "malformed body");
    auto o = own(t, name);
    if (!o) return;
    if (!isLeader(*o, t)) return t.refuse(name, "only the leader answers join requests");
    json& d = detail(*o->full);
    if (!d.contains("joinRequests") || !d["joinRequests"].is_array()) return t.refuse(name, "no such request");
    json& requests = d["joinRequests"];
    const auto it = std::find_if(requests.begin(), requests.end(),
                                 [&](const json& r) { return numberIn(r, "playerId") == *target; });
    if (it == requests.end()) return t.refuse(name, "no such request");
    if (*accept == 1) {
        // A full hall keeps the request waiting.
        if (static_cast<int>(members(*o->full).size()) >= hallCap(*o->full)) return t.refuse(name, "the hall is full");
        // Copied out of the request before it is erased, because the iterator is of no use
        // afterwards.
        json joined = {{"playerId", *target},
                       {"playerName", it->value("playerName", std::string())},
                       {"guildRank", 0},
                       {"lastOfflineTime", 0},
                       {"playerLevel", numberIn(*it, "playerLevel")},
                       {"playerPower", numberIn(*it, "playerPower")},
                       {"contribution", 0}};
        // memberCount is stored beside the list, so it is set again whenever the list grows here
        // or shrinks in removeMember.
        members(*o->full).push_back(joined);
        (*o->full)["memberCount"] = members(*o->full).size();
        requests.erase(it);
        t.send("S2C_GUILD_MEMBER", joined);
    } else {
        requests.erase(it);
    }
    sendFull(t);
}

void modifyJoinType(const json& body, Turn& t) {
    const char* name = "C2S_GUILD_MODIFY_JOIN_TYPE";
    const auto type = value(body, 0), level = value(body, 1), power = value(body, 2);
    // All three values are checked before any is written, so the join rules change together or not
    // at all.
    if (!type || !level || !power || (*type != 0 && *type != 1) || *level < 0 || *power < 0)
        return t.refuse(name, "malformed body");
    auto o = own(t, name);
    if (!o) return;
    if (!isLeader(*o, t)) return t.refuse(name, "only the leader sets the join rules");
    (*o->full)["joinType"] = *type;
    detail(*o->full)["joinReqLevel"] = *level;
    detail(*o->full)["joinReqMaxPower"] = *power;
    sendFull(t);
}

void updateAnnounce(const json& body, Turn& t) {
    const char* name = "C2S_UPDATE_GUILD_ANNOUNCE";
    if (!body.is_object() || !body.contains("value") || !body["value"].is_string())
        return t.refuse(name, "malformed body");
    const std::string text = body["value"].get<std::string>();
    const auto chars = codePointsLegionMembers(text);
    // Malformed UTF-8 is refused in the same way as a notice that is too long; an empty notice is
    // accepted and clears the old one.
    if (!chars || *chars > static_cast<std::size_t>(kNoticeMaxChars)) return t.refuse(name, "notice too long");
    auto o = own(t, name);
    if (!o) return;
    if (!isLeader(*o, t)) return t.refuse(name, "only the leader edits the notice");
    (*o->full)["announce"] = text;
    sendFull(t);
}

void removeMember(const json& body, Turn& t) {
    const char* name = "C2S_GUILD_REMOVE_MEMBER";
    const auto target = single(body);
    if (!target) return t.refuse(name, "malformed body");
    auto o = own(t, name);
    if (!o) return;
    const int mine = rankOf(*o->self);
    if (mine != kLeader && mine != kSeniorCommander) return t.refuse(name, "the rank may not remove members");
    json* m = member(*o->full, *target);
    if (!m || m == o->self) return t.refuse(name, "no such other member");
    // This holds for the leader too: a member of rank 6 has to be demoted through rankOperation
    // before being removed.
    if (rankOf(*m) >= kSeniorCommander) return t.refuse(name, "a commander cannot be removed");
    json& all = members(*o->full);
    // The search compares whole entries. An equal entry would have the same playerId, and member
    // returned the first with that id, so the one erased is m itself. After this m and o->self
    // must not be used.
    all.erase(std::find(all.begin(), all.end(), *m));
    (*o->full)["memberCount"] = all.size();
    sendFull(t);
}

}  // namespace

void renameLegion(const json& body, Turn& t) {
    const char* name = "C2S_USE_ITEM_2";
    if (!body.contains("newName") || !body["newName"].is_string()) return t.refuse(name, "no new legion name");
    auto o = own(t, name);
    if (!o) return;
    if (!isLeader(*o, t)) return t.refuse(name, "only the leader renames the legion");
    if (t.state.itemCount(kLegionMembersRenameItem) < 1) return t.refuse(name, "no legion rename card");
    const std::string wanted = body["newName"].get<std::string>();
    const auto chars = codePointsLegionMembers(wanted);
    const auto& others = t.state.social.legions;
    // The legion's own entry is left out by guildId, so its present name does not count as taken.
    const bool taken = std::any_of(others.begin(), others.end(), [&](const json& g) {
        return g.is_object() && g.value("name", std::string()) == wanted &&
               numberIn(g, "guildId") != numberIn(*o->full, "guildId");
    });
    // An unfit or taken name is answered with intValue 1 and the card is kept; success sends 0.
    if (!chars || *chars < 1 || *chars > static_cast<std::size_t>(kNameMaxChars) || taken) {
        t.send("S2C_GUILD_GUILD_NAME_CHANGED", {{"intValue", 1}, {"stringValue", wanted}});
        return;
    }
    // The card is used up only after the leader, card and name checks have passed.
    t.state.setItemCount(kLegionMembersRenameItem, t.state.itemCount(kLegionMembersRenameItem) - 1);
    t.send("S2C_ITEM_NUM_CHANGE",
           {{"id", kLegionMembersRenameItem}, {"value", t.state.itemCount(kLegionMembersRenameItem)}});
    (*o->full)["name"] = wanted;
    // The legion's public record, which briefs and name lists answer from, takes the name too.
    for (json& g : t.state.social.legions)
        if (g.is_object() && numberIn(g, "guildId") == numberIn(*o->full, "guildId")) g["name"] = wanted;
    t.send("S2C_GUILD_GUILD_NAME_CHANGED", {{"intValue", 0}, {"stringValue", wanted}});
}

// Looks at the item id alone; whether a new name is present is checked in renameLegion.
bool isLegionRename(const json& body) {
    return body.is_object() && body.contains("itemId") && body["itemId"].is_number_integer() &&
           body["itemId"].get<int>() == kLegionMembersRenameItem;
}

// Renaming is not in this list because it arrives as the use of an item, under C2S_USE_ITEM_2.
void registerLegionMembers(AreaHandlers& table) {
    table.on("C2S_GUILD_RANK_OPERATION", rankOperation);
    table.on("C2S_GUILD_LEADER_TRANSATION", transferLeadership);
    table.on("C2S_QUEST_GUILD_BECOME_LEADER", becomeLeader);
    table.on("C2S_GUILD_PROCESS_JOIN_REQUEST", processJoinRequest);
    table.on("C2S_GUILD_MODIFY_JOIN_TYPE", modifyJoinType);
    table.on("C2S_UPDATE_GUILD_ANNOUNCE", updateAnnounce);
    table.on("C2S_GUILD_REMOVE_MEMBER", removeMember);
}

}  // namespace testserver
