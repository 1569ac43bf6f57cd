// Shop, bag, VIP and store purchases: items bought for gold, items used from the bag (resources and
// buffs applied, equipment boxes opened, the base moved to a district of the player's level), the VIP gift
// boxes (each once per level), the store's bills, which credit gold, bonus gold, VIP experience, the monthly
// and weekly cards and the sale packs (areas/Sales.cpp), and the cards' daily claims. What is granted goes
// through testserver/Rewards.cpp.
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>

#include "testserver/GameState.h"
#include "testserver/Rewards.h"

namespace testserver {
namespace {

using nlohmann::json;

// Protobuf's JSON form writes 64-bit numbers as text.
std::int64_t number(const json& v) {
    // Only integers and text count; floating-point numbers, booleans and null fall through to 0.
    // Callers lean on that: a malformed count reads as 0 and fails their "below 1" checks.
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_string()) {
        try {
            // stoll reads a leading number and ignores what follows it, so "12abc" gives 12. Text
            // with no leading number, or one too large for 64 bits, throws and becomes 0.
            return std::stoll(v.get<std::string>());
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

// A missing key gives the same 0 as an unreadable value, and so does a row that is not a JSON
// object, because find() then returns end(). Fractions are lost here too; applySpeedup reads its
// march share with realNum for that reason.
std::int64_t field(const json& row, const char* key) {
    const auto it = row.find(key);
    return it == row.end() ? 0 : number(*it);
}

// The client's sample tables the answers are computed from, read once.
struct ShopData {
    // Held for the whole run and not changed after loading, so the row pointers handed out below
    // stay valid.
    std::vector<json> shop, gifts;
    std::map<int, json> items;

    static const ShopData& instance() {
        // The static's initialiser runs on the first call only; later calls return the filled
        // tables.
        static const ShopData data = [] {
            ShopData d;
            auto read = [](const char* table) { return GameData::instance().rows(table).get<std::vector<json>>(); };
            d.shop = read("shopConfig");
            d.gifts = read("vipGift");
            // Items are keyed by id because each use looks one up. The rows are moved out of the
            // temporary list, and a repeated id keeps the last row.
            for (json& row : read("ItemConfig")) {
                const int id = static_cast<int>(field(row, "Id"));
                d.items[id] = std::move(row);
            }
            return d;
        }();
        return data;
    }
    // Only rows with priceType 1 count, the ones priced in gold, so an id that exists under
    // another price type gives null. The callers charge the row's price as gold and depend on
    // this.
    const json* shopRow(std::int64_t refId) const {
        for (const json& r : shop)
            if (field(r, "refId") == refId && field(r, "priceType") == 1) return &r;
        return nullptr;
    }
    const json* gift(std::int64_t refId) const {
        for (const json& r : gifts)
            if (field(r, "refId") == refId) return &r;
        return nullptr;
    }
    const json* item(int id) const {
        const auto it = items.find(id);
        return it == items.end() ? nullptr : &it->second;
    }
};

// Cumulative VIP experience of each level 0 to 12.
constexpr std::array<int, 13> kVipExp{0,     50,    380,    1000,   2000,   5000,   10000,
                                      20000, 50000, 100000, 200000, 500000, 1000000};

// Every change to the bag made by a purchase or a use in this area comes through here. The count
// is floored at 0: 3 held and a change of -5 leaves 0, not -2.
void changeItem(Turn& t, int id, std::int64_t by, bool fly) {
    std::int64_t& held = t.state.items[id];
    held = std::max<std::int64_t>(0, held + by);
    // The message carries the new total, not the difference.
    json body{{"id", id}, {"value", held}};
    if (fly) body["showFlyingReminder"] = true;
    t.send("S2C_ITEM_NUM_CHANGE", body);
    // The entry goes only after the message is built, as "held" refers into the map and dangles
    // once it is erased. Dropping empty entries keeps the bag to items really held.
    if (held == 0) t.state.items.erase(id);
}

// Always the complete VIP state, both gift lists included, so the bill and the gift box handlers
// can send the same record after changing different parts of it.
json vipRecord(const PlayerState& s) {
    return {{"exp", s.vipExp},
            {"level", s.vip},
            {"freeGiftIndex", {{"values", s.freeGifts}}},
            {"discountGiftIndex", {{"values", s.discountGifts}}}};
}

// Equipment boxes and the pieces each holds; a box gives equipment of its own quality.
int boxPieces(int itemId) {
    switch (itemId) {
        case 1708:
        case 1709:
        case 1714:
        case 99031:
        case 99032:
        case 99402:
        case 99502: return 1;
        case 99412: return 2;
        case 99512: return 5;
        // 0 means "not a box"; useItemRequest then skips the opening steps.
        default: return 0;
    }
}

// The choice is fixed by the storage's size, not random. With 4 kinds, 10 pieces stored and 5 to
// give, the indexes are 2, 3, 0, 1, 2: kinds repeat only once all have been used. An empty result
// means the quality has no equipment, and the caller refuses before the box is consumed.
std::vector<Reward> boxContents(const PlayerState& s, int quality, int pieces) {
    std::vector<int> kinds;
    for (const json& r : GameData::instance().rows("equipsDataConfig"))
        if (field(r, "ColorLvl") == quality) kinds.push_back(static_cast<int>(field(r, "id")));
    std::vector<Reward> out;
    if (kinds.empty()) return out;
    // Each piece the next kind of the quality, by the storage's size: a box of several gives different ones.
    for (int i = 0; i < pieces; ++i)
        out.push_back({Reward::Kind::Equip, kinds[(s.equips.size() + static_cast<std::size_t>(i)) % kinds.size()], 1});
    return out;
}

constexpr int kRelocation = 9102;

// Arena and legion goods arrive under the same message, so those areas get the request first, and
// a true result ends it here. Only then is the id looked up among the gold rows.
void buyItemRequest(const json& body, Turn& t) {
    const char* name = "C2S_BUY_ITEM";
    const std::int64_t refId = field(body, "id"), count = field(body, "value");
    if (buyArenaGood(refId, count, t)) return;
    if (buyLegionGood(refId, count, t)) return;
    const json* row = ShopData::instance().shopRow(refId);
    if (!row) return t.refuse(name, "no gold shop row " + std::to_string(refId));
    // Checked before the multiplication below; a zero or negative count would otherwise make the
    // total zero or negative and pass the gold check.
    if (count < 1 || count > 100) return t.refuse(name, "count out of 1 to 100");
    const std::int64_t total = field(*row, "price") * count;
    if (t.state.gold() < total) return t.refuse(name, "not enough gold");
    const int itemId = static_cast<int>(field(*row, "itemId"));
    spendGold(t, total);
    changeItem(t, itemId, count, true);
    t.send("S2C_ITEM_PURCHASED", {{"id", itemId}, {"value", count}});
}

constexpr int kSpeedupItemType = 9;

// Whether a speed-up item of that kind (its "prop1") finds a running job at the target.
bool speedupTargetRuns(const PlayerState& s, std::int64_t kind, std::int64_t target) {
    // An unknown kind has no running job, so both ways of using a speed-up refuse it before
    // anything is spent.
    switch (kind) {
        case 1: return buildingUpgrading(s, target);
        case 2: return tankJobAt(s, target);
        case 3: return researching(s, target);
        case 4: return troopMarching(s, target);
        default: return false;
    }
}

// The row's "prop2" is the time taken off, in minutes; for a march, the share of the march taken off.
void applySpeedup(Turn& t, const json& row, std::int64_t target, std::int64_t count) {
    // A row of 5 minutes used 3 times gives 5 * 60,000 * 3 = 900,000 ms. A march does not use this
    // value: its "prop2" is a share, so 0.25 used twice takes off 0.5.
    const std::int64_t kind = field(row, "prop1"), ms = field(row, "prop2") * 60'000 * count;
    if (kind == 1) shortenBuilding(t, target, ms);
    else if (kind == 2) shortenTankJob(t, target, ms);
    else if (kind == 3) shortenResearch(t, target, ms);
    else if (kind == 4) shortenMarch(t, target, realNum(row, "prop2") * static_cast<double>(count));
}

// Works in two halves. Everything that can refuse runs first and changes nothing; from the
// changeItem call on, the item is gone and its effects follow without further refusals. A new
// check belongs in the first half, or a refused use would still cost the item.
void useItemRequest(const json& body, Turn& t) {
    const char* name = "C2S_USE_ITEM";
    // A body without "values" becomes an empty list, so the size check below refuses it.
    const json values = body.is_object() && body.contains("values") ? body["values"] : json::array();
    if (values.size() < 2) return t.refuse(name, "no item and count");
    const int id = static_cast<int>(number(values[0]));
    const std::int64_t count = number(values[1]);
    PlayerState& s = t.state;
    const auto held = s.items.find(id);
    if (count < 1 || held == s.items.end() || held->second < count) return t.refuse(name, "not held");
    const json* row = ShopData::instance().item(id);
    if (!row) return t.refuse(name, "no item row");
    const bool speedup = field(*row, "Type") == kSpeedupItemType;
    // The size is tested first so that values[2], the target, exists when it is read. The
    // applySpeedup call further down relies on this check and reads it untested.
    if (speedup && (values.size() < 3 || !speedupTargetRuns(s, field(*row, "prop1"), number(values[2]))))
        return t.refuse(name, "no running job for the speed-up");
    std::vector<Reward> opened;
    if (const int pieces = boxPieces(id); pieces > 0) {
        // The row's "iconbg" serves as the quality that the pieces must match. All the boxes of
        // one request are opened together, so 3 boxes of 2 pieces ask for 6.
        opened = boxContents(s, static_cast<int>(field(*row, "iconbg")), pieces * count);
        if (opened.empty()) return t.refuse(name, "no equipment of the box's quality");
        // The whole lot must fit; a request is not opened in part.
        if (!equipmentFits(s, equipmentPieces(opened))) return t.refuse(name, "the equipment storage is full");
    }
    // The destination is chosen before the item is consumed, since the search may find no tile,
    // and is kept until the base is moved below.
    std::optional<std::pair<int, int>> moveTo;
    if (id == kRelocation) {
        if (!s.army.movingTroops.empty()) return t.refuse(name, "troops are on the move");
        if (count != 1) return t.refuse(name, "the base moves once per use");
        moveTo = relocationTile(s, t.nowMs);
        if (!moveTo) return t.refuse(name, "no free tile in a district of the player's level");
    }
    // The first change to the player's state; all refusals lie above.
    changeItem(t, id, -count, false);
    grantRewards(t, opened);
    if (moveTo) moveBase(t, moveTo->first, moveTo->second);
    const std::int64_t type = field(*row, "Type"), prop1 = field(*row, "prop1"), prop2 = field(*row, "prop2");
    if (type == 1) {  // resource pack: prop1 the resource (iron, copper, oil, silicon, diamond), prop2 the amount
        // The order matters twice: prop1 counts from 1 into this array, and the message lists the
        // amounts in the same order. With prop1 2, prop2 1000 and a count of 3, copper rises by
        // 3000.
        std::int64_t* res[] = {&s.iron, &s.copper, &s.oil, &s.si, &s.diamond};
        if (prop1 >= 1 && prop1 <= 5) *res[prop1 - 1] += prop2 * count;
        t.send("S2C_RESOURCE_CHANGED", {{"values", {s.iron, s.copper, s.oil, s.si, s.diamond}}});
    } else if (type == 4) {  // timed buff: prop1 the buff, prop2 its seconds
        // Several used at once add up: 3600 seconds used twice ends 7,200,000 ms from now. The end
        // is counted from now and replaces the stored one.
        const std::int64_t end = t.nowMs + prop2 * 1000 * count;
        s.clock.buffEnds[static_cast<int>(prop1)] = end;
        t.send("S2C_BUFF_STATUS_CHANGED", {{"id", prop1}, {"value", end}});
    } else if (speedup) {
        applySpeedup(t, *row, number(values[2]), count);
    }
    t.send("S2C_ITEM_CONSUMED", {{"id", id}, {"value", count}});
}

void buyVipBoxRequest(const json& body, Turn& t) {
    const char* name = "C2S_BUY_VIP_BOX";
    const json* row = ShopData::instance().gift(field(body, "value"));
    if (!row) return t.refuse(name, "no such box");
    PlayerState& s = t.state;
    const int level = static_cast<int>(field(*row, "needVipLv"));
    // Each list holds the levels whose box was taken, so a level's free box and its discount box
    // are tracked apart and taking one leaves the other open.
    std::vector<int>& taken = field(*row, "type") == 0 ? s.freeGifts : s.discountGifts;
    if (s.vip < level) return t.refuse(name, "VIP level too low");
    if (std::find(taken.begin(), taken.end(), level) != taken.end()) return t.refuse(name, "taken at this level");
    const std::int64_t price = field(*row, "buyPrice");
    if (s.gold() < price) return t.refuse(name, "not enough gold");
    // Worked out before payment, so that a full equipment storage refuses the purchase without
    // charging gold.
    const std::vector<Reward> rewards = rewardsOfText(rowText(*row, "rewards"));
    if (!equipmentFits(s, equipmentPieces(rewards))) return t.refuse(name, "the equipment storage is full");
    spendGold(t, price);
    grantRewards(t, rewards);
    // Recorded before the reply is built, because vipRecord copies the lists into it.
    taken.push_back(level);
    t.send("S2C_BUY_VIP_BOX_SUCCEEDED", vipRecord(s));
}

struct Product {
    int counter;  // purchase counter: 1 to 6 gold packs, 7 monthly card, 69 weekly card
    int rmb;
    // Gold is credited to gold1 and bonus to gold2, each with its own message.
    int gold, bonus;
};
// By the store id's tail.
const std::map<std::string, Product>& products() {
    static const std::map<std::string, Product> table{
        {"gold1", {1, 6, 60, 6}},       {"gold2", {2, 30, 300, 30}},    {"gold3", {3, 98, 980, 107}},
        {"gold4", {4, 198, 1980, 218}}, {"gold5", {5, 328, 3280, 370}}, {"gold6", {6, 648, 6480, 745}},
        {"gold30", {7, 25, 300, 0}},    {"gold40", {69, 18, 0, 0}},
    };
    return table;
}

int serverDay(std::int64_t nowMs) {
    // Seconds shifted by 8 hours, so a server day begins at 16:00 UTC.
    const std::int64_t s = nowMs / 1000 + 28800;
    // Integer division rounds toward zero, so negative times are shifted first to round down: -1
    // gives (-1 - 86399) / 86400 = -1, not 0.
    return static_cast<int>(s >= 0 ? s / 86400 : (s - 86399) / 86400);
}

// The bill is "<store id>-<activity>" from the iOS channel, or the "pay" record the desktop stand-in of
// the Android side hands on ({"productid": store id, ...}).
void billRequest(const json& body, Turn& t) {
    const char* name = "C2S_GET_BILL";
    std::string bill = rowText(body, "value");
    // With exceptions switched off, text that is not JSON yields a discarded value instead of
    // throwing. That value is no object, so the bill is then read as "<store id>-<activity>".
    const json record = json::parse(bill, nullptr, false);
    // The cut is at the last hyphen, so a store id may contain hyphens itself. Without a hyphen
    // the whole bill is the store id.
    std::string storeId = record.is_object() ? rowText(record, "productid") : bill.substr(0, bill.rfind('-'));
    // "shop.gold3" gives "gold3". Without a dot, rfind returns npos, and npos + 1 wraps to 0,
    // which keeps the whole id.
    const std::string tail = storeId.substr(storeId.rfind('.') + 1);
    const auto it = products().find(tail);
    // A sale pack "giftpack<N>" counts as product 10000 + N of N paid, for the activity the bill names.
    std::optional<Product> salePack;
    int saleActivity = 0;
    if (it == products().end() && tail.rfind("giftpack", 0) == 0) {
        // The prefix is 8 characters long, so "giftpack30" leaves "30". It is wrapped in json to
        // go through number(), which turns unreadable text into 0.
        const std::int64_t n = number(json(tail.substr(8)));
        const json activity = record.is_object() ? record.value("activityid", json())
                                                 : json(bill.substr(bill.rfind('-') + 1));
        saleActivity = static_cast<int>(number(activity));
        if (n <= 0 || !salePackBillable(saleActivity, n, t)) return;
        // "giftpack30" becomes counter 10030 with 30 paid. It has no gold of its own; the contents
        // come from deliverSalePack at the end.
        salePack = Product{10000 + static_cast<int>(n), static_cast<int>(n), 0, 0};
    } else if (it == products().end()) {
        return t.refuse(name, "unknown product " + storeId);
    }
    // Refers either to the local salePack or to the static table, and both last until the handler
    // returns.
    const Product& p = salePack ? *salePack : it->second;
    PlayerState& s = t.state;
    const int today = serverDay(t.nowMs);
    // Null for anything but the two cards, which is what makes the later card steps skip gold
    // packs and sale packs.
    PlayerState::Card* card = p.counter == 7 ? &s.monthlyCard : p.counter == 69 ? &s.weeklyCard : nullptr;
    // Both ends of the term are inclusive, so a card is still active on its expiry day.
    const bool active = card && card->buyDay <= today && card->expireDay >= today && card->expireDay > 0;
    // Refused before any counter moves. The monthly card is not stopped here, since buying it
    // again extends it.
    if (p.counter == 69 && active) return t.refuse(name, "weekly card still active");
    // This and firstPayment must be read before the counters below are raised; afterwards neither
    // could be true for a paid product.
    const bool first = s.purchases[p.counter] == 0;
    const bool firstPayment = s.paidRMB == 0 && p.rmb > 0;
    ++s.purchases[p.counter];
    s.paidRMB += p.rmb;
    json bought = json::array();
    for (const auto& [id, count] : s.purchases) bought.push_back({{"id", id}, {"value", count}});
    t.send("S2C_RMB_PURCHASES_CHANGED", {{"paidRMB", s.paidRMB}, {"purchasedProductIdCount", {{"values", bought}}}});
    // Ten points for each unit paid, and one bill may climb several levels. From nothing, 648 paid
    // gives 6480 points and passes 50, 380, 1000, 2000 and 5000, which is level 5. Stopping at 12
    // also keeps the index within the table's 13 entries.
    s.vipExp += p.rmb * 10;
    while (s.vip < 12 && s.vipExp >= kVipExp[static_cast<std::size_t>(s.vip) + 1]) ++s.vip;
    t.send("S2C_VIP_CHANGE", vipRecord(s));
    if (card) {
        // The buying day counts as the first. A monthly card bought on day 100 runs to day 129,
        // with the last claim set to day 99 so that day 100 can be claimed at once. Bought again
        // while active, it only moves its end to day 159 and keeps its last claim.
        const int days = p.counter == 7 ? 30 : 7;
        if (active) {
            card->expireDay += days;  // a monthly card bought again runs on
        } else {
            *card = {today, today + days - 1, today - 1};
        }
        t.send(p.counter == 7 ? "S2C_MONTHLY_CARD_CHANGED" : "S2C_WEEKLY_CARD_CHANGED",
               {{"buyDay", card->buyDay}, {"expireDay", card->expireDay}, {"lastClaimedDay", card->lastClaimedDay}});
    }
    if (p.gold > 0) {
        s.gold1 += p.gold;
        t.send("S2C_GOLD1_CHANGE", {{"value", s.gold1}});
    }
    // A pack's first purchase doubles: its own amount again on top of the bonus.
    const int bonus = p.bonus + (first && p.counter <= 6 ? p.gold : 0);
    // The first "gold3" gives 107 + 980 = 1087 here, later ones 107. The cards and sale packs
    // carry counters above 6 and no bonus, so they add nothing.
    if (bonus > 0) {
        s.gold2 += bonus;
        t.send("S2C_GOLD2_CHANGE", {{"value", s.gold2}});
    }
    // Tied to the total ever paid, not to the product, so any first bill earns it, a card or a
    // sale pack included.
    if (firstPayment) {
        // The first recharge's rewards, the ones its offer shows: the general, and items 9602, 1603 and 4101.
        using K = Reward::Kind;
        grantRewards(t, {{K::General, 500005, 1}, {K::Item, 9602, 100}, {K::Item, 1603, 1}, {K::Item, 4101, 100}});
    }
    if (salePack) deliverSalePack(saleActivity, t);
}

// A card's daily reward, claimable once a server day within its term.
void claimCard(Turn& t, bool monthly) {
    const char* name = monthly ? "C2S_CLAIM_MONTHLY_CARD" : "C2S_CLAIM_WEEKLY_CARD";
    PlayerState::Card& card = monthly ? t.state.monthlyCard : t.state.weeklyCard;
    const int today = serverDay(t.nowMs);
    // The first test rejects a card never bought, whose expiry day is 0; the others keep the claim
    // within the term, both ends included.
    if (card.expireDay <= 0 || today < card.buyDay || today > card.expireDay) return t.refuse(name, "no card today");
    if (today - card.lastClaimedDay < 1) return t.refuse(name, "claimed today");
    using K = Reward::Kind;
    if (monthly) {
        grantRewards(t, {{K::Gold, 0, 120}});
    } else {
        grantRewards(
            t, {{K::Copper, 0, 3090}, {K::Iron, 0, 6180}, {K::Oil, 0, 4630}, {K::Si, 0, 1550}, {K::Diamond, 0, 1550}});
    }
    // Set before the message, which carries the new day. Missed days are not made up: a claim
    // grants one day's reward however long ago the last one was.
    card.lastClaimedDay = today;
    t.send(monthly ? "S2C_MONTHLY_CARD_CHANGED" : "S2C_WEEKLY_CARD_CHANGED",
           {{"buyDay", card.buyDay}, {"expireDay", card.expireDay}, {"lastClaimedDay", card.lastClaimedDay}});
}

}  // namespace

// The values are the shop row, the item, the count and the target. False means the request is not
// a speed-up purchase and nothing was done or sent; true means it was dealt with here, refusals
// included, so the caller must not answer it again.
bool buyAndUseSpeedup(const std::vector<std::int64_t>& v, Turn& t) {
    const char* name = "C2S_BUY_AND_USE_ITEM";
    if (v.size() < 2) return false;
    const json* row = ShopData::instance().item(static_cast<int>(v[1]));
    if (!row || field(*row, "Type") != kSpeedupItemType) return false;
    const json* offer = ShopData::instance().shopRow(v[0]);
    // The offer must sell the very item that will be applied, as the price comes from the offer
    // and the effect from the item.
    if (!offer || field(*offer, "itemId") != v[1]) {
        t.refuse(name, "no gold offer " + std::to_string(v[0]) + " of item " + std::to_string(v[1]));
        return true;
    }
    const std::int64_t count = v.size() > 2 ? v[2] : 1;
    if (count < 1 || count > 100) {
        t.refuse(name, "count out of 1 to 100");
        return true;
    }
    // The target is the fourth value here, while C2S_USE_ITEM has it third.
    if (v.size() < 4 || !speedupTargetRuns(t.state, field(*row, "prop1"), v[3])) {
        t.refuse(name, "no running job for the speed-up");
        return true;
    }
    const std::int64_t price = field(*offer, "price") * count;
    if (t.state.gold() < price) {
        t.refuse(name, "not enough gold");
        return true;
    }
    // The item never enters the bag: gold is taken and the effect applied directly, so no item
    // messages go out.
    spendGold(t, price);
    applySpeedup(t, *row, v[3], count);
    return true;
}

// Reads the shop's part of the enter-game record, the counterpart of applyTo. Blocks that are
// absent or not objects are skipped and leave the defaults. Bag entries with the same id are added
// together, and those without a positive count are dropped.
ShopState ShopState::fromEnterGame(const json& c) {
    ShopState s;
    for (const json& i : recordList(c, "items", "items"))
        if (num(i, "num") > 0) s.items[static_cast<int>(num(i, "id"))] += num(i, "num");
    if (c.contains("vip") && c["vip"].is_object()) {
        const json& v = c["vip"];
        s.vip = static_cast<int>(num(v, "level"));
        s.vipExp = static_cast<int>(num(v, "exp"));
        const std::pair<const char*, std::vector<int>*> lists[] = {{"freeGiftIndex", &s.freeGifts},
                                                                   {"discountGiftIndex", &s.discountGifts}};
        for (const auto& [key, list] : lists)
            for (const json& l : recordList(v, key, "values"))
                if (l.is_number_integer()) list->push_back(l.get<int>());
    }
    // Unlike the bag, a repeated product id here overwrites the earlier count.
    if (c.contains("rmbPurchases") && c["rmbPurchases"].is_object()) {
        const json& r = c["rmbPurchases"];
        s.paidRMB = static_cast<int>(num(r, "paidRMB"));
        for (const json& p : recordList(r, "purchasedProductIdCount", "values"))
            s.purchases[static_cast<int>(num(p, "id"))] = num(p, "value");
    }
    const std::pair<const char*, Card*> cards[] = {{"monthlyCard", &s.monthlyCard}, {"weeklyCard", &s.weeklyCard}};
    for (const auto& [key, card] : cards)
        if (c.contains(key) && c[key].is_object())
            *card = {static_cast<int>(num(c[key], "buyDay")), static_cast<int>(num(c[key], "expireDay")),
                     static_cast<int>(num(c[key], "lastClaimedDay"))};
    return s;
}

// Writes the state back under the keys fromEnterGame reads, so a key or shape changed in one must
// change in the other.
void ShopState::applyTo(json& c) const {
    json held = json::array();
    for (const auto& [id, count] : items) held.push_back({{"id", id}, {"num", count}});
    c["items"] = {{"items", std::move(held)}};
    // The VIP block is updated in place, so fields not written here survive; the bag, the
    // purchases and the cards are replaced whole. Indexing a missing key creates null, which the
    // next line turns into an object.
    json& v = c["vip"];
    if (!v.is_object()) v = json::object();
    v["level"] = vip;
    v["exp"] = vipExp;
    v["freeGiftIndex"] = {{"values", freeGifts}};
    v["discountGiftIndex"] = {{"values", discountGifts}};
    json bought = json::array();
    for (const auto& [id, count] : purchases) bought.push_back({{"id", id}, {"value", count}});
    c["rmbPurchases"] = {{"paidRMB", paidRMB}, {"purchasedProductIdCount", {{"values", std::move(bought)}}}};
    const std::pair<const char*, const Card*> cards[] = {{"monthlyCard", &monthlyCard}, {"weeklyCard", &weeklyCard}};
    for (const auto& [key, card] : cards)
        c[key] = {{"buyDay", card->buyDay}, {"expireDay", card->expireDay}, {"lastClaimedDay", card->lastClaimedDay}};
}

std::int64_t ShopState::itemCount(int itemId) const {
    const auto it = items.find(itemId);
    return it == items.end() ? 0 : it->second;
}

// Zero or less removes the entry, the same rule changeItem follows, so no empty stacks reach the
// enter-game record.
void ShopState::setItemCount(int itemId, std::int64_t count) {
    if (count <= 0) items.erase(itemId);
    else items[itemId] = count;
}

void registerShop(AreaHandlers& table) {
    table.on("C2S_BUY_ITEM", buyItemRequest);
    table.on("C2S_USE_ITEM", useItemRequest);
    table.on("C2S_BUY_VIP_BOX", buyVipBoxRequest);
    table.on("C2S_GET_BILL", billRequest);
    // Both claims share claimCard; the flag picks the card, the reward and the message names.
    table.on("C2S_CLAIM_MONTHLY_CARD", [](const json&, Turn& t) { claimCard(t, true); });
    table.on("C2S_CLAIM_WEEKLY_CARD", [](const json&, Turn& t) { claimCard(t, false); });
}

}  // namespace testserver
