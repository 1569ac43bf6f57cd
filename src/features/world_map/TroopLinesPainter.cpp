/*
 * Draws each marching troop as a plane with a shadow, flying over a moving chain of dots between
 * two map points. drawDotted creates a line, update advances the shared clock and moves planes and
 * dots, and a line ends when its time is up or a status event says so. Dots are kept only on the
 * part of a line near the view: updateLine recomputes that part after the view has moved, and dots
 * no longer needed go to pools by colour for reuse. Server line messages change only the times of
 * existing lines, and the planes then catch up.
 */
#include "src/features/world_map/TroopLinesPainter.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/scene/Action.h"
#include "engine/scene/Label.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"

namespace korvane {

namespace {

constexpr double kTroopLinesPainterPi = 3.14159265358979323846;

const char* dotImage(int color) {
    switch (color) {
        case TroopLinesPainter::kOwn: return "lineCellOnMapG.png";
        case TroopLinesPainter::kLegion: return "lineCellOnMapY.png";
        case TroopLinesPainter::kNpc: return "lineCellOnMapB.png";
        default: return "lineCellOnMapR.png";
    }
}

int trunc(double v) { return static_cast<int>(std::trunc(v)); }

bool between(int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// Within the box spanned by the visible part's ends, after truncation toward zero.
bool inBox(const TroopLinesPainter::Line& l, double x, double y) {
    return between(trunc(x), l.sx, l.tx) && between(trunc(y), l.sy, l.ty);
}

// The share of the segment from a to b inside the rectangle, border included; false when it misses it.
bool clip(double x1, double y1, double x2, double y2, const TroopLinesPainter::Rect& r, double& t0, double& t1) {
    // Each edge gives one pair: p < 0 means the segment runs into the rectangle across that edge,
    // p > 0 out of it, and q / p is the share at which it crosses. From x 0 to 1000 with left 200
    // and right 700, and y within bounds, t0 becomes 0.2 and t1 0.7.
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - r.left, r.right - x1, y1 - r.bottom, r.top - y1};
    t0 = 0;
    t1 = 1;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    return t0 <= t1;
}

}  // namespace

TroopLinesPainter::TroopLinesPainter() {
    setName("linePainter");
    lineFather_ = engine::Node::create();
    lineFather_->setName("lineFather");
    addChild(lineFather_, 0);
    serverTime = [] { return static_cast<double>(Player::instance().getServerTime()); };
}

TroopLinesPainter::~TroopLinesPainter() = default;

void TroopLinesPainter::setTimer() { currentTime_ = serverTime(); }

TroopLinesPainter::Rect TroopLinesPainter::getShowRect() const {
    // The parent's position acts as the scroll offset, so its negative gives the view in map
    // coordinates: a parent at (-1000, -500) yields left 400, right 2200, bottom 500, top 2500 and
    // centre (1320, 1200).
    const engine::Vec2 p = getParent() ? getParent()->getPosition() : engine::Vec2();
    Rect r;
    r.centerX = trunc(-p.x + 320);
    r.centerY = trunc(-p.y + 700);
    r.left = trunc(-p.x - 600);
    r.right = trunc(-p.x + 1200);
    r.top = trunc(-p.y + 2000);
    r.bottom = trunc(-p.y);
    return r;
}

const TroopLinesPainter::Line* TroopLinesPainter::line(std::int64_t uniqid) const {
    const auto it = lines_.find(uniqid);
    return it == lines_.end() ? nullptr : &it->second;
}

void TroopLinesPainter::drawDotted(std::int64_t uniqid, MapPoint startp, MapPoint endp, double startTime,
                                   double endTime, const std::optional<std::string>& name, int color) {
    // A known id only gets new times; its points, name and colour stay as first drawn.
    if (auto it = lines_.find(uniqid); it != lines_.end()) {
        it->second.start = startTime;
        it->second.end = endTime;
        return;
    }
    Line l;
    l.start = startTime;
    l.end = endTime;
    l.x1 = trunc(startp.x);
    l.y1 = trunc(startp.y);
    l.x2 = trunc(endp.x);
    l.y2 = trunc(endp.y);
    l.color = color;
    l.deg = TroopLines::heading(l.x2 - l.x1, l.y2 - l.y1);
    const double theta = l.deg * kTroopLinesPainterPi / 180;
    // Sine goes to x and cosine to y, so 0 degrees points up the y axis and 90 along x; (perx,
    // pery) is the unit vector of flight.
    l.perx = std::sin(theta);
    l.pery = std::cos(theta);
    l.stepx = std::floor(l.perx * TroopLines::kDotInterval * 100) / 100;
    l.stepy = std::floor(l.pery * TroopLines::kDotInterval * 100) / 100;
    l.speedx = TroopLines::kSpeed * l.perx;
    l.speedy = TroopLines::kSpeed * l.pery;
    l.sector = TroopLines::planeSector(l.deg);
    auto& entry = lines_[uniqid] = std::move(l);
    // The order matters: the position step needs the plane to exist, and it is forced because a
    // new plane hasn't been placed yet and would otherwise creep along in small steps.
    makePlane(entry, name);
    setPlanePosition(entry, true);
    updateLine(entry);
}

void TroopLinesPainter::makePlane(Line& l, const std::optional<std::string>& name) {
    const auto& art = TroopLines::kPlaneArt[l.sector - 1];
    l.shadow = engine::Sprite::createWithSpriteFrameName(fmt::format("new_plane_group_shadow_{}.png", art.image));
    l.plane = engine::Sprite::createWithSpriteFrameName(fmt::format("new_plane_group_{}.png", art.image));
    for (auto* s : {l.plane.get(), l.shadow.get()}) {
        s->setScale(0.6f);
        s->setFlippedX(art.mirrored);
    }
    l.shadow->setOpacity(180);
    auto flame = engine::Sprite::createWithSpriteFrameName("huo01.png");
    flame->setAnchorPoint({0.5f, 0.8f});
    flame->setScale(0.5f);
    flame->setPosition(art.flameX, art.flameY);
    flame->setRotation(art.flameRotation);
    if (auto tail = engine::Animate::create("planeFireTail")) flame->runAction(engine::RepeatForever::create(tail));
    l.plane->addChild(flame, l.sector == 1 ? 1 : -1);
    if (name) {
        auto plate = engine::Sprite::createWithSpriteFrameName("gTilePosBg.png");
        plate->setPosition(l.plane->getContentSize().width / 2, -20);
        auto label = engine::Label::createWithSystemFont(*name, 40);
        label->setTextColor({CLR::RED.r, CLR::RED.g, CLR::RED.b, 255});
        label->setAnchorPoint({0.5f, 0.5f});
        label->setPosition(90, 20);
        plate->addChild(label);
        l.plane->addChild(plate, 2);
    }
    addChild(l.shadow, 1);
    addChild(l.plane, 1);
}

void TroopLinesPainter::setPlanePosition(Line& l, bool force) {
    // The plane flies 20 above the line and the shadow lies on it. With a share of 0.25 between x
    // 100 and 500 the plane is at 0.75 * 100 + 0.25 * 500 = 200.
    const double p = TroopLines::flownShare(currentTime_, l.start, l.end);
    double x = (1 - p) * l.x1 + p * l.x2;
    double y = (1 - p) * l.y1 + p * l.y2 + 20;
    if (!force) {
        const auto at = l.plane->getPosition();
        // A jump of more than 50 on either axis, as can follow changed times, is not shown: the
        // plane moves 20 along its heading per call instead, until the computed point is near
        // enough.
        if (std::abs(x - at.x) > 50 || std::abs(y - at.y) > 50) {
            x = at.x + 20 * l.perx;
            y = at.y + 20 * l.pery;
        }
    }
    l.plane->setPosition(static_cast<float>(x), static_cast<float>(y));
    l.plane->setVisible(true);
    l.shadow->setPosition(static_cast<float>(x), static_cast<float>(y - 20));
}

std::shared_ptr<engine::Sprite> TroopLinesPainter::getNewDots(int color) {
    auto& list = dots_[slot(color)];
    if (!list.empty()) {
        // A pooled dot still has its old position and rotation and no parent, so the caller sets
        // all three.
        auto dot = std::move(list.back());
        list.pop_back();
        return dot;
    }
    return engine::Sprite::createWithSpriteFrameName(dotImage(color));
}

void TroopLinesPainter::returnDot(Line& l, std::shared_ptr<engine::Sprite> dot) {
    dot->removeFromParent(false);
    dots_[slot(l.color)].push_back(std::move(dot));
}

void TroopLinesPainter::returnAllDots(Line& l) {
    while (!l.objs.empty()) {
        returnDot(l, std::move(l.objs.front()));
        l.objs.pop_front();
    }
}

void TroopLinesPainter::updateLine(Line& l) {
    const auto rect = getShowRect();
    double t0 = 0, t1 = 1;
    if (!clip(l.x1, l.y1, l.x2, l.y2, rect, t0, t1)) {
        returnAllDots(l);
        return;
    }
    const double dx = l.x2 - l.x1, dy = l.y2 - l.y1;
    l.sx = trunc(l.x1 + t0 * dx);
    l.sy = trunc(l.y1 + t0 * dy);
    l.tx = trunc(l.x1 + t1 * dx);
    l.ty = trunc(l.y1 + t1 * dy);
    auto place = [&](double x, double y) {
        auto dot = getNewDots(l.color);
        dot->setPosition(static_cast<float>(x), static_cast<float>(y));
        dot->setRotation(static_cast<float>(l.deg));
        lineFather_->addChild(dot, 0);
        return dot;
    };
    if (l.objs.empty()) {
        // The front of the deque is the dot nearest the target, the back the one nearest the
        // start; the filling below and the steps in update rely on this order.
        l.objs.push_back(place(l.tx, l.ty));
    } else {
        for (auto it = l.objs.begin(); it != l.objs.end();) {
            const auto at = (*it)->getPosition();
            if (inBox(l, at.x, at.y)) {
                ++it;
                continue;
            }
            returnDot(l, std::move(*it));
            it = l.objs.erase(it);
        }
    }
    if (l.objs.empty()) return;
    // Tested on the longer axis only: on a nearly level line the box may be a unit high, and the
    // rounded step could leave it sideways long before the end.
    const bool mainX = std::abs(dx) > std::abs(dy);
    auto within = [&](double x, double y) {
        return mainX ? (x >= std::min(l.sx, l.tx) && x <= std::max(l.sx, l.tx))
                     : (y >= std::min(l.sy, l.ty) && y <= std::max(l.sy, l.ty));
    };
    // A zero step would never leave the range, and the loops below would not end.
    if (l.stepx == 0 && l.stepy == 0) return;
    auto rear = l.objs.back()->getPosition();
    // Fills up towards the start: with sx 200, tx 700 and a step of 30 along x, the dots run from
    // 700 down to 220, as 190 is out.
    for (double x = rear.x - l.stepx, y = rear.y - l.stepy; within(x, y); x -= l.stepx, y -= l.stepy)
        l.objs.push_back(place(x, y));
    auto front = l.objs.front()->getPosition();
    for (double x = front.x + l.stepx, y = front.y + l.stepy; within(x, y); x += l.stepx, y += l.stepy)
        l.objs.push_front(place(x, y));
}

void TroopLinesPainter::removeLine(std::map<std::int64_t, Line>::iterator it) {
    returnAllDots(it->second);
    if (it->second.plane) it->second.plane->removeFromParent();
    if (it->second.shadow) it->second.shadow->removeFromParent();
    lines_.erase(it);
}

void TroopLinesPainter::update(float dt) {
    currentTime_ = TroopLines::advanceClock(currentTime_, dt, serverTime());
    const auto rect = getShowRect();
    // The visible parts are recomputed only after a scroll of more than 100, which is small
    // against the rectangle's reach of about 700 or more around its centre.
    if (std::abs(rect.centerX - curx_) > 100 || std::abs(rect.centerY - cury_) > 100) {
        curx_ = rect.centerX;
        cury_ = rect.centerY;
        for (auto& [id, l] : lines_) updateLine(l);
    }
    for (auto it = lines_.begin(); it != lines_.end();) {
        auto& l = it->second;
        if (currentTime_ >= l.end) {
            // The post-increment moves on before the erase invalidates the old iterator.
            removeLine(it++);
            continue;
        }
        if (!l.objs.empty()) {
            const auto front = l.objs.front()->getPosition();
            if (!inBox(l, front.x, front.y)) {
                returnDot(l, std::move(l.objs.front()));
                l.objs.pop_front();
            }
            // A new dot joins one step behind the rear one as soon as that place is on the visible
            // part; since it is added before the common move, the spacing holds.
            if (l.objs.size() >= 2) {
                const auto rear = l.objs.back()->getPosition();
                const double x = std::round(rear.x - l.stepx), y = std::round(rear.y - l.stepy);
                if (inBox(l, x, y)) {
                    auto dot = getNewDots(l.color);
                    dot->setPosition(static_cast<float>(x), static_cast<float>(y));
                    dot->setRotation(static_cast<float>(l.deg));
                    lineFather_->addChild(dot, 0);
                    l.objs.push_back(std::move(dot));
                }
            }
            const auto move = engine::Vec2(static_cast<float>(l.speedx * dt), static_cast<float>(l.speedy * dt));
            for (auto& dot : l.objs) dot->setPosition(dot->getPosition() + move);
        }
        setPlanePosition(l, false);
        ++it;
    }
}

void TroopLinesPainter::troopStatusChange(std::int64_t uniqid, int status, std::optional<int> oldStatus) {
    const auto it = lines_.find(uniqid);
    if (it == lines_.end()) return;
    // Without an old status only removal ends the line; leaving OnWay2Target does so too when the
    // old status is known.
    if (status == mdl::TroopStatus::Removed ||
        (oldStatus && *oldStatus == mdl::TroopStatus::OnWay2Target && status != mdl::TroopStatus::OnWay2Target))
        removeLine(it);
}

void TroopLinesPainter::onTroopLines(const proto::TroopLinesProto& message) {
    for (const auto& entry : message.lines()) {
        const auto it = lines_.find(entry.uniqid());
        if (it == lines_.end()) continue;
        // Scaled down by 1000 to the unit of the line's own times: 1500 becomes 1.5, the fraction
        // surviving because the cast comes before the division.
        it->second.start = static_cast<double>(entry.starttime()) / 1000;
        it->second.end = static_cast<double>(entry.endtime()) / 1000;
    }
}

void TroopLinesPainter::onStatusEvent(const engine::ValueList& values, const engine::Value& oldStatus) {
    if (values.size() < 2) return;
    std::optional<int> old;
    if (!oldStatus.isNull()) old = static_cast<int>(oldStatus.asInt());
    troopStatusChange(values[0].asInt(), static_cast<int>(values[1].asInt()), old);
}

void TroopLinesPainter::onLinesEvent(EventDispatcher&, const EventDispatcher::Args& args) {
    if (args.empty()) return;
    if (auto m = args[0].messageAs<proto::TroopLinesProto>()) onTroopLines(*m);
}

void TroopLinesPainter::onEnter() {
    engine::Node::onEnter();
    events_.on<svr::S2C_TROOP_STATUS_CHANGED>(&TroopLinesPainter::onStatusEvent, this);
    events_.on(svr::S2C_TROOP_LINES, &TroopLinesPainter::onLinesEvent, this);
    setTimer();
    scheduleUpdate();
}

void TroopLinesPainter::onExit() {
    // The handlers are bound to this object, so they go when it leaves the stage. Spare dots are
    // let go as well, while the lines and the dots on them stay for the next onEnter.
    events_.clear();
    for (auto& list : dots_) list.clear();
    unscheduleUpdate();
    engine::Node::onExit();
}

}  // namespace korvane
