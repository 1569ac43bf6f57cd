// Limited sale packs, the goal lists beside them and the online gift: two store packs and a gold pack, a
// gold-spending list, the player and legion power rankings, the day's online-time gift and a power goal, seeded
// into the activity list with the activities area's own. The store packs are paid through the shop's bill, the
// gold pack by request; each pack sells once. `pushSales` pushes the running sales and the online gift, which
// shows the display's sale icon and online gift; it runs after every enter-game record. The packs carry the
// game's own pack titles, which the client shows in the player's language.
#include <algorithm>

#include "testserver/Rewards.h"

namespace testserver {
namespace {

using nlohmann::json;

constexpr std::int64_t kHourMs = 3600000, kDayMs = 86400000;
// Each id is used twice, for the entry in briefs and for the key in items, which is how findBrief
// and packOf reach the two halves of one activity.
constexpr int kResourcePack = 1506, kSpeedPack = 1606, kGoldPack = 1706;
constexpr int kSpending = 1802, kPowerRank = 1911, kLegionRank = 2012, kOnline = 2113, kPowerGoal = 2214;

// The shape that deliver hands to rewardsOfMail; the three numbers come beside the list of items
// and may be 0.
json reward(int gold, int exp, int energy, json items) {
    return {{"gold", gold}, {"experience", exp}, {"energy", energy}, {"items", std::move(items)}};
}
json entry(int type, int id, int count) { return {{"type", type}, {"id", id}, {"num", count}}; }

// For a pack, value1 repeats the pack's price; the goal lists put 0 there. firstItemId is 1
// because the items below are numbered from 1.
json brief(int id, int type, const char* title, const char* icon, std::int64_t start, std::int64_t end, int value1,
           int firstItem) {
    return {{"id", id},           {"type", type},   {"title", title},   {"icon", icon},
            {"startTime", start}, {"endTime", end}, {"value1", value1}, {"firstItemId", firstItem}};
}

// An activity holds a single pack, hence the fixed id 1. value1 is what is charged or matched
// against a bill, so it has to be the real price and not the full one.
json pack(int type, const char* title, int price, int fullPrice, json contents) {
    return {{"id", 1},
            {"type", type},
            {"title", title},
            {"value1", price},
            {"value2", fullPrice},
            {"gotten", false},
            {"reward", std::move(contents)}};
}

// Steps of a goal list: {id, type, title, value1 goal, gotten, reward}.
json step(int id, int type, const std::string& title, std::int64_t goal, json contents) {
    return {{"id", id},       {"type", type},    {"title", title},
            {"value1", goal}, {"gotten", false}, {"reward", std::move(contents)}};
}

// The pointer leads into the list of briefs and is good only until an entry is added or removed
// there.
const json* findBrief(const PlayerState& s, int id) {
    for (const auto& b : s.activities.briefs)
        if (num(b, "id") == id) return &b;
    return nullptr;
}

// Both ends belong to the sale, and one without an end time never runs out.
bool running(const json& b, std::int64_t nowMs) {
    return num(b, "startTime") <= nowMs && (!b.contains("endTime") || num(b, "endTime") >= nowMs);
}

// Gives the first item, which for a sale is the pack itself, or nullptr if the activity has none.
// The pointer is writable so that deliver can mark the pack as sold.
json* packOf(PlayerState& s, int id) {
    const auto it = s.activities.items.find(id);
    return it == s.activities.items.end() || it->second.empty() ? nullptr : &it->second.front();
}

// Changes the item inside the state, and the mark it sets is what makes later purchases be
// refused. It checks neither time nor payment, so callers do that first.
void deliver(Turn& t, int id, json& item) {
    item["gotten"] = true;
    grantRewards(t, rewardsOfMail(item.value("reward", json::object())));
    t.send("S2C_NORMAL_ACTIVITY_GOTTEN", {{"id", id}, {"value", num(item, "id")}});
}

void buyGoldPackRequest(const json& body, Turn& t) {
    const char* name = "C2S_BUY_LIMITED_TIME_GIFTPACK";
    // Seeding has to come first, or the lookups below could find no packs.
    seedActivities(t.state, t.nowMs);
    const auto values = bodyValues(body);
    if (values.empty()) return t.refuse(name, "no activity");
    const int id = static_cast<int>(values[0]);
    const json* b = findBrief(t.state, id);
    json* item = packOf(t.state, id);
    // Only type 8 is sold for gold here; the store packs have type 4 and go through
    // salePackBillable.
    if (!b || !item || num(*b, "type") != 8) return t.refuse(name, "no gold pack " + std::to_string(id));
    if (!running(*b, t.nowMs)) return t.refuse(name, "sale not running");
    if (item->value("gotten", false)) return t.refuse(name, "bought already");
    const std::int64_t price = num(*item, "value1");
    if (t.state.gold() < price) return t.refuse(name, "not enough gold");
    // Paid before delivery, since a pack may contain gold itself: the one for 200 gives 100 back,
    // which must not help to pay for it.
    spendGold(t, price);
    deliver(t, id, *item);
}

// The request names types, not ids, so one type can bring several lists. They follow the order of
// the briefs, activities without a list are left out, and the answer is sent even when it is
// empty.
void batchRequest(const json& body, Turn& t) {
    seedActivities(t.state, t.nowMs);
    const auto types = bodyValues(body);
    json lists = json::array();
    for (const auto& b : t.state.activities.briefs)
        if (std::find(types.begin(), types.end(), num(b, "type")) != types.end())
            if (json list = activityItemList(t.state, static_cast<int>(num(b, "id")), t.nowMs); !list.is_null())
                lists.push_back(std::move(list));
    t.send("S2C_NORMAL_BATCH_ACTIVITY_ITEMS", {{"activities", lists}});
}

}  // namespace

void pushSales(Turn& t) {
    seedActivities(t.state, t.nowMs);
    // Set anew at each enter-game, so the online minutes in saleProgress start again from 0.
    t.state.sales.enteredMs = t.nowMs;
    json values = json::array();
    for (const auto& b : t.state.activities.briefs) {
        const auto type = num(b, "type");
        // Types 4 and 8 are the packs; goal lists and rankings are not announced as sales.
        if ((type == 4 || type == 8) && running(b, t.nowMs))
            values.push_back({{"id", num(b, "id")}, {"value", num(b, "endTime")}});
    }
    if (!values.empty()) t.send("S2C_SALE_ACTIVITIES", {{"values", values}});
    // The online gift has a message of its own and is sent only while it runs.
    if (const json* online = findBrief(t.state, kOnline); online && running(*online, t.nowMs))
        t.send("S2C_ONLINE_ACTIVITY", {{"brief", *online}});
}

void seedSales(PlayerState& s, std::int64_t nowMs) {
    SaleState& sales = s.sales;
    // Seeds once per player state. Running it again would add the briefs twice and replace the
    // packs, losing their sold marks.
    if (sales.seeded) return;
    sales.seeded = true;
    auto& briefs = s.activities.briefs;
    auto& items = s.activities.items;
    // The packs end 26 hours and a bit from the first enter-game, the gold pack first.
    const std::int64_t start = nowMs - kHourMs, end = nowMs + 26 * kHourMs;
    // Half-price resource pack, limited speed-up pack, half-price build pack.
    const char* resourceTitle = "半价资源包";
    const char* speedTitle = "限时加速包";
    const char* goldTitle = "半价快速建设包";
    // A start one hour in the past makes the packs run at once. The gold pack ends after 26 hours,
    // the resource pack after 27 and the speed-up pack after 28.
    briefs.push_back(brief(kResourcePack, 4, resourceTitle, "actSalePack.png", start, end + kHourMs, 18, 1));
    briefs.push_back(brief(kSpeedPack, 4, speedTitle, "actSalePack.png", start, end + 2 * kHourMs, 60, 1));
    briefs.push_back(brief(kGoldPack, 8, goldTitle, "actSalePack.png", start, end, 200, 1));
    // The prices here must equal value1 in the matching briefs: 18, 60 and 200.
    items[kResourcePack] = {pack(4, resourceTitle, 18, 60,
                                 reward(0, 0, 0,
                                        {entry(9, 0, 50000), entry(10, 0, 50000), entry(11, 0, 50000),
                                         entry(12, 0, 20000), entry(1, 9003, 5)}))};
    items[kSpeedPack] = {
        pack(4, speedTitle, 60, 128, reward(200, 0, 0, {entry(1, 9004, 5), entry(1, 9010, 5), entry(2, 0, 300)}))};
    items[kGoldPack] = {
        pack(8, goldTitle, 200, 400,
             reward(100, 500, 10, {entry(1, 9002, 10), entry(8, 0, 5000), entry(6, 101, 5), entry(0, 1, 1)}))};

    // The lists began a day ago and end in six, which makes seven days.
    const std::int64_t weekEnd = nowMs + 6 * kDayMs;
    briefs.push_back(brief(kSpending, 2, "Gold Spending", "actSpending.png", nowMs - kDayMs, weekEnd, 0, 1));
    // Each step's goal is an amount of gold and is measured against goldSpent; the title shows the
    // same number.
    items[kSpending] = {step(1, 2, "200", 200, reward(0, 0, 0, {entry(1, 9001, 5), entry(9, 0, 20000)})),
                        step(2, 2, "1000", 1000, reward(50, 0, 0, {entry(1, 9004, 3)})),
                        step(3, 2, "5000", 5000, reward(300, 0, 20, {entry(13, 1003, 1)}))};
    briefs.push_back(brief(kPowerRank, 11, "Power Ranking", "actPowerRank.png", nowMs - kDayMs, weekEnd, 0, 1));
    // A title here is a range of places and the goal stays 0, because saleProgress has no value
    // for the rankings.
    items[kPowerRank] = {
        step(1, 11, "1", 0, reward(1000, 0, 0, {entry(15, 500001, 1), entry(1, 9006, 5), entry(8, 0, 50000)})),
        step(2, 11, "2-3", 0, reward(500, 0, 0, {entry(1, 9005, 5), entry(8, 0, 30000)})),
        step(3, 11, "4-10", 0, reward(200, 0, 0, {entry(1, 9004, 5)}))};
    briefs.push_back(
        brief(kLegionRank, 12, "Legion Power Ranking", "actLegionRank.png", nowMs - kDayMs, weekEnd, 0, 1));
    items[kLegionRank] = {step(1, 12, "1", 0, reward(800, 0, 0, {entry(1, 9006, 3), entry(14, 1, 1)})),
                          step(2, 12, "2-5", 0, reward(300, 0, 0, {entry(1, 9005, 3)}))};
    briefs.push_back(brief(kOnline, 13, "Online Gift", "actOnline.png", nowMs - kDayMs, weekEnd, 0, 1));
    // The goals are minutes: 5, 15 and 30, the unit in which saleProgress counts the online time.
    items[kOnline] = {step(1, 13, "5", 5, reward(20, 0, 0, {entry(1, 9001, 2)})),
                      step(2, 13, "15", 15, reward(0, 200, 5, {entry(1, 9002, 2)})),
                      step(3, 13, "30", 30, reward(50, 0, 0, {entry(1, 9003, 2), entry(10, 0, 10000)}))};
    briefs.push_back(brief(kPowerGoal, 14, "Power Goals", "actPowerGoal.png", nowMs - kDayMs, weekEnd, 0, 1));
    items[kPowerGoal] = {step(1, 14, "500", 500, reward(30, 0, 0, {entry(1, 9001, 3)})),
                         step(2, 14, "5000", 5000, reward(80, 0, 0, {entry(1, 9002, 3)})),
                         step(3, 14, "1500000", 1500000, reward(500, 0, 0, {entry(6, 102, 10)}))};
}

// The value that a list's goals are compared with. An empty result means that this area keeps no
// progress for the id, as with the packs and the rankings.
std::optional<std::int64_t> saleProgress(const PlayerState& s, int id, std::int64_t nowMs) {
    switch (id) {
        case kSpending: return s.sales.goldSpent;
        // Whole minutes since the last enter-game, or 0 before the first one. After 330000 ms this
        // is 5, which reaches the first step of the online gift.
        case kOnline: return s.sales.enteredMs > 0 ? (nowMs - s.sales.enteredMs) / 60000 : 0;
        case kPowerGoal: return rankingValue(s, 2);
        default: return std::nullopt;
    }
}

// Checks a store pack before it is billed, and refuses with a reason when it returns false. It
// doesn't mark the pack; that happens in deliverSalePack.
bool salePackBillable(int id, std::int64_t packNumber, Turn& t) {
    const char* name = "C2S_GET_BILL";
    seedActivities(t.state, t.nowMs);
    const json* b = findBrief(t.state, id);
    json* item = packOf(t.state, id);
    if (!b || !item || num(*b, "type") != 4) return t.refuse(name, "no store pack " + std::to_string(id)), false;
    // The bill names the pack by its price number, so 18 fits only the resource pack and 60 only
    // the speed-up pack.
    if (num(*item, "value1") != packNumber) return t.refuse(name, "another pack's bill"), false;
    if (!running(*b, t.nowMs)) return t.refuse(name, "sale not running"), false;
    if (item->value("gotten", false)) return t.refuse(name, "bought already"), false;
    return true;
}

// Repeats none of the checks, so it has to follow a successful salePackBillable and the payment.
// An id without a pack does nothing.
void deliverSalePack(int id, Turn& t) {
    if (json* item = packOf(t.state, id)) deliver(t, id, *item);
}

void registerSales(AreaHandlers& table) {
    table.on("C2S_NORMAL_GET_ACTIVITIES_ITEM_LIST_BATCH", batchRequest);
    table.on("C2S_BUY_LIMITED_TIME_GIFTPACK", buyGoldPackRequest);
    // The online-time goals count from the session's start.
    table.onEnterGame(pushSales);
}

}  // namespace testserver
