// Research: a start spends the row's resources and queues behind the research under way, within the VIP
// level's queue; giving up returns what was spent; gold finishes a running research at once. A research that
// leaves the queue early moves the ones waiting behind it up. Researches end on the account's timer with the
// finished message.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "testserver/GameState.h"
#include "testserver/areas/JobQueue.h"
#include "testserver/Rewards.h"

namespace testserver {
namespace {

using nlohmann::json;

// A building, whose level shortens research and limits what may be started. The next constant,
// despite its name, is compared with technology ids.
constexpr int kScienceCenter = 7;
constexpr int kRefineBuilding = 13;
constexpr int kSpeedupTech = 3;
// By VIP level 0 to 12: researches under way or waiting at once.
constexpr std::array<int, 13> kResearchQueue{1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7};
// The order must match the one in stock(), because the same index k picks the cost column, the
// player's resource and the place in TechState::spent.
constexpr const char* kCosts[5] = {"reqIron", "reqOil", "reqCopper", "reqSi", "reqDiamond"};

// Takes only a true integer; a number sent as text gives no value and the request is refused.
std::optional<int> intValueResearch(const json& body) {
    if (!body.is_object() || !body.contains("value") || !body["value"].is_number_integer()) return std::nullopt;
    return body["value"].get<int>();
}

// Returns a pointer into the state, so callers can read and change the resource through it. k must
// be 0 to 4.
std::int64_t* stock(PlayerState& s, int k) {
    std::int64_t* order[5] = {&s.iron, &s.oil, &s.copper, &s.si, &s.diamond};
    return order[k];
}

// Seconds of a research after the science centre's level and the VIP level.
double researchSeconds(const PlayerState& s, const json& row) {
    // The bonus joins the divisor instead of cutting the time directly. With reqTime 300, a
    // science centre at level 10 and VIP 11 the divisor is 1 + 0.5 + 0.5 = 2, which leaves 150
    // seconds.
    const double vip = s.vip >= 11 ? 0.5 : s.vip >= 7 ? 0.4 : s.vip >= 5 ? 0.2 : 0;
    return static_cast<double>(tableNumber(row, "reqTime")) / (1 + 0.05 * s.buildingLevel(kScienceCenter) + vip);
}

// Shared by the timer, the gold speed-up and shortenResearch. It clears the times and so takes the
// research out of the queue; callers that still need the end time must use it before.
void finishResearch(Turn& t, TechState& tech) {
    tech.startMs = tech.endMs = 0;
    // Forgetting the amounts ensures that a finished research can't be refunded later.
    std::fill(std::begin(tech.spent), std::end(tech.spent), 0);
    ++tech.level;
    // This level is held twice, so both copies must change together; fromEnterGame sets the second
    // one when loading.
    if (tech.id == kRefineBuilding) t.state.buildingRefine = tech.level;
    t.send("S2C_TECH_UPGRADE_FINISHED", {{"id", tech.id}, {"value", tech.level}});
}

// The researches waiting behind one that was given up or finished early start as soon as the queue is free.
void closeResearchQueue(Turn& t) {
    // All technologies share one queue. The pointers lead into the state's list, which must not
    // grow or shrink until closeQueue returns.
    std::vector<TechState*> queue;
    for (TechState& tech : t.state.techs)
        if (tech.researching()) queue.push_back(&tech);
    closeQueue(std::move(queue), t.nowMs, [&t](const TechState& tech, std::int64_t oldStart, std::int64_t oldEnd) {
        t.send("S2C_TECH_UPGRADE_TIME_CHANGED", {{"values",
                                                  {{{"id", tech.id}, {"value", oldStart}},
                                                   {{"value", oldEnd}},
                                                   {{"value", tech.startMs}},
                                                   {{"value", tech.endMs}}}}});
    });
}

void startRequest(const json& body, Turn& t) {
    const char* name = "C2S_TECH_START_UPGRADE";
    PlayerState& s = t.state;
    // A malformed body and an unknown id both end in a null pointer and get the same refusal.
    TechState* tech = intValueResearch(body) ? s.tech(*intValueResearch(body)) : nullptr;
    if (!tech) return t.refuse(name, "no such technology");
    if (tech->researching()) return t.refuse(name, "already under research");
    // The row is chosen by the level already reached; without one there is no further level.
    const json* row = GameData::instance().techUpgradeRow(tech->id, tech->level);
    if (!row) return t.refuse(name, "at the top level");
    if (s.buildingLevel(kScienceCenter) < tableNumber(*row, "reqScienceCenterLevel"))
        return t.refuse(name, "science centre too low");
    if (s.rankLv < tableNumber(*row, "reqPrestige")) return t.refuse(name, "rank too low");
    // Checks all five resources before the second loop subtracts any, so a refusal never leaves a
    // part of the cost paid.
    for (int k = 0; k < 5; ++k)
        if (*stock(s, k) < tableNumber(*row, kCosts[k])) return t.refuse(name, "not enough resources");
    const auto busy = std::count_if(s.techs.begin(), s.techs.end(), [](const auto& one) { return one.researching(); });
    if (busy >= kResearchQueue[static_cast<std::size_t>(std::clamp(s.vip, 0, 12))])
        return t.refuse(name, "the queue is full");
    for (int k = 0; k < 5; ++k) {
        // Remembered on the technology itself for a later cancel.
        tech->spent[k] = tableNumber(*row, kCosts[k]);
        *stock(s, k) -= tech->spent[k];
    }
    // A research waits until the last one under way has ended.
    std::int64_t start = t.nowMs;
    // The new research still has no times of its own here, so only the others can push its start
    // back.
    for (const TechState& one : s.techs)
        if (one.researching()) start = std::max(start, one.endMs);
    tech->startMs = start;
    tech->endMs = start + static_cast<std::int64_t>(researchSeconds(s, *row) * 1000);
    sendResources(t);
    t.send("S2C_TECH_UPGRADE_STARTED",
           {{"values", {{{"id", tech->id}, {"value", tech->startMs}}, {{"value", tech->endMs}}}}});
}

void cancelResearchRequest(const json& body, Turn& t) {
    const char* name = "C2S_TECH_CANCEL_UPGRADE";
    PlayerState& s = t.state;
    TechState* tech = intValueResearch(body) ? s.tech(*intValueResearch(body)) : nullptr;
    if (!tech || !tech->researching()) return t.refuse(name, "no research under way");
    // Returns the full cost, even when the research is almost done.
    for (int k = 0; k < 5; ++k) *stock(s, k) += tech->spent[k];
    std::fill(std::begin(tech->spent), std::end(tech->spent), 0);
    // Must come before the queue is closed, otherwise the canceled research would still take part
    // in it.
    tech->startMs = tech->endMs = 0;
    sendResources(t);
    t.send("S2C_TECH_UPGRADE_CANCELED", {{"id", tech->id}});
    closeResearchQueue(t);
}

// One gold for every started minute left; only a research that has begun.
void speedupResearchRequest(const json& body, Turn& t) {
    const char* name = "C2S_TECH_SPEEDUP_UPGRADE";
    PlayerState& s = t.state;
    TechState* tech = intValueResearch(body) ? s.tech(*intValueResearch(body)) : nullptr;
    if (!tech || !tech->researching()) return t.refuse(name, "no research under way");
    // Unlike a tank or item job, a waiting research can't be bought out.
    if (tech->startMs > t.nowMs) return t.refuse(name, "still waiting in the queue");
    const double seconds = static_cast<double>(tech->endMs - t.nowMs) / 1000;
    // Rounds up with the milliseconds included: 60 seconds cost 1 gold, 60.001 seconds cost 2.
    const std::int64_t price = seconds <= 0 ? 0 : static_cast<std::int64_t>(std::ceil(seconds / 60));
    if (s.gold() < price) return t.refuse(name, "not enough gold");
    spendGold(t, price);
    tech->endMs = t.nowMs;
    // Sent before finishResearch, which sets endMs back to 0.
    t.send("S2C_SPEEDUP_SUCCEEDED", {{"speedupType", kSpeedupTech}, {"target", tech->id}, {"endTime", tech->endMs}});
    finishResearch(t, *tech);
    closeResearchQueue(t);
}

// Gives no value when nothing is under research, so idle technologies never count as due.
std::optional<std::int64_t> nextResearchEnd(const PlayerState& s) {
    std::optional<std::int64_t> first;
    for (const TechState& tech : s.techs)
        if (tech.researching() && (!first || tech.endMs < *first)) first = tech.endMs;
    return first;
}

// Finishing changes a technology in place and leaves the list's length alone, so doing it inside
// the loop is fine. The next research already starts at this one's end, so the queue needs no
// closing.
void finishDueResearch(Turn& t) {
    for (TechState& tech : t.state.techs)
        if (tech.researching() && tech.endMs <= t.nowMs) finishResearch(t, tech);
}

}  // namespace

// Returns false, with nothing changed, for an unknown or idle technology.
bool shortenResearch(Turn& t, std::int64_t techId, std::int64_t ms) {
    TechState* tech = t.state.tech(static_cast<int>(techId));
    if (!tech || !tech->researching()) return false;
    // The end stops at now or at the research's own start, whichever is later, so a waiting
    // research can lose its length but not its place.
    tech->endMs = std::max(std::max(t.nowMs, tech->startMs), tech->endMs - ms);
    t.send("S2C_SPEEDUP_SUCCEEDED", {{"speedupType", kSpeedupTech}, {"target", tech->id}, {"endTime", tech->endMs}});
    if (tech->endMs <= t.nowMs) finishResearch(t, *tech);
    // Also needed when the research goes on, because its earlier end frees the queue sooner.
    closeResearchQueue(t);
    return true;
}

// An unknown id counts as not under research.
bool researching(const PlayerState& s, std::int64_t techId) {
    for (const TechState& tech : s.techs)
        if (tech.id == techId) return tech.researching();
    return false;
}

// The amounts spent are not part of the record, so they keep the type's defaults.
ResearchState ResearchState::fromEnterGame(const json& c) {
    ResearchState s;
    for (const json& t : recordList(c, "technologies", "techs")) {
        TechState tech;
        tech.id = static_cast<int>(num(t, "id"));
        tech.level = static_cast<int>(num(t, "level"));
        tech.startMs = num(t, "upgradeStartTime");
        tech.endMs = num(t, "upgradeEndTime");
        // Keeps the second copy of this level in step, as finishResearch does.
        if (tech.id == kRefineBuilding) s.buildingRefine = tech.level;
        s.techs.push_back(tech);
    }
    return s;
}

// Writes only what fromEnterGame reads; buildingRefine is left out because loading derives it from
// the technology's level.
void ResearchState::applyTo(json& c) const {
    json list = json::array();
    for (const TechState& t : techs)
        list.push_back(
            {{"id", t.id}, {"level", t.level}, {"upgradeStartTime", t.startMs}, {"upgradeEndTime", t.endMs}});
    c["technologies"] = {{"techs", std::move(list)}};
}

TechState* ResearchState::tech(int id) { return recordWith(techs, &TechState::id, id); }

void registerResearch(AreaHandlers& table) {
    table.on("C2S_TECH_START_UPGRADE", startRequest);
    table.on("C2S_TECH_CANCEL_UPGRADE", cancelResearchRequest);
    table.on("C2S_TECH_SPEEDUP_UPGRADE", speedupResearchRequest);
    table.onTime(nextResearchEnd, finishDueResearch);
}

}  // namespace testserver
