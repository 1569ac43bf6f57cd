#pragma once
// The rules of the main scene's game-world views, kept apart from their nodes: the camera's zoom and pinch,
// the upgrade bars and their refresh clock, the base sites' locks and upgrade arrows, the outside plots
// open at a command-centre level, and the once-a-day war notice.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/render/Types.h"
#include "proto/ExternalCommonProtocol.pb.h"

namespace korvane {
class Player;
}

namespace korvane::GameWorld {

// ---- camera -------------------------------------------------------------------------------------------
// The content offset limited so that the content covers the view: x in [view w - content w, 0], same for y.
engine::Vec2 clampOffset(engine::Vec2 offset, engine::Size content, engine::Size view);

struct ZoomCamera {
    engine::Size origInnerSize;  // content at zoom 1
    float nowScale = 1;
    engine::Vec2 centerZoomPoint;  // in the content's own (zoom 1) coordinates
    float minScrollInnerScale = 1, maxScrollInnerScale = 1;
    float touchDistance = 0;  // finger distance at the last pinch step; 0 at a pinch's start

    bool inLimits(float s) const { return s >= minScrollInnerScale && s <= maxScrollInnerScale; }
    // One zoom step to `s` from the content offset: the new, clamped offset, and nowScale becomes s. A step
    // outside the limits is dropped (nullopt, nothing changes).
    std::optional<engine::Vec2> zoomTo(float s, engine::Vec2 offset, engine::Size view);
    // A pinch move with fingers `d` apart: the zoom to step to, or nullopt on the first move of a pinch.
    // The distance is recorded either way.
    std::optional<float> pinchMove(float d);
};

// ---- upgrade bars -------------------------------------------------------------------------------------
// The bars refresh on the first frame after strictly more than 500 ms of real time.
struct RefreshClock {
    double lastMs = 0;
    bool due(double nowMs) {
        if (nowMs - lastMs <= 500) return false;
        lastMs = nowMs;
        return true;
    }
};

struct BarView {
    std::int64_t remaining = 0;     // seconds
    std::string time;               // formatTime(remaining)
    std::optional<float> fraction;  // the fill's scale; nullopt leaves the fill as it was
    bool ended = false;             // remaining <= 0: the end time is cleared after this refresh
};
// A running upgrade ending at `endTime` of `total` seconds, at server time `now`. A total of 0 or less draws
// the bar full instead of dividing by it.
BarView barAt(std::int64_t endTime, std::int64_t total, std::int64_t now);
// The base's free speed-up mark: strictly less time left than the free time. The outside fields show theirs
// at equal time too.
inline bool baseFreeMark(std::int64_t remaining, std::int64_t freeSeconds) { return remaining < freeSeconds; }
inline bool outsideFreeMark(std::int64_t remaining, std::int64_t freeSeconds) { return remaining <= freeSeconds; }

// ---- base sites ---------------------------------------------------------------------------------------
inline constexpr int kSiteCount = 14;
// Node names by site number 1 to 14.
const char* siteName(int site);
// 1 to 14, or 0 for a name that is no site.
int siteOf(const std::string& nodeName);
// The command-centre level sites 6, 7 and 8 open at; 0 for the others.
int siteUnlockLevel(int site);
// The refusal text of a tap on a locked site at this command-centre level, or nullopt.
std::optional<int> siteLockText(int site, int commandCenterLevel);
// Whether the upgrade arrow shows on the site of this building record.
bool upgradeArrowWanted(const Player& p, const proto::BuildingProto& b);
// Whether the record's position takes an upgrade arrow (never the items factory).
inline bool arrowPosition(int positionId) { return positionId >= 1 && positionId <= 8 && positionId != 6; }

// ---- outside plots ------------------------------------------------------------------------------------
inline constexpr int kFieldPlots = 35, kSiPlots = 6;
int openFieldPlots(int commandCenterLevel);
int openSiPlots(int commandCenterLevel);
inline bool gemPlotOpen(int commandCenterLevel) { return commandCenterLevel > 2; }

// ---- super-castle war notice --------------------------------------------------------------------------
// The stored-day key of the notice for this castle state, or nullopt when none is due (no legion, level 60
// or less, a preparing castle the legion did not win, a castle state without a notice).
std::optional<std::string> warNoticeKey(int status, int guildId, int lastWinnerGuildId, int level);
// True once per server day per key: stores the day and flushes the store.
bool takeWarNoticeDay(const std::string& key, std::int64_t serverDay);

}  // namespace korvane::GameWorld
