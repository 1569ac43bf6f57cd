// The day roll at the server's day start (00:00 UTC+8), also while the player is connected: the day's quest
// activity and its boxes, the venture chapters' entries and their purchases, and the arena tokens bought
// today start again, each with the message the client's model follows.
#include "testserver/GameState.h"

namespace testserver {
namespace {

using nlohmann::json;

constexpr std::int64_t kDayMs = 86'400'000, kDayOffsetMs = 28'800'000;
constexpr int kVentureEntries = 5;

void seedDay(Turn& t) {
    if (t.state.rolledDay == 0) t.state.rolledDay = serverDay(t.nowMs);
}

std::optional<std::int64_t> nextDayStart(const PlayerState& s) {
    if (s.rolledDay == 0) return std::nullopt;
    return std::int64_t{s.rolledDay + 1} * kDayMs - kDayOffsetMs;
}

void roll(Turn& t) {
    PlayerState& s = t.state;
    const int today = serverDay(t.nowMs);
    if (today <= s.rolledDay) return;
    s.rolledDay = today;
    s.dailyPoints = 0;
    s.dailyBoxes = 0;
    t.send("S2C_DAILY_QUEST_ACTIVE_VALUE_CHANGED", {{"values", {0, 0}}});
    for (json& chapter : s.campaign.chapters) {
        if (num(chapter, "type") == 1) continue;
        chapter["remainedTimes"] = kVentureEntries;
        chapter["todayBoughtEnterTimes"] = 0;
        t.send("S2C_CHAPTER_STATUS_CHANGED", chapter);
    }
    if (s.arena.boughtToday != 0) {
        s.arena.boughtToday = 0;
        t.send("S2C_PVP_TOKEN_BOUGHT_TIME_CHANGED", {{"value", 0}});
    }
    s.todayDrawCardTimes = 0;
}

}  // namespace

void registerDayRoll(AreaHandlers& table) {
    table.onEnterGame(seedDay);
    table.onTime(nextDayStart, roll);
}

}  // namespace testserver
