/*
 * Keeps rows of arrow-dot sprites flowing along lines between two tiles, and builds plane pictures
 * for a heading. initLine works out a line's geometry once, showLine or onWorldMoved fills the
 * visible stretch through lay, and update then shifts the dots, adding one where the line enters
 * the view and dropping one that has passed the far end. lay and update share the dot deque and
 * the clipped range in x1 to y2, so onWorldMoved has to follow a move of the map or update works
 * with the old range. The planes are independent of the lines.
 */
#include "src/features/guide/GuideMarchLines.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/SpriteFrame.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/features/game_world/SharedAnimations.h"
#include "src/features/guide/GuideWorldMapBackground.h"
#include "src/features/world_map/TroopLinesPainterRules.h"

namespace korvane {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The edges count as inside, so a dot lying exactly on the border survives the clean-up in lay.
bool inRect(const GuideWorldMapBackground::Rect& r, engine::Vec2 p) {
    return p.x >= r.l && p.x <= r.r && p.y >= r.b && p.y <= r.t;
}

}  // namespace

// Works on the endless line through p1 and p2, so x is not limited to the stretch between them.
// With p1 (0, 0) and p2 (100, 50), x = 40 gives 20. A vertical line answers p1.y instead of
// dividing by zero.
double GuideLinePainter::Line::getYOnline(double x) const {
    return p2.x == p1.x ? p1.y : p1.y + (x - p1.x) * (p2.y - p1.y) / (p2.x - p1.x);
}

double GuideLinePainter::Line::getXOnline(double y) const {
    return p2.y == p1.y ? p1.x : p1.x + (y - p1.y) * (p2.x - p1.x) / (p2.y - p1.y);
}

double GuideLinePainter::Line::length() const { return std::hypot(p2.x - p1.x, p2.y - p1.y); }

std::shared_ptr<GuideLinePainter> GuideLinePainter::createLinePainter(GuideWorldMapBackground* map) {
    return std::make_shared<GuideLinePainter>(map);
}

GuideLinePainter::GuideLinePainter(GuideWorldMapBackground* map) : map_(map) { setName("guideLineRoot"); }

const char* GuideLinePainter::dotFrame(int color) {
    switch (color) {
        case kRed: return "batchSpriteArrowDotR.png";
        case kYellow: return "batchSpriteArrowDotY.png";
        default: return "batchSpriteArrowDotG.png";
    }
}

void GuideLinePainter::initLine(int id, MapTile from, MapTile to, int color) {
    if (lines_.contains(id)) return;
    Line l;
    l.tile1 = from;
    l.tile2 = to;
    l.p1 = GuideWorldMapBackground::tileToScreen(from.x, from.y);
    l.p2 = GuideWorldMapBackground::tileToScreen(to.x, to.y);
    l.color = color;
    // The longer axis becomes the one dots are ordered and spaced by, with a tie going to x. This
    // keeps the divisor in getYOnline or getXOnline as large as possible.
    l.alongX = std::abs(l.p2.x - l.p1.x) >= std::abs(l.p2.y - l.p1.y);
    const double len = l.length();
    // A line whose ends coincide gets a made-up upward direction rather than a division by zero.
    // It counts as alongX with step.x 0, so lay gives it no dots.
    l.nor = len > 0 ? MapPoint{(l.p2.x - l.p1.x) / len, (l.p2.y - l.p1.y) / len} : MapPoint{0, 1};
    l.step = {l.nor.x * kDotSpacing, l.nor.y * kDotSpacing};
    // The arguments are x first, then y, so the angle runs clockwise from up: a step of (0, 50)
    // gives 0 degrees and (50, 0) gives 90.
    l.rot = std::atan2(l.step.x, l.step.y) * 180 / kPi;
    lines_.emplace(id, std::move(l));
}

GuideLinePainter::Line* GuideLinePainter::findLine(int id) {
    const auto it = lines_.find(id);
    return it == lines_.end() ? nullptr : &it->second;
}

GuideLinePainter::Line& GuideLinePainter::getLineById(int id) {
    if (auto* l = findLine(id)) return *l;
    throw std::out_of_range(fmt::format("guideLineRoot:getLineById() not lines by {}", id));
}

// initLine creates no dots, so a line stays empty until this or onWorldMoved lays it. The returned
// pointer is valid until that line is removed.
GuideLinePainter::Line* GuideLinePainter::showLine(int id) {
    auto* l = findLine(id);
    if (l) lay(*l);
    return l;
}

void GuideLinePainter::onWorldMoved() {
    for (auto& [id, l] : lines_) lay(l);
}

void GuideLinePainter::setLineVisible(int id, bool visible) {
    auto* l = findLine(id);
    if (!l) return;
    // Stored as well as applied, because dots added later by lay or update take their visibility
    // from the line.
    l->visible = visible;
    for (auto& d : l->dots) d->setVisible(visible);
}

void GuideLinePainter::removeLineById(int id) {
    auto* l = findLine(id);
    if (!l) return;
    for (auto& d : l->dots) d->removeFromParent(true);
    lines_.erase(id);
}

// Attaches the dot to this node but to no line, so a dot made by calling this directly is not
// moved by update.
std::shared_ptr<engine::Sprite> GuideLinePainter::newDotAt(double x, double y, int color, bool visible) {
    auto dot = engine::Sprite::createWithSpriteFrameName(_RP(dotFrame(color)));
    dot->setPosition(static_cast<float>(x), static_cast<float>(y));
    dot->setVisible(visible);
    addChild(dot, 0);
    return dot;
}

// `along` is a coordinate on the dominant axis; the other one comes from the line equation. The
// caller picks the end that keeps the deque increasing.
void GuideLinePainter::addDot(Line& l, double along, bool front) {
    const double x = l.alongX ? along : l.getXOnline(along);
    const double y = l.alongX ? l.getYOnline(along) : along;
    auto dot = newDotAt(x, y, l.color, l.visible);
    dot->setRotation(static_cast<float>(l.rot));
    if (front) l.dots.push_front(std::move(dot));
    else l.dots.push_back(std::move(dot));
}

void GuideLinePainter::lay(Line& l) {
    const auto r = map_ ? map_->vrect() : GuideWorldMapBackground::Rect{};
    // Clips the line's extent to the visible rectangle on each axis. Where the two do not overlap,
    // the low bound exceeds the high one and the loops below add nothing.
    l.x1 = std::max(r.l, std::min(l.p1.x, l.p2.x));
    l.x2 = std::min(r.r, std::max(l.p1.x, l.p2.x));
    l.y1 = std::max(r.b, std::min(l.p1.y, l.p2.y));
    l.y2 = std::min(r.t, std::max(l.p1.y, l.p2.y));
    std::erase_if(l.dots, [&](const std::shared_ptr<engine::Sprite>& d) {
        if (inRect(r, d->getPosition())) return false;
        d->removeFromParent(true);
        return true;
    });
    const double spacing = std::abs(l.alongX ? l.step.x : l.step.y);
    if (spacing <= 0) return;
    const double lo = l.alongX ? l.x1 : l.y1;
    const double hi = l.alongX ? l.x2 : l.y2;
    auto coord = [&](const std::shared_ptr<engine::Sprite>& d) {
        return static_cast<double>(l.alongX ? d->getPosition().x : d->getPosition().y);
    };
    if (!l.dots.empty()) {
        // Surviving dots keep their places and the row grows outwards from them, so a moving map
        // does not make the flow jump.
        for (double c = coord(l.dots.front()) - spacing; c >= lo; c -= spacing) addDot(l, c, true);
        for (double c = coord(l.dots.back()) + spacing; c <= hi; c += spacing) addDot(l, c, false);
        return;
    }
    // An empty row starts at the low end: a range of 0 to 120 with spacing 50 gives dots at 0, 50
    // and 100.
    for (double c = lo; c <= hi; c += spacing) addDot(l, c, false);
}

void GuideLinePainter::update(float) {
    for (auto& entry : lines_) {
        auto& l = entry.second;  // a named reference: lambdas below capture it
        if (l.dots.empty()) continue;
        const float dx = static_cast<float>(kFlowPerFrame * l.nor.x), dy = static_cast<float>(kFlowPerFrame * l.nor.y);
        for (auto& d : l.dots) d->setPosition(d->getPosition().x + dx, d->getPosition().y + dy);
        const double n = l.alongX ? l.nor.x : l.nor.y;
        const double s = l.alongX ? l.step.x : l.step.y;
        const double lo = l.alongX ? l.x1 : l.y1, hi = l.alongX ? l.x2 : l.y2;
        auto coord = [&](const std::shared_ptr<engine::Sprite>& d) {
            return static_cast<double>(l.alongX ? d->getPosition().x : d->getPosition().y);
        };
        if (n > 0) {
            const double first = coord(l.dots.front());
            // Refills the start once the gap exceeds one step. With lo 0 and s 50, a first dot at
            // 52 gets a new one at 2.
            if (first - lo > s) addDot(l, first - s, true);
            // Keeping at least two dots means the row never runs empty here, which matters because
            // an empty row is skipped until the next lay.
            if (l.dots.size() > 2 && coord(l.dots.back()) > hi) {
                l.dots.back()->removeFromParent(true);
                l.dots.pop_back();
            }
        } else {
            // Here s is negative, so the signs turn round: with hi 100 and s -50, a last dot at 48
            // gets a new one at 98.
            const double last = coord(l.dots.back());
            if (last - hi < s) addDot(l, last - s, false);
            if (l.dots.size() > 2 && coord(l.dots.front()) < lo) {
                l.dots.front()->removeFromParent(true);
                l.dots.pop_front();
            }
        }
    }
}

void GuideLinePainter::onEnter() {
    engine::Node::onEnter();
    scheduleUpdate();
}

void GuideLinePainter::onExit() {
    unscheduleUpdate();
    engine::Node::onExit();
}

std::shared_ptr<GuidePlanesNode> GuidePlanesNode::createPlanesNode() { return std::make_shared<GuidePlanesNode>(); }

engine::NodePtr GuidePlanesNode::newPlane(int id, double heading, double x, double y) {
    // Without this, the assignment below would forget the old plane while it stayed a child of
    // this node.
    removePlane(id);
    auto plane = createPlane(heading);
    plane->setPosition(static_cast<float>(x), static_cast<float>(y));
    addChild(plane, 0);
    planes_[id] = plane;
    return plane;
}

engine::NodePtr GuidePlanesNode::getPlane(int id) const {
    const auto it = planes_.find(id);
    return it == planes_.end() ? nullptr : it->second;
}

void GuidePlanesNode::removePlane(int id) {
    const auto it = planes_.find(id);
    if (it == planes_.end()) return;
    it->second->removeFromParent(true);
    planes_.erase(it);
}

std::shared_ptr<engine::Sprite> createPlane(double heading) {
    // A negative heading is shifted by one turn, so -90 becomes 270. Sectors count from 1, hence
    // the subtraction in the table lookup.
    if (heading < 0) heading += 360;
    const auto& art = TroopLines::kPlaneArt[TroopLines::planeSector(heading) - 1];
    auto plane = engine::Sprite::createWithSpriteFrameName(_RP(fmt::format("new_plane_group_{}.png", art.image)));
    auto shadow = engine::Sprite::createWithSpriteFrameName(
        _RP(fmt::format("new_plane_group_shadow_{}.png", art.image)));
    plane->setName("plane");
    plane->setFlippedX(art.mirrored);
    shadow->setFlippedX(art.mirrored);
    shadow->setName("shadow");
    shadow->setOpacity(180);
    const auto size = plane->getContentSize();
    shadow->setPosition(size.width / 2, size.height / 2);
    plane->addChild(shadow, -1);
    // The scale carries over to the children, so the flame's own 0.5 shows as 0.55.
    plane->setScale(1.1f);
    auto flame = engine::Sprite::createWithSpriteFrameName(_RP("huo01.png"));
    flame->setName("flame");
    flame->setAnchorPoint({0.5f, 0.8f});
    flame->setScale(0.5f);
    flame->setPosition(art.flameX, art.flameY);
    flame->setRotation(art.flameRotation);
    // Built on first use: the comic plays before the main scene has filled the animation cache.
    if (!engine::AnimationCache::instance().getAnimation("planeFireTail")) {
        for (const auto& a : game_world::sharedAnimations())
            if (a.name == "planeFireTail") game_world::cacheFrameAnimation(a.name, a.frames, a.secondsPerFrame);
    }
    if (auto tail = engine::Animate::create("planeFireTail")) flame->runAction(engine::RepeatForever::create(tail));
    // Picture 1 has its flame in front of the plane when not mirrored; in the other cases the
    // flame lies behind.
    plane->addChild(flame, art.image == 1 && !art.mirrored ? 0 : -1);
    return plane;
}

}  // namespace korvane
