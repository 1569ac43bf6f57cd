// The cross-server war: the season, the rooms with their timed states, the 57 forts of each room and who holds
// them, the troops sent into a room and moved from fort to fort, what happens when a march arrives (a fort of
// the troop's legion is held; another is fought for: the larger side wins and a fallen fort changes hands),
// the room's news and the battle mails of the cross-war box. Seeded from the scenario's "crossWar" record.
// While the player has a room open, its fort and troop changes are pushed.
// The season is also the enter-game record's `crossWarActive`, told after every enter-game record of such a
// scenario; the battle mails are box 8's, and their `result` reaches the mail list's briefs through areas/Mail.cpp.
// The fort table is "LegionBattleConfig" (tools/gen_data.py writes it from tools/crosswarmap.py).
#include <algorithm>
#include <map>
#include <set>

#include "engine/core/Log.h"
#include "testserver/Battle.h"
#include "testserver/GameState.h"

namespace testserver {
namespace {

using nlohmann::json;

// Room states (RoomStatus), troop states (TroopStatus), the cross-war troop type and mail types.
constexpr int kNotStarted = 0, kGameStarted = 1, kGameEnded = 2, kAwardDistributed = 4;
// kAllDead and kCrossWarRemoved are end states: a troop keeps them just long enough to be pushed
// to the client, then advance() erases it.
constexpr int kCrossWarOnWay = 1, kAllDead = 6, kCrossWarHolding = 7, kCrossWarRemoved = 1000;
constexpr int kCrossNormal = 20;
constexpr int kAttackReport = 25, kDefendReport = 26;
constexpr int kFortChanged = 1, kTroopMoved = 2;  // news kinds
constexpr int kTagPlayer = 1, kTagGuild = 2, kTagRoom = 4, kTagList = 8;
// Fort ids run from 0 to 56. Seeding and the node request refuse ids outside that range, and
// openRoomRequest walks it from end to end.
constexpr int kForts = 57;
// March times are fixed: 30 s from the base to an edge fort, 20 s along a link, whichever forts
// are involved.
constexpr std::int64_t kEdgeMarchMs = 30000, kMoveMarchMs = 20000;
constexpr std::int64_t kAwardWaitMs = 600000;  // an ended room hands out its awards this long after its end
constexpr std::int64_t kNoGeneral = 0;

const json* fortRow(int fort) { return GameData::instance().row("LegionBattleConfig", "fortId", fort); }

// Splits the fort's link text at the bars, so "3|17|42" gives {3, 17, 42}. A fort without a row or
// without a text there yields an empty list, and moveRequest then refuses each move from it.
std::vector<int> moveTargets(int fort) {
    std::vector<int> out;
    const json* row = fortRow(fort);
    if (!row || !row->contains("moveFortID") || !(*row)["moveFortID"].is_string()) return out;
    const std::string text = (*row)["moveFortID"].get<std::string>();
    std::size_t at = 0;
    // The test is <= so that a text ending in a bar, or an empty one, still gets a last round with
    // an empty piece, which is skipped; that round sets `at` past the size and ends the loop.
    while (at <= text.size()) {
        // With no further bar, find gives npos; the min turns that into the text's end, so the
        // last piece is cut like the others.
        const std::size_t bar = std::min(text.find('|', at), text.size());
        const std::string piece = text.substr(at, bar - at);
        // stoi throws on text that does not start with a number, so a piece with anything but
        // digits is dropped instead of parsed.
        if (!piece.empty() && piece.find_first_not_of("0123456789") == std::string::npos)
            out.push_back(std::stoi(piece));
        at = bar + 1;
    }
    return out;
}

// A fort the table does not name still gets a usable title, for instance "Fort 12".
std::string fortName(int fort) {
    const json* row = fortRow(fort);
    return row && row->contains("fortName") && (*row)["fortName"].is_string() ? (*row)["fortName"].get<std::string>()
                                                                              : "Fort " + std::to_string(fort);
}

// 0 means no legion, the same value that stands for "nobody" among the fort holders; roomRefusal
// relies on it to turn such a player away.
std::int64_t ownLegion(const PlayerState& s) { return s.legion.full.is_object() ? num(s.legion.full, "guildId") : 0; }

std::string ownLegionName(const PlayerState& s) {
    return s.legion.full.is_object() && s.legion.full.contains("name") && s.legion.full["name"].is_string()
               ? s.legion.full["name"].get<std::string>()
               : std::string();
}

// Looks the legion up among the seeded ones and otherwise makes up a record on the spot without
// storing it. The result is a copy, so changing it does not alter the state.
CrossWarState::Legion legionOf(const PlayerState& s, std::int64_t id) {
    const auto it = s.crossWar.legions.find(id);
    if (it != s.crossWar.legions.end()) return it->second;
    CrossWarState::Legion l;
    // A legion the scenario does not list gets a steady colour from 1 to 57: id 100 gives 100 % 57
    // + 1 = 44. The 0 stays free for a fort without a holder, as in fortBrief.
    l.colorid = static_cast<int>(id % kForts) + 1;
    if (id == ownLegion(s)) {
        l.name = ownLegionName(s);
        l.serverId = s.crossWar.serverId;
    }
    return l;
}

// The pointer leads into w.rooms, so it holds only until that vector grows. An unknown id gives
// nullptr, which the request handlers turn into a refusal.
json* room(CrossWarState& w, std::int64_t id) {
    for (json& r : w.rooms)
        if (num(r, "roomid") == id) return &r;
    return nullptr;
}

// This sum is a troop's whole strength in arrive(): stacks of 10 and 15 tanks count as 25,
// whatever their tank ids. A troop without units counts as 0.
std::int64_t tanksOf(const json& troop) {
    std::int64_t n = 0;
    for (const json& u : troop.value("units", json::array())) n += num(u.value("tankInfo", json::object()), "count");
    return n;
}

// The fort's brief as the map reads it.
json fortBrief(const PlayerState& s, int roomId, int fort) {
    // These defaults describe a fort nobody holds; both early returns below send them as they are,
    // without any owner fields.
    json b = {{"nodeid", fort}, {"lastWinnerGuildId", 0}, {"colorid", 0}};
    const auto r = s.crossWar.holders.find(roomId);
    if (r == s.crossWar.holders.end()) return b;
    const auto h = r->second.find(fort);
    // A holder entry may exist and still be 0, since a scenario can seed one; it reads the same as
    // no entry.
    if (h == r->second.end() || h->second == 0) return b;
    const auto l = legionOf(s, h->second);
    b["lastWinnerGuildId"] = h->second;
    b["colorid"] = l.colorid;
    b["lastWinnerGuildName"] = l.name;
    b["lastWinnerServerId"] = l.serverId;
    b["ownerServerId"] = l.serverId;
    b["ownerName"] = l.name;
    return b;
}

// Gives 0 for a fort without a holder. It searches with find and not [], so asking about a room
// never adds an entry to the map.
std::int64_t holderOfCrossWar(const PlayerState& s, int roomId, int fort) {
    const auto r = s.crossWar.holders.find(roomId);
    if (r == s.crossWar.holders.end()) return 0;
    const auto h = r->second.find(fort);
    return h == r->second.end() ? 0 : h->second;
}

// The fort's own garrison while nobody holds it: no legion name and no server, as the client tells NPCs apart.
json garrison(int roomId, int fort) {
    // The garrison is built anew on each call and never stored among the troops, so it keeps no
    // losses: an attack that fails leaves the next one facing the full count.
    const json& tanks = GameData::instance().rows("TankPropertyConfig");
    const std::int64_t tank = tanks.is_array() && !tanks.empty() ? num(tanks[0], "id") : 1;
    const json* row = fortRow(fort);
    // Four tanks per point of Score and at least 4 in all: Score 5 gives 20, Score 0 gives 4, and
    // a fort without a table row gives 40.
    const std::int64_t count = 4 * (row ? std::max<std::int64_t>(num(*row, "Score"), 1) : 10);
    // The id is derived from room and fort, so repeated calls agree: room 3, fort 12 gives 900312.
    // Fort ids stay below 100, so two forts of one room cannot share an id.
    return {{"uniqid", 900000 + roomId * 100 + fort},
            {"type", kCrossNormal},
            {"status", kCrossWarHolding},
            {"startx", fort},
            {"targetx", fort},
            {"ownerid", 0},
            {"senderName", ""},
            {"units", {{{"slotid", 0}, {"tankInfo", {{"id", tank}, {"count", count}}}}}}};
}

// The shorter form used for the marches drawn on the room map. Owner and legion go under other
// keys here than in the full record: ownerid becomes playerId and senderGuildId becomes guildId.
json troopLine(const json& t) {
    return {{"uniqid", num(t, "uniqid")},
            {"startx", num(t, "startx")},
            {"starty", num(t, "starty")},
            {"targetx", num(t, "targetx")},
            {"targety", 0},
            {"status", num(t, "status")},
            {"playerId", num(t, "ownerid")},
            {"guildId", num(t, "senderGuildId")},
            {"startTime", num(t, "startTime")},
            {"endTime", num(t, "endTime")},
            {"name", t.value("senderName", std::string())}};
}

// A troop record as the client gets it: the room's record without the room id the server files it under.
json shown(const json& t) {
    json out = t;
    out.erase("roomid");
    return out;
}

// Serves both the pushes and the answer to a list request; the message name and the tag tell the
// client which one it is getting.
void sendTroops(Turn& t, int roomId, int tag, const std::vector<json>& troops, const char* message) {
    json list = json::array();
    for (const json& tr : troops) list.push_back(shown(tr));
    t.send(message, {{"roomid", roomId}, {"typetag", tag}, {"movingTroops", list}});
}

// A room's change reaches the player only while the room is open, except for the player's own troops.
void pushTroop(Turn& t, const json& troop) {
    const int roomId = static_cast<int>(num(troop, "roomid"));
    // The player's own troop is sent once, under the player tag, even when its room is open as
    // well. The record is copied at this moment, so callers must finish changing the troop before
    // they push it.
    const bool own = num(troop, "ownerid") == t.state.army.cid;
    if (own || t.state.crossWar.openRoom == roomId) {
        sendTroops(t, roomId, own ? kTagPlayer : kTagRoom, {troop}, "S2C_CROSS_ROOM_TROOPS_CHANGED");
    }
}

// News is appended, so each room's list runs from oldest to newest and militaryInfoRequest reads
// it backwards. The legion's name from the state fills in only when the troop record carries none.
void addNews(PlayerState& s, int roomId, int type, std::int64_t at, int fort, const json& troop) {
    const auto l = legionOf(s, num(troop, "senderGuildId"));
    s.crossWar.news[roomId].push_back({{"type", type},
                                       {"infoType", type},
                                       {"time", at},
                                       {"mapNodeId", fort},
                                       {"attackerName", troop.value("senderName", std::string())},
                                       {"attackerGuildName", troop.value("senderGuildName", l.name)},
                                       {"attackerServerId", num(troop, "si")}});
}

// The units of troops as a report's lost units: every tank of the side when it lost, none when it won.
json unitsLost(const std::vector<const json*>& troops, bool lost) {
    json out = json::array();
    if (!lost) return out;
    for (const json* tr : troops)
        for (const json& u : tr->value("units", json::array()))
            if (u.contains("tankInfo")) out.push_back({{"tankInfo", u["tankInfo"]}});
    return out;
}

// A fort battle's report for the player's box. A fort's own garrison is the "system" defender, which the
// client names from its fort table in its language; the legion lines carry each side's server.
void fileMail(Turn& t, int type, int roomId, int fort, int result, const json& attacker,
              const std::vector<const json*>& defenders, bool npc, std::int64_t holder) {
    // The result is told from the mailbox owner's side: 0 means the owner won, in an attack report
    // and a defence report alike.
    MailState& m = t.state.mail;
    const std::int64_t id = m.nextId++;
    // Turns the owner's view back into who won. Attack report with result 0: true == true, the
    // attacker won. Defence report with result 1: false == false, the attacker won again. Defence
    // report with result 0: false == true, the attacker lost.
    const bool attackerWon = (type == kAttackReport) == (result == 0);
    const auto holderLegion = legionOf(t.state, holder);
    // Kept in a named local because `defence` stores a pointer to it, which must stay valid until
    // the report and its replay are built.
    const json fortGarrison = garrison(roomId, fort);
    std::vector<const json*> defence = defenders;
    if (npc) defence.push_back(&fortGarrison);
    std::int64_t defenderTanks = 0;
    for (const json* d : defence) defenderTanks += tanksOf(*d);
    // Three cases: the garrison is "system", a legion's fort with no troop in it is named after
    // the legion, and otherwise the first defending troop gives its sender's name.
    const std::string defenderName = npc ? "system"
                                         : (defenders.empty() ? holderLegion.name
                                                              : defenders.front()->value("senderName", std::string()));
    json report = {{"attackerName", attacker.value("senderName", std::string())},
                   {"defenderName", defenderName},
                   {"attackerGuildName", attacker.value("senderGuildName", std::string())},
                   {"defenderGuildName", npc ? std::string("none") : holderLegion.name},
                   {"attackerMapX", num(attacker, "si")},
                   {"attackerParam1", 1},
                   {"defenderParam1", npc ? 0 : 1},
                   {"defenderParam2", npc ? 0 : holderLegion.serverId},
                   {"location", fortName(fort)},
                   {"mapx", fort},
                   {"time", t.nowMs},
                   {"result", result},
                   {"attackerLostUnits", unitsLost({&attacker}, !attackerWon)},
                   {"defenderLostUnits", unitsLost(defence, attackerWon)}};
    // The replay fights with both sides' tanks, which the map report itself does not carry.
    json counted = report;
    counted["attackerTankCount"] = tanksOf(attacker);
    counted["defenderTankCount"] = defenderTanks;
    report["battleResult"] = reportBattle(counted, attackerWon);
    // extraParam1 packs room and fort into one number written as text: room 3, fort 12 gives
    // "3012". Status 0 marks the mail unread for the count below, and the outer result is the one
    // crossWarMailBrief copies.
    m.mails.push_back({{"mailId", id},
                       {"type", type},
                       {"subtype", 0},
                       {"status", 0},
                       {"time", t.nowMs},
                       {"extraParam1", std::to_string(roomId * 1000 + fort)},
                       {"result", result},
                       {"content", {{"title", fortName(fort)}, {"report", {{"mapBattleReport", report}}}}}});
    // The counts are taken afresh from the whole mail list, so the new mail must already be in it.
    // Only the two battle report types belong to this box.
    int total = 0, unread = 0;
    for (const json& one : m.mails) {
        const auto ty = num(one, "type");
        if (ty != kAttackReport && ty != kDefendReport) continue;
        ++total;
        if (num(one, "status") == 0) ++unread;
    }
    tellMailCount(t, 8, total, unread);
}

// The brief is read from the holders at the time of sending, so a new holder has to be stored
// before this is called.
void pushFort(Turn& t, int roomId, int fort) {
    if (t.state.crossWar.openRoom != roomId) return;
    t.send("S2C_CROSS_ROOM_MAP_NODE_CHANGED", {{"roomid", roomId}, {"briefs", {fortBrief(t.state, roomId, fort)}}});
}

// A march reaches its fort: a fort of its own legion is held; any other is fought for.
void arrive(Turn& t, json& troop) {
    PlayerState& s = t.state;
    CrossWarState& w = s.crossWar;
    const int roomId = static_cast<int>(num(troop, "roomid"));
    const int fort = static_cast<int>(num(troop, "targetx"));
    const std::int64_t legion = num(troop, "senderGuildId");
    const std::int64_t holder = holderOfCrossWar(s, roomId, fort);
    // The troop stands in the fort from the moment its march ended, even if this runs somewhat
    // later.
    troop["startTime"] = num(troop, "endTime");
    // Any number of troops of one legion can hold the same fort; each keeps its own record, and
    // together they make up the defence when it is attacked.
    if (holder == legion) {
        troop["status"] = kCrossWarHolding;
        return pushTroop(t, troop);
    }
    // These pointers, like `troop` itself, lead into w.troops. Nothing may be added to or erased
    // from that vector until the battle is settled.
    std::vector<json*> defenders;
    std::int64_t defence = 0;
    // A march already carries its goal in targetx, so the fort alone does not show who stands
    // there; the holding status keeps troops still on the way out of the defence.
    for (json& d : w.troops)
        if (&d != &troop && num(d, "roomid") == roomId && num(d, "targetx") == fort &&
            num(d, "status") == kCrossWarHolding && num(d, "senderGuildId") != legion) {
            defenders.push_back(&d);
            defence += tanksOf(d);
        }
    // The garrison fights only in a fort that has no holder and has never fallen. Once a fort is
    // in `fallen`, the garrison does not come back, even if the holder reads 0.
    const bool npc = holder == 0 && !w.fallen[roomId].contains(fort);
    if (npc) defence += tanksOf(garrison(roomId, fort));
    // A tie goes to the defence: against a garrison of 20, a troop of 20 loses and one of 21 wins.
    // The winner keeps all its tanks, as no units are taken off. A held fort with no troop in it
    // has a defence of 0, so a single tank takes it.
    const bool won = tanksOf(troop) > defence;
    const bool mine = num(troop, "ownerid") == s.army.cid;
    // One defence mail is filed per battle, however many of the defending troops are the player's.
    const bool defendedByMe = std::any_of(defenders.begin(), defenders.end(),
                                          [&](const json* d) { return num(*d, "ownerid") == s.army.cid; });
    const std::vector<const json*> defending(defenders.begin(), defenders.end());
    if (mine) fileMail(t, kAttackReport, roomId, fort, won ? 0 : 1, troop, defending, npc, holder);
    if (defendedByMe) fileMail(t, kDefendReport, roomId, fort, won ? 1 : 0, troop, defending, npc, holder);
    // On a defeat the whole attacking troop is gone, while defenders, holder and news stay as they
    // were.
    if (!won) {
        troop["status"] = kAllDead;
        return pushTroop(t, troop);
    }
    // The beaten defenders are only marked here, not erased: the client has to be sent their end
    // state, and erasing would shift the indexes that advance() is still working through.
    for (json* d : defenders) {
        (*d)["status"] = kCrossWarRemoved;
        pushTroop(t, *d);
    }
    w.fallen[roomId].insert(fort);
    // Must come before pushFort below, which reads the holder to build the brief it sends.
    w.holders[roomId][fort] = legion;
    troop["status"] = kCrossWarHolding;
    addNews(s, roomId, kFortChanged, t.nowMs, fort, troop);
    pushTroop(t, troop);
    pushFort(t, roomId, fort);
}

// Room states follow their times: started at its start, ended at its end, awards some minutes after.
void advanceRooms(Turn& t) {
    for (json& r : t.state.crossWar.rooms) {
        // The status is read once, so a room takes at most one step per call. If its start and end
        // have both passed, this call starts it, and nextDue then offers the end time, already
        // past, for the next step.
        const auto status = num(r, "status");
        std::optional<int> next;
        if (status == kNotStarted && num(r, "startTime") <= t.nowMs) {
            next = kGameStarted;
            r["statusEndTime"] = num(r, "endTime");
        } else if (status == kGameStarted && num(r, "endTime") <= t.nowMs) {
            next = kGameEnded;
            // The award time counts from the planned end, not from now: an end at 1000000 ms gives
            // 1600000 ms, even if the room is advanced late.
            r["statusEndTime"] = num(r, "endTime") + kAwardWaitMs;
        } else if (status == kGameEnded && num(r, "statusEndTime") <= t.nowMs) {
            next = kAwardDistributed;
        }
        if (!next) continue;
        r["status"] = *next;
        t.send("S2C_CROSS_ROOM_STATUS_CHANGED", r);
    }
}

// Brings rooms and troops up to the present time. Apart from closing a room, each request calls it
// first, so that its checks and its answer do not rest on marches or room states that are already
// over.
void advance(Turn& t) {
    advanceRooms(t);
    auto& troops = t.state.crossWar.troops;
    // Arrivals in the order of their times, so that the first to arrive fights first.
    std::vector<std::size_t> due;
    // Collects indexes first and fights afterwards. They stay right because arrive() changes
    // troops in place and neither adds nor removes any.
    for (std::size_t i = 0; i < troops.size(); ++i)
        if (num(troops[i], "status") == kCrossWarOnWay && num(troops[i], "endTime") <= t.nowMs) due.push_back(i);
    // Later arrivals meet the outcome of earlier ones: a troop that takes a fort first is among
    // its defenders when the next one comes. For equal times the order is open, as std::sort is
    // not stable.
    std::sort(due.begin(), due.end(),
              [&](std::size_t a, std::size_t b) { return num(troops[a], "endTime") < num(troops[b], "endTime"); });
    for (std::size_t i : due) arrive(t, troops[i]);
    // Erasing waits until all arrivals are done, since it moves the remaining troops to other
    // places in the vector.
    std::erase_if(troops, [](const json& tr) {
        const auto st = num(tr, "status");
        return st == kAllDead || st == kCrossWarRemoved;
    });
}

// Gives the earliest moment at which advance() has something to do, or nothing when no march or
// room step is pending. The states tested here must match those in advance() and advanceRooms(); a
// new timed state has to be added on both sides.
std::optional<std::int64_t> nextDue(const PlayerState& s) {
    std::optional<std::int64_t> due;
    const auto take = [&](std::int64_t at) {
        if (!due || at < *due) due = at;
    };
    for (const json& tr : s.crossWar.troops)
        if (num(tr, "status") == kCrossWarOnWay) take(num(tr, "endTime"));
    for (const json& r : s.crossWar.rooms) {
        const auto status = num(r, "status");
        if (status == kNotStarted) take(num(r, "startTime"));
        if (status == kGameStarted) take(num(r, "endTime"));
        if (status == kGameEnded) take(num(r, "statusEndTime"));
    }
    return due;
}

// ---- requests ----

void roomListRequest(const json&, Turn& t) {
    advance(t);
    json rooms = json::array();
    // With the season at status 0 the client gets an empty list, although the rooms stay in the
    // state and go on advancing.
    if (t.state.crossWar.status != 0)
        for (const json& r : t.state.crossWar.rooms) rooms.push_back(r);
    t.send("S2C_CROSS_ROOM_LIST", {{"rooms", rooms}});
}

void openRoomRequest(const json& body, Turn& t) {
    advance(t);
    CrossWarState& w = t.state.crossWar;
    const auto id = bodyValue(body);
    json* r = id ? room(w, *id) : nullptr;
    if (!r) return t.refuse("C2S_CROSS_OPEN_ROOM", "no such room");
    const int roomId = static_cast<int>(*id);
    // From here on the room's pushes reach the player. An unknown id was refused above, so a
    // failed request leaves the earlier room open.
    w.openRoom = roomId;
    json forts = json::array(), lines = json::array();
    // Sends a brief for each fort, held or not, while the lines below cover only troops on the
    // way; holding troops are asked for fort by fort through nodeInfoRequest.
    for (int f = 0; f < kForts; ++f) forts.push_back(fortBrief(t.state, roomId, f));
    for (const json& tr : w.troops)
        if (num(tr, "roomid") == roomId && num(tr, "status") == kCrossWarOnWay) lines.push_back(troopLine(tr));
    t.send("S2C_CROSS_ROOM_MAP_BRIEF_INFO", {{"roomBriefInfo", *r}, {"nodeBriefInfos", forts}, {"troopLine", lines}});
}

void closeRoomRequest(const json&, Turn& t) {
    t.state.crossWar.openRoom.reset();
    t.send("S2C_ACK");  // lifts the client's wait mask; the room's pushes stop
}

void nodeInfoRequest(const json& body, Turn& t) {
    advance(t);
    const auto v = bodyValues(body);
    // The values are the room, then the fort. The size test must come first, as both are read by
    // index.
    if (v.size() < 2 || !room(t.state.crossWar, v[0])) return t.refuse("C2S_CROSS_GET_ROOM_NODE_INFO", "no such room");
    if (v[1] < 0 || v[1] >= kForts) return t.refuse("C2S_CROSS_GET_ROOM_NODE_INFO", "no such fort");
    const int roomId = static_cast<int>(v[0]), fort = static_cast<int>(v[1]);
    json list = json::array();
    // The same condition as in arrive(), so the garrison listed here is the one an attacker would
    // meet. The two must be changed together.
    if (holderOfCrossWar(t.state, roomId, fort) == 0 && !t.state.crossWar.fallen[roomId].contains(fort))
        list.push_back(garrison(roomId, fort));
    // No status test here: the list holds the troops standing in the fort and also those still
    // marching towards it.
    for (const json& tr : t.state.crossWar.troops)
        if (num(tr, "roomid") == roomId && num(tr, "targetx") == fort) list.push_back(shown(tr));
    t.send("S2C_CROSS_ROOM_NODE_INFO", {{"roomid", roomId}, {"nodeid", fort}, {"movingTroops", list}});
}

void militaryInfoRequest(const json& body, Turn& t) {
    advance(t);
    const auto id = bodyValue(body);
    if (!id || !room(t.state.crossWar, *id)) return t.refuse("C2S_CROSS_ROOM_GET_MILITARY_INFO", "no such room");
    json infos = json::array();
    // The [] creates an empty list for a room without news, so the answer is then an empty list
    // and not a refusal. The room check above keeps unknown ids from adding entries.
    const auto& news = t.state.crossWar.news[static_cast<int>(*id)];
    for (auto it = news.rbegin(); it != news.rend(); ++it) infos.push_back(*it);  // newest first
    t.send("S2C_CROSS_ROOM_MILITARY_INFO", {{"roomid", *id}, {"infos", infos}});
}

void troopsListRequest(const json& body, Turn& t) {
    advance(t);
    const char* name = "C2S_CROSS_GET_TROOPS_LIST";
    // The values are the room, the tag and then the tag's own arguments: a player id, a legion id,
    // or a run of troop ids for the list tag.
    const auto v = bodyValues(body);
    if (v.size() < 2 || !room(t.state.crossWar, v[0])) return t.refuse(name, "no such room");
    const int roomId = static_cast<int>(v[0]);
    const int tag = static_cast<int>(v[1]);
    // Only the list tag uses this set; the player and legion tags read the same position as one
    // id, in x below.
    const std::set<std::int64_t> listed(v.begin() + 2, v.end());
    const std::int64_t x = v.size() > 2 ? v[2] : 0;
    // Other tags are refused here, so the switch's default branch below stands for the list tag
    // alone.
    if (tag != kTagPlayer && tag != kTagGuild && tag != kTagRoom && tag != kTagList)
        return t.refuse(name, "unknown tag " + std::to_string(tag));
    std::vector<json> out;
    for (const json& tr : t.state.crossWar.troops) {
        if (num(tr, "roomid") != roomId) continue;
        bool take = false;
        switch (tag) {
            case kTagPlayer: take = num(tr, "ownerid") == x; break;
            case kTagGuild: take = num(tr, "senderGuildId") == x; break;
            case kTagRoom: take = true; break;
            default: take = listed.contains(num(tr, "uniqid")); break;
        }
        if (take) out.push_back(tr);
    }
    sendTroops(t, roomId, tag, out, "S2C_CROSS_GET_TROOPS_LIST");
}

// Why the room takes no troop now; empty when it does.
std::string roomRefusal(const PlayerState& s, const json& r) {
    if (num(r, "status") != kGameStarted) return "the room is not at war";
    if (ownLegion(s) <= 0) return "the player is in no legion";
    // Both ends of the band are allowed: with 30 to 50, levels 30 and 50 may enter and 51 may not.
    // A maximum of 0 means there is no upper limit.
    if (s.level < num(r, "minPlayerLevel") || (num(r, "maxPlayerLevel") > 0 && s.level > num(r, "maxPlayerLevel")))
        return "the player's level is outside the room's band";
    return {};
}

void moveRequest(const json& body, Turn& t) {
    // Needed before the checks: a troop whose march has just run out must already count as
    // holding, or as lost, when the move is judged.
    advance(t);
    const char* name = "C2S_CROSS_MOVE_TROOP_2_NODE";
    CrossWarState& w = t.state.crossWar;
    // The values are the start fort, the target fort, the room and the troop's uniqid.
    const auto v = bodyValues(body);
    if (v.size() < 4) return t.refuse(name, "malformed move");
    const int from = static_cast<int>(v[0]), target = static_cast<int>(v[1]), roomId = static_cast<int>(v[2]);
    json* r = room(w, roomId);
    if (!r) return t.refuse(name, "no such room");
    if (num(*r, "status") != kGameStarted) return t.refuse(name, "the room is not at war");
    const auto it = std::find_if(w.troops.begin(), w.troops.end(), [&](const json& tr) {
        return num(tr, "roomid") == roomId && num(tr, "uniqid") == v[3];
    });
    if (it == w.troops.end()) return t.refuse(name, "no such troop in the room");
    json& troop = *it;
    if (num(troop, "ownerid") != t.state.army.cid) return t.refuse(name, "not the player's troop");
    // A holding troop's place is its targetx, so the start fort the client names must match it. A
    // troop still on the way cannot be redirected.
    if (num(troop, "status") != kCrossWarHolding || num(troop, "targetx") != from)
        return t.refuse(name, "the troop does not hold that fort");
    // Links are read from the start fort's row only, so a way back exists only if the other fort's
    // row lists it too.
    const auto links = moveTargets(from);
    if (std::find(links.begin(), links.end(), target) == links.end())
        return t.refuse(name, "no move link from " + std::to_string(from) + " to " + std::to_string(target));
    // Leaving does not touch the holder: the fort stays with the legion, but this troop no longer
    // counts in its defence.
    troop["status"] = kCrossWarOnWay;
    troop["startx"] = from;
    troop["starty"] = 0;
    troop["targetx"] = target;
    troop["startTime"] = t.nowMs;
    troop["endTime"] = t.nowMs + kMoveMarchMs;
    addNews(t.state, roomId, kTroopMoved, t.nowMs, target, troop);
    pushTroop(t, troop);
}

void sendToEdgeRequest(const json& body, Turn& t) {
    advance(t);
    const char* name = "C2S_CROSS_SEND_TROOP_2_EDGENODE";
    PlayerState& s = t.state;
    // The values are the fort, the room, the number of units n, then slot, tank id and count for
    // each unit, and two more values, the first of which is the general.
    const auto v = bodyValues(body);
    if (v.size() < 3) return t.refuse(name, "malformed troop");
    const int fort = static_cast<int>(v[0]), roomId = static_cast<int>(v[1]);
    const std::int64_t n = v[2];
    // n is checked to be 1 to 6 before it enters the size sum. For n = 2 at least 3 + 6 + 2 = 11
    // values are needed.
    if (n <= 0 || n > 6 || v.size() < 3 + 3 * static_cast<std::size_t>(n) + 2) return t.refuse(name, "malformed troop");
    json* r = room(s.crossWar, roomId);
    if (!r) return t.refuse(name, "no such room");
    const json* row = fortRow(fort);
    if (!row || num(*row, "fortType") != 1) return t.refuse(name, "not an edge fort");
    if (const auto why = roomRefusal(s, *r); !why.empty()) return t.refuse(name, why);
    // Adds up the count per tank id, because several slots may carry the same tank: 30 and 40 of
    // one tank must be covered by 70 at the base, not by 40.
    std::map<int, std::int64_t> wanted;
    json units = json::array();
    std::set<std::int64_t> slots;
    for (std::int64_t k = 0; k < n; ++k) {
        const std::size_t i = 3 + 3 * static_cast<std::size_t>(k);
        // Slots run from 0 to 5 and may be used once each; insert reports a repeated slot through
        // its second value. A unit must have at least one tank.
        if (v[i] < 0 || v[i] > 5 || v[i + 2] <= 0 || !slots.insert(v[i]).second)
            return t.refuse(name, "malformed unit");
        wanted[static_cast<int>(v[i + 1])] += v[i + 2];
        units.push_back({{"slotid", v[i]}, {"tankInfo", {{"id", v[i + 1]}, {"count", v[i + 2]}}}});
    }
    // All tanks are checked before any are taken, so a refusal leaves the base as it was.
    for (const auto& [tank, count] : wanted)
        if (s.army.tanksAt(tank) < count) return t.refuse(name, "not enough tanks at base");
    for (const auto& [tank, count] : wanted) {
        auto& base = s.army.tanksAtBase;
        for (auto& stack : base)
            if (stack.first == tank) stack.second -= count;
        std::erase_if(base, [](const auto& st) { return st.second <= 0; });
        t.send("S2C_BASE_TANK_COUNT_CHANGED", {{"id", tank}, {"value", s.army.tanksAt(tank)}});
    }
    // The general follows the last unit: for n = 2 that is index 3 + 6 = 9.
    const std::size_t g = 3 + 3 * static_cast<std::size_t>(n);
    const std::int64_t general = v[g];
    // This march has the edge fort as both start and target, and starty 1 sets it apart from a
    // move between forts, where moveRequest writes 0.
    json troop = {{"roomid", roomId},
                  {"uniqid", s.crossWar.nextUniqid++},
                  {"type", kCrossNormal},
                  {"status", kCrossWarOnWay},
                  {"startx", fort},
                  {"starty", 1},
                  {"targetx", fort},
                  {"startTime", t.nowMs},
                  {"endTime", t.nowMs + kEdgeMarchMs},
                  {"ownerid", s.army.cid},
                  {"senderName", s.army.name},
                  {"senderPhoto", s.army.photo},
                  {"senderGuildId", ownLegion(s)},
                  {"senderGuildName", legionOf(s, ownLegion(s)).name},
                  {"si", s.crossWar.serverId},
                  {"units", units}};
    // 0 means the troop goes without a general. An id the player has no card for is not refused;
    // it is sent on with staticId 0.
    if (general != kNoGeneral) {
        const GeneralCardState* card = s.generalCard(static_cast<int>(general));
        troop["generalCard"] = {{"instId", general}, {"staticId", card ? card->staticId : 0}};
    }
    // The state gets a copy; the local record is used for the news and the push below, so a
    // reallocation of the vector does not matter.
    s.crossWar.troops.push_back(troop);
    addNews(s, roomId, kTroopMoved, t.nowMs, fort, troop);
    pushTroop(t, troop);
}

// Only a scenario with a war tells the season after the enter-game record; the others keep their messages.
void pushSeason(Turn& t) {
    if (t.state.crossWar.seeded) t.send("S2C_CROSS_WAR_STATUS", {{"status", t.state.crossWar.status}});
}

}  // namespace

CrossWarState CrossWarState::fromEnterGame(const json& c) {
    CrossWarState w;
    if (c.is_object() && c.contains("crossWarActive")) {
        // `known` remembers that the record had the field at all, so applyTo writes it back only
        // then and leaves other records without it.
        w.known = true;
        w.status = static_cast<int>(num(c, "crossWarActive"));
    }
    return w;
}

void CrossWarState::applyTo(json& c) const {
    if (known) c["crossWarActive"] = status;
}

// Reads the player's legion and army from the state, so both must be filled before this runs.
// Inside, the server id and the legions come before the troops, whose missing names and servers
// are looked up from them.
void seedCrossWar(PlayerState& s, const json& crossWar, const json& enterGameChar) {
    CrossWarState& w = s.crossWar;
    // Without a record `seeded` stays unset, and pushSeason then sends nothing.
    if (!crossWar.is_object()) return;
    w.seeded = true;
    if (crossWar.contains("status")) {
        // A status given here also makes applyTo write the field into an enter-game record that
        // lacked it.
        w.known = true;
        w.status = static_cast<int>(num(crossWar, "status"));
    }
    if (crossWar.contains("serverId")) w.serverId = static_cast<int>(num(crossWar, "serverId"));
    for (const json& l : crossWar.value("legions", json::array())) {
        CrossWarState::Legion legion;
        legion.name = l.value("name", std::string());
        legion.serverId = static_cast<int>(num(l, "serverId"));
        legion.colorid = static_cast<int>(num(l, "colorid"));
        w.legions[num(l, "guildId")] = legion;
    }
    for (const json& r : crossWar.value("rooms", json::array())) {
        if (!r.is_object() || !r.contains("roomid")) {
            engine::log().warn("testserver: a cross-war room without a roomid is left out");
            continue;
        }
        json room = r;
        // Writes each of these fields as a number, so the timed steps and the client find them all
        // even when the scenario leaves some out.
        for (const char* k :
             {"roomid", "status", "startTime", "endTime", "statusEndTime", "minPlayerLevel", "maxPlayerLevel"})
            room[k] = num(r, k);
        w.rooms.push_back(room);
    }
    // "holders": room id to {fort id: legion id}.
    const json holders = crossWar.value("holders", json::object());
    // JSON keys are text, so {"3": {"12": 5001}} becomes holders[3][12] = 5001. The loop runs over
    // a named local because items() only refers to its object and would outlive a temporary.
    for (const auto& [roomText, forts] : holders.items())
        for (const auto& [fortText, legion] : forts.items()) {
            const int roomId = std::atoi(roomText.c_str()), fort = std::atoi(fortText.c_str());
            if (fort < 0 || fort >= kForts) {
                engine::log().warn("testserver: cross-war fort {} is not on the map", fortText);
                continue;
            }
            // The value is wrapped in a small object only so that num, which reads by key, can be
            // used on it.
            w.holders[roomId][fort] = num(json{{"v", legion}}, "v");
            // A fort listed under "holders" counts as fallen, even with legion 0: it then belongs
            // to nobody and has no garrison either.
            w.fallen[roomId].insert(fort);
        }
    // Troops: the player's unless they name an owner; a holding troop stands on its "targetx".
    const std::int64_t cid = num(enterGameChar, "cid") != 0 ? num(enterGameChar, "cid") : s.army.cid;
    for (const json& tr : crossWar.value("troops", json::array())) {
        json troop = tr;
        // Troops without an id draw from the same counter as those the player sends later.
        troop["uniqid"] = tr.contains("uniqid") ? num(tr, "uniqid") : w.nextUniqid++;
        troop["roomid"] = num(tr, "roomid");
        troop["type"] = kCrossNormal;
        troop["status"] = tr.contains("status") ? num(tr, "status") : kCrossWarHolding;
        for (const char* k : {"startx", "starty", "targetx", "startTime", "endTime"}) troop[k] = num(tr, k);
        // A troop that names its owner must bring its own sender fields; only the legion's name
        // and server are filled in for it below.
        if (!tr.contains("ownerid")) {
            troop["ownerid"] = cid;
            troop["senderName"] = s.army.name.empty() ? enterGameChar.value("name", std::string()) : s.army.name;
            troop["senderPhoto"] = s.army.photo;
            troop["senderGuildId"] = ownLegion(s);
        }
        // Has to follow the block above, which sets the legion id for the player's own troops.
        const auto legion = legionOf(s, num(troop, "senderGuildId"));
        if (!troop.contains("senderGuildName")) troop["senderGuildName"] = legion.name;
        if (!troop.contains("si")) troop["si"] = legion.serverId;
        w.troops.push_back(troop);
    }
    for (const json& n : crossWar.value("news", json::array())) {
        json info = n;
        info.erase("roomid");  // the room it is filed under, no field of the record
        info["time"] = num(n, "time");
        // Kept in the scenario's order, and the client is sent the list reversed, so the scenario
        // has to list its news from oldest to newest.
        w.news[static_cast<int>(num(n, "roomid"))].push_back(info);
    }
    for (const json& m : crossWar.value("mails", json::array())) {
        json mail = m;
        mail["mailId"] = m.contains("mailId") ? num(m, "mailId") : s.mail.nextId++;
        mail["time"] = num(m, "time");
        if (mail.contains("content") && mail["content"].contains("report") &&
            mail["content"]["report"].contains("mapBattleReport")) {
            json& report = mail["content"]["report"]["mapBattleReport"];
            // The battle the report tells of: its losses, tank counts and generals, ending as its result says.
            const bool attackerWon = (num(mail, "type") == kAttackReport) == (num(report, "result") == 0);
            // Only the marker "sample" is replaced by a built battle; any other battleResult stays
            // as the scenario wrote it.
            if (report.value("battleResult", json()) == "sample")
                report["battleResult"] = reportBattle(report, attackerWon);
        }
        s.mail.mails.push_back(mail);
    }
}

// Briefs of other mail types, and of battle mails without a result, are left unchanged.
void crossWarMailBrief(const json& mail, json& brief) {
    const auto type = num(mail, "type");
    if ((type == kAttackReport || type == kDefendReport) && mail.contains("result")) brief["result"] = mail["result"];
}

void registerCrossWar(AreaHandlers& table) {
    table.on("C2S_CROSS_GET_ROOM_LIST", roomListRequest);
    table.on("C2S_CROSS_OPEN_ROOM", openRoomRequest);
    table.on("C2S_CROSS_CLOSE_ROOM", closeRoomRequest);
    table.on("C2S_CROSS_GET_ROOM_NODE_INFO", nodeInfoRequest);
    table.on("C2S_CROSS_ROOM_GET_MILITARY_INFO", militaryInfoRequest);
    table.on("C2S_CROSS_GET_TROOPS_LIST", troopsListRequest);
    table.on("C2S_CROSS_MOVE_TROOP_2_NODE", moveRequest);
    table.on("C2S_CROSS_SEND_TROOP_2_EDGENODE", sendToEdgeRequest);
    // The two belong together: nextDue names the next moment of interest and advance does the work
    // due by then, so marches and rooms move on without a request.
    table.onTime(nextDue, advance);
    table.onEnterGame(pushSeason);
}

}  // namespace testserver
