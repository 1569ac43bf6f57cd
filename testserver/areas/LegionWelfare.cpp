// The legion's welfare, the leader's hand-outs and the legion news: one daily gift per member by the
// welfare building's level ("legionGiftConfig"), the legion's item stock that only the leader hands out
// (at most 100 and at most the stock at a time; the member gets the items with a legion mail of type 16),
// and the military and civil logs, oldest first. The stock and the logs start from sample values made from
// the legion record the first time they are asked for (or the member enters the game); a log holds news
// until the player asks for it, which the read marks tell.
#include <algorithm>
#include <cstdlib>

#include "engine/core/Log.h"
#include "testserver/GameState.h"
#include "testserver/Rewards.h"

namespace testserver {
namespace {

using nlohmann::json;

constexpr int kHandOutCap = 100;
constexpr int kTransferMailType = 16;
constexpr std::int64_t kHourMs = 3600 * 1000;

// Civil and military kinds the sample logs use.
constexpr int kJoin = 1, kBuildingUp = 4, kTechUp = 5, kLegionWelfareWelfare = 6, kIncome = 7;
constexpr int kAttackCastle = 1, kDefendCastle = 3, kAttackPlayer = 6, kDefendPlayer = 7, kAttackNpc = 8;

const json* ownLegionLegionWelfare(const PlayerState& s) {
    return s.legion.full.is_object() ? &s.legion.full : nullptr;
}

bool leads(const PlayerState& s) {
    const json* l = ownLegionLegionWelfare(s);
    return l && num(*l, "ownerHumanId") == s.army.cid;
}

const json* memberOf(const PlayerState& s, std::int64_t playerId) {
    const json* l = ownLegionLegionWelfare(s);
    if (!l || !l->contains("detail") || !(*l)["detail"].contains("members")) return nullptr;
    for (const json& m : (*l)["detail"]["members"])
        if (num(m, "playerId") == playerId) return &m;
    return nullptr;
}

std::string nameOf(const json& member) { return member.value("playerName", std::string()); }

// The sample stock and logs, made once from the legion record: its members' names and the player's base.
// The legion news' read marks (S2C_GUILD_MILICIVI_READ_INFO: 1 the military log, 2 the civil one).
void tellNewsUnread(Turn& t, int kind, bool unread) {
    LegionWelfareState& w = t.state.legionWelfare;
    bool& mark = kind == 1 ? w.militaryUnread : w.civilUnread;
    if (mark == unread) return;
    mark = unread;
    t.send("S2C_GUILD_MILICIVI_READ_INFO", {{"id", kind}, {"value", unread ? 1 : 0}});
}

void seedWelfare(Turn& t) {
    LegionWelfareState& w = t.state.legionWelfare;
    if (w.seeded) return;
    w.seeded = true;
    // The sample logs are news to the player until asked for.
    w.militaryUnread = w.civilUnread = true;
    w.stock = {{20001, 12}, {9002, 250}, {9301, 3}, {9501, 40}};
    std::vector<std::string> names;
    if (const json* l = ownLegionLegionWelfare(t.state);
        l && l->contains("detail") && (*l)["detail"].contains("members"))
        for (const json& m : (*l)["detail"]["members"]) names.push_back(nameOf(m));
    while (names.size() < 3) names.push_back("Scout " + std::to_string(names.size() + 1));
    const std::int64_t start = t.nowMs - 10 * kHourMs;
    const auto at = [&](int hour) { return start + hour * kHourMs; };
    const int bx = t.state.army.baseX, by = t.state.army.baseY;
    w.civil = json::array({
        {{"infoType", kJoin}, {"time", at(0)}, {"name1", names[1]}},
        {{"infoType", kBuildingUp}, {"time", at(1)}, {"buildingId", 2}, {"level", 1}},
        {{"infoType", kTechUp}, {"time", at(2)}, {"techId", 1}, {"level", 2}},
        {{"infoType", kLegionWelfareWelfare}, {"time", at(3)}, {"name1", names[2]}, {"instanceId", 20001}},
        {{"infoType", kIncome}, {"time", at(4)}, {"level", 2}, {"instanceId", 9002}, {"buildingId", 3}},
    });
    w.military = json::array({
        {{"infoType", kAttackCastle}, {"time", at(2)}, {"castleId", 3}},
        {{"infoType", kAttackPlayer},
         {"time", at(5)},
         {"attackerName", names[0]},
         {"defenderName", "Rook"},
         {"attackerx", bx},
         {"attackery", by},
         {"defenderx", 290},
         {"defendery", 310}},
        {{"infoType", kDefendPlayer},
         {"time", at(6)},
         {"defenderName", names[1]},
         {"attackerName", "Rook"},
         {"defenderx", bx + 4},
         {"defendery", by - 3},
         {"attackerx", 290},
         {"attackery", 310}},
        {{"infoType", kDefendCastle}, {"time", at(7)}, {"castleId", 3}},
        {{"infoType", kAttackNpc}, {"time", at(8)}, {"castleId", 5}, {"attackerId", 2}},
    });
}

json itemListLegionWelfare(const LegionWelfareState& w) {
    json items = json::array();
    for (const auto& [id, n] : w.stock)
        if (n > 0) items.push_back({{"id", id}, {"num", n}});
    return {{"items", std::move(items)}};
}

// The gift row of a welfare-building level: the row before the first one above it, else the last row.
const json* giftRow(std::int64_t level) {
    const json& rows = GameData::instance().rows("legionGiftConfig");
    if (!rows.is_array()) return nullptr;
    const json* before = nullptr;
    for (const json& row : rows) {
        if (num(row, "level") > level) return before;
        before = &row;
    }
    return before;
}

// Rank experience ("PrestigeExp") is the commander's; everything else is a reward text's.
void grantGift(Turn& t, const std::string& gift) {
    std::string rest;
    std::size_t from = 0;
    while (from <= gift.size()) {
        const std::size_t comma = std::min(gift.find(',', from), gift.size());
        const std::string entry = gift.substr(from, comma - from);
        from = comma + 1;
        if (entry.rfind("PrestigeExp:", 0) == 0) {
            const std::int64_t add = std::atoll(entry.c_str() + 12);
            if (add <= 0) continue;
            CommanderState& c = t.state.commander;
            c.rankExp += static_cast<int>(add);
            t.send("S2C_RANK_EXPERIENCE_CHANGE", {{"values", {c.rankExp, add}}});
        } else if (!entry.empty()) {
            rest += (rest.empty() ? "" : ",") + entry;
        }
    }
    grantRewards(t, rewardsOfText(rest));
}

void claimRequest(const json&, Turn& t) {
    const char* name = "C2S_CLAIM_GUILD_WELFARE";
    const json* l = ownLegionLegionWelfare(t.state);
    if (!l) return t.refuse(name, "not in a legion");
    LegionWelfareState& w = t.state.legionWelfare;
    const int today = serverDay(t.nowMs);
    if (today - w.lastClaimDay < 1) return t.refuse(name, "claimed today already");
    const std::int64_t level = l->contains("detail") ? num((*l)["detail"], "welfareBuildingLevel") : 0;
    const json* row = giftRow(level);
    if (!row) return t.refuse(name, "no gift row for welfare level " + std::to_string(level));
    grantGift(t, row->value("gift", std::string()));
    w.lastClaimDay = today;
    t.send("S2C_GUILD_WELFARE_CLAIMED", {{"value", today}});
}

void itemsRequest(const json&, Turn& t) {
    if (!ownLegionLegionWelfare(t.state)) return t.refuse("C2S_GUILD_GET_GUILD_ITEMS", "not in a legion");
    seedWelfare(t);
    t.send("S2C_GUILD_GET_GUILD_ITEMS", itemListLegionWelfare(t.state.legionWelfare));
}

// [1, member id, item id, count]
void transferRequest(const json& body, Turn& t) {
    const char* name = "C2S_GUILD_LEADER_TRANSFER_STUFF";
    if (!ownLegionLegionWelfare(t.state)) return t.refuse(name, "not in a legion");
    if (!leads(t.state)) return t.refuse(name, "only the leader hands out");
    const auto v = bodyValues(body);
    if (v.size() < 4 || v[0] != 1) return t.refuse(name, "expects [1, member, item, count]");
    const std::int64_t memberId = v[1], itemId = v[2], count = v[3];
    const json* member = memberOf(t.state, memberId);
    if (!member) return t.refuse(name, "no member " + std::to_string(memberId));
    seedWelfare(t);
    LegionWelfareState& w = t.state.legionWelfare;
    const auto it = w.stock.find(static_cast<int>(itemId));
    const std::int64_t held = it == w.stock.end() ? 0 : it->second;
    if (count <= 0 || count > kHandOutCap || count > held) return t.refuse(name, "count out of bounds");
    it->second -= count;
    json mail = {{"type", kTransferMailType},
                 {"subtype", 0},
                 {"status", 0},
                 {"time", t.nowMs},
                 {"content", {{"description", std::to_string(itemId) + ":" + std::to_string(count)}}}};
    MailState& m = t.state.mail;
    mail["mailId"] = m.nextId++;
    if (memberId == t.state.army.cid) {
        m.mails.push_back(std::move(mail));
        grantRewards(t, {{Reward::Kind::Item, static_cast<int>(itemId), count}});
    } else {
        m.delivered[static_cast<int>(memberId)].push_back(std::move(mail));
    }
    w.civil.push_back(
        {{"infoType", kLegionWelfareWelfare}, {"time", t.nowMs}, {"name1", nameOf(*member)}, {"instanceId", itemId}});
    t.send("S2C_GUILD_GET_GUILD_ITEMS", itemListLegionWelfare(w));
    tellNewsUnread(t, 2, true);
}

void militaryRequest(const json&, Turn& t) {
    if (!ownLegionLegionWelfare(t.state)) return t.refuse("C2S_GUILD_GET_MILITARY_INFO", "not in a legion");
    seedWelfare(t);
    t.send("S2C_GUILD_MILITARY_INFO", {{"infos", t.state.legionWelfare.military}});
    tellNewsUnread(t, 1, false);
}

void civilRequest(const json&, Turn& t) {
    if (!ownLegionLegionWelfare(t.state)) return t.refuse("C2S_GUILD_GET_CIVILIAN_INFO", "not in a legion");
    seedWelfare(t);
    t.send("S2C_GUILD_CIVILIAN_INFO", {{"infos", t.state.legionWelfare.civil}});
    tellNewsUnread(t, 2, false);
}

// After every enter-game record: a legion member learns which news logs hold news not yet asked for (the
// client starts each entry with none).
void enteredGameLegionWelfare(Turn& t) {
    if (!ownLegionLegionWelfare(t.state)) return;
    seedWelfare(t);
    LegionWelfareState& w = t.state.legionWelfare;
    for (const auto& [kind, unread] : {std::pair(1, w.militaryUnread), std::pair(2, w.civilUnread)})
        if (unread) t.send("S2C_GUILD_MILICIVI_READ_INFO", {{"id", kind}, {"value", 1}});
}

}  // namespace

LegionWelfareState LegionWelfareState::fromEnterGame(const json& c) {
    LegionWelfareState s;
    s.lastClaimDay = static_cast<int>(num(c, "lastClaimGuildWelfareDay"));
    return s;
}

void LegionWelfareState::applyTo(json& c) const { c["lastClaimGuildWelfareDay"] = lastClaimDay; }

void registerLegionWelfare(AreaHandlers& table) {
    table.on("C2S_CLAIM_GUILD_WELFARE", claimRequest);
    table.on("C2S_GUILD_GET_GUILD_ITEMS", itemsRequest);
    table.on("C2S_GUILD_LEADER_TRANSFER_STUFF", transferRequest);
    table.on("C2S_GUILD_GET_MILITARY_INFO", militaryRequest);
    table.on("C2S_GUILD_GET_CIVILIAN_INFO", civilRequest);
    table.onEnterGame(enteredGameLegionWelfare);
}

}  // namespace testserver
