// Chat, friends, blessings, the black list, map bookmarks and rankings. Chat lines go back to the sender
// (and fail for a private chat with a player the server does not know or who is offline); follows, denials
// and withdrawals move players between the relation lists; a blessing is given or collected once a day per
// friend, at most 20 a day either way; the rankings list the known players by the board's value; a legion's
// brief comes from the legions the scenario names.
#include <algorithm>

#include "testserver/GameState.h"

namespace testserver {
namespace {

using nlohmann::json;

constexpr int kWorld = 0, kGuild = 1, kPrivate = 2;
constexpr int kDailyBlessings = 20;
// The rank the player's own entry starts with in rankingRequest, until the loop there reaches the
// player's row. It lies far above the ranks counted from 0 there.
constexpr int kNotRanked = 999999;

// Gives a reference to the array under the key, first putting an empty array there if the key is
// missing or holds something else. Callers can so search or append without checks, but a mere
// lookup may also change the stored record.
json& list(json& record, const char* key) {
    if (!record.contains(key) || !record[key].is_array()) record[key] = json::array();
    return record[key];
}

// Linear search for the first entry whose key field equals the id, null if there is none. The
// pointer leads into the array itself, so it must not be used after the array grows or loses
// entries; copy the entry first.
json* findId(json& entries, std::int64_t id, const char* key = "id") {
    for (json& e : entries)
        if (num(e, key) == id) return &e;
    return nullptr;
}

// Drops every entry with the id and keeps the order of the rest. The size before and after tells
// whether something went, which callers use to choose between success and refusal.
bool removeId(json& entries, std::int64_t id, const char* key = "id") {
    const auto before = entries.size();
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const json& e) { return num(e, key) == id; }),
                  entries.end());
    return entries.size() != before;
}

// Builds the card that followRequest stores and sends for a newly followed player. The guild name
// is left out, not sent empty, when the record has none.
json brief(const json& p, bool isFriend) {
    json b = {{"id", num(p, "playerId")}, {"name", p.value("name", std::string())}, {"level", num(p, "level")},
              {"photo", num(p, "photo")}, {"subphoto", num(p, "subphoto")},         {"isFriend", isFriend}};
    if (p.contains("guildName")) b["guildName"] = p["guildName"];
    return b;
}

void talkRequest(const json& body, Turn& t) {
    const char* name = "C2S_TALK";
    // The text must be there and be a string before anything else is read: body["msg"] is later
    // taken from a const object, where a missing key is undefined behaviour.
    if (!body.is_object() || !body.contains("msg") || !body["msg"].is_string()) return t.refuse(name, "no text");
    const auto channel = num(body, "channelType");
    const auto target = num(body, "playerId");
    if (channel == kPrivate) {
        // A private line needs a peer that knownOtherPlayer finds and whose record says inGame; a
        // record without that field counts as offline. The failure carries the target's id, and no
        // S2C_TALK follows it. World and guild lines skip this check.
        const auto peer = knownOtherPlayer(t.state, target);
        if (!peer || !peer->value("inGame", false)) {
            t.send("S2C_TALK_FAILED", {{"value", target}});
            return;
        }
    } else if (channel != kWorld && channel != kGuild) {
        return t.refuse(name, "no such channel");
    }
    const ArmyState& a = t.state.army;
    t.send("S2C_TALK", {{"channelType", channel},
                        {"sendPlayerId", a.cid},
                        {"recvPlayerId", target},
                        {"sendPlayerName", a.name},
                        {"msg", body["msg"]},
                        {"photos", a.photo},
                        {"vip", t.state.vip}});
}

void sendBlackList(Turn& t) { t.send("S2C_BLACK_LIST", t.state.social.blackList); }

void blockRequest(const json& body, Turn& t) {
    const auto id = num(body, "playerid");
    if (id == 0 || id == t.state.army.cid) return t.refuse("C2S_ADD_2_BLACKLIST", "no player to block");
    json& blocked = list(t.state.social.blackList, "blockedPlayers");
    // Blocking someone twice keeps the first entry with its old name and level. The list still
    // goes out, so the client gets an answer either way.
    if (!findId(blocked, id, "playerid"))
        blocked.push_back({{"playerid", id},
                           {"level", num(body, "level")},
                           {"playerIcon", num(body, "playerIcon")},
                           {"name", body.value("name", std::string())}});
    sendBlackList(t);
}

void unblockRequest(const json& body, Turn& t) {
    const auto id = bodyValue(body);
    if (!id) return t.refuse("C2S_REMOVE_FROM_BLACKLIST", "no player");
    // An id that is not on the list is no error: nothing is removed and the unchanged list is
    // sent.
    removeId(list(t.state.social.blackList, "blockedPlayers"), *id, "playerid");
    sendBlackList(t);
}

void relationRequest(const json&, Turn& t) { t.send("S2C_RELATION_INFO", t.state.social.relation); }

// Moves a player into the relation lists. Friends follow each other, concerns are followed by this
// player alone, and followers follow this player alone. An unknown player, the player's own id, a
// friend and someone already followed all get the same failure message; a body without a value
// becomes id 0.
void followRequest(const json& body, Turn& t) {
    const auto id = bodyValue(body).value_or(0);
    json& r = t.state.social.relation;
    const auto player = knownOtherPlayer(t.state, id);
    if (!player || id == t.state.army.cid || findId(list(r, "friends"), id) || findId(list(r, "concerns"), id)) {
        t.send("S2C_ADD_CONCERN_FAIL", {{"value", id}});
        return;
    }
    if (json* follower = findId(list(r, "followers"), id)) {
        // Following back a follower makes a friend.
        json entry = *follower;
        entry["isFriend"] = true;
        // The entry was copied above because the follower pointer leads into the array that loses
        // an element here.
        removeId(list(r, "followers"), id);
        list(r, "friends").push_back(entry);
        // The relation first: the success's listeners count the friends the model then holds.
        t.send("S2C_RELATION_INFO", {{"friends", json::array({entry})}});
        t.send("S2C_ADD_CONCERN_SUCCESS", {{"value", id}});
        return;
    }
    json entry = brief(*player, false);
    list(r, "concerns").push_back(entry);
    t.send("S2C_ADD_CONCERN_SUCCESS", {{"value", id}});
    t.send("S2C_CONCERNS_INFO", {{"concerns", json::array({entry})}});
}

// Ends a follow. A plain concern just disappears, while a friend goes back to the followers, since
// the other side still follows. The client gets the same message for both; an id in neither list
// is refused.
void unfollowRequest(const json& body, Turn& t) {
    const auto id = bodyValue(body).value_or(0);
    json& r = t.state.social.relation;
    if (removeId(list(r, "concerns"), id)) {
        t.send("S2C_SOCIAL_REMOVE_CONCERN", {{"value", id}});
    } else if (json* friendEntry = findId(list(r, "friends"), id)) {
        // Copied before removeId, which would leave friendEntry pointing at a moved or erased
        // element.
        json entry = *friendEntry;
        entry["isFriend"] = false;
        removeId(list(r, "friends"), id);
        list(r, "followers").push_back(entry);
        t.send("S2C_SOCIAL_REMOVE_CONCERN", {{"value", id}});
    } else {
        t.refuse("C2S_SOCIAL_REMOVE_CONCERN", "not followed");
    }
}

void denyRequest(const json& body, Turn& t) {
    const auto id = bodyValue(body).value_or(0);
    // Looks in the followers alone, so a friend cannot be denied this way; unfollowRequest must
    // first turn the friend back into a follower.
    if (!removeId(list(t.state.social.relation, "followers"), id))
        return t.refuse("C2S_SOCIAL_DENY_CONCERN", "no such follower");
    t.send("S2C_SOCIAL_REMOVE_FOLLOWER", {{"value", id}});
}

// Records one blessing given, or returns false and leaves the counter alone if the id is no
// friend, is in the given list already, or the limit is reached. With sentCount at 19 the call
// passes and makes it 20; the next one fails.
bool bless(SocialState& s, std::int64_t id, std::int64_t nowSeconds) {
    json& b = s.blessings;
    if (!findId(list(s.relation, "friends"), id) || findId(list(b, "given"), id) ||
        num(b, "sentCount") >= kDailyBlessings)
        return false;
    list(b, "given").push_back({{"id", id}, {"time", nowSeconds}});
    b["sentCount"] = num(b, "sentCount") + 1;
    return true;
}

// Takes a received blessing whose status is 0 and sets it to 1. The entry stays in the list, so a
// second call for the same friend finds status 1 and fails without raising gotCount.
bool collect(SocialState& s, std::int64_t id) {
    json& b = s.blessings;
    json* entry = findId(list(b, "received"), id);
    if (!entry || num(*entry, "status") != 0 || num(b, "gotCount") >= kDailyBlessings) return false;
    (*entry)["status"] = 1;
    b["gotCount"] = num(b, "gotCount") + 1;
    return true;
}

void blessRequest(const json& body, Turn& t) {
    const auto id = bodyValue(body).value_or(0);
    t.send(bless(t.state.social, id, t.nowMs / 1000) ? "S2C_SOCIAL_BLESS_SUCCEED" : "S2C_SOCIAL_BLESS_FAILED",
           {{"id", id}});
}

void collectRequest(const json& body, Turn& t) {
    const auto id = bodyValue(body).value_or(0);
    t.send(collect(t.state.social, id) ? "S2C_SOCIAL_GET_BLESS_SUCCEED" : "S2C_SOCIAL_GET_BLESS_FAILED", {{"id", id}});
}

void blessBatchRequest(const json&, Turn& t) {
    SocialState& s = t.state.social;
    // Goes over a copy of the friends and ignores bless's result, so friends blessed already are
    // passed over. With 25 friends and nothing sent yet, the first 20 in list order are blessed
    // and the other 5 are not.
    for (const json& f : json(list(s.relation, "friends"))) bless(s, num(f, "id"), t.nowMs / 1000);
    t.send("S2C_SOCIAL_BLESS_BATCH", s.blessings);
}

void collectBatchRequest(const json&, Turn& t) {
    SocialState& s = t.state.social;
    // The copy keeps the loop apart from the received array, whose statuses collect changes on the
    // way. Entries that cannot be collected are skipped, and the whole blessings block then shows
    // the client what happened.
    for (const json& r : json(list(s.blessings, "received"))) collect(s, num(r, "id"));
    t.send("S2C_SOCIAL_GET_BLESS_BATCH", s.blessings);
}

void removeFavoriteRequest(const json& body, Turn& t) {
    // The two values are the tile's x and y. All bookmarks on that tile go, and the
    // acknowledgement is sent even if there were none.
    const auto v = bodyValues(body);
    if (v.size() < 2) return t.refuse("C2S_REMOVE_FROM_FAVORITE", "no tile");
    auto& favorites = t.state.mail.favorites;
    favorites.erase(std::remove_if(favorites.begin(), favorites.end(),
                                   [&](const json& f) { return num(f, "x") == v[0] && num(f, "y") == v[1]; }),
                    favorites.end());
    t.send("S2C_ACK");
}

constexpr std::int64_t kPowerBoard = 2, kProsperityBoard = 4;

// A board's value of a player: each board weighs the level differently, so the boards differ.
std::int64_t boardValue(std::int64_t board, std::int64_t level, std::int64_t id) {
    // For level 10 and id 100 board 1 gives 10 * 137 + 3 * 1 = 1373 and board 3 gives 10 * 211 + 3
    // * 3 = 2119. The id's remainder spreads players of equal level; on the higher boards it can
    // outweigh a level.
    return level * (100 + 37 * board) + (id % 97) * board;
}

// The power and prosperity boards rank what the players' own records say, as the display and the player cards
// show it; the other boards have no such record here.
std::int64_t ownValue(const PlayerState& s, std::int64_t board) {
    if (board == kPowerBoard) return s.legion.maxPower;
    if (board == kProsperityBoard) return s.commander.curProsperity;
    return boardValue(board, s.level, s.army.cid);
}
// The counterpart of ownValue for the other players' records. Both must treat a board alike, as
// rankingRequest sorts their results in one list.
std::int64_t knownValue(const json& p, std::int64_t board) {
    if (board == kPowerBoard) return num(p, "power");
    if (board == kProsperityBoard) return num(p, "prosperity");
    return boardValue(board, num(p, "level"), num(p, "playerId"));
}

void rankingRequest(const json& body, Turn& t) {
    const auto v = bodyValues(body);
    // The three values are the board from 1 to 7, the first rank wanted, counted from 0, and the
    // number of rows.
    if (v.size() < 3 || v[0] < 1 || v[0] > 7 || v[1] < 0 || v[2] <= 0)
        return t.refuse("C2S_GET_RANKING_LIST", "no board, start or count");
    const PlayerState& s = t.state;
    struct Entry {
        std::int64_t id, level, value;
        std::string name;
    };
    // The player's own row goes in first, and the stable sort keeps it above other players with
    // the same value.
    std::vector<Entry> board{{s.army.cid, s.level, ownValue(s, v[0]), s.army.name}};
    for (const json& p : s.mail.players)
        board.push_back({num(p, "playerId"), num(p, "level"), knownValue(p, v[0]), p.value("name", std::string())});
    std::stable_sort(board.begin(), board.end(), [](const Entry& a, const Entry& b) { return a.value > b.value; });
    json rows = json::array();
    json own = {{"rank", kNotRanked}, {"level", s.level}, {"rankValue", 0}};
    for (std::size_t i = 0; i < board.size(); ++i) {
        const auto rank = static_cast<std::int64_t>(i);
        if (board[i].id == s.army.cid) own = {{"rank", rank}, {"level", board[i].level}, {"rankValue", board[i].value}};
        // Start 10 and count 5 give ranks 10 to 14. The player's own entry is taken outside this
        // test, so it is sent even when it lies beyond the page; a start past the end gives an
        // empty list.
        if (rank >= v[1] && rank < v[1] + v[2])
            rows.push_back({{"rank", rank},
                            {"playerid", board[i].id},
                            {"name", board[i].name},
                            {"level", board[i].level},
                            {"rankValue", board[i].value}});
    }
    t.send("S2C_RANKING_LIST", {{"lists", rows}, {"playerEntry", own}});
}

void guildBriefRequest(const json& body, Turn& t) {
    const auto id = bodyValue(body);
    json* legion = id ? findId(t.state.social.legions, *id, "guildId") : nullptr;
    // The castle war's brief is asked for only when the scenario's legions lack the id, so a
    // listed legion takes precedence. Without an id both stay empty and the request is refused.
    const auto own = !legion && id ? castleWarGuildBrief(t.state, *id) : std::nullopt;
    if (own) return t.send("S2C_GUILD_BRIEF_INFO", *own);
    if (!legion) return t.refuse("C2S_GET_GUILD_BRIEF_INFO", "no such legion");
    t.send("S2C_GUILD_BRIEF_INFO", *legion);
}

// Adds a legion unless one of that id is known already (the first source to name it wins).
void addLegion(json& legions, json record) {
    // Records with id 0 are dropped. The id is written back as num read it, so later searches
    // compare the same number.
    const auto id = num(record, "guildId");
    if (id == 0 || findId(legions, id, "guildId")) return;
    record["guildId"] = id;
    legions.push_back(std::move(record));
}

}  // namespace

// Looks in the mailbox's players, then the own legion's members, then the relation lists, and
// returns a copy from the first match. The sources fill different fields: relation records carry
// no power or position, for example. The player's own id is ruled out among the legion members
// alone, so callers such as followRequest test for it themselves.
std::optional<json> knownOtherPlayer(PlayerState& s, std::int64_t id) {
    for (const json& p : s.mail.players)
        if (num(p, "playerId") == id) return p;
    // The own legion's members: online while their last offline time reads 1.
    if (s.legion.full.is_object() && s.legion.full.contains("detail") && s.legion.full["detail"].is_object())
        for (const json& m : s.legion.full["detail"].value("members", json::array()))
            if (num(m, "playerId") == id && id != s.army.cid)
                return json{{"playerId", id},
                            {"name", m.value("playerName", std::string())},
                            {"level", num(m, "playerLevel")},
                            {"photo", num(m, "photo")},
                            {"power", num(m, "playerPower")},
                            {"inGame", num(m, "lastOfflineTime") == 1},
                            {"guildName", s.legion.full.value("name", std::string())},
                            {"x", num(m, "x")},
                            {"y", num(m, "y")}};
    // Relation entries come last as they know least. Without a stored inGame the player counts as
    // offline, so private chat to them fails.
    for (const char* key : {"friends", "followers", "concerns"})
        if (json* e = findId(list(s.social.relation, key), id))
            return json{{"playerId", id},
                        {"name", e->value("name", std::string())},
                        {"level", num(*e, "level")},
                        {"photo", num(*e, "photo")},
                        {"subphoto", num(*e, "subphoto")},
                        {"isFriend", std::string(key) == "friends"},
                        {"inGame", e->value("inGame", false)},
                        {"guildName", e->value("guildName", std::string())}};
    return std::nullopt;
}

std::int64_t rankingValue(const PlayerState& s, std::int64_t board) { return ownValue(s, board); }

// Gathers the legions from the fullest source to the barest: the scenario's own list, brief
// replies, name lists, then the guild names of mailbox players. As addLegion keeps the first
// record of an id, a bare name cannot displace a full brief, so the order of these steps matters.
json scenarioLegions(const Scenario& scenario) {
    json legions = json::array();
    if (scenario.legions.is_array())
        for (const json& l : scenario.legions) addLegion(legions, l);
    if (const auto it = scenario.requests.find("C2S_GET_GUILD_BRIEF_INFO"); it != scenario.requests.end())
        for (const ScenarioRule& rule : it->second)
            for (const ScenarioMessage& m : rule.reply)
                if (m.message == "S2C_GUILD_BRIEF_INFO" && m.body.is_object()) addLegion(legions, m.body);
    // Name lists are looked for in the replies to every request, not under one request name as the
    // briefs are.
    for (const auto& [request, rules] : scenario.requests)
        for (const ScenarioRule& rule : rules)
            for (const ScenarioMessage& m : rule.reply) {
                if (m.message != "S2C_GUILD_NAME_LIST" || !m.body.is_object()) continue;
                const json ids = m.body.value("guildIds", json::array());
                const json names = m.body.value("names", json::array());
                // Ids and names belong together by position; the loop ends with the shorter array,
                // so 3 ids and 2 names give at most 2 legions.
                for (std::size_t i = 0; i < ids.size() && i < names.size(); ++i)
                    if (names[i].is_string()) addLegion(legions, {{"guildId", ids[i]}, {"name", names[i]}});
            }
    if (scenario.mailbox.is_object())
        for (const json& p : scenario.mailbox.value("players", json::array())) {
            const json name = p.is_object() ? p.value("guildName", json()) : json();
            if (name.is_string() && !name.get<std::string>().empty())
                addLegion(legions, {{"guildId", num(p, "guildId")}, {"name", name}});
        }
    return legions;
}

// A block that is missing or not an object leaves the member at its default; list() later creates
// the arrays the handlers need. The legions are not read from here.
SocialState SocialState::fromEnterGame(const json& c) {
    SocialState s;
    if (c.contains("relation") && c["relation"].is_object()) s.relation = c["relation"];
    if (c.contains("blessings") && c["blessings"].is_object()) s.blessings = c["blessings"];
    if (c.contains("blackList") && c["blackList"].is_object()) s.blackList = c["blackList"];
    return s;
}

// Writes back the same three blocks that fromEnterGame reads, replacing them whole, so follows,
// blessings and blocks made since are in the next enter-game data built from it.
void SocialState::applyTo(json& c) const {
    c["relation"] = relation;
    c["blessings"] = blessings;
    c["blackList"] = blackList;
}

void registerSocial(AreaHandlers& table) {
    table.on("C2S_TALK", talkRequest);
    table.on("C2S_ADD_2_BLACKLIST", blockRequest);
    table.on("C2S_REMOVE_FROM_BLACKLIST", unblockRequest);
    table.on("C2S_GET_RELATION_INFO", relationRequest);
    table.on("C2S_SOCIAL_ADD_CONCERN", followRequest);
    table.on("C2S_SOCIAL_REMOVE_CONCERN", unfollowRequest);
    table.on("C2S_SOCIAL_DENY_CONCERN", denyRequest);
    table.on("C2S_SOCIAL_BLESS", blessRequest);
    table.on("C2S_SOCIAL_GET_BLESS", collectRequest);
    table.on("C2S_SOCIAL_BLESS_BATCH", blessBatchRequest);
    table.on("C2S_SOCIAL_GET_BLESS_BATCH", collectBatchRequest);
    table.on("C2S_REMOVE_FROM_FAVORITE", removeFavoriteRequest);
    table.on("C2S_GET_RANKING_LIST", rankingRequest);
    table.on("C2S_GET_GUILD_BRIEF_INFO", guildBriefRequest);
}

}  // namespace testserver
