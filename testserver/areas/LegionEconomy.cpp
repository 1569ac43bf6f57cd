// The legion's hall, science and store: the day's donations to the hall and to each technology (priced by the
// donation table, counted per server day and target, gold from VIP 1), the leader's upgrades of the hall, the
// technology centre and the welfare building with legion experience, and the store's goods for legion
// contribution and legion-war contribution. Everything is the player's state and the legion's record.
#include <algorithm>
#include <array>

#include "testserver/GameState.h"
#include "testserver/Rewards.h"

namespace testserver {
namespace {

using nlohmann::json;

// The numbers mean different things in the two requests: upgradeBuilding takes all three as
// buildings, while makeContribution knows only kHall and reads any other target as a technology
// id, so target 1 there is technology 1 and not the centre.
constexpr int kHall = 0, kCentre = 1, kWelfare = 2;
// The record's count fields by material (0 gold, 1 iron, 2 copper, 3 oil, 4 silicon, 5 diamond).
constexpr std::array<const char*, 6> kCountField{"goldContribTimes", "ironContribTimes", "copperContribTimes",
                                                 "oilContribTimes",  "siContribTimes",   "diamondContribTimes"};
// Must stay the last index of kCountField, because makeContribution checks the material against it
// before indexing that array.
constexpr int kLastMaterial = 5;
// Applies to goods for war contribution; goods for plain contribution are sold one at a time.
constexpr std::int64_t kMostAtOnce = 100;

// Call this only once full is known to be an object. On a null record full["detail"] would turn it
// into an object, and the is_object tests that stand for "in a legion" would pass from then on. A
// detail or techs of the wrong type is replaced by an empty one.
json& detailOf(json& full) {
    if (!full.contains("detail") || !full["detail"].is_object()) full["detail"] = json::object();
    json& d = full["detail"];
    if (!d.contains("techs") || !d["techs"].is_array()) d["techs"] = json::array();
    return d;
}

bool leadsLegion(const PlayerState& s) {
    return s.legion.full.is_object() && num(s.legion.full, "ownerHumanId") == s.army.cid;
}

const json* levelRow(const char* table, std::int64_t level) { return GameData::instance().row(table, "level", level); }

const json* techType(std::int64_t tech) {
    for (const json& row : GameData::instance().rows("LegionScienceTypeRef"))
        if (num(row, "type") == tech) return &row;
    return nullptr;
}

// Null for a missing level is what stops the level loop in makeContribution at the last level.
const json* techLevelRow(std::int64_t tech, std::int64_t level) {
    for (const json& row : GameData::instance().rows("LegionScienceLevelRef"))
        if (num(row, "type") == tech && num(row, "level") == level) return &row;
    return nullptr;
}

// The day's price rows of a type (1 gold, 2 the resources).
std::vector<const json*> priceRows(int type) {
    std::vector<const json*> out;
    for (const json& row : GameData::instance().rows("LegionScienceAndHallResourceRef"))
        if (num(row, "resourcesType") == type) out.push_back(&row);
    return out;
}

// The player's record for a target, made when missing; counts of an earlier day start again.
json& recordFor(LegionEconomyState& e, int target, int today) {
    json* found = nullptr;
    for (json& r : e.records)
        if (num(r, "recordType") == target) found = &r;
    if (!found) {
        e.records.push_back({{"recordType", target}});
        found = &e.records.back();
    }
    json& r = *found;
    // No timer clears the counts: the first donation of a new day to reach this point zeroes all
    // six materials, and for this target only.
    if (num(r, "lastContribDay") != today) {
        r["lastContribDay"] = today;
        for (const char* f : kCountField) r[f] = 0;
    }
    // The reference points into e.records, so finish with it before another record is added.
    return r;
}

// Gives the address of the balance so that the caller can test and lower it in place. Null stands
// for gold, which is read through s.gold() and paid through spendGold.
std::int64_t* stockOf(PlayerState& s, int material) {
    switch (material) {
        case 1: return &s.iron;
        case 2: return &s.copper;
        case 3: return &s.oil;
        case 4: return &s.si;
        case 5: return &s.diamond;
        default: return nullptr;
    }
}

// Raises the figure shown in the member list. The balance the store spends is
// LegionEconomyState::contribution, which the caller raises itself.
void addOwnContribution(PlayerState& s, std::int64_t by) {
    for (json& m : detailOf(s.legion.full)["members"])
        if (num(m, "playerId") == s.army.cid) m["contribution"] = num(m, "contribution") + by;
}

json expLevel(const json& full) { return {{"values", {num(full, "level"), num(full, "exp")}}}; }

// Every refusal comes before the first payment, so a refused donation costs nothing. After that
// the price is taken, the contribution credited, the score added to the hall or the technology,
// and the day's count raised.
void makeContribution(const json& body, Turn& t) {
    const char* name = "C2S_GUILD_MAKE_CONTRIB";
    PlayerState& s = t.state;
    const auto values = bodyValues(body);
    if (values.size() < 2) return t.refuse(name, "no target and material");
    if (!s.legion.full.is_object()) return t.refuse(name, "in no legion");
    const int target = static_cast<int>(values[0]), material = static_cast<int>(values[1]);
    if (material < 0 || material > kLastMaterial) return t.refuse(name, "no such material");
    json& full = s.legion.full;
    json& d = detailOf(full);
    if (target != kHall) {
        const json* type = techType(target);
        if (!type) return t.refuse(name, "no such technology");
        if (num(d, "techBuildingLevel") < num(*type, "MuseumNeedLevel"))
            return t.refuse(name, "the technology centre is too low for this technology");
    }
    if (material == 0 && s.vip < 1) return t.refuse(name, "gold donations need VIP 1");
    const int today = serverDay(t.nowMs);
    json& record = recordFor(s.legionEconomy, target, today);
    const char* field = kCountField[static_cast<std::size_t>(material)];
    const std::int64_t done = num(record, field);
    // The number of price rows is also the day's limit, counted per target and material. With rows
    // for counts 1 to 5, a player who has given iron twice pays the row with count 3, and a sixth
    // iron donation is refused, while copper still starts at count 1.
    const auto steps = priceRows(material == 0 ? 1 : 2);
    if (done >= static_cast<std::int64_t>(steps.size())) return t.refuse(name, "the day's donations are used up");
    const json* step = nullptr;
    for (const json* r : steps)
        if (num(*r, "count") == done + 1) step = r;
    if (!step) return t.refuse(name, "no price for this donation");
    const std::int64_t price = num(*step, "needResources");
    std::int64_t* stock = stockOf(s, material);
    if ((stock ? *stock : s.gold()) < price) return t.refuse(name, "not enough to donate");
    if (stock) {
        *stock -= price;
        t.send("S2C_RESOURCE_CHANGED", {{"values", {s.iron, s.copper, s.oil, s.si, s.diamond}}});
    } else {
        spendGold(t, price);
    }
    // The same amount goes to the spendable balance and to the member entry. buyLegionGood lowers
    // only the balance, so the member entry keeps what was earned.
    s.legionEconomy.contribution += num(*step, "getContribute");
    addOwnContribution(s, num(*step, "getContribute"));
    t.send("S2C_GUILD_CONTRIBUTION_CHANGED", {{"value", s.legionEconomy.contribution}});
    if (target == kHall) {
        // The hall only gathers experience here; its level rises when the leader spends that
        // experience in upgradeBuilding. Technologies level up by themselves below.
        full["exp"] = num(full, "exp") + num(*step, "getScore");
        t.send("S2C_GUILD_EXP_LEVEL_CHANGED", expLevel(full));
    } else {
        json& techs = d["techs"];
        // The legion's technologies are kept in id order from 1, so the client finds each by its position.
        for (std::int64_t id = static_cast<std::int64_t>(techs.size()) + 1; id <= target; ++id)
            techs.push_back({{"techId", id}, {"level", 0}, {"exp", 0}});
        // Ids start at 1 and positions at 0, so technology 3 sits at index 2; the loop above has
        // filled the list at least that far.
        json& tech = techs[static_cast<std::size_t>(target - 1)];
        std::int64_t level = num(tech, "level"), exp = num(tech, "exp") + num(*step, "getScore");
        // A filled level turns over while the next level has a row.
        while (const json* row = techLevelRow(target, level)) {
            const std::int64_t need = num(*row, "needExp");
            // The remainder carries over: at level 0 with 90 experience, a score of 30 and a need
            // of 100 give level 1 with 20. Without a next level the experience keeps adding up,
            // and a need of zero or less stops the loop, which could otherwise turn without using
            // up experience.
            if (need <= 0 || exp < need || !techLevelRow(target, level + 1)) break;
            exp -= need;
            ++level;
        }
        tech = {{"techId", target}, {"level", level}, {"exp", exp}};
        t.send("S2C_GUILD_TECH_EXP_LEVEL_CHANGED", tech);
    }
    record[field] = done + 1;
    t.send("S2C_GUILD_CONTRIB_INFO", record);
}

// All three buildings are paid from the one pool of legion experience in full["exp"], the same
// pool that hall donations fill.
void upgradeBuilding(const json& body, Turn& t) {
    const char* name = "C2S_GUILD_UPGRADE_BLDG";
    PlayerState& s = t.state;
    const auto type = bodyValue(body).value_or(kHall);
    if (!s.legion.full.is_object()) return t.refuse(name, "in no legion");
    if (!leadsLegion(s)) return t.refuse(name, "only the leader upgrades the legion's buildings");
    json& full = s.legion.full;
    json& d = detailOf(full);
    const std::int64_t legionLevel = num(full, "level");
    // Any type but hall and centre falls to the welfare names here; the check below turns unknown
    // types away before either name is used.
    const char* levelKey = type == kCentre ? "techBuildingLevel" : "welfareBuildingLevel";
    const char* table = type == kHall     ? "LegionHallLvRef"
                        : type == kCentre ? "LegionTechCenterLvRef"
                                          : "legionGiftConfig";
    if (type != kHall && type != kCentre && type != kWelfare) return t.refuse(name, "no such building");
    // The hall's level is the legion's level and lies on the record itself, while the other two
    // levels lie in detail.
    const std::int64_t level = type == kHall ? legionLevel : num(d, levelKey);
    const json* row = levelRow(table, level);
    // The price stands in the row of the current level, but the next level must have a row too, or
    // the upgrade would lead to a level without data.
    if (!row || !levelRow(table, level + 1)) return t.refuse(name, "the building is at its top level");
    // With the legion at level 3 the centre may go from 2 to 3, but not from 3 to 4 until the hall
    // has been raised.
    if (type != kHall && level >= legionLevel) return t.refuse(name, "the building may not pass the legion's level");
    const std::int64_t need = num(*row, "needScore");
    if (num(full, "exp") < need) return t.refuse(name, "not enough legion experience");
    full["exp"] = num(full, "exp") - need;
    if (type == kHall) full["level"] = level + 1;
    else d[levelKey] = level + 1;
    t.send("S2C_GUILD_UPGRADE_BLDG", {{"values", {type, level + 1}}});
    t.send("S2C_GUILD_EXP_LEVEL_CHANGED", expLevel(full));
}

}  // namespace

// Reads the same three keys that applyTo writes, so a key changed in one must change in the other.
LegionEconomyState LegionEconomyState::fromEnterGame(const json& c) {
    LegionEconomyState e;
    e.contribution = num(c, "guildContribution");
    e.warContribution = num(c, "guildWarContribution");
    e.records = recordList(c, "guildContribRecords", "records");
    return e;
}

void LegionEconomyState::applyTo(json& c) const {
    c["guildContribution"] = contribution;
    c["guildWarContribution"] = warContribution;
    c["guildContribRecords"] = {{"records", records}};
}

// False means only that refId is no legion good, so the caller can look elsewhere. A refused
// purchase returns true, because its answer has already been sent.
bool buyLegionGood(std::int64_t refId, std::int64_t count, Turn& t) {
    const char* name = "C2S_BUY_ITEM";
    const json* row = nullptr;
    for (const json& r : GameData::instance().rows("shopConfig"))
        if (num(r, "refId") == refId && (num(r, "priceType") == 3 || num(r, "priceType") == 4)) row = &r;
    if (!row) return false;
    const auto refuse = [&](const char* why) {
        t.refuse(name, why);
        return true;
    };
    PlayerState& s = t.state;
    const bool war = num(*row, "priceType") == 4;
    if (!s.legion.full.is_object()) return refuse("in no legion");
    if (num(s.legion.full, "level") < num(*row, "legionLevelOpen")) return refuse("the legion's level is too low");
    if (count < 1 || count > (war ? kMostAtOnce : 1)) return refuse("count out of range");
    const std::int64_t price = num(*row, "price");
    if (price <= 0) return refuse("the good has no price");
    // A reference, so the subtraction below changes the player's state and the closing message
    // reports the lowered balance.
    std::int64_t& currency = war ? s.legionEconomy.warContribution : s.legionEconomy.contribution;
    if (currency < price * count) return refuse("not enough contribution");
    std::vector<Reward> rewards = rewardsOfText(row->value("rewards", std::string()));
    // Multiplied before the storage check, so that room is tested for the whole purchase and not
    // for a single piece.
    for (Reward& r : rewards) r.count *= count;
    if (rewards.empty()) return refuse("the good gives nothing");
    if (!equipmentFits(s, equipmentPieces(rewards))) return refuse("the equipment storage is full");
    // Payment waits until the level, count, price, balance, rewards and storage have all passed,
    // so a refusal leaves the balance as it was.
    currency -= price * count;
    grantRewards(t, rewards);
    t.send("S2C_ITEM_PURCHASED", {{"id", num(*row, "itemId")}, {"value", count}});
    t.send(war ? "S2C_GUILD_WAR_CONTRIBUTION_CHANGED" : "S2C_GUILD_CONTRIBUTION_CHANGED", {{"value", currency}});
    return true;
}

void registerLegionEconomy(AreaHandlers& table) {
    table.on("C2S_GUILD_MAKE_CONTRIB", makeContribution);
    table.on("C2S_GUILD_UPGRADE_BLDG", upgradeBuilding);
}

}  // namespace testserver
