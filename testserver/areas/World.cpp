// The world map: areas around a centre tile (the player's base, the other players' bases, mines, an NPC city,
// castles and the marches), node details of castles, march lines, the castle holders, other players' cards,
// base moves (the move item or gold, never with a troop out), the nearby list, bookmarks and spying, and what a
// march meets at its target: another player's base or a held mine to fight, or an empty tile.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "testserver/Battle.h"
#include "testserver/GameState.h"
#include "testserver/Rewards.h"

namespace testserver {
namespace {

using nlohmann::json;

// The status afterBattle gives a troop with no tanks left, in place of sending it home.
constexpr int kAllDead = 6;
// Node types passed with a battle's result. 100 is also the "type" of the base nodes built below,
// and 6 that of the city placed by seed().
constexpr int kPlayerBase = 100, kNpcCityNode = 6;
// Mail types of the world's battles and returns.
constexpr int kAttackMine = 3, kAttackBase = 4, kDefendMine = 6, kDefendBase = 7, kReturnOnFreeSpace = 8,
              kReturnOnProtected = 13;

// 9 tiles to each side of the centre, so an answer covers a square of 19 by 19.
constexpr int kReach = 9;  // an area answer covers the tiles this far from its centre
constexpr int kNearbyReach = 30;
// moveBaseRequest uses up one of these items when there is one and charges the gold price only
// when there is none.
constexpr int kMoveItem = 9103;
constexpr int kMovePrice = 88;

// The map is 600 by 600 tiles with coordinates 0 to 599. The arguments are 64-bit, so a client's
// number is checked before it is narrowed to int.
bool onMap(std::int64_t x, std::int64_t y) { return x >= 0 && y >= 0 && x < 600 && y < 600; }

// A cubic in the level, rounded down to a multiple of ten. Level 10: 125 - 123 + 465 + 78 = 545,
// which becomes 540.
int spyCost(int level) {
    const double l = level;
    return static_cast<int>(std::floor((125 - 12.3 * l + 4.65 * l * l + 0.078 * l * l * l) / 10) * 10);
}

// The troops that guard a player's base: three stacks of the first tanks, by the owner's level.
json baseGarrisonOfLevel(std::int64_t level) {
    // Level 12 gives 120 tanks each of ids 101, 102 and 103 in slots 0 to 2. A level below 1
    // counts as 1, so a stack never has fewer than 10 tanks.
    json units = json::array();
    for (int slot = 0; slot < 3; ++slot)
        units.push_back(
            {{"slotid", slot}, {"tankInfo", {{"id", 101 + slot}, {"count", 10 * std::max<std::int64_t>(level, 1)}}}});
    return units;
}

// The world around the account, seeded on the first map request from the base's place: a few mines of the
// levels the mine table has (one held by the nearest other player's troop) and an NPC city near the base;
// castles stand where the castle table puts them.
void seed(PlayerState& s) {
    WorldState& w = s.world;
    // Runs once for each state, so it can be called from wherever the world is read. The nodes
    // keep the places they got from the first base position, also after the base moves.
    if (w.seeded) return;
    w.seeded = true;
    const int bx = s.army.baseX, by = s.army.baseY;
    const struct {
        int dx, dy, type, level;
        bool held;
    } mines[] = {
        {2, -2, 1, 5, false}, {-3, 2, 3, 8, true}, {4, 4, 5, 10, false}, {-6, -5, 2, 3, false}, {7, 1, 4, 6, false}};
    // Points into the player list, which must not change until the held mine has been filled in
    // below.
    const json* nearest = nullptr;
    double best = 0;
    for (const json& p : s.mail.players) {
        // Players without a place on the map or without an id cannot hold a mine.
        if (!p.contains("x") || !p.contains("y") || num(p, "playerId") == 0) continue;
        const double d = std::hypot(num(p, "x") - bx, num(p, "y") - by);
        // The strict comparison keeps the earlier player when two are equally far away.
        if (!nearest || d < best) {
            nearest = &p;
            best = d;
        }
    }
    for (const auto& m : mines) {
        // Near the edge some mines fall off the map and are left out. With the base at (300,300)
        // the held one stands at (297,302), type 3, level 8.
        if (!onMap(bx + m.dx, by + m.dy)) continue;
        w.nodes.push_back({{"x", bx + m.dx}, {"y", by + m.dy}, {"type", m.type}, {"prop", m.level}});
        // With no suitable player the mine is still placed but stays free.
        if (m.held && nearest) {
            const std::int64_t level = std::max<std::int64_t>(1, num(*nearest, "level"));
            // Keyed by tile, the same key marchArrived and the spy look up. The holder's troop is
            // sized by its owner's level, not by the mine's.
            w.heldMines[{bx + m.dx, by + m.dy}] = {{"ownerid", num(*nearest, "playerId")},
                                                   {"senderName", nearest->value("name", "")},
                                                   {"level", level},
                                                   {"units", baseGarrisonOfLevel(level)}};
        }
    }
    if (onMap(bx - 5, by + 7))
        w.nodes.push_back({{"x", bx - 5}, {"y", by + 7}, {"type", 6}, {"prop", 3}, {"npcCityId", 3}});
    // Index castleId - 1 holds the guild, 0 meaning none. The list only grows here, so holders set
    // earlier by seedCastleHolders are kept.
    if (w.castleHolders.size() < 37) w.castleHolders.resize(37, 0);
}

// A base's garrison as its battles left it.
json& garrisonOf(PlayerState& s, const json& player) {
    // Created from the owner's level on first use and stored from then on. Callers get a
    // reference, so battle losses written through it last, and a later change of level does not
    // refill the garrison.
    const std::int64_t id = num(player, "playerId");
    auto it = s.world.garrisons.find(id);
    if (it == s.world.garrisons.end())
        it = s.world.garrisons.emplace(id, baseGarrisonOfLevel(std::max<std::int64_t>(1, num(player, "level")))).first;
    return it->second;
}

// Has the same keys as playerBaseNode, so the code that reads nodes can treat the own base and the
// others alike. Protection and guild are fixed values here.
json ownBaseNode(const PlayerState& s) {
    return {{"x", s.army.baseX},
            {"y", s.army.baseY},
            {"type", 100},
            {"playerid", s.army.cid},
            {"playername", s.army.name},
            {"playerlevel", s.level},
            {"playerprosperity", s.commander.curProsperity},
            {"playerTotalProsperity", s.commander.totalProsperity},
            {"isInNoWarProtection", false},
            {"playerGuildId", 0}};
}

// Turns a player record's names into those of a node, for example "playerId" into "playerid" and
// "prosperity" into "playerprosperity".
json playerBaseNode(const json& p) {
    return {{"x", num(p, "x")},
            {"y", num(p, "y")},
            {"type", 100},
            {"playerid", num(p, "playerId")},
            {"playername", p.value("name", "")},
            {"playerlevel", num(p, "level")},
            {"playerprosperity", num(p, "prosperity")},
            {"playerTotalProsperity", num(p, "totalProsperity")},
            {"isInNoWarProtection", p.value("isInNoWarProtection", false)},
            {"playerGuildId", num(p, "guildId")}};
}

int castleNodeTypeOf(const json& row) { return castleNodeType(static_cast<int>(num(row, "castleId"))); }

// Every node of the world the account knows, bases first.
std::vector<json> allNodes(const PlayerState& s) {
    // Returns copies, so callers may move from them. The state is const and cannot be seeded here:
    // callers run seed() first, or the mines and the city are absent.
    std::vector<json> out{ownBaseNode(s)};
    for (const json& p : s.mail.players)
        if (p.contains("x") && p.contains("y")) out.push_back(playerBaseNode(p));
    for (const json& n : s.world.nodes) out.push_back(n);
    for (const json& row : GameData::instance().rows("castleConfig"))
        out.push_back(
            {{"x", num(row, "castleX")}, {"y", num(row, "castleY")}, {"type", castleNodeTypeOf(row)}, {"prop", 1}});
    // Tiles the base has left are listed as type 0, an explicit empty tile. Code asking what
    // stands somewhere must skip that type.
    for (const auto& [x, y] : s.world.freed) out.push_back({{"x", x}, {"y", y}, {"type", 0}, {"prop", 0}});
    return out;
}

// Measures each axis on its own, so the reach is a square, with its border included.
bool near(const json& node, std::int64_t x, std::int64_t y, int reach) {
    return std::abs(num(node, "x") - x) <= reach && std::abs(num(node, "y") - y) <= reach;
}

// A line runs from the base's present place to the target, and the two ends do not swap on the way
// home; status and times tell the stages apart.
json lineOf(const PlayerState& s, const json& troop) {
    return {{"uniqid", num(troop, "uniqid")},
            {"startx", s.army.baseX},
            {"starty", s.army.baseY},
            {"targetx", num(troop, "targetx")},
            {"targety", num(troop, "targety")},
            {"status", num(troop, "status")},
            {"playerId", s.army.cid},
            {"guildId", 0},
            {"startTime", num(troop, "startTime")},
            {"endTime", num(troop, "endTime")},
            {"name", s.army.name}};
}

void areaRequest(const json& body, Turn& t) {
    const auto v = bodyValues(body);
    if (v.size() < 2 || !onMap(v[0], v[1])) return t.refuse("C2S_MAP_GET_AREA_INFO", "no tile on the map");
    seed(t.state);
    json nodes = json::array(), lines = json::array();
    for (json& n : allNodes(t.state))
        if (near(n, v[0], v[1], kReach)) nodes.push_back(std::move(n));
    // Marches are not filtered by distance, so the answer carries the player's whole set of them
    // wherever the view is centred.
    for (const json& troop : t.state.army.movingTroops) lines.push_back(lineOf(t.state, troop));
    t.send("S2C_MAP_AREA_INFO", {{"nodes", nodes}, {"line", lines}});
}

void nodeDetailRequest(const json& body, Turn& t) {
    const auto v = bodyValues(body);
    if (v.size() < 2 || !onMap(v[0], v[1])) return t.refuse("C2S_MAP_GET_NODE_FULL_INFO", "no tile on the map");
    seed(t.state);
    // A tile without a castle is answered with its coordinates alone; only the castle table adds
    // more.
    json detail = {{"x", v[0]}, {"y", v[1]}};
    for (const json& row : GameData::instance().rows("castleConfig")) {
        if (num(row, "castleX") != v[0] || num(row, "castleY") != v[1]) continue;
        const int id = static_cast<int>(num(row, "castleId"));
        // Castle ids start at 1 and the holders' list at 0. An id outside the list shows no holder
        // instead of reading past its end.
        const int holder = id >= 1 && id <= static_cast<int>(t.state.world.castleHolders.size())
                               ? t.state.world.castleHolders[static_cast<std::size_t>(id - 1)]
                               : 0;
        // The status window is counted from the moment of the request: it starts now and ends
        // 7,200,000 ms later.
        json main = {{"castleId", id},
                     {"status", 0},
                     {"curStatusStartTime", t.nowMs},
                     {"curStatusEndTime", t.nowMs + 2 * 3600 * 1000},
                     {"curOccupyGuildInfo", {{"guildId", holder}}}};
        detail["castleId"] = id;
        detail["specialNodeInfo"] = {{"attackStage", 0}, {"lastStageChangedTime", t.nowMs}, {"mainBldgInfo", main}};
        // Both calls come after the castle's basic fields are in place, so they receive a detail
        // that already has "castleId" and "specialNodeInfo".
        dominionNodeDetail(t, id, detail);
        castleWarNodeDetail(t, id, detail);
    }
    t.send("S2C_MAP_GET_NODE_FULL_INFO", detail);
}

// An id that matches no march is answered with an empty list, not with a refusal.
void troopLineRequest(const json& body, Turn& t) {
    const std::int64_t id = num(body, "value");
    json lines = json::array();
    for (const json& troop : t.state.army.movingTroops)
        if (num(troop, "uniqid") == id) lines.push_back(lineOf(t.state, troop));
    t.send("S2C_TROOP_LINES", {{"lines", lines}});
}

// The holders, then the names of the holding legions the server knows (the own legion and the scenario's),
// so that the castles' titles can be drawn before the client's own question for names is answered.
void occupiedRequest(const json&, Turn& t) {
    seed(t.state);
    t.send("S2C_MAP_EMPIRE_NODE_OCCUPIED_INFO", {{"values", t.state.world.castleHolders}});
    json ids = json::array(), names = json::array();
    const auto nameOf = [&](int guild) -> std::optional<std::string> {
        const json& own = t.state.legion.full;
        // The own legion is asked first and wins over an entry with the same id in the scenario's
        // list.
        if (own.is_object() && num(own, "guildId") == guild && own.contains("name")) return own.value("name", "");
        for (const json& l : t.state.social.legions)
            if (num(l, "guildId") == guild && l.contains("name") && l["name"].is_string()) return l["name"];
        return std::nullopt;
    };
    for (int guild : t.state.world.castleHolders) {
        // Castles without a holder are skipped and a guild with several castles is named once:
        // holders 5, 0, 5, 7 lead to the ids 5 and 7.
        if (guild <= 0 || std::find(ids.begin(), ids.end(), json(guild)) != ids.end()) continue;
        if (const auto name = nameOf(guild)) {
            // Both arrays grow together, so a name belongs to the id at the same position. A guild
            // whose name is unknown enters neither.
            ids.push_back(guild);
            names.push_back(*name);
        }
    }
    if (!ids.empty()) t.send("S2C_GUILD_NAME_LIST", {{"guildIds", ids}, {"names", names}});
}

void otherPlayerRequest(const json& body, Turn& t) {
    const std::int64_t id = num(body, "value");
    if (id == t.state.army.cid) {
        // The own card shows the figures of the own record: its power and rank.
        t.send("S2C_OTHERPLAYERINFO", {{"id", id},
                                       {"name", t.state.army.name},
                                       {"level", t.state.level},
                                       {"photo", t.state.army.photo},
                                       {"isFriend", false},
                                       {"power", t.state.legion.maxPower},
                                       {"militaryRank", t.state.commander.militaryRank},
                                       {"curProsperity", t.state.commander.curProsperity},
                                       {"totalProsperity", t.state.commander.totalProsperity},
                                       {"inGame", true}});
        return;
    }
    const auto known = knownOtherPlayer(t.state, id);
    if (!known) {
        // The card has no refusal of its own: a player this world does not hold gets the card of no one (its id
        // alone), which the card shows and the waiting screen takes as its answer.
        engine::log().warn("testserver: C2S_LOOKAT_OTHERPLAYERINFO: no player {}", id);
        t.send("S2C_OTHERPLAYERINFO", {{"id", id}, {"name", ""}, {"level", 0}, {"inGame", false}});
        return;
    }
    const json& p = *known;
    // Friendship can come from the player's own record or from the friends list; either is enough.
    bool isFriend = p.value("isFriend", false);
    for (const json& f : t.state.social.relation.value("friends", json::array()))
        if (num(f, "id") == id) isFriend = true;
    t.send("S2C_OTHERPLAYERINFO", {{"id", id},
                                   {"name", p.value("name", "")},
                                   {"level", num(p, "level")},
                                   {"photo", num(p, "photo")},
                                   {"subphoto", num(p, "subphoto")},
                                   {"isFriend", isFriend},
                                   {"power", otherPlayerPower(p)},
                                   {"guildName", p.value("guildName", "")},
                                   {"militaryRank", num(p, "militaryRank")},
                                   {"curProsperity", num(p, "prosperity")},
                                   {"totalProsperity", num(p, "totalProsperity")},
                                   {"inGame", p.value("inGame", false)}});
}

bool occupied(const PlayerState& s, std::int64_t x, std::int64_t y) {
    // Type 0 does not count, so a tile the base once left can be taken again.
    for (const json& n : allNodes(s))
        if (num(n, "type") != 0 && num(n, "x") == x && num(n, "y") == y) return true;
    return false;
}

void moveBaseRequest(const json& body, Turn& t) {
    const char* name = "C2S_MOVE_BASE_TO";
    const auto v = bodyValues(body);
    PlayerState& s = t.state;
    if (v.size() < 2 || !onMap(v[0], v[1])) return t.refuse(name, "no tile on the map");
    seed(s);
    // The march lines start at the base's present place, so moving with a troop out would shift
    // the start of a march already under way.
    if (!s.army.movingTroops.empty()) return t.refuse(name, "a troop is out");
    // The own base counts as taken too, so a move to the tile it already stands on is refused
    // before anything is paid.
    if (!baseTileFree(s, static_cast<int>(v[0]), static_cast<int>(v[1]))) return t.refuse(name, "the tile is taken");
    // The item goes first, and gold is charged only when none is left. The refusals that concern
    // the target come before this point, so nothing is paid for a move that does not happen.
    if (s.itemCount(kMoveItem) > 0) {
        const auto left = s.itemCount(kMoveItem) - 1;
        s.setItemCount(kMoveItem, left);
        t.send("S2C_ITEM_NUM_CHANGE", {{"id", kMoveItem}, {"value", left}});
    } else if (s.gold() >= kMovePrice) {
        spendGold(t, kMovePrice);
    } else {
        return t.refuse(name, "neither the move item nor the gold");
    }
    moveBase(t, static_cast<int>(v[0]), static_cast<int>(v[1]));
}

void nearbyRequest(const json& body, Turn& t) {
    const auto v = bodyValues(body);
    if (v.size() < 2) return t.refuse("C2S_MAP_GET_NEARBY_NODES", "no centre");
    seed(t.state);
    std::vector<json> found;
    for (const json& n : allNodes(t.state)) {
        const auto type = num(n, "type");
        // Mines (types 1 to 5) and bases pass; the NPC city, the castles and empty tiles do not.
        if (!near(n, v[0], v[1], kNearbyReach) || !((type >= 1 && type <= 5) || type == 100)) continue;
        json e = {{"x", num(n, "x")}, {"y", num(n, "y")}, {"nodeType", type}};
        if (type == 100) {
            e["level"] = num(n, "playerlevel");
            e["name"] = n.value("playername", "");
            e["curProsp"] = num(n, "playerprosperity");
            e["totalProsp"] = num(n, "playerTotalProsperity");
            // The pictures are not part of a node and are taken from the player list; a base whose
            // owner is not in it goes without them.
            for (const json& p : t.state.mail.players)
                if (num(p, "playerId") == num(n, "playerid")) {
                    e["playerIcon"] = num(p, "photo");
                    e["subphoto"] = num(p, "subphoto");
                }
        } else {
            // For a mine "prop" is its level.
            e["level"] = num(n, "prop");
        }
        found.push_back(std::move(e));
    }
    // The filter above works on a square, but the order uses the straight distance. Equal
    // distances keep the order of allNodes because the sort is stable.
    auto distance = [&](const json& e) { return std::hypot(num(e, "x") - v[0], num(e, "y") - v[1]); };
    std::stable_sort(found.begin(), found.end(),
                     [&](const json& a, const json& b) { return distance(a) < distance(b); });
    t.send("S2C_MAP_NEARBY_NODES", {{"nearByNodes", found}});
}

void favoriteRequest(const json& body, Turn& t) {
    const auto v = bodyValues(body);
    // The third value is the bookmark's tag, so this request needs one more than the other tile
    // requests.
    if (v.size() < 3 || !onMap(v[0], v[1])) return t.refuse("C2S_ADD_2_FAVORITE", "no tile on the map");
    seed(t.state);
    auto& list = t.state.mail.favorites;
    // An empty tile can be bookmarked as well: the entry then keeps nodeType 0 and has neither
    // level nor name.
    json entry = {{"x", v[0]}, {"y", v[1]}, {"tag", v[2]}, {"nodeType", 0}};
    for (const json& n : allNodes(t.state))
        if (num(n, "x") == v[0] && num(n, "y") == v[1] && num(n, "type") != 0) {
            entry["nodeType"] = num(n, "type");
            entry["level"] = num(n, "type") == 100 ? num(n, "playerlevel") : num(n, "prop");
            if (n.contains("playername")) entry["name"] = n["playername"];
        }
    // One bookmark for each tile: marking it again replaces the old entry in its place, tag
    // included.
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const json& f) { return num(f, "x") == v[0] && num(f, "y") == v[1]; });
    if (it != list.end()) *it = entry;
    else list.push_back(entry);
    t.send("S2C_FAVORITE_LIST", {{"favorites", list}});
}

void spyRequest(const json& body, Turn& t) {
    const char* name = "C2S_MAP_SPY_NODE";
    const auto v = bodyValues(body);
    PlayerState& s = t.state;
    if (v.size() < 2 || !onMap(v[0], v[1])) return t.refuse(name, "no tile on the map");
    seed(s);
    const json* target = nullptr;
    // Kept in a named variable because target points into it and is read until the end of the
    // function.
    const auto nodes = allNodes(s);
    for (const json& n : nodes)
        if (num(n, "x") == v[0] && num(n, "y") == v[1] && num(n, "type") != 0) target = &n;
    if (!target) return t.refuse(name, "nothing stands there");
    const auto type = num(*target, "type");
    if (type == 100 && num(*target, "playerid") == s.army.cid) return t.refuse(name, "the player's own base");
    // The level sets the price and the size of the report; it is the owner's level for a base and
    // "prop" for other nodes.
    const int level = static_cast<int>(type == 100 ? num(*target, "playerlevel") : num(*target, "prop"));
    const int cost = spyCost(level);
    // The last refusal: beyond it the crystal is taken and a report is made.
    if (s.diamond < cost) return t.refuse(name, "not enough crystal");
    s.diamond -= cost;
    t.send("S2C_RESOURCE_CHANGED", {{"values", {s.iron, s.copper, s.oil, s.si, s.diamond}}});
    const std::string what = type == 100 ? target->value("playername", "") : "mine level " + std::to_string(level);
    // What the spy saw: a base's prosperity, stores and garrison (by its owner's level), or a mine's level.
    json spy = {{"nodeType", type}, {"location", what},
                {"time", t.nowMs},  {"mapx", v[0]},
                {"mapy", v[1]},     {"param1", type == 100 ? num(*target, "playerprosperity") : level}};
    if (type == 100) {
        spy["param2"] = num(*target, "playerTotalProsperity");
        spy["param3"] = level;
        spy["occupierName"] = what;
        for (const json& p : s.mail.players)
            if (num(p, "playerId") == num(*target, "playerid")) spy["guildName"] = p.value("guildName", "");
        // Level 10 shows 15,000 of each of the four resources and 300 diamonds. baseBattle works
        // out its loot from the same 1500 per level, so a change here must be made there too.
        const std::int64_t store = 1500 * std::max(level, 1);
        for (const char* r : {"iron", "copper", "oil", "si"}) spy[r] = store;
        spy["diamond"] = store / 50;
        // Shows the garrison with its past losses. If the base has not been fought or spied on
        // before, this creates its garrison.
        for (const json& p : s.mail.players)
            if (num(p, "playerId") == num(*target, "playerid")) spy["units"] = garrisonOf(s, p);
    } else if (const auto held = s.world.heldMines.find({static_cast<int>(v[0]), static_cast<int>(v[1])});
               held != s.world.heldMines.end()) {
        // A mine another player's troop holds: who holds it and with what.
        spy["occupierName"] = held->second.value("senderName", "");
        // The holder's troop as it stands, which after a lost attack on the mine is what
        // mineBattle left of it.
        spy["units"] = held->second.value("units", json::array());
        for (const json& p : s.mail.players)
            if (num(p, "playerId") == num(held->second, "ownerid")) spy["guildName"] = p.value("guildName", "");
    }
    // The id is taken once and shared by the filed mail and the copy sent, so both name the same
    // report.
    json mail = {{"mailId", s.mail.nextId++},
                 {"type", 5},
                 {"status", 1},
                 {"time", t.nowMs},
                 {"extraParam1", std::to_string(level)},
                 {"extraParam2", type == 100 ? what : std::to_string(type)},
                 {"content",
                  {{"title", "Spy report"},
                   {"description", what + " at (" + std::to_string(v[0]) + "," + std::to_string(v[1]) + ")"},
                   {"report", {{"spyReport", spy}}}}}};
    // The report is filed in the report box too, so that the view's delete finds it.
    s.mail.mails.push_back(mail);
    json sent = mail;
    // Only the copy for the client loses these two fields; the filed mail keeps them.
    for (const char* k : {"extraParam1", "extraParam2"}) sent.erase(k);
    t.send("S2C_MAP_NODE_SPY_REPORT", sent);
}

}  // namespace

// Looks only at nodes placed by seed(), so bases and castles give null. The pointer goes into the
// node list and holds until that list changes.
const json* worldNode(PlayerState& s, int x, int y) {
    seed(s);
    for (const json& n : s.world.nodes)
        if (num(n, "x") == x && num(n, "y") == y && num(n, "type") != 0) return &n;
    return nullptr;
}

// Cannot seed the world itself because the state is const. A caller must have done so, or tiles
// with mines and the city would pass as free.
bool baseTileFree(const PlayerState& s, int x, int y) { return onMap(x, y) && !occupied(s, x, y); }

void moveBase(Turn& t, int x, int y) {
    PlayerState& s = t.state;
    seed(s);
    // The old place must be noted before baseX and baseY are overwritten.
    s.world.freed.emplace_back(s.army.baseX, s.army.baseY);
    // The new tile leaves the freed list, or it would be reported both as a base and as empty.
    // After moving from (10,10) to (12,12) and back, only (12,12) is listed.
    s.world.freed.erase(std::remove(s.world.freed.begin(), s.world.freed.end(), std::pair<int, int>(x, y)),
                        s.world.freed.end());
    s.army.baseX = x;
    s.army.baseY = y;
    t.send("S2C_PLAYER_BASE_MOVED", {{"values", {x, y}}});
}

// Castle 37 has a node type of its own; the others get 23, 24 or 25 from "castleType", which is
// held between 1 and 3. An id that is not in the table gives 0.
int castleNodeType(int castleId) {
    if (castleId == 37) return 20;
    for (const json& row : GameData::instance().rows("castleConfig"))
        if (num(row, "castleId") == castleId)
            return 22 + static_cast<int>(std::clamp<std::int64_t>(num(row, "castleType"), 1, 3));
    return 0;
}

json levelGarrison(std::int64_t level) { return baseGarrisonOfLevel(level); }

// A level 8 player without a "power" field gets 1000 + 50 * 8 = 1400.
std::int64_t otherPlayerPower(const json& p) {
    // A scenario's player without a power of its own has the power of its level.
    return p.contains("power") ? num(p, "power") : 1000 + 50 * std::max<std::int64_t>(1, num(p, "level"));
}

void sendTroopHome(json& troop) {
    // The way back is timed from the arrival, not from the present moment, so a march handled late
    // loses no time. Arrival at 50,000 with a marchMs of 20,000 means home at 70,000. The value is
    // read first because endTime is overwritten below.
    const std::int64_t from = num(troop, "endTime");
    troop["status"] = 3;
    troop["startTime"] = from;
    troop["endTime"] = from + std::max<std::int64_t>(0, num(troop, "marchMs"));
}

namespace {

// The report is taken by value, so each mail owns its copy and the caller can go on using its own.
json reportMail(int type, json report, std::int64_t now, const std::string& param1, const std::string& param2) {
    return {{"type", type},
            {"subtype", 0},
            {"status", 0},
            {"time", now},
            {"extraParam1", param1},
            {"extraParam2", param2},
            {"content", {{"report", {{"mapBattleReport", std::move(report)}}}}}};
}

// The defender's copy of a report: the same battle, the result from the other side.
json defenderSide(json report) {
    // Swaps 0 and 1 in a copy, so the attacker's report keeps its result.
    report["result"] = num(report, "result") == 0 ? 1 : 0;
    return report;
}

// After its battle the troop turns home, or is gone when no tank of it is left.
void afterBattle(json& troop, const MarchBattle& b) {
    if (b.troopGone) troop["status"] = kAllDead;
    else sendTroopHome(troop);
}

// Another player's base: its garrison fights; a win carries off a share of the stores the spy sees (within the
// troop's load) and costs the base prosperity.
bool baseBattle(Turn& t, json& troop, json& player) {
    PlayerState& s = t.state;
    const std::string name = player.value("name", "");
    const std::int64_t id = num(player, "playerId"), level = std::max<std::int64_t>(1, num(player, "level"));
    // A protected base is not fought: the attacker gets a mail without a battle report, and the
    // troop turns home with no losses.
    if (player.value("isInNoWarProtection", false)) {
        fileMail(t, {{"type", kReturnOnProtected},
                     {"subtype", 0},
                     {"status", 0},
                     {"time", t.nowMs},
                     {"extraParam1", std::to_string(level)},
                     {"extraParam2", name}});
        sendTroopHome(troop);
        return true;
    }
    // A reference to the stored garrison, so the losses taken below are still there at the next
    // attack or spying.
    json& garrison = garrisonOf(s, player);
    BattleSide defender;
    defender.stacks = unitStacks(garrison);
    MarchBattle b = fightMarch(t, troop, defender);
    takeLosses(garrison, b.outcome.defenderLost);
    const bool won = b.outcome.attackerWon;
    json& r = b.report;
    r.update({{"defenderName", name},
              {"location", name},
              {"defenderParam1", num(player, "prosperity")},
              {"defenderParam2", num(player, "totalProsperity")},
              {"defenderParam3", level},
              {"defenderVip", num(player, "vip")}});
    if (player.contains("guildName") && player["guildName"].is_string() && !player["guildName"].empty())
        r["defenderGuildName"] = player["guildName"];
    if (won) {
        // A quarter of each resource and a two-hundredth for diamonds: level 10 gives 3750 four
        // times and 75, together 15,075. The level is at least 1, so the sum cannot be zero when
        // it divides below.
        const std::int64_t store = 1500 * level, want[5] = {store / 4, store / 4, store / 4, store / 4, store / 200};
        const std::int64_t wanted = want[0] + want[1] + want[2] + want[3] + want[4];
        // The load limits all five kinds by the same share. A capacity of 5000 against 15,075
        // gives about 0.33, so 1243 of each resource and 24 diamonds, 4996 in all; rounding down
        // keeps the sum within the load.
        const double share = std::min(1.0,
                                      static_cast<double>(num(troop, "collectCapacity")) / static_cast<double>(wanted));
        const char* kinds[5] = {"iron", "copper", "oil", "si", "diamond"};
        for (int k = 0; k < 5; ++k) {
            const auto carried = static_cast<std::int64_t>(std::floor(static_cast<double>(want[k]) * share));
            r[kinds[k]] = carried;
            // The goods are written on the troop as well as in the report, so they stay with the
            // march on its way home.
            troop[kinds[k]] = carried;
        }
        // At most 20, and no more than the base still has, so prosperity does not go below zero.
        // The player record itself is changed, and later map answers show the lower figure.
        const std::int64_t lost = std::min<std::int64_t>(20, num(player, "prosperity"));
        player["prosperity"] = num(player, "prosperity") - lost;
        r["defenderProsperityChange"] = -lost;
    }
    // Both mails are made after the report has its loot and prosperity change, so attacker and
    // defender read the same figures. The troop's status and times change only after that, in
    // afterBattle.
    fileMail(t, reportMail(kAttackBase, r, t.nowMs, std::to_string(level), name));
    deliverMail(s, id, reportMail(kDefendBase, defenderSide(r), t.nowMs, std::to_string(s.level), s.army.name));
    sendWorldBattleResult(t, troop, kPlayerBase, level, won, name);
    afterBattle(troop, b);
    return true;
}

// A mine another player's troop holds: that troop fights; a win drives it off, and the troop gathers there.
bool mineBattle(Turn& t, json& troop, const json& node, json& holder) {
    PlayerState& s = t.state;
    const std::int64_t type = num(node, "type"), level = num(node, "prop");
    json units = holder.value("units", json::array());
    BattleSide defender;
    defender.stacks = unitStacks(units);
    MarchBattle b = fightMarch(t, troop, defender);
    takeLosses(units, b.outcome.defenderLost);
    // The losses were taken on a copy, so they must be stored back for a holder that keeps the
    // mine with a weakened troop.
    holder["units"] = units;
    const bool won = b.outcome.attackerWon;
    const std::string name = holder.value("senderName", "");
    json& r = b.report;
    r.update({{"defenderName", name},
              {"location", std::to_string(level)},
              {"defenderParam1", level},
              {"defenderParam2", type},
              {"defenderParam3", num(holder, "level")}});
    fileMail(t, reportMail(kAttackMine, r, t.nowMs, std::to_string(level), std::to_string(type)));
    deliverMail(s, num(holder, "ownerid"),
                reportMail(kDefendMine, defenderSide(r), t.nowMs, std::to_string(s.level), s.army.name));
    sendWorldBattleResult(t, troop, static_cast<int>(type), level, won, name);
    if (won) {
        // Erasing the entry ends the life of holder, which refers to it. The mails and the name
        // were taken from it before; nothing may read it after this.
        s.world.heldMines.erase({static_cast<int>(num(node, "x")), static_cast<int>(num(node, "y"))});
        return false;  // it gathers
    }
    afterBattle(troop, b);
    return true;
}

// An NPC city: its troop (its "NpcCity" row's "NpcTroop" in "MineTroopsInfo") fights; no mail tells of it, the
// world battle's notice does, and the troop turns home with its losses.
bool npcCityBattle(Turn& t, json& troop, const json& node) {
    // Two lookups: the node's "npcCityId" finds the city's row, and that row's "NpcTroop" finds
    // its guards.
    const json* city = GameData::instance().row("NpcCity", "id", num(node, "npcCityId"));
    const json* guards = city ? GameData::instance().row("MineTroopsInfo", "troopid", num(*city, "NpcTroop")) : nullptr;
    if (!guards) {
        engine::log().warn("testserver: NPC city {} has no troop row; the march turns home", num(node, "npcCityId"));
        return false;
    }
    // Built from the table for each battle and not stored, so the city meets the next march at
    // full strength whatever it lost before.
    const BattleSide defender = rowSide(*guards, "tank", 1);
    MarchBattle b = fightMarch(t, troop, defender);
    sendWorldBattleResult(t, troop, kNpcCityNode, num(*city, "level"), b.outcome.attackerWon,
                          std::to_string(num(*city, "id")));
    afterBattle(troop, b);
    return true;
}

}  // namespace

// The target is looked up in a fixed order: castles, other players' bases, seeded nodes, the own
// base, then the empty tile; the first match decides. The battles with a base or an NPC city
// return true once the troop has been sent home or marked lost, while a mine to be gathered gives
// false.
bool marchArrived(Turn& t, json& troop) {
    PlayerState& s = t.state;
    // The first map request may not have come yet, so the mines have to be put in place before the
    // target is looked up.
    seed(s);
    const int x = static_cast<int>(num(troop, "targetx")), y = static_cast<int>(num(troop, "targety"));
    for (const json& row : GameData::instance().rows("castleConfig"))
        if (num(row, "castleX") == x && num(row, "castleY") == y)
            return castleArrival(t, troop, static_cast<int>(num(row, "castleId")));
    // Not const, because a won battle lowers the prosperity in the player's record.
    for (json& p : s.mail.players)
        if (p.contains("x") && p.contains("y") && num(p, "x") == x && num(p, "y") == y) return baseBattle(t, troop, p);
    if (const json* node = worldNode(s, x, y)) {
        // A held mine is an ordinary node plus an entry under its tile, so this check comes before
        // the mine is treated as free.
        const auto held = s.world.heldMines.find({x, y});
        if (held != s.world.heldMines.end()) return mineBattle(t, troop, *node, held->second);
        if (num(*node, "type") == kNpcCityNode) return npcCityBattle(t, troop, *node);
        return false;  // a free mine is gathered
    }
    // The player's own base is no empty tile, so neither the mail nor the notice below is sent for
    // it.
    if (x == s.army.baseX && y == s.army.baseY) return false;
    // Nothing stands on the tile.
    fileMail(t, {{"type", kReturnOnFreeSpace}, {"subtype", 0}, {"status", 0}, {"time", t.nowMs}});
    sendWorldBattleResult(t, troop, 0, 0, false, "");
    return false;
}

void seedCastleHolders(PlayerState& state, const json& holders) {
    if (!holders.is_object()) return;
    // The object maps castle ids, written as text, to guild ids: "5": 12 puts guild 12 at index 4.
    // Castles it does not name keep the holder they had, or 0 when newly added.
    state.world.castleHolders.resize(37, 0);
    for (const auto& [castle, guild] : holders.items())
        state.world.castleHolders[static_cast<std::size_t>(std::stoi(castle) - 1)] = guild.get<int>();
}

void registerWorld(AreaHandlers& table) {
    table.on("C2S_MAP_GET_AREA_INFO", areaRequest);
    table.on("C2S_MAP_GET_NODE_FULL_INFO", nodeDetailRequest);
    table.on("C2S_GET_TROOP_LINE", troopLineRequest);
    table.on("C2S_GET_EMPIRE_OCCUPIED_INFO", occupiedRequest);
    table.on("C2S_LOOKAT_OTHERPLAYERINFO", otherPlayerRequest);
    table.on("C2S_MOVE_BASE_TO", moveBaseRequest);
    table.on("C2S_MAP_GET_NEARBY_NODES", nearbyRequest);
    table.on("C2S_ADD_2_FAVORITE", favoriteRequest);
    table.on("C2S_MAP_SPY_NODE", spyRequest);
}

}  // namespace testserver
