// The ladder arena: the player's points and yesterday's place, the opponents (the other players the server
// knows), challenges fought with the saved ladder troop and reported as a replayable battle and a box-4 mail,
// token purchases within the VIP limit, the daily rank reward and the points shop.
#include <algorithm>
#include <cmath>

#include <google/protobuf/util/json_util.h>

#include "proto/ExternalCommonProtocol.pb.h"
#include "testserver/Battle.h"
#include "testserver/GameState.h"
#include "testserver/Rewards.h"

namespace testserver {
namespace {

using nlohmann::json;
namespace pb = korvane::proto;

// The cap limits buying: with 4 tokens one more can be bought, with 5 the purchase is refused. The
// price is in gold.
constexpr int kTokenCap = 5, kTokenPrice = 20;
constexpr int kBuyLimit[] = {0, 2, 3, 5, 7, 10, 15, 20, 25, 50, 80, 100, 100};  // by VIP level
// Rank bands of the daily reward: last place of the band (from 1), points, item 1714 pieces.
struct Band {
    // Bands must stay sorted by last, because the claim takes the first one that reaches the
    // player's place. Places 4 to 10 earn 50 points and 1 piece; a place past 500 matches no band.
    int last, points, item1714;
};
constexpr Band kBands[] = {{1, 300, 5}, {2, 200, 3}, {3, 100, 2}, {10, 50, 1}, {50, 30, 0}, {100, 20, 0}, {500, 10, 0}};

// Turns a protobuf message into JSON with the library's default field naming. A failed conversion
// gives an empty object, and text that does not parse gives a discarded value instead of an
// exception.
json arenaJson(const google::protobuf::Message& m) {
    std::string text;
    if (!google::protobuf::util::MessageToJsonString(m, &text).ok()) return json::object();
    return json::parse(text, nullptr, false);
}

// The three values are told apart by position alone, so their order must stay. The place sent is
// yesterday's, not the current ownRank. Call this after changing points or canClaim.
void selfInfo(Turn& t) {
    const ArenaState& a = t.state.arena;
    t.send("S2C_PVP_LADDER_SELFINFO", {{"values", {a.points, a.yesterdayRank, a.canClaim}}});
}

// The other players on the ladder, with their places (given once, after the player's own).
void seedRanks(PlayerState& s) {
    ArenaState& a = s.arena;
    int next = 0;
    for (const json& p : s.mail.players) {
        const int id = static_cast<int>(num(p, "playerId"));
        if (id == 0 || a.ranks.contains(id)) continue;
        // Leaves the player's own place free. Places count from 0, so at the first seeding with
        // ownRank 2 the others get 0, 1, 3, 4 and so on, and players who already have a place keep
        // it.
        if (next == a.ownRank) ++next;
        a.ranks[id] = next++;
    }
}

// Gives null when no record has the id. Callers check for that, since the places are kept apart
// from the player records.
const json* player(const PlayerState& s, std::int64_t id) {
    for (const json& p : s.mail.players)
        if (num(p, "playerId") == id) return &p;
    return nullptr;
}

void selfInfoRequest(const json&, Turn& t) { selfInfo(t); }

void opponentsRequest(const json&, Turn& t) {
    PlayerState& s = t.state;
    seedRanks(s);
    struct Row {
        int rank;
        json entry;
    };
    std::vector<Row> rows;
    const std::int64_t cid = s.army.cid;
    // Built once because the reply carries it twice: as a row of the list and as playerEntry.
    const json own{{"rank", s.arena.ownRank},
                   {"playerid", cid},
                   {"name", s.army.name},
                   {"level", s.level},
                   {"rankValue", rankingValue(s, 2)}};
    rows.push_back({s.arena.ownRank, own});
    for (const auto& [id, rank] : s.arena.ranks) {
        const json* p = player(s, id);
        // A ranked player without a record is still listed, with level 1, an empty name and a
        // power of 0.
        const std::int64_t level = p ? num(*p, "level") : 1;
        // The fight column shows the power the player's card shows.
        rows.push_back({rank,
                        {{"rank", rank},
                         {"playerid", id},
                         {"name", p ? (*p)["name"] : json("")},
                         {"level", level},
                         {"rankValue", p ? otherPlayerPower(*p) : 0}}});
    }
    // The places are not visited in ladder order, and the player's own row was put in first, so
    // the rows are sorted by place before sending.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.rank < b.rank; });
    json list = json::array();
    for (const Row& r : rows) list.push_back(r.entry);
    t.send("S2C_LADDER_PVP_OPPONENTS", {{"lists", std::move(list)}, {"playerEntry", own}});
}

// Finds the first saved troop of type 3 that has units. A troop saved empty counts as none, so a
// challenge with it is refused before a token is spent.
const json* ladderTroop(const ArmyState& a) {
    for (const json& r : a.staticTroops)
        if (num(r, "type") == 3 && r.contains("units") && !r["units"].empty()) return &r;
    return nullptr;
}
bool hasLadderTroop(const ArmyState& a) { return ladderTroop(a) != nullptr; }

// The ladder troop the player saved, with the player's own numbers; its general is named by its static id.
BattleSide ladderSide(const PlayerState& s) {
    std::vector<BattleStack> stacks;
    const json* troop = ladderTroop(s.army);
    // Without a ladder troop this gives a side with no stacks; challengeRequest rules that out
    // beforehand. Slots holding no tanks are left out.
    for (const json& u : troop ? (*troop)["units"] : json::array()) {
        const json info = u.value("tankInfo", json::object());
        if (num(info, "count") > 0)
            stacks.push_back(
                {static_cast<int>(num(u, "slotid")), static_cast<int>(num(info, "id")), num(info, "count")});
    }
    const json general = troop ? troop->value("generalCard", json::object()) : json::object();
    return playerSide(s, stacks, static_cast<int>(num(general, "instId")));
}

// An opponent's saved defence: five stacks of the four tank kinds, of a grade and a size by its level.
BattleSide opponentSide(std::int64_t level) {
    BattleSide side;
    // The grade rises by one every ten levels up to 5. Level 25 gives grade 3 and stacks of 55:
    // tanks 100003, 100103, 100203 and 100303, then 100003 again, as the fifth slot wraps round to
    // the first kind.
    const int grade = static_cast<int>(std::clamp<std::int64_t>(1 + level / 10, 1, 5));
    for (int slot = 0; slot < 5; ++slot)
        side.stacks.push_back({slot, 100000 + 100 * (slot % 4) + grade, 5 + 2 * level});
    return side;
}

// The request carries the opponent's id and the place the player saw for it. All refusals come
// before the token is taken, so a refused challenge costs nothing; after that the token is gone
// whether the fight is won or lost.
void challengeRequest(const json& body, Turn& t) {
    const char* name = "C2S_START_LADDER_PVP_BATTLE";
    PlayerState& s = t.state;
    ArenaState& a = s.arena;
    const auto v = bodyValues(body);
    if (v.size() < 2) return t.refuse(name, "malformed request");
    // Seeding here as well lets a challenge find its opponent even if the opponent list was not
    // asked for first.
    seedRanks(s);
    const auto it = a.ranks.find(static_cast<int>(v[0]));
    if (it == a.ranks.end()) return t.refuse(name, "no such opponent");
    // Guards against a stale list: if the place has changed since the player saw it, the fight
    // would be for a different place.
    if (it->second != v[1]) return t.refuse(name, "the opponent's place changed");
    if (!hasLadderTroop(s.army)) return t.refuse(name, "no ladder troop");
    if (a.token < 1) return t.refuse(name, "no token");
    --a.token;
    t.send("S2C_TOKEN_CHANGE", {{"value", a.token}});
    // The ladder troop fights the opponent's defence; a win over a player placed above takes that place.
    const json* p = player(s, it->first);
    // Both sides are kept in locals because the report needs their starting stacks again, to set
    // the losses against them.
    const BattleSide attacker = ladderSide(s);
    const BattleSide defence = opponentSide(p ? std::max<std::int64_t>(1, num(*p, "level")) : 1);
    BattleOutcome battle = fight(attacker, defence);
    const bool won = battle.attackerWon;
    // A lower number is a better place. From place 2, beating place 0 puts the player at 0 and the
    // opponent at 2; beating place 5 moves nobody but still earns the 10 points. The iterator
    // refers to the kept places, so the swap changes the ladder itself.
    if (won && it->second < a.ownRank) std::swap(it->second, a.ownRank);
    if (won) a.points += 10;
    const std::string defender = p && (*p)["name"].is_string() ? (*p)["name"].get<std::string>() : "";
    // Only battle.report is moved out, so the other battle fields can still be read after it. A
    // lost share of 0.1234 is reported as 12.3.
    json report{{"isAttacking", true},
                {"attackerName", s.army.name},
                {"defenderName", defender},
                {"time", t.nowMs},
                {"result", won ? 0 : 1},
                {"reward", {{"items", json::array({{{"type", 1}, {"id", 1714}, {"num", won ? 2 : 1}}})}}},
                {"battleResult", std::move(battle.report)},
                // Losses to one decimal, as the campaign's result gives them.
                {"attackerLostPercent", std::round(1000.0 * battle.attackerLostShare) / 10},
                {"attackerCritRate", 25},
                {"attackerDodgeRate", 0},
                {"attackerTankCount", battle.attackerTanks},
                {"defenderTankCount", battle.defenderTanks},
                {"attackerLostUnits", lostUnits(attacker.stacks, battle.attackerLost)},
                {"defenderLostUnits", lostUnits(defence.stacks, battle.defenderLost)}};
    // A side may have no general, and the report then has no card field for it.
    if (attacker.general)
        report["attackerGeneralCard"] = {{"staticId", attacker.general->staticId}, {"level", attacker.general->level}};
    if (won) selfInfo(t);
    // This id is the one globalInfoRequest later looks up. Type 10 marks the attacker's own
    // report, type 11 the one for the defender.
    json mail{{"mailId", 700000 + s.mail.nextId++},
              {"type", 10},
              {"status", 0},
              {"time", t.nowMs},
              {"extraParam1", s.army.name},
              {"extraParam2", defender},
              {"content", {{"report", {{"pvpBattleReport", report}}}}}};
    s.mail.mails.push_back(mail);
    // The opponent's defence report: the same battle from the other side.
    json defended = report;
    // Only the point of view changes: result is 0 when the reader of the report won. The attacker
    // and defender fields keep their meaning and must not be swapped.
    defended["isAttacking"] = false;
    defended["result"] = won ? 1 : 0;
    deliverMail(s, it->first,
                {{"type", 11},
                 {"status", 0},
                 {"time", t.nowMs},
                 {"extraParam1", s.army.name},
                 {"extraParam2", defender},
                 {"content", {{"report", {{"pvpBattleReport", defended}}}}}});
    t.send("S2C_LADDER_PVP_BATTLE_FINISHED", report);
}

void buyTokenRequest(const json& body, Turn& t) {
    const char* name = "C2S_BUY_TOKEN";
    PlayerState& s = t.state;
    ArenaState& a = s.arena;
    if (num(body, "value") != 1) return t.refuse(name, "one token at a time");
    if (a.token >= kTokenCap) return t.refuse(name, "tokens full");
    // The clamp keeps the index inside the 13 entries whatever the VIP value is. VIP 3 may buy 5
    // tokens a day, VIP 0 none.
    if (a.boughtToday >= kBuyLimit[std::clamp(s.vip, 0, 12)]) return t.refuse(name, "today's limit reached");
    if (s.gold() < kTokenPrice) return t.refuse(name, "not enough gold");
    spendGold(t, kTokenPrice);
    ++a.token;
    ++a.boughtToday;
    t.send("S2C_TOKEN_CHANGE", {{"value", a.token}});
    t.send("S2C_PVP_TOKEN_BOUGHT_TIME_CHANGED", {{"value", a.boughtToday}});
}

// Both the state and the message take the new total, not the amount added: 3 held and 2 granted
// sends 5.
void grantItem(Turn& t, int id, std::int64_t count) {
    const std::int64_t held = t.state.itemCount(id) + count;
    t.state.setItemCount(id, held);
    t.send("S2C_ITEM_NUM_CHANGE", {{"id", id}, {"value", held}, {"showFlyingReminder", true}});
}

void claimArenaRequest(const json&, Turn& t) {
    const char* name = "C2S_CLAIM_DAILY_PVP_LADDER_POINT";
    ArenaState& a = t.state.arena;
    if (a.canClaim <= 0) return t.refuse(name, "nothing to claim");
    // yesterdayRank counts from 0 and the bands from 1. A stored 2 is place 3, which passes the
    // first two bands and earns 100 points and 2 pieces.
    const int place = a.yesterdayRank + 1;
    for (const Band& b : kBands) {
        if (place > b.last) continue;
        a.points += b.points;
        if (b.item1714 > 0) grantItem(t, 1714, b.item1714);
        // Without this stop, each wider band after the matching one would pay out too.
        break;
    }
    // The claim is used up even when the place is past the last band and nothing was paid.
    a.canClaim = 0;
    selfInfo(t);
}

// The server-wide list of recent ladder battles: the ladder mails of every player, here the player's own.
json globalBriefs(const PlayerState& s) {
    json list = json::array();
    // Reports are added at the end of the mails, so walking backwards lists the newest first.
    for (auto it = s.mail.mails.rbegin(); it != s.mail.mails.rend(); ++it) {
        const std::int64_t type = num(*it, "type");
        if (type != 10 && type != 11) continue;
        json b{{"mailId", num(*it, "mailId")}, {"type", type}, {"status", 1}, {"time", num(*it, "time")}};
        for (const char* k : {"extraParam1", "extraParam2", "extraParam3"})
            if (it->contains(k)) b[k] = (*it)[k];
        list.push_back(std::move(b));
    }
    return list;
}

void globalListRequest(const json&, Turn& t) {
    t.send("S2C_GLOBAL_PVP_GET_LIST", {{"mailboxid", 4}, {"mailBriefs", globalBriefs(t.state)}});
}

void globalInfoRequest(const json& body, Turn& t) {
    const std::int64_t id = num(body, "value");
    // The type is checked along with the id, so that other kinds of mail can't be read through
    // this request. The extra parameters are removed from a copy, and the kept mail stays whole
    // for the list.
    for (const json& m : t.state.mail.mails)
        if (num(m, "mailId") == id && (num(m, "type") == 10 || num(m, "type") == 11)) {
            json out = m;
            for (const char* k : {"extraParam1", "extraParam2", "extraParam3"}) out.erase(k);
            return t.send("S2C_GLOBAL_PVP_GET_INFO", out);
        }
    t.refuse("C2S_GLOBAL_PVP_GET_INFO", "no such ladder report");
}

}  // namespace

ArenaState ArenaState::fromEnterGame(const json& c) {
    ArenaState a;
    a.token = static_cast<int>(num(c, "token"));
    a.boughtToday = static_cast<int>(num(c, "todayBoughtPVPTokenTimes"));
    // A new account placed 3rd yesterday, with its reward waiting and some points to spend.
    a.points = 250;
    a.yesterdayRank = 2;
    a.canClaim = 1;
    a.ownRank = 2;
    return a;
}

// Writes just the two fields the enter-game record has for the arena. Points, places and the open
// claim are not in it, and fromEnterGame would set them back to the starting values, so they have
// to be kept by other means.
void ArenaState::applyTo(json& c) const {
    c["token"] = token;
    c["todayBoughtPVPTokenTimes"] = boughtToday;
}

// False means that the id is not sold for arena points and nothing was sent, so the caller can go
// on with it. True means that the request has been answered, including when it was refused;
// answering again would give two replies.
bool buyArenaGood(std::int64_t refId, std::int64_t count, Turn& t) {
    const json* row = nullptr;
    for (const json& r : GameData::instance().rows("shopConfig"))
        if (num(r, "refId") == refId && num(r, "priceType") == 2) row = &r;
    if (!row) return false;
    const char* name = "C2S_BUY_ITEM";
    ArenaState& a = t.state.arena;
    if (count < 1 || count > 100) {
        t.refuse(name, "count out of 1 to 100");
        return true;
    }
    // The count is limited to 100 before this product is formed. Three goods at 50 points take
    // 150, leaving a new account 100 of its 250.
    const std::int64_t total = num(*row, "price") * count;
    if (a.points < total) {
        t.refuse(name, "not enough arena points");
        return true;
    }
    a.points -= total;
    grantItem(t, static_cast<int>(num(*row, "itemId")), count);
    selfInfo(t);
    return true;
}

// Builds a fixed battle without fight() or random numbers, so each call gives the same report.
// units holds the running state of the twelve fighters, and the messages are written from it in
// the order of the blows.
json sampleBattleReport() {
    pb::BattleResultProto r;
    struct Unit {
        int id, tank, count;
        std::int64_t hp, maxHp;
    };
    std::vector<Unit> units;
    const int tanksA[] = {100001, 100101, 100201, 100301, 100002, 100102};
    const int tanksB[] = {100003, 100103, 100203, 100303, 100004, 100104};
    for (int i = 0; i < 12; ++i) {
        const int tank = i < 6 ? tanksA[i] : tanksB[i - 6];
        // Stacks hold 60 to 100 tanks at 300 hp each, so unit 4 starts with 100 tanks and 30000
        // hp. Units 0 to 5 are side A, 6 to 11 side B.
        const int count = 60 + 10 * (i % 5);
        const std::int64_t hp = static_cast<std::int64_t>(count) * 300;
        units.push_back({i, tank, count, hp, hp});
        auto* f = r.add_fighters();
        f->set_id(i);
        f->set_tankid(tank);
        f->set_tankcount(count);
        f->set_maxhp(hp);
    }
    r.mutable_leftsidegeneral()->set_staticid(500001);
    r.mutable_leftsidegeneral()->set_level(3);
    r.mutable_rightsidegeneral()->set_staticid(200001);
    r.mutable_rightsidegeneral()->set_level(2);
    r.set_winner(0);
    // Packs an inner message as serialized bytes beside a type number, which tells a reader how to
    // parse it: 1 for StartSkillProto, 2 for BeEffectProto. The two must match.
    auto message = [](pb::BattleActionProto* act, int type, const google::protobuf::Message& m) {
        auto* msg = act->add_battlemessages();
        msg->set_type(type);
        msg->set_data(m.SerializeAsString());
    };
    // Three rounds: side A's units 0 to 3 and side B's 6 to 9 take turns; unit 8 falls in the second round.
    int step = 0;
    for (int round = 0; round < 3; ++round) {
        auto* rd = r.add_battlerounds();
        for (int k = 0; k < 4; ++k) {
            for (int side = 0; side < 2; ++side) {
                const int attacker = side * 6 + k;
                // A fallen unit loses its turn, and step does not advance for it.
                if (units[attacker].count == 0) continue;
                auto* act = rd->add_battleactions();
                pb::StartSkillProto start;
                start.set_actorid(attacker);
                start.set_skillid(100 + attacker);
                message(act, 1, start);
                const int hits = 1 + (step % 2);
                for (int h = 0; h < hits; ++h) {
                    // The target is in the other half of the units and moves on with the turn, the
                    // hit and the round. In round 0 the second hit of unit 1 lands on unit 9. If
                    // the target has fallen, the last unit of that side is hit instead.
                    int target = (1 - side) * 6 + (k + h * 2 + round) % 6;
                    if (units[target].count == 0) target = (1 - side) * 6 + 5;
                    Unit& u = units[target];
                    // The test for 2 comes first and wins where both patterns match. Type 2 takes
                    // no hp, type 1 takes 5400 and type 0 takes 2700.
                    const int type = (step + h) % 5 == 4 ? 2 : (step + h) % 3 == 2 ? 1 : 0;
                    std::int64_t loss = type == 2 ? 0 : (type == 1 ? 5400 : 2700);
                    // In round 1 this is reached by unit 1, whose first hit lands on 6 + (1 + 0 +
                    // 1) = 8. Unit 8's own turn comes later in that round and is then skipped.
                    if (target == 8 && round == 1) loss = u.hp;  // destroyed
                    // Keeps hp from going below zero, and makes the loss sent in the message the
                    // one really taken.
                    loss = std::min(loss, u.hp);
                    u.hp -= loss;
                    // Rounds up, so a tank that is partly damaged still counts: 2701 hp are 10
                    // tanks. Only 0 hp gives a count of 0, which is what marks a unit as fallen
                    // above.
                    u.count = u.hp == 0 ? 0 : std::max(1, static_cast<int>((u.hp + 299) / 300));
                    pb::BeEffectProto e;
                    e.set_actorid(target);
                    e.set_casterid(attacker);
                    e.set_type(type);
                    e.set_changehp(loss);
                    e.set_curhp(u.hp);
                    e.set_curcount(u.count);
                    e.set_skillid(100 + attacker);
                    message(act, 2, e);
                }
                // Runs on across the rounds, so the number of hits and their types vary from one
                // round to the next.
                ++step;
            }
        }
    }
    return arenaJson(r);
}

// Goods paid with arena points have no entry here: buyArenaGood handles them and refuses under
// C2S_BUY_ITEM.
void registerArena(AreaHandlers& table) {
    table.on("C2S_GET_PVP_LADDER_SELFINFO", selfInfoRequest);
    table.on("C2S_GET_LADDER_PVP_OPPONENT", opponentsRequest);
    table.on("C2S_START_LADDER_PVP_BATTLE", challengeRequest);
    table.on("C2S_BUY_TOKEN", buyTokenRequest);
    table.on("C2S_CLAIM_DAILY_PVP_LADDER_POINT", claimArenaRequest);
    table.on("C2S_GLOBAL_PVP_GET_LIST", globalListRequest);
    table.on("C2S_GLOBAL_PVP_GET_INFO", globalInfoRequest);
}

}  // namespace testserver
