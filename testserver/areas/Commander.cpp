// The commander page: energy purchases (VIP level + 1 a server day, 5 gold more each), prosperity
// recovery for gold, military rank and leadership upgrades, skill upgrades with books or gold, the daily
// rank-experience boost, rename with the rename card, and portrait changes.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "testserver/GameState.h"
#include "testserver/Rewards.h"

namespace testserver {
namespace {

using nlohmann::json;

// Item ids used for the inventory: skill books, the leadership item that is spent before gold, and
// the rename card.
constexpr int kSkillBook = 9104, kLeadershipItem = 9105, kRenameItem = 9115;
constexpr int kEnergyMax = 100, kEnergyPerPurchase = 20, kLeadershipGold = 28, kBookGold = 9;
// Experience and gold by offer number 0 to 3. Offer 0 is paid with kBoostDiamonds, so its gold
// entry is never charged.
constexpr std::array<int, 4> kBoostExp{10, 100, 400, 1200};
constexpr std::array<int, 4> kBoostGold{0, 10, 40, 100};
constexpr int kBoostDiamonds = 1000;

// Empty means a malformed body, which keeps it apart from a real 0, a valid offer in
// increaseRankExp.
std::optional<int> intValueCommander(const json& body) {
    if (!body.is_object() || !body.contains("value") || !body["value"].is_number_integer()) return std::nullopt;
    return body["value"].get<int>();
}

// Returns the first matching row or null. The unlikely default keeps a row without the key from
// matching a search for 0.
const json* rowWith(const std::string& table, const char* key, std::int64_t value) {
    for (const json& row : GameData::instance().rows(table))
        if (tableNumber(row, key, -999999) == value) return &row;
    return nullptr;
}

// A missing row gives 0, which makes the callers refuse the upgrade, since levels of 0 and up
// already reach it.
std::int64_t cap(int id) {
    const json* row = rowWith("openLv", "id", id);
    return row ? tableNumber(*row, "maxLv") : 0;
}

// Callers check the count first; nothing here stops it from going below zero. The client is sent
// the new total, not the difference.
void spendItem(Turn& t, int id, std::int64_t count) {
    t.state.setItemCount(id, t.state.itemCount(id) - count);
    t.send("S2C_ITEM_NUM_CHANGE", {{"id", id}, {"value", t.state.itemCount(id)}});
}

// Code points of valid UTF-8; none for a broken sequence.
std::optional<std::size_t> codePoints(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The first byte tells the length of the sequence. A stray continuation byte, 0xC0, 0xC1
        // and anything above 0xF4 get length 0 and are refused.
        const std::size_t len = b < 0x80                 ? 1
                                : b >= 0xC2 && b <= 0xDF ? 2
                                : b >= 0xE0 && b <= 0xEF ? 3
                                : b >= 0xF0 && b <= 0xF4 ? 4
                                                         : 0;
        // Has to come before the loop below, which would otherwise read past the end of a text cut
        // off in mid-sequence.
        if (len == 0 || i + len > text.size()) return std::nullopt;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return std::nullopt;
        i += len;
    }
    return count;
}

// Energy must be below 100 to buy, but the 20 points are added in full, so 99 becomes 119. The
// clock gives no more points until the bar is below its cap again.
void buyEnergy(const json&, Turn& t) {
    const char* name = "C2S_BUY_ENERGY";
    PlayerState& s = t.state;
    CommanderState& c = s.commander;
    const int today = serverDay(t.nowMs);
    if (s.army.energy >= kEnergyMax) return t.refuse(name, "energy is full");
    const bool boughtToday = c.lastBuyEnergyDay == today;
    // A new day opens the purchases again, while a stored day later than today refuses them. On
    // the same day VIP 2 allows three purchases, priced 5, 10 and 15.
    if (!(c.lastBuyEnergyDay < today || (boughtToday && c.buyEnergyCount < s.vip + 1)))
        return t.refuse(name, "no purchase left today");
    // The stored count belongs to lastBuyEnergyDay, so it counts as 0 on another day and is
    // overwritten below.
    const int made = boughtToday ? c.buyEnergyCount : 0;
    const int price = (made + 1) * 5;
    if (s.gold() < price) return t.refuse(name, "not enough gold");
    spendGold(t, price);
    s.army.energy += kEnergyPerPurchase;
    c.buyEnergyCount = made + 1;
    c.lastBuyEnergyDay = today;
    t.send("S2C_ENERGY_CHANGE", {{"value", s.army.energy}});
    t.send("S2C_BUY_ENERGY_COUNT_CHANGE", {{"count", c.buyEnergyCount}, {"lastday", c.lastBuyEnergyDay}});
}

void recoverProsperity(const json&, Turn& t) {
    const char* name = "C2S_RECOVER_PROSPERITY";
    PlayerState& s = t.state;
    CommanderState& c = s.commander;
    if (c.curProsperity >= c.totalProsperity) return t.refuse(name, "prosperity is full");
    // One gold for each 50 missing points, rounded up: 50 cost 1, 51 cost 2 and a single point
    // costs 1. The small subtraction keeps a rounding error in the product from lifting an exact
    // amount to the next gold.
    const auto need = static_cast<std::int64_t>(std::ceil((c.totalProsperity - c.curProsperity) * 0.02 - 1e-9));
    if (s.gold() < need) return t.refuse(name, "not enough gold");
    spendGold(t, need);
    c.curProsperity = c.totalProsperity;
    t.send("S2C_PLAYER_PROSPERITY_CHANGED", {{"values", {c.curProsperity, c.totalProsperity}}});
}

// Reads the row of the next rank, not the current one, and takes both the level and the diamonds
// from it. All refusals come before the diamonds are taken, so a refused request changes nothing.
void upgradeRank(const json&, Turn& t) {
    const char* name = "C2S_UPGRADE_MILITARY_RANK";
    PlayerState& s = t.state;
    CommanderState& c = s.commander;
    const json* row = rowWith("MilitaryRankConfig", "militaryRankLvl", c.militaryRank + 1);
    if (!row) return t.refuse(name, "no row for the rank");
    // A row without a required level reads as -1 and is refused as the highest rank, just like one
    // whose requirement reaches the level cap.
    const std::int64_t req = tableNumber(*row, "reqLvl", -1);
    if (req < 0 || req >= cap(1)) return t.refuse(name, "at the highest rank");
    if (s.level < req) return t.refuse(name, "level too low");
    if (s.diamond < tableNumber(*row, "reqDiamond")) return t.refuse(name, "not enough diamonds");
    s.diamond -= tableNumber(*row, "reqDiamond");
    ++c.militaryRank;
    sendResources(t);
    t.send("S2C_MILITARY_RANK_UP", {{"value", c.militaryRank}});
}

// Unlike the rank, the requirement and the chance come from the row of the current level. An
// attempt is paid for whether it succeeds or not; one leadership item is used if there is any,
// otherwise gold.
void upgradeLeadership(const json&, Turn& t) {
    const char* name = "C2S_UPGRADE_LEADERSHIP_LEVEL";
    PlayerState& s = t.state;
    CommanderState& c = s.commander;
    const json* row = rowWith("LeadershipConfig", "leadershipLvl", c.leadershipLevel);
    if (!row) return t.refuse(name, "no row for the level");
    const std::int64_t req = tableNumber(*row, "reqPlayerLvl", -1);
    if (req < 0) return t.refuse(name, "at the top level");
    if (s.level < req) return t.refuse(name, "level too low");
    if (s.itemCount(kLeadershipItem) >= 1) {
        spendItem(t, kLeadershipItem, 1);
    } else {
        if (s.gold() < kLeadershipGold) return t.refuse(name, "not enough gold");
        spendGold(t, kLeadershipGold);
    }
    // The chance decides on average: the summed chances pass 1 once per success.
    const auto chanceIt = row->find("succeedChance");
    // With a chance of 0.25 the attempts bring the luck to 0.25, 0.5, 0.75 and 1.0, so the fourth
    // succeeds. A row without a chance counts as 1 and succeeds at once.
    c.leadershipLuck += chanceIt != row->end() && chanceIt->is_number() ? chanceIt->get<double>() : 1.0;
    // The tolerance is for sums of fractions: ten times 0.1 ends just below 1 in a double and
    // would otherwise need an eleventh attempt.
    const bool success = c.leadershipLuck >= 1 - 1e-9;
    if (success) {
        // Subtracts 1 instead of resetting, so what goes beyond 1 counts for the next level: 0.6
        // twice gives a success and leaves 0.2.
        c.leadershipLuck -= 1;
        ++c.leadershipLevel;
    }
    t.send("S2C_LEADERSHIP_LEVEL_CHANGED", {{"values", {success ? 1 : 0, c.leadershipLevel}}});
}

// The body's values are the skill id and a flag, where 1 lets gold stand in for missing books.
// Only skills already in the map can be raised.
void upgradeSkill(const json& body, Turn& t) {
    const char* name = "C2S_PLAYERSKILL_UPGRADE";
    PlayerState& s = t.state;
    CommanderState& c = s.commander;
    if (!body.is_object() || !body.contains("values") || !body["values"].is_array() || body["values"].size() < 2 ||
        !body["values"][0].is_number_integer() || !body["values"][1].is_number_integer())
        return t.refuse(name, "malformed body");
    const int id = body["values"][0].get<int>();
    const bool withGold = body["values"][1].get<int>() == 1;
    const auto it = c.skills.find(id);
    if (it == c.skills.end()) return t.refuse(name, "no such skill");
    // The new level is also the price in books and the player level required.
    const int need = it->second + 1;
    if (it->second >= cap(1)) return t.refuse(name, "skill at the level cap");
    if (s.level < need) return t.refuse(name, "level too low");
    const std::int64_t books = s.itemCount(kSkillBook);
    // Going from level 4 to 5 needs 5 books. With 3 in the bag, 2 are missing and cost 18 gold,
    // and the 3 books are spent as well.
    const std::int64_t missing = std::max<std::int64_t>(0, need - books);
    if (missing > 0 && !withGold) return t.refuse(name, "not enough skill books");
    if (s.gold() < missing * kBookGold) return t.refuse(name, "not enough gold");
    if (missing > 0) spendGold(t, missing * kBookGold);
    const std::int64_t used = std::min<std::int64_t>(books, need);
    if (used > 0) spendItem(t, kSkillBook, used);
    it->second = need;
    t.send("S2C_PLAYERSKILL_UPGRADE_FINISHED", {{"id", id}, {"value", need}});
}

// Offer 0 costs diamonds, 1 to 3 cost gold; a day allows one boost whichever offer it was. The day
// is stored only after payment, so a refusal for lack of funds leaves the boost open.
void increaseRankExp(const json& body, Turn& t) {
    const char* name = "C2S_INCREASE_RANK_EXP";
    PlayerState& s = t.state;
    CommanderState& c = s.commander;
    const auto flag = intValueCommander(body);
    if (!flag || *flag < 0 || *flag > 3) return t.refuse(name, "no such offer");
    const int today = serverDay(t.nowMs);
    if (s.rankLv >= cap(2)) return t.refuse(name, "rank level at its cap");
    if (c.lastIncreaseRankDay == today) return t.refuse(name, "boosted today");
    // The range check above makes this a valid index into both boost tables.
    const auto k = static_cast<std::size_t>(*flag);
    if (k == 0) {
        if (s.diamond < kBoostDiamonds) return t.refuse(name, "not enough diamonds");
        s.diamond -= kBoostDiamonds;
        sendResources(t);
    } else {
        if (s.gold() < kBoostGold[k]) return t.refuse(name, "not enough gold");
        spendGold(t, kBoostGold[k]);
    }
    c.rankExp += kBoostExp[k];
    c.lastIncreaseRankDay = today;
    t.send("S2C_RANK_EXPERIENCE_DAY_CHANGED", {{"value", today}});
    t.send("S2C_RANK_EXPERIENCE_CHANGE", {{"values", {c.rankExp, kBoostExp[k]}}});
}

// The same message also renames a legion, so those bodies are passed on before the commander's
// checks. A bad or taken name is answered with a status and not with a refusal: 2 for a length
// outside 1 to 6 or broken text, 1 for taken, 0 for done.
void rename(const json& body, Turn& t) {
    if (isLegionRename(body)) return renameLegion(body, t);
    const char* name = "C2S_USE_ITEM_2";
    PlayerState& s = t.state;
    CommanderState& c = s.commander;
    if (!body.is_object() || tableNumber(body, "itemId") != kRenameItem || !body.contains("newName") ||
        !body["newName"].is_string())
        return t.refuse(name, "not a rename");
    if (s.itemCount(kRenameItem) < 1) return t.refuse(name, "no rename card");
    const std::string wanted = body["newName"].get<std::string>();
    // The length is counted in characters, not bytes: six characters of three bytes each are 18
    // bytes and still fit.
    const auto length = codePoints(wanted);
    if (!length || *length < 1 || *length > 6) {
        t.send("S2C_NAME_CHANGED", {{"status", 2}, {"name", wanted}});
        return;
    }
    // Compares exactly, case included, with the names in the mail area's player list.
    const bool taken = std::any_of(s.mail.players.begin(), s.mail.players.end(), [&](const json& p) {
        return p.is_object() && p.contains("name") && p["name"] == wanted;
    });
    if (taken) {
        t.send("S2C_NAME_CHANGED", {{"status", 1}, {"name", wanted}});
        return;
    }
    // The card is spent only here, after the name has passed every check, so a failed try costs
    // nothing.
    spendItem(t, kRenameItem, 1);
    c.name = wanted;
    // The army and mail areas keep copies of the name; all three have to change together or they
    // would show different names.
    s.army.name = wanted;
    s.mail.name = wanted;
    t.send("S2C_NAME_CHANGED", {{"status", 0}, {"name", wanted}});
}

void changePhoto(const json& body, Turn& t) {
    const char* name = "C2S_CHANGE_PHOTO";
    CommanderState& c = t.state.commander;
    if (!body.is_object() || !body.contains("values") || !body["values"].is_array() || body["values"].size() < 2 ||
        !body["values"][0].is_number_integer() || !body["values"][1].is_number_integer())
        return t.refuse(name, "malformed body");
    // The first two values are the portrait and its sub-portrait. The army area holds a copy of
    // the portrait only, which has to follow.
    c.photo = body["values"][0].get<int>();
    c.subphoto = body["values"][1].get<int>();
    t.state.army.photo = c.photo;
    t.send("S2C_PHOTO_CHANGED", {{"values", {c.photo, c.subphoto}}});
}

}  // namespace

CommanderState CommanderState::fromEnterGame(const json& c) {
    CommanderState s;
    // This local helper hides the shared num inside the function and narrows each table number to
    // int.
    const auto num = [&c](const char* key) { return static_cast<int>(tableNumber(c, key)); };
    if (c.contains("name") && c["name"].is_string()) s.name = c["name"].get<std::string>();
    s.photo = num("photo");
    s.subphoto = num("subphoto");
    s.militaryRank = num("militaryRank");
    s.leadershipLevel = num("leadershipLevel");
    s.curProsperity = num("curProsperity");
    s.totalProsperity = num("totalProsperity");
    s.rankExp = num("rankExp");
    s.lastIncreaseRankDay = num("lastIncreaseRankDay");
    s.buyEnergyCount = num("buyEnergyCount");
    s.lastBuyEnergyDay = num("lastBuyEnergyDay");
    // A skill id that appears twice keeps the last level. upgradeSkill refuses ids that are not in
    // this map.
    for (const json& k : recordList(c, "playerSkills", "skills"))
        if (k.is_object()) s.skills[static_cast<int>(tableNumber(k, "id"))] = static_cast<int>(tableNumber(k, "level"));
    return s;
}

// Writes the fields back under the keys fromEnterGame reads and leaves other keys of the record
// alone. The leadership luck is not part of this record.
void CommanderState::applyTo(json& c) const {
    // An empty name leaves the one already in the record.
    if (!name.empty()) c["name"] = name;
    c["photo"] = photo;
    c["subphoto"] = subphoto;
    c["militaryRank"] = militaryRank;
    c["leadershipLevel"] = leadershipLevel;
    c["curProsperity"] = curProsperity;
    c["totalProsperity"] = totalProsperity;
    c["rankExp"] = rankExp;
    c["lastIncreaseRankDay"] = lastIncreaseRankDay;
    c["buyEnergyCount"] = buyEnergyCount;
    c["lastBuyEnergyDay"] = lastBuyEnergyDay;
    json list = json::array();
    for (const auto& [id, level] : skills) list.push_back({{"id", id}, {"level", level}});
    c["playerSkills"] = {{"skills", std::move(list)}};
}

// C2S_USE_ITEM_2 has one handler here, so legion renames also arrive through rename.
void registerCommander(AreaHandlers& table) {
    table.on("C2S_BUY_ENERGY", buyEnergy);
    table.on("C2S_RECOVER_PROSPERITY", recoverProsperity);
    table.on("C2S_UPGRADE_MILITARY_RANK", upgradeRank);
    table.on("C2S_UPGRADE_LEADERSHIP_LEVEL", upgradeLeadership);
    table.on("C2S_PLAYERSKILL_UPGRADE", upgradeSkill);
    table.on("C2S_INCREASE_RANK_EXP", increaseRankExp);
    table.on("C2S_USE_ITEM_2", rename);
    table.on("C2S_CHANGE_PHOTO", changePhoto);
}

}  // namespace testserver
