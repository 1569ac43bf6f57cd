// The normal activities: a recharge goal list, a command-centre goal list and the tank slot (with the sale packs
// and goal lists of areas/Sales.cpp), seeded around the account's first enter-game; their item lists with the progress of the player's state, the claims of reached
// steps, the reward counts the display and the hub show (after every list and claim), and gift codes (each once
// per account).
#include <algorithm>

#include "testserver/Rewards.h"

namespace testserver {
namespace {

using nlohmann::json;

constexpr std::int64_t kActivityDayMs = 86400000;
// Recharge steps count the gold bought: ten a unit paid.
constexpr int kGoldPerRmb = 10;

// What a goal counts depends on the list it stands in: gold bought for kRechargeSteps,
// command-centre level for kLevelSteps. progress() has to return the same unit.
struct Step {
    int goal;
    int gold;  // the step's reward
};
// A player who paid 30 units has a progress of 300, which reaches the first two recharge steps and
// leaves 980 open.
constexpr Step kRechargeSteps[] = {{60, 50}, {300, 120}, {980, 300}};
constexpr Step kLevelSteps[] = {{5, 30}, {10, 60}, {15, 100}};

struct Coupon {
    const char* code;
    int gold;
    int itemId, itemCount;
};
constexpr Coupon kCoupons[] = {{"KORVANE2026", 100, 9001, 2}, {"WELCOME", 50, 9104, 1}};

// kTankSlot and kLater get a brief in seedActivityState but no goal steps there.
constexpr int kRecharge = 1102, kLevels = 1207, kTankSlot = 1304, kLater = 1402;

// Builds the kept form of a goal list. value2 stays 0 here because activityItemList fills in the
// progress when it answers, gold is turned into a reward record at the same point, and gotten is
// the one field a claim changes.
std::vector<json> stepItems(const Step* steps, std::size_t n, int type, int firstId) {
    std::vector<json> items;
    for (std::size_t i = 0; i < n; ++i)
        items.push_back({{"id", firstId + static_cast<int>(i)},
                         {"type", type},
                         {"title", ""},
                         {"value1", steps[i].goal},
                         {"value2", 0},
                         {"gotten", false},
                         {"gold", steps[i].gold}});
    return items;
}

// Runs at the start of the activity requests and before each reward count, so it has to bear being
// repeated. The seeded flag keeps the start and end times tied to the first call and keeps claimed
// steps claimed; seedSales is called every time and gets the same clock.
void seedActivityState(PlayerState& s, std::int64_t nowMs) {
    ActivityState& a = s.activities;
    if (a.seeded) return seedSales(s, nowMs);
    a.seeded = true;
    a.briefs = {
        {{"id", kRecharge},
         {"type", 1},
         {"title", "Recharge Rewards"},
         {"icon", "actRecharge.png"},
         {"startTime", nowMs - kActivityDayMs},
         {"endTime", nowMs + 6 * kActivityDayMs}},
        {{"id", kLevels},
         {"type", 7},
         {"title", "Command Centre Goals"},
         {"icon", "actBuildLevel.png"},
         {"startTime", nowMs - 2 * kActivityDayMs}},
        {{"id", kTankSlot},
         {"type", 6},
         {"title", "Tank Slot"},
         {"icon", "actTankSlot.png"},
         {"startTime", nowMs - kActivityDayMs},
         {"endTime", nowMs + 2 * kActivityDayMs}},
        {{"id", kLater},
         {"type", 1},
         {"title", "Next Week"},
         {"icon", "actRecharge.png"},
         {"startTime", nowMs + 2 * kActivityDayMs},
         {"endTime", nowMs + 9 * kActivityDayMs}},
    };
    // Step ids run from 1 in both lists, so a step is known only by its activity id and item id
    // together. The type given here repeats the one in the activity's brief.
    a.items[kRecharge] = stepItems(kRechargeSteps, std::size(kRechargeSteps), 1, 1);
    a.items[kLevels] = stepItems(kLevelSteps, std::size(kLevelSteps), 7, 1);
    seedSales(s, nowMs);
}

// Points into the state's own briefs, or is null for an unknown id. Don't hold the pointer across
// a change to the briefs.
const json* activityBrief(const PlayerState& s, int id) {
    for (const auto& b : s.activities.briefs)
        if (num(b, "id") == id) return &b;
    return nullptr;
}

// Both ends are inclusive, and a brief without endTime, such as the command-centre goals, runs on
// once it has started. An activity that starts later, such as kLater, is listed but not running.
bool activityRunning(const json& b, std::int64_t nowMs) {
    return num(b, "startTime") <= nowMs && (!b.contains("endTime") || num(b, "endTime") >= nowMs);
}

// The player's progress towards an activity's steps; none for the sale packs and the ranking bands.
std::optional<std::int64_t> progress(const PlayerState& s, int id, std::int64_t nowMs) {
    if (id == kRecharge) return static_cast<std::int64_t>(s.paidRMB) * kGoldPerRmb;
    if (id == kLevels) return s.commandCenterLevel();
    return saleProgress(s, id, nowMs);
}

// Counts the steps that are reached and not yet claimed. An unknown or stopped activity, one
// without items and one without a progress value all give 0. With 300 gold bought and the 60 step
// already claimed, the recharge list gives 1.
int claimable(const PlayerState& s, int id, std::int64_t nowMs) {
    const json* b = activityBrief(s, id);
    const auto it = s.activities.items.find(id);
    const auto done = progress(s, id, nowMs);
    if (!b || !activityRunning(*b, nowMs) || it == s.activities.items.end() || !done) return 0;
    return static_cast<int>(std::count_if(it->second.begin(), it->second.end(), [&](const json& item) {
        return !item.value("gotten", false) && *done >= num(item, "value1");
    }));
}

// The first pair is the whole count; then one pair per running activity.
void sendRewardCount(Turn& t) {
    seedActivityState(t.state, t.nowMs);
    json values = json::array();
    int all = 0;
    for (const auto& b : t.state.activities.briefs) {
        if (!activityRunning(b, t.nowMs)) continue;
        const int id = static_cast<int>(num(b, "id"));
        const int n = claimable(t.state, id, t.nowMs);
        all += n;
        // A running activity with nothing to claim still gets its pair, with value 0.
        values.push_back({{"id", id}, {"value", n}});
    }
    // The total is known only after the loop, so its pair is put in front afterwards. Counts of 2
    // and 1 give a first pair of id 0 and value 3.
    values.insert(values.begin(), json{{"id", 0}, {"value", all}});
    t.send("S2C_ACTIVITY_REWARD_COUNT", {{"values", values}});
}

void activityListRequest(const json&, Turn& t) {
    seedActivityState(t.state, t.nowMs);
    t.send("S2C_NORMAL_ACTIVITY_LIST", {{"activities", t.state.activities.briefs}});
    sendRewardCount(t);
}

void itemListRequest(const json& body, Turn& t) {
    seedActivityState(t.state, t.nowMs);
    const int id = static_cast<int>(num(body, "value"));
    json reply = activityItemList(t.state, id, t.nowMs);
    // Only an unknown id is refused. An activity that has a brief but no items gets an empty list,
    // and one that is not running can still be looked at.
    if (reply.is_null()) return t.refuse("C2S_NORMAL_ACTIVITY_GET_ITEM_LIST", "no activity " + std::to_string(id));
    t.send("S2C_NORMAL_ACTIVITY_ITEM_LIST", reply);
}

// Every check comes before the step is marked, so a refused claim leaves it open. The item is
// found by iterator in the kept list, not in a copy, so that setting gotten lasts and a second
// claim is refused.
void activityRewardRequest(const json& body, Turn& t) {
    const char* name = "C2S_NORMAL_ACTIVITY_GET_REWARD";
    seedActivityState(t.state, t.nowMs);
    const int id = static_cast<int>(num(body, "id"));
    const std::int64_t itemId = num(body, "value");
    const json* b = activityBrief(t.state, id);
    if (!b || !activityRunning(*b, t.nowMs)) return t.refuse(name, "activity not running");
    auto it = t.state.activities.items.find(id);
    if (it == t.state.activities.items.end()) return t.refuse(name, "no steps");
    auto item = std::find_if(it->second.begin(), it->second.end(),
                             [&](const json& i) { return num(i, "id") == itemId; });
    if (item == it->second.end()) return t.refuse(name, "no such step");
    if (item->value("gotten", false)) return t.refuse(name, "claimed already");
    const auto done = progress(t.state, id, t.nowMs);
    if (!done) return t.refuse(name, "nothing to claim");
    if (*done < num(*item, "value1")) return t.refuse(name, "goal not reached");
    (*item)["gotten"] = true;
    // Items come in two shapes: those with a reward record in the form rewardsOfMail reads, and
    // the goal steps, which hold a plain gold amount.
    if (item->contains("reward")) {
        grantRewards(t, rewardsOfMail((*item)["reward"]));
    } else {
        grantRewards(t, {{Reward::Kind::Gold, 0, num(*item, "gold")}});
    }
    t.send("S2C_NORMAL_ACTIVITY_GOTTEN", {{"id", id}, {"value", itemId}});
    sendRewardCount(t);
}

// A body without a string value is handled like an unknown code, and a used code gets that same
// error, so the reply does not tell the cases apart. Codes are compared exactly, including case.
void couponRequest(const json& body, Turn& t) {
    const std::string code = body.is_object() && body.contains("value") && body["value"].is_string()
                                 ? body["value"].get<std::string>()
                                 : std::string();
    const Coupon* coupon = nullptr;
    for (const auto& c : kCoupons)
        if (code == c.code) coupon = &c;
    auto& used = t.state.activities.coupons;
    if (!coupon || std::find(used.begin(), used.end(), code) != used.end()) {
        t.send("S2C_GET_COUPON_ERROR");
        return;
    }
    used.push_back(code);
    grantRewards(t, {{Reward::Kind::Item, coupon->itemId, coupon->itemCount}, {Reward::Kind::Gold, 0, coupon->gold}});
    t.send("S2C_GET_COUPON",
           {{"gold", coupon->gold}, {"items", {{{"type", 1}, {"id", coupon->itemId}, {"num", coupon->itemCount}}}}});
}

}  // namespace

void seedActivities(PlayerState& s, std::int64_t nowMs) { seedActivityState(s, nowMs); }

// Goal steps carry the player's progress in value2; a command-centre goal sends goal * 1000 + level in value1.
// Sale packs and ranking bands go as kept.
json activityItemList(const PlayerState& s, int id, std::int64_t nowMs) {
    const json* b = activityBrief(s, id);
    if (!b) return nullptr;
    const auto done = progress(s, id, nowMs);
    json items = json::array();
    if (const auto it = s.activities.items.find(id); it != s.activities.items.end())
        for (json item : it->second) {
            // item is a copy, so the values written for display don't reach the kept steps, and
            // claims go on comparing against the plain goal.
            if (done) item["value2"] = *done;
            // Goal 10 at level 7 is sent as 10007. The level is capped at 999 because 1000 would
            // carry over into the goal's digits.
            if (done && id == kLevels) item["value1"] = num(item, "value1") * 1000 + std::min<std::int64_t>(*done, 999);
            if (!item.contains("reward") && item.contains("gold")) item["reward"] = {{"gold", num(item, "gold")}};
            item.erase("gold");
            items.push_back(std::move(item));
        }
    json reply = {{"id", id}, {"startTime", num(*b, "startTime")}, {"items", items}};
    if (b->contains("endTime")) reply["endTime"] = num(*b, "endTime");
    return reply;
}

void registerActivities(AreaHandlers& table) {
    table.on("C2S_NORMAL_ACTIVITY_GET_LIST", activityListRequest);
    table.on("C2S_NORMAL_ACTIVITY_GET_ITEM_LIST", itemListRequest);
    table.on("C2S_NORMAL_ACTIVITY_GET_REWARD", activityRewardRequest);
    table.on("C2S_GET_COUPON", couponRequest);
}

}  // namespace testserver
