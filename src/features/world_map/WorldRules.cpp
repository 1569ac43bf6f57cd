/*
 * Turns plain numbers into what the world map shows: picture names, text ids, line colours, bar
 * timings and points on screen. The functions keep no state between calls and take what they need
 * as arguments; a Glide is the one value that changes as it is stepped. The level and ratio
 * helpers feed the picture helpers, so baseStage and prosperityRatio decide what
 * worldPlayerPicture returns. There are two perspective pairs, one leaning by the projection's own
 * tilt and one by the fixed arrow tilt, and arrowPlace works with the second. Mine kinds and march
 * statuses not listed give empty text, 0 or no value, not an error.
 */
#include "src/features/world_map/WorldRules.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "src/core/app/TextIds.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/model/Enums.h"

namespace korvane::world_map {

namespace {
constexpr double kPi = 3.14159265358979323846;
double rad(double degrees) { return degrees * kPi / 180; }
}  // namespace

// Whole-number division makes a step after each 20 levels: level 20 gives 19 / 20 + 2 = 2, level
// 21 gives 3 and level 81 gives 6. Levels below 1 count as 1.
int baseStage(int level) { return std::clamp((std::max(level, 1) - 1) / 20 + 2, 2, 6); }

int mineBand(int level) { return std::clamp((std::max(level, 1) - 1) / 20, 0, 2); }

std::string mineFrame(int nodeType, int band) {
    // Clamped so that the name carries a digit from 0 to 2 whatever band comes in.
    const int b = std::clamp(band, 0, 2);
    switch (nodeType) {
        case mdl::MapNodeType::IronMine: return fmt::format("worldIron{}.png", b);
        case mdl::MapNodeType::CopperMine: return fmt::format("worldLead{}.png", b);
        case mdl::MapNodeType::OilMine: return fmt::format("worldOil{}.png", b);
        case mdl::MapNodeType::SiMine: return fmt::format("worldTitanium{}.png", b);
        case mdl::MapNodeType::DiamondMine: return fmt::format("worldCrys{}.png", b);
        default: return {};
    }
}

int mineNameText(int nodeType) {
    switch (nodeType) {
        case mdl::MapNodeType::IronMine: return txt::things::IronMine;
        case mdl::MapNodeType::CopperMine: return txt::things::CopperMine;
        case mdl::MapNodeType::OilMine: return txt::things::OilWell;
        case mdl::MapNodeType::SiMine: return txt::things::SiliconMine;
        case mdl::MapNodeType::DiamondMine: return txt::things::DiamondMine;
        default: return 0;
    }
}

std::string basePicture(int stage) { return fmt::format("WorldPlayer0{}.png", stage >= 1 && stage <= 6 ? stage : 2); }

std::string worldPlayerPicture(int level, std::optional<int> prosperity, std::optional<int> total) {
    // Both numbers must be present and both limits undercut: 200 of 500 is 0.40 and shows the
    // ruined look, 200 of 400 is 0.5 and keeps the level's picture. A total of 0 counts as ratio
    // 0.
    if (prosperity && total && *prosperity < 250 && prosperityRatio(*prosperity, *total) < 0.41) return basePicture(1);
    return basePicture(baseStage(level));
}

int realPhotoId(int photo) { return UtilTools::getRealPhotoId(photo); }

std::optional<std::string> subPhoto(int id) {
    if (id < 1 || id > 9) return std::nullopt;
    return fmt::format("headGift{}.png", id);
}

int spyCost(int level) {
    const double l = level;
    // Rounded down to a multiple of 10: level 10 gives 125 - 123 + 465 + 78 = 545, so the price is
    // 540.
    return static_cast<int>(std::floor((125 - 12.3 * l + 4.65 * l * l + 0.078 * l * l * l) / 10) * 10);
}

int lineColor(int linePlayerId, int lineGuildId, int ownId, int ownGuildId) {
    if (linePlayerId == ownId) return 1;
    // The test for a guild of one's own keeps a player with guild 0 from matching lines whose
    // guild is 0 too. It comes before the NPC test, so the order of these lines decides the
    // colour.
    if (ownGuildId > 0 && lineGuildId == ownGuildId) return 2;
    if (linePlayerId == 0 && lineGuildId == 0) return 4;
    return 3;
}

std::optional<bool> lineRunsOut(int status) {
    if (status == mdl::TroopStatus::OnWay2Target) return true;
    if (status == mdl::TroopStatus::OnWayBackBase) return false;
    return std::nullopt;
}

MapPoint takeOffPoint(MapPoint from, MapPoint to) {
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double length = std::hypot(dx, dy);
    // Two equal points give no direction and would divide by zero below.
    if (length <= 0) return from;
    // A march of 1000 px starts 130 px out; one of 300 px would need a share of 0.43, is held to a
    // third and starts 100 px out. The cap takes over below 390 px.
    const double share = std::min(kTakeOffClearance / length, 1.0 / 3);
    return {from.x + dx * share, from.y + dy * share};
}

bool isTap(engine::Vec2 start, engine::Vec2 end) {
    return std::abs(end.x - start.x) <= kTapTolerance && std::abs(end.y - start.y) <= kTapTolerance;
}

// How much farther away the ground is at a row than at the bottom edge. With the default values
// the factor is 1 at the bottom, 4/3 at the centre and 2 at the top. The divisor falls to 0 at
// 1440 points above the centre, so rows must stay below that horizon.
double GroundProjection::rowFactor(float screenY) const {
    const double dy = screenY - height / 2.0;
    const double d = eye + height * std::tan(rad(tilt)) / 2;
    return d / (eye - dy * std::tan(rad(tilt)));
}

engine::Vec2 GroundProjection::screenToGround(engine::Vec2 s) const {
    const double t = rowFactor(s.y);
    const double dx = s.x - width / 2.0, dy = s.y - height / 2.0;
    // Ground heights are measured along the slope, hence the division by the cosine; the bottom
    // edge stays at 0.
    return {static_cast<float>(dx * t + width / 2.0),
            static_cast<float>((dy * t + height / 2.0) / std::cos(rad(tilt)))};
}

engine::Vec2 GroundProjection::groundToScreen(engine::Vec2 g) const {
    // The inverse of screenToGround: solve the row first, then the column by the same factor.
    const double d = eye + height * std::tan(rad(tilt)) / 2;
    const double u = g.y * std::cos(rad(tilt)) - height / 2.0;  // dy * t
    // With u = dy * t and t = d / (eye - dy * tan), solving for dy gives this line. Any change to
    // rowFactor must be carried over here, or touches and pictures drift apart.
    const double dy = u * eye / (d + u * std::tan(rad(tilt)));
    const double t = d / (eye - dy * std::tan(rad(tilt)));
    return {static_cast<float>((g.x - width / 2.0) / t + width / 2.0), static_cast<float>(dy + height / 2.0)};
}

std::optional<Glide> Glide::start(engine::Vec2 from, engine::Vec2 to, float pressSeconds) {
    // Also keeps a press of 0 seconds away from the division below.
    if (pressSeconds <= kMinFlingPress) return std::nullopt;
    const float distance = from.distance(to);
    Glide g;
    // The average speed over the whole press: 300 points in 0.1 s would be 3000 and is capped at
    // 2500.
    g.speed = std::min(distance / pressSeconds, kMaxGlideSpeed);
    g.dir = distance > 0 ? (to - from) / distance : engine::Vec2();
    g.running = true;
    return g;
}

std::optional<float> Glide::step(float dt) {
    const float before = elapsed;
    elapsed = before + dt;
    // Tested with the speed at the end of the step, so the step in which the glide would stop
    // covers nothing and the distance cannot turn negative.
    if (speed + acceleration * elapsed <= 0) {
        running = false;
        return std::nullopt;
    }
    // Mean speed of the step times its length. From speed 800 at -800, a first step of 0.5 s falls
    // from 800 to 400 and covers 600 * 0.5 = 300. The field speed stays the start speed; the
    // caller applies dir to the distance.
    return (speed + acceleration * (2 * before + dt) / 2) * dt;
}

void Glide::bounce() {
    dir = -dir;
    // Elapsed time is kept, so the new braking counts from the start of the glide: at speed 2000
    // after 0.5 s the current speed drops from 1600 to 1000. Each further bounce multiplies again.
    acceleration *= kBounceFactor;
}

std::optional<engine::Vec2> segmentIntersect(engine::Vec2 p1, engine::Vec2 p2, engine::Vec2 p3, engine::Vec2 p4) {
    const double d = (p2.x - p1.x) * (p4.y - p3.y) - (p2.y - p1.y) * (p4.x - p3.x);
    // Parallel segments give none, even where they overlap.
    if (d == 0) return std::nullopt;
    // s is the position along p1-p2 and t the one along p3-p4; touching at an end point counts as
    // crossing.
    const double s = ((p3.x - p1.x) * (p4.y - p3.y) - (p3.y - p1.y) * (p4.x - p3.x)) / d;
    const double t = ((p3.x - p1.x) * (p2.y - p1.y) - (p3.y - p1.y) * (p2.x - p1.x)) / d;
    if (s < 0 || s > 1 || t < 0 || t > 1) return std::nullopt;
    return engine::Vec2(static_cast<float>(p1.x + s * (p2.x - p1.x)), static_cast<float>(p1.y + s * (p2.y - p1.y)));
}

namespace {
// The arrow's own view of the ground, leaning by 15 degrees.
engine::Vec2 screenToGroundForPerps(const GroundProjection& p, engine::Vec2 s) {
    // The lean is fixed here: only size and eye distance come from the projection, its tilt is not
    // read.
    const double a = rad(kArrowTilt);
    const double cx = p.width / 2.0, cy = p.height / 2.0;
    const double e = p.eye + 0.5 * p.height * std::tan(a);
    const double dx = s.x - cx, dy = s.y - cy;
    const double f = e / (p.eye - dy * std::tan(a));
    return {static_cast<float>(dx * f + cx), static_cast<float>((dy * f + cy) / std::cos(a))};
}

engine::Vec2 groundToScreenForPerps(const GroundProjection& p, engine::Vec2 g) {
    const double a = rad(kArrowTilt);
    const double cx = p.width / 2.0, cy = p.height / 2.0;
    const double e = p.eye + 0.5 * p.height * std::tan(a);
    const double dy = g.y - cy / std::cos(a), dx = g.x - cx;
    const double y1 = dy * std::cos(a);
    const double y2 = y1 * p.eye / (e + y1 * std::sin(a));
    // On the centre row y2 / y1 would be 0 / 0, so the value it tends to there is used.
    const double f = y1 != 0 ? y2 / y1 : p.eye / e;
    return {static_cast<float>(dx * f + cx), static_cast<float>(y2 + cy)};
}
}  // namespace

std::optional<ArrowPlace> arrowPlace(const GroundProjection& p, engine::Vec2 mapPos, engine::Vec2 basePoint,
                                     double tilesAway) {
    // Taking mapPos off brings screen points into the map plane, where basePoint is given; it is
    // added back before the crossing is turned into a screen point.
    auto ground = [&](engine::Vec2 s) { return screenToGroundForPerps(p, s) - mapPos; };
    const float w = p.width, h = p.height;
    // The outline is inset from the screen: 140 points at the bottom and top, and 20 at each side
    // of the upper edge.
    const auto lowerLeft = ground({0, 140}), lowerRight = ground({w, 140});
    const auto upperRight = ground({w - 20, h - 140}), upperLeft = ground({20, h - 140});
    const auto view = ground({w / 2, h / 2});
    const std::array<std::pair<engine::Vec2, engine::Vec2>, 4> edges{
        {{lowerLeft, lowerRight}, {lowerRight, upperRight}, {upperLeft, upperRight}, {upperLeft, lowerLeft}}};
    // The line runs from the middle of the view to the base, and the first edge it crosses wins;
    // at a shared corner that is the earlier one in the list.
    for (const auto& [a, b] : edges) {
        const auto cross = segmentIntersect(view, basePoint, a, b);
        if (!cross) continue;
        const auto c = *cross + mapPos;
        ArrowPlace place;
        place.at = groundToScreenForPerps(p, c);
        // With x before y, atan2 gives 0 for straight up and 90 for straight right; after the
        // fixed 45 these become -45 and 45.
        place.rotation = static_cast<float>(std::atan2(c.x - w / 2, c.y - h / 2) * 180 / kPi - 45);
        place.distance = tilesAway * 8;
        return place;
    }
    return std::nullopt;
}

engine::Vec2 shiftClearOf(const engine::Rect& box, engine::Vec2 centre, const std::vector<engine::Rect>& keepClear) {
    const engine::Vec2 way = centre - engine::Vec2(box.midX(), box.midY());
    // Step 0 tries the box where it stands. With the centre 200 points away the tries lie 10
    // points apart and end at 100.
    for (int step = 0; step <= 10; ++step) {
        const engine::Vec2 shift = way * (static_cast<float>(step) / 20);
        const engine::Rect moved(box.origin + shift, box.size);
        if (std::none_of(keepClear.begin(), keepClear.end(),
                         [&](const engine::Rect& r) { return r.intersects(moved); }))
            return shift;
    }
    return {};
}

double prosperityRatio(double current, double total) {
    // Covers the division by zero; the clamp then holds a current value above the maximum at a
    // full bar.
    if (total <= 0) return 0;
    return std::clamp(current / total, 0.0, 1.0);
}

std::string nearbyBarImage(double r) {
    // The limits are exclusive, so exactly 0.8 is yellow and exactly 0.41 red. The card uses other
    // limits: 0.35 is red in this list but green there.
    if (r > 0.8) return "t_TankBloodG.png";
    if (r > 0.41) return "t_TankBloodY.png";
    return "t_TankBloodR.png";
}

std::string cardBarImage(double r) {
    if (r < 0.1) return "t_TankBloodR.png";
    if (r < 0.3) return "t_TankBloodY.png";
    return "t_TankBloodG.png";
}

BarRun runFromTo(double startMs, double endMs, double now) {
    const double s = startMs / 1000, e = endMs / 1000;
    const double left = e - now, total = e - s;
    BarRun run;
    // A run that is over, or ends before it starts, keeps the defaults: a full bar and no time
    // left.
    if (total < 0 || left <= 0) return run;
    // Start and end at the same future moment show a full bar at once, not an empty one that
    // waits.
    if (total == 0) return run;
    if (now < s) {
        run.startScale = 0;
        run.waitSeconds = static_cast<float>(s - now);
        run.fillSeconds = static_cast<float>(total);
    } else {
        // A run from 100 s to 200 s seen at 150 starts half full and fills for 50 s. Seen at 90 it
        // waits 10 s empty and then fills for 100 s.
        run.startScale = static_cast<float>((now - s) / total);
        run.fillSeconds = static_cast<float>(left);
    }
    // Counts to the end, so it includes any wait before the start; fractions of a second are cut
    // off.
    run.labelSeconds = static_cast<int>(left);
    return run;
}

BarRun tributeRun(std::optional<double> tributeCdMs, int holdSeconds) {
    // Rounded up to whole seconds: 2500 ms of a 10 s hold give 3, so the bar starts at 0.7 and
    // fills for 3 s. No cooldown counts as 0 and shows a full bar.
    const int cd = tributeCdMs ? static_cast<int>(std::ceil(*tributeCdMs / 1000)) : 0;
    const int hold = holdSeconds <= 0 ? 1 : holdSeconds;
    BarRun run;
    // A cooldown longer than the hold would go below 0 and is shown as an empty bar.
    run.startScale = std::clamp(static_cast<float>(hold - cd) / static_cast<float>(hold), 0.f, 1.f);
    run.fillSeconds = static_cast<float>(std::max(cd, 0));
    run.labelSeconds = std::max(cd, 0);
    return run;
}

}  // namespace korvane::world_map
