// The world map: areas around a centre tile (the player's base, the other players' bases, mines, an NPC city,
// castles and the marches), node details of castles, march lines, the castle holders, other players' cards,
// base moves (the move item or gold, never with a troop out), the nearby list, bookmarks and spying.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "testserver/GameState.h"

namespace testserver {
namespace {

using nlohmann::json;

constexpr int kReach = 9;        // an area answer covers the tiles this far from its centre
constexpr int kNearbyReach = 30;
constexpr int kMoveItem = 9103;
constexpr int kMovePrice = 88;

bool onMap(std::int64_t x, std::int64_t y) { return x >= 0 && y >= 0 && x < 600 && y < 600; }

int spyCost(int level) {
    const double l = level;
    return static_cast<int>(std::floor((125 - 12.3 * l + 4.65 * l * l + 0.078 * l * l * l) / 10) * 10);
}

// The world around the account, seeded on the first map request from the base's place: a few mines and an
// NPC city near the base; castles stand where the castle table puts them.
void seedWorld(PlayerState& s) {
    WorldState& w = s.world;
    if (w.seeded) return;
    w.seeded = true;
    const int bx = s.army.baseX, by = s.army.baseY;
    const struct {
        int dx, dy, type, level;
    } mines[] = {{2, -2, 1, 5}, {-3, 2, 3, 22}, {4, 4, 5, 45}, {-6, -5, 2, 3}, {7, 1, 4, 12}};
    for (const auto& m : mines)
        if (onMap(bx + m.dx, by + m.dy))
            w.nodes.push_back({{"x", bx + m.dx}, {"y", by + m.dy}, {"type", m.type}, {"prop", m.level}});
    if (onMap(bx - 5, by + 7))
        w.nodes.push_back({{"x", bx - 5}, {"y", by + 7}, {"type", 6}, {"prop", 3}, {"npcCityId", 3}});
    if (w.castleHolders.size() < 37) w.castleHolders.resize(37, 0);
}

json ownBaseNode(const PlayerState& s) {
    return {{"x", s.army.baseX}, {"y", s.army.baseY}, {"type", 100}, {"playerid", s.army.cid},
            {"playername", s.army.name}, {"playerlevel", s.level}, {"playerprosperity", s.commander.curProsperity},
            {"playerTotalProsperity", s.commander.totalProsperity}, {"isInNoWarProtection", false},
            {"playerGuildId", 0}};
}

json playerBaseNode(const json& p) {
    return {{"x", num(p, "x")}, {"y", num(p, "y")}, {"type", 100}, {"playerid", num(p, "playerId")},
            {"playername", p.value("name", "")}, {"playerlevel", num(p, "level")},
            {"playerprosperity", num(p, "prosperity")}, {"playerTotalProsperity", num(p, "totalProsperity")},
            {"isInNoWarProtection", p.value("isInNoWarProtection", false)}, {"playerGuildId", num(p, "guildId")}};
}

int castleNodeType(const json& row) {
    if (num(row, "castleId") == 37) return 20;
    return 22 + static_cast<int>(std::clamp<std::int64_t>(num(row, "castleType"), 1, 3));
}

// Every node of the world the account knows, bases first.
std::vector<json> allNodes(const PlayerState& s) {
    std::vector<json> out{ownBaseNode(s)};
    for (const json& p : s.mail.players)
        if (p.contains("x") && p.contains("y")) out.push_back(playerBaseNode(p));
    for (const json& n : s.world.nodes) out.push_back(n);
    for (const json& row : GameData::instance().rows("castleConfig"))
        out.push_back({{"x", num(row, "castleX")}, {"y", num(row, "castleY")}, {"type", castleNodeType(row)},
                       {"prop", 1}});
    for (const auto& [x, y] : s.world.freed) out.push_back({{"x", x}, {"y", y}, {"type", 0}, {"prop", 0}});
    return out;
}

bool near(const json& node, std::int64_t x, std::int64_t y, int reach) {
    return std::abs(num(node, "x") - x) <= reach && std::abs(num(node, "y") - y) <= reach;
}

json lineOf(const PlayerState& s, const json& troop) {
    return {{"uniqid", num(troop, "uniqid")}, {"startx", s.army.baseX}, {"starty", s.army.baseY},
            {"targetx", num(troop, "targetx")}, {"targety", num(troop, "targety")}, {"status", num(troop, "status")},
            {"playerId", s.army.cid}, {"guildId", 0}, {"startTime", num(troop, "startTime")},
            {"endTime", num(troop, "endTime")}, {"name", s.army.name}};
}

void areaRequest(const json& body, Turn& t) {
    const auto v = bodyValues(body);
    if (v.size() < 2 || !onMap(v[0], v[1])) return t.refuse("C2S_MAP_GET_AREA_INFO", "no tile on the map");
    seedWorld(t.state);
    json nodes = json::array(), lines = json::array();
    for (json& n : allNodes(t.state))
        if (near(n, v[0], v[1], kReach)) nodes.push_back(std::move(n));
    for (const json& troop : t.state.army.movingTroops) lines.push_back(lineOf(t.state, troop));
    t.send("S2C_MAP_AREA_INFO", {{"nodes", nodes}, {"line", lines}});
}

void nodeDetailRequest(const json& body, Turn& t) {
    const auto v = bodyValues(body);
    if (v.size() < 2 || !onMap(v[0], v[1])) return t.refuse("C2S_MAP_GET_NODE_FULL_INFO", "no tile on the map");
    seedWorld(t.state);
    json detail = {{"x", v[0]}, {"y", v[1]}};
    for (const json& row : GameData::instance().rows("castleConfig")) {
        if (num(row, "castleX") != v[0] || num(row, "castleY") != v[1]) continue;
        const int id = static_cast<int>(num(row, "castleId"));
        const int holder = id >= 1 && id <= static_cast<int>(t.state.world.castleHolders.size())
                               ? t.state.world.castleHolders[static_cast<std::size_t>(id - 1)]
                               : 0;
        json main = {{"castleId", id}, {"status", 0}, {"curStatusStartTime", t.nowMs},
                     {"curStatusEndTime", t.nowMs + 2 * 3600 * 1000}, {"curOccupyGuildInfo", {{"guildId", holder}}}};
        detail["castleId"] = id;
        detail["specialNodeInfo"] = {{"attackStage", 0}, {"lastStageChangedTime", t.nowMs}, {"mainBldgInfo", main}};
        dominionNodeDetail(t, id, detail);
        castleWarNodeDetail(t, id, detail);
    }
    t.send("S2C_MAP_GET_NODE_FULL_INFO", detail);
}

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
    seedWorld(t.state);
    t.send("S2C_MAP_EMPIRE_NODE_OCCUPIED_INFO", {{"values", t.state.world.castleHolders}});
    json ids = json::array(), names = json::array();
    const auto nameOf = [&](int guild) -> std::optional<std::string> {
        const json& own = t.state.legion.full;
        if (own.is_object() && num(own, "guildId") == guild && own.contains("name")) return own.value("name", "");
        for (const json& l : t.state.social.legions)
            if (num(l, "guildId") == guild && l.contains("name") && l["name"].is_string()) return l["name"];
        return std::nullopt;
    };
    for (int guild : t.state.world.castleHolders) {
        if (guild <= 0 || std::find(ids.begin(), ids.end(), json(guild)) != ids.end()) continue;
        if (const auto name = nameOf(guild)) {
            ids.push_back(guild);
            names.push_back(*name);
        }
    }
    if (!ids.empty()) t.send("S2C_GUILD_NAME_LIST", {{"guildIds", ids}, {"names", names}});
}

void otherPlayerRequest(const json& body, Turn& t) {
    const std::int64_t id = num(body, "value");
    const auto& players = t.state.mail.players;
    const auto it = std::find_if(players.begin(), players.end(), [&](const json& p) { return num(p, "playerId") == id; });
    if (id == t.state.army.cid) {
        t.send("S2C_OTHERPLAYERINFO", {{"id", id}, {"name", t.state.army.name}, {"level", t.state.level},
                                       {"photo", t.state.army.photo}, {"isFriend", false},
                                       {"curProsperity", t.state.commander.curProsperity},
                                       {"totalProsperity", t.state.commander.totalProsperity}, {"inGame", true}});
        return;
    }
    if (it == players.end()) return t.refuse("C2S_LOOKAT_OTHERPLAYERINFO", "no such player");
    const json& p = *it;
    t.send("S2C_OTHERPLAYERINFO",
           {{"id", id}, {"name", p.value("name", "")}, {"level", num(p, "level")}, {"photo", num(p, "photo")},
            {"subphoto", num(p, "subphoto")}, {"isFriend", p.value("isFriend", false)}, {"power", num(p, "power")},
            {"guildName", p.value("guildName", "")}, {"militaryRank", num(p, "militaryRank")},
            {"curProsperity", num(p, "prosperity")}, {"totalProsperity", num(p, "totalProsperity")},
            {"inGame", p.value("inGame", false)}});
}

bool occupied(const PlayerState& s, std::int64_t x, std::int64_t y) {
    for (const json& n : allNodes(s))
        if (num(n, "type") != 0 && num(n, "x") == x && num(n, "y") == y) return true;
    return false;
}

void moveBaseRequest(const json& body, Turn& t) {
    const char* name = "C2S_MOVE_BASE_TO";
    const auto v = bodyValues(body);
    PlayerState& s = t.state;
    if (v.size() < 2 || !onMap(v[0], v[1])) return t.refuse(name, "no tile on the map");
    seedWorld(s);
    if (!s.army.movingTroops.empty()) return t.refuse(name, "a troop is out");
    if (!baseTileFree(s, static_cast<int>(v[0]), static_cast<int>(v[1]))) return t.refuse(name, "the tile is taken");
    if (s.itemCount(kMoveItem) > 0) {
        const auto left = s.itemCount(kMoveItem) - 1;
        s.setItemCount(kMoveItem, left);
        t.send("S2C_ITEM_NUM_CHANGE", {{"id", kMoveItem}, {"value", left}});
    } else if (s.gold() >= kMovePrice) {
        // Gold bought first goes first (gold1, which the store's bills credit), as every gold price here.
        std::int64_t price = kMovePrice;
        const auto fromGold1 = std::min(price, s.gold1);
        s.gold1 -= fromGold1;
        price -= fromGold1;
        s.gold2 -= price;
        t.send("S2C_GOLD1_CHANGE", {{"value", s.gold1}});
        t.send("S2C_GOLD2_CHANGE", {{"value", s.gold2}});
    } else {
        return t.refuse(name, "neither the move item nor the gold");
    }
    moveBase(t, static_cast<int>(v[0]), static_cast<int>(v[1]));
}

void nearbyRequest(const json& body, Turn& t) {
    const auto v = bodyValues(body);
    if (v.size() < 2) return t.refuse("C2S_MAP_GET_NEARBY_NODES", "no centre");
    seedWorld(t.state);
    std::vector<json> found;
    for (const json& n : allNodes(t.state)) {
        const auto type = num(n, "type");
        if (!near(n, v[0], v[1], kNearbyReach) || !((type >= 1 && type <= 5) || type == 100)) continue;
        json e = {{"x", num(n, "x")}, {"y", num(n, "y")}, {"nodeType", type}};
        if (type == 100) {
            e["level"] = num(n, "playerlevel");
            e["name"] = n.value("playername", "");
            e["curProsp"] = num(n, "playerprosperity");
            e["totalProsp"] = num(n, "playerTotalProsperity");
            for (const json& p : t.state.mail.players)
                if (num(p, "playerId") == num(n, "playerid")) {
                    e["playerIcon"] = num(p, "photo");
                    e["subphoto"] = num(p, "subphoto");
                }
        } else {
            e["level"] = num(n, "prop");
        }
        found.push_back(std::move(e));
    }
    auto distance = [&](const json& e) { return std::hypot(num(e, "x") - v[0], num(e, "y") - v[1]); };
    std::stable_sort(found.begin(), found.end(), [&](const json& a, const json& b) { return distance(a) < distance(b); });
    t.send("S2C_MAP_NEARBY_NODES", {{"nearByNodes", found}});
}

void favoriteRequest(const json& body, Turn& t) {
    const auto v = bodyValues(body);
    if (v.size() < 3 || !onMap(v[0], v[1])) return t.refuse("C2S_ADD_2_FAVORITE", "no tile on the map");
    seedWorld(t.state);
    auto& list = t.state.mail.favorites;
    json entry = {{"x", v[0]}, {"y", v[1]}, {"tag", v[2]}, {"nodeType", 0}};
    for (const json& n : allNodes(t.state))
        if (num(n, "x") == v[0] && num(n, "y") == v[1] && num(n, "type") != 0) {
            entry["nodeType"] = num(n, "type");
            entry["level"] = num(n, "type") == 100 ? num(n, "playerlevel") : num(n, "prop");
            if (n.contains("playername")) entry["name"] = n["playername"];
        }
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const json& f) { return num(f, "x") == v[0] && num(f, "y") == v[1]; });
    if (it != list.end())
        *it = entry;
    else
        list.push_back(entry);
    t.send("S2C_FAVORITE_LIST", {{"favorites", list}});
}

void spyRequest(const json& body, Turn& t) {
    const char* name = "C2S_MAP_SPY_NODE";
    const auto v = bodyValues(body);
    PlayerState& s = t.state;
    if (v.size() < 2 || !onMap(v[0], v[1])) return t.refuse(name, "no tile on the map");
    seedWorld(s);
    const json* target = nullptr;
    const auto nodes = allNodes(s);
    for (const json& n : nodes)
        if (num(n, "x") == v[0] && num(n, "y") == v[1] && num(n, "type") != 0) target = &n;
    if (!target) return t.refuse(name, "nothing stands there");
    const auto type = num(*target, "type");
    if (type == 100 && num(*target, "playerid") == s.army.cid) return t.refuse(name, "the player's own base");
    const int level = static_cast<int>(type == 100 ? num(*target, "playerlevel") : num(*target, "prop"));
    const int cost = spyCost(level);
    if (s.diamond < cost) return t.refuse(name, "not enough crystal");
    s.diamond -= cost;
    t.send("S2C_RESOURCE_CHANGED", {{"values", {s.iron, s.copper, s.oil, s.si, s.diamond}}});
    const std::string what = type == 100 ? target->value("playername", "") : "mine level " + std::to_string(level);
    // What the spy saw: a base's prosperity, stores and garrison (by its owner's level), or a mine's level.
    json spy = {{"nodeType", type}, {"location", what}, {"time", t.nowMs}, {"mapx", v[0]}, {"mapy", v[1]},
                {"param1", type == 100 ? num(*target, "playerprosperity") : level}};
    if (type == 100) {
        spy["param2"] = num(*target, "playerTotalProsperity");
        spy["param3"] = level;
        spy["occupierName"] = what;
        for (const json& p : s.mail.players)
            if (num(p, "playerId") == num(*target, "playerid")) spy["guildName"] = p.value("guildName", "");
        const std::int64_t store = 1500 * std::max(level, 1);
        for (const char* r : {"iron", "copper", "oil", "si"}) spy[r] = store;
        spy["diamond"] = store / 50;
        json units = json::array();
        for (int slot = 0; slot < 3; ++slot)
            units.push_back({{"slotid", slot}, {"tankInfo", {{"id", 101 + slot}, {"count", 10 * std::max(level, 1)}}}});
        spy["units"] = units;
    }
    json mail = {{"mailId", s.mail.nextId++}, {"type", 5}, {"status", 1}, {"time", t.nowMs},
                 {"extraParam1", std::to_string(level)}, {"extraParam2", type == 100 ? what : std::to_string(type)},
                 {"content", {{"title", "Spy report"},
                              {"description", what + " at (" + std::to_string(v[0]) + "," + std::to_string(v[1]) + ")"},
                              {"report", {{"spyReport", spy}}}}}};
    // The report is filed in the report box too, so that the view's delete finds it.
    s.mail.mails.push_back(mail);
    json sent = mail;
    for (const char* k : {"extraParam1", "extraParam2"}) sent.erase(k);
    t.send("S2C_MAP_NODE_SPY_REPORT", sent);
}

}  // namespace

const json* worldNode(PlayerState& s, int x, int y) {
    seedWorld(s);
    for (const json& n : s.world.nodes)
        if (num(n, "x") == x && num(n, "y") == y && num(n, "type") != 0) return &n;
    return nullptr;
}

bool baseTileFree(const PlayerState& s, int x, int y) { return onMap(x, y) && !occupied(s, x, y); }

void moveBase(Turn& t, int x, int y) {
    PlayerState& s = t.state;
    seedWorld(s);
    s.world.freed.emplace_back(s.army.baseX, s.army.baseY);
    s.world.freed.erase(std::remove(s.world.freed.begin(), s.world.freed.end(), std::pair<int, int>(x, y)),
                        s.world.freed.end());
    s.army.baseX = x;
    s.army.baseY = y;
    t.send("S2C_PLAYER_BASE_MOVED", {{"values", {x, y}}});
}
void seedCastleHolders(PlayerState& state, const json& holders) {
    if (!holders.is_object()) return;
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
