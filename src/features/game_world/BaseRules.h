#pragma once
// The rules of the main scene's game-world views, kept apart from their nodes: the camera's zoom and pinch,
// the parallax rates, the site targets of the tutorial's scroll and jump, the upgrade bars and their refresh
// clock, the base sites' locks and upgrade arrows, the tank rows, the outside plots open at a command-centre
// level, and the once-a-day war notice.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Types.h"
#include "proto/ExternalCommonProtocol.pb.h"

namespace korvane {
class Player;
}

namespace korvane::game_world {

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

// ---- parallax and site targets -----------------------------------------------------------------------
// The horizontal offset the ground's cars and the parallax pictures share.
inline constexpr float kImgDx = 580;
inline constexpr float kDesignWidth = 640;
// A picture group of unscaled width `groupWidth` behind content `contentWidth` wide at zoom s: in the view its
// left edge stands at rate * px + ox for the content offset px, so it spans the view's width at the right
// end of the pan and starts at ox at the left end.
struct ParallaxGroup {
    float rate = 1, ox = 0;
};
ParallaxGroup parallaxGroup(float contentWidth, float groupWidth, float s);

// The tutorial's target on the base for `scrollBuildingToCenter`: a building type 6 to 12, "guild" or
// "plane". The focus centre is in the node's own space; the hole's side is scaled by the zoom.
struct SiteFocus {
    const char* node;
    engine::Vec2 centre;
    float side;
    bool overlay;  // "plane" blinks only
    float shiftX;  // the command centre's target point lies 100 (times the zoom) to its right
};
// nullptr for an id not in the list.
const SiteFocus* siteFocus(const std::string& id);
// The node `jumpBuildingToCenterWithNoMask` centres: as above, and "MilitarySchool"; nullptr for others.
const char* jumpSiteNode(const std::string& id);
// A jump's whole percentage along one axis: (target * scale - view / 2) / (content - view), limited to
// 0..1, rounded halves up. A content no larger than the view gives 0.
int jumpPercent(float target, float scale, float content, float view);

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
// The picture of a building site by its building type and level: the building plot while the level is 0, then the
// building as it grows at levels 10 and 20; empty for a type that stands on no base site.
std::string sitePicture(int buildingType, int level);
// The refusal text of a tap on a locked site at this command-centre level, or nullopt.
std::optional<int> siteLockText(int site, int commandCenterLevel);
// Whether the upgrade arrow shows on the site of this building record.
bool upgradeArrowWanted(const Player& p, const proto::BuildingProto& b);
// Whether the record's position takes an upgrade arrow (never the items factory).
inline bool arrowPosition(int positionId) { return positionId >= 1 && positionId <= 8 && positionId != 6; }

// ---- tank rows ----------------------------------------------------------------------------------------
inline constexpr int kTankRows = 4, kTankEntries = 6;
// The fixed tank of entry 1 to 5 of row 1 to 4: "100%d0%d" of (row - 1, entry), so row 1 holds 100001 to 100005.
inline int baseTankId(int row, int entry) { return 100000 + (row - 1) * 100 + entry; }
struct SpecialTank {
    int id = 0;
    std::int64_t priority = 0;
};
// Entry 6's tank: of the candidates the base holds (a count other than 0), the one of the highest priority
// above 0, the earlier on a tie; 0 when none.
int chooseSpecialTank(const std::vector<SpecialTank>& candidates, const std::function<std::int64_t(int)>& countAtBase);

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

}  // namespace korvane::game_world
