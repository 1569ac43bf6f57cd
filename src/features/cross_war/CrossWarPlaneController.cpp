/*
 * Flies one sprite per march and turns taps on the sprites into troop ids. newPlane settles the
 * route, times and picture once, and each frame update() works out the position afresh from the
 * clock, so slow frames or a corrected clock add up no error. The planes live in a map by id,
 * which placing, removal and hit testing all share. A press remembers the id under the finger, and
 * only a release over that same plane calls the registered callback.
 */
#include "src/features/cross_war/CrossWarPlaneController.h"

#include <fmt/format.h>

#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Touch.h"
#include "src/core/app/UtilFormats.h"
#include "src/features/world_map/TroopLinesPainterRules.h"
#include "src/core/model/Player.h"

namespace korvane {

std::shared_ptr<CrossWarPlaneController> CrossWarPlaneController::create() {
    return std::make_shared<CrossWarPlaneController>();
}

CrossWarPlaneController::CrossWarPlaneController() : clock_(&CrossWarPlaneController::serverNowMs) {
    setName("crossWarPlaneController");
    // Asks the engine to call update() each frame; without it the planes would stay where newPlane
    // put them.
    scheduleUpdate();
}

CrossWarPlaneController::~CrossWarPlaneController() = default;

double CrossWarPlaneController::serverNowMs() {
    // The offset is kept in seconds, so 3 adds 3000 ms; until one is known the device clock is
    // used as it is.
    return UtilTools::getRealTime() + static_cast<double>(Player::instance().serverTimeDelta.value_or(0)) * 1000.0;
}

engine::Vec2 CrossWarPlaneController::placeAt(engine::Vec2 from, engine::Vec2 to, double startMs, double endMs,
                                              double nowMs) {
    const auto f = static_cast<float>(TroopLines::flownShare(nowMs, startMs, endMs));
    // A share of 0.25 on the way from (0, 0) to (200, 100) gives (50, 25).
    return from + (to - from) * f;
}

int CrossWarPlaneController::sectorOf(engine::Vec2 from, engine::Vec2 to) {
    return TroopLines::planeSector(TroopLines::heading(to.x - from.x, to.y - from.y));
}

// Sectors count from 1 and the table from 0. The mask keeps the index within 0 to 7, so sector 9
// reads as 1 and sector 0 as 8.
int CrossWarPlaneController::pictureOf(int sector) { return TroopLines::kPlaneArt[(sector - 1) & 7].image; }

bool CrossWarPlaneController::mirroredIn(int sector) { return TroopLines::kPlaneArt[(sector - 1) & 7].mirrored; }

CrossWarPlaneController::Plane& CrossWarPlaneController::newPlane(engine::Vec2 from, engine::Vec2 to,
                                                                  std::int64_t startTime, std::int64_t endTime,
                                                                  const std::string& id) {
    // A plane already under this id must leave the scene first; overwriting its map entry alone
    // would leave the old sprite attached as a child.
    removePlane(id);
    Plane p;
    p.from = from;
    p.to = to;
    p.vector = to - from;
    p.startTime = startTime;
    p.endTime = endTime;
    p.duration = endTime - startTime;
    p.sector = sectorOf(from, to);
    const int picture = pictureOf(p.sector);
    const bool mirrored = mirroredIn(p.sector);
    p.node = engine::Sprite::createWithSpriteFrameName(fmt::format("new_plane_group_{}.png", picture));
    p.node->setScale(kPlaneScale);
    p.node->setFlippedX(mirrored);
    auto shadow = engine::Sprite::createWithSpriteFrameName(fmt::format("new_plane_group_shadow_{}.png", picture));
    // As a child the shadow takes over the plane's scale and movement, and the order of -1 draws
    // it beneath. It gets the same mirroring so that its outline matches.
    shadow->setName("shadow");
    shadow->setFlippedX(mirrored);
    const engine::Size size = p.node->getContentSize();
    shadow->setPosition(size.width / 2, size.height / 2);
    p.node->addChild(shadow, -1);
    // Placed before it joins the scene, so it never appears at the origin.
    place(p);
    addChild(p.node);
    // The reference stays valid while other planes come and go, until this one is removed or
    // replaced.
    return planes_[id] = std::move(p);
}

void CrossWarPlaneController::removePlane(const std::string& id) {
    const auto it = planes_.find(id);
    if (it == planes_.end()) return;
    it->second.node->removeFromParent();
    // Forgets a press on the plane that goes, so a new plane under the same id cannot receive the
    // release of the old one.
    if (pressed_ == id) pressed_.clear();
    planes_.erase(it);
}

void CrossWarPlaneController::removeAll() {
    for (auto& [id, p] : planes_) p.node->removeFromParent();
    planes_.clear();
    pressed_.clear();
}

// Null for an unknown id; otherwise the pointer holds until that plane is removed.
CrossWarPlaneController::Plane* CrossWarPlaneController::getPlane(const std::string& id) {
    const auto it = planes_.find(id);
    return it == planes_.end() ? nullptr : &it->second;
}

void CrossWarPlaneController::place(Plane& p) const {
    // An empty function passed to setClock falls back to the server clock.
    const double now = clock_ ? clock_() : serverNowMs();
    p.node->setPosition(placeAt(p.from, p.to, static_cast<double>(p.startTime), static_cast<double>(p.endTime), now));
}

void CrossWarPlaneController::update(float) {
    for (auto& [id, p] : planes_) place(p);
}

std::string CrossWarPlaneController::planeAt(engine::Vec2 worldPoint) const {
    // The top-most plane first: the last one added is drawn last.
    for (auto it = planes_.rbegin(); it != planes_.rend(); ++it) {
        const auto& node = it->second.node;
        // The point is turned into the sprite's own units, which undoes the scale of 0.5, so it is
        // compared with the unscaled content size. The edges count as hits.
        const engine::Vec2 local = node->convertToNodeSpace(worldPoint);
        const engine::Size s = node->getContentSize();
        if (local.x >= 0 && local.y >= 0 && local.x <= s.width && local.y <= s.height) return it->first;
    }
    // Empty text means no plane, so a plane kept under an empty id could not be tapped.
    return {};
}

void CrossWarPlaneController::onEnter() {
    Node::onEnter();
    // Entering the scene again keeps the listener of the first time and adds no second one.
    if (listener_) return;
    listener_ = engine::EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](engine::Touch& t, engine::Event&) {
        if (!isVisibleInTree()) return false;
        pressed_ = planeAt(t.getLocation());
        // Claims the touch only when it starts on a plane, so it is swallowed there while all
        // others pass on to the map.
        return !pressed_.empty();
    };
    listener_->onTouchEnded = [this](engine::Touch& t, engine::Event&) {
        // The press is copied and cleared before the callback runs, as the callback may itself
        // remove planes.
        const std::string id = pressed_;
        pressed_.clear();
        if (id.empty() || planeAt(t.getLocation()) != id) return;
        const auto it = planes_.find(id);
        if (it != planes_.end() && touched_) touched_(it->second.troopId);
    };
    listener_->onTouchCancelled = [this](engine::Touch&, engine::Event&) { pressed_.clear(); };
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_, this);
}

}  // namespace korvane
