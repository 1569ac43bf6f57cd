/*
 * Turns screen anchors and ground positions into points, loads sprite sheets on demand and passes
 * map and reset requests on to AppHooks. The anchors and both projections read the shared
 * visibleScreen() size on each call, so a point worked out before that size changes is not
 * updated. The projections also take their eye distances from Global, where they start at 0 and
 * must be set first.
 */
#include "src/core/app/GlobalHelpers.h"

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrame.h"

namespace korvane {

ScreenSize& visibleScreen() {
    static ScreenSize size;
    return size;
}

namespace {
double W() { return visibleScreen().width; }
double H() { return visibleScreen().height; }
}  // namespace

// y grows upwards: on a 640 by 960 screen Drt(-10, -20) is (630, 940), just inside the top right
// corner.
Point Dlt(double x, double y) { return {x, H() + y}; }
Point Drt(double x, double y) { return {W() + x, H() + y}; }
Point Dlb(double x, double y) { return {x, y}; }
Point Drb(double x, double y) { return {W() + x, y}; }
Point Dtc(double x, double y) { return {W() / 2 + x, H() + y}; }
Point Dbc(double x, double y) { return {W() / 2 + x, y}; }
Point Dlc(double x, double y) { return {x, H() / 2 + y}; }
Point Drc(double x, double y) { return {W() + x, H() / 2 + y}; }
Point Dce(double x, double y) { return {W() / 2 + x, H() / 2 + y}; }

// The ground point (cx, cy / COSGROUNDROTATION) is the pivot: dx and dy are 0 there, so it lands
// on the screen centre for any non-zero eye distances.
Point pGroundToScreenForPerps(double x, double y) {
    const double cx = W() / 2, cy = H() / 2;
    const double dy = y - cy / GlobalTable::COSGROUNDROTATION;
    const double dx = x - cx;
    const double y1 = dy * GlobalTable::COSGROUNDROTATION;
    const double k = Global.ZEYE / (Global.EYE2GROUNDCENTER + y1 * GlobalTable::SINGROUNDROTATION);
    return {dx * k + cx, y1 * k + cy};
}

Point pScreenToGroundForPerps(double x, double y) {
    const double cx = W() / 2, cy = H() / 2;
    const double dy = y - cy;
    const double dx = x - cx;
    // Both scale by the same depth factor; dividing ny by dy again would put the whole centre row on the
    // centre column.
    const double k = Global.EYE2GROUNDCENTER / (Global.ZEYE - dy * GlobalTable::TANGROUNDROTATION);
    const double ny = dy * k;
    const double nx = dx * k;
    return {nx + cx, (ny + cy) / GlobalTable::COSGROUNDROTATION};
}

std::optional<Point> pGetSegmentIntersect(Point p1, Point p2, Point p3, Point p4) {
    const double d1x = p2.x - p1.x, d1y = p2.y - p1.y;
    const double d2x = p4.x - p3.x, d2y = p4.y - p3.y;
    const double denom = d2y * d1x - d2x * d1y;
    if (denom == 0) return std::nullopt;  // parallel, or a segment without length
    // s and t are positions along p1-p2 and p3-p4, 0 at the first end and 1 at the second. For
    // (0,0)-(4,4) and (0,4)-(4,0) denom is -32 and both are 0.5, which gives (2,2).
    const double s = (d2x * (p1.y - p3.y) - d2y * (p1.x - p3.x)) / denom;
    const double t = (d1x * (p1.y - p3.y) - d1y * (p1.x - p3.x)) / denom;
    if (s < 0 || s > 1 || t < 0 || t > 1) return std::nullopt;
    return Point{p1.x + s * d1x, p1.y + s * d1y};
}

std::optional<Point> tileToScreen(double tileX, double tileY) {
    if (auto p = AppHooks.tileToScreen(tileX, tileY)) return Point{p->first, p->second};
    return std::nullopt;
}

std::optional<Point> screenToTile(double screenX, double screenY) {
    if (auto p = AppHooks.screenToTile(screenX, screenY)) return Point{p->first, p->second};
    return std::nullopt;
}

void debug_print(std::string_view text, CallerPlace where) {
    std::string_view file = where.file;
    // The path is cut after its last "/"; one without a slash is logged whole.
    if (auto slash = file.rfind('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
    engine::log().debug("{}:{}: {}", file, where.line, text);
}

std::string _RP(const std::string& frameName) {
    auto it = Global.textureResList.find(frameName);
    if (it == Global.textureResList.end()) {
        static std::set<std::string> told;  // once per name: screens ask again on every build
        if (told.insert(frameName).second) engine::log().info("--Global : no {}", frameName);
        return frameName;
    }
    // Asked on each call, so a sheet that has left the cache in the meantime is loaded again.
    auto& cache = engine::SpriteFrameCache::instance();
    if (!cache.isSheetLoaded(it->second.plist)) cache.addSpriteFramesWithFile(it->second.plist);
    return frameName;
}

float getSystemFontLineHeight(float size) {
    // Kept until the process ends. The key is the exact float, so 20 and 20.5 are measured
    // separately.
    static std::map<float, float> measured;
    auto it = measured.find(size);
    if (it == measured.end()) it = measured.emplace(size, engine::Label::measure("T", size).height).first;
    return it->second;
}

void OnGameRest() {
    AppHooks.layerManagerReSet();
    AppHooks.talkMgrClean();
    AppHooks.guildInfoReSet();
}

}  // namespace korvane
