// The world map view's one-finger touch: drag, tap, glide with edge bounce, the coordinate label and the
// arrow to the own base.
#include <cmath>
#include <cstdlib>

#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewHooks.h"
#include "src/features/world_map/WorldLayerView.h"
#include "src/core/model/Player.h"

namespace korvane {

void WorldLayerView::startTrackingTouch() {
    // A second call while the listener exists does nothing, so each touch is handled once.
    if (touchListener_) return;
    trackedTouchId_.reset();
    touchListener_ = engine::EventListenerTouchOneByOne::create();
    touchListener_->onTouchBegan = [this](engine::Touch& t, engine::Event&) { return onTouchBegan(t); };
    touchListener_->onTouchMoved = [this](engine::Touch& t, engine::Event&) { onTouchMoved(t); };
    touchListener_->onTouchEnded = [this](engine::Touch& t, engine::Event&) { onTouchEnded(t); };
    touchListener_->onTouchCancelled = [this](engine::Touch& t, engine::Event&) { onTouchCancelled(t); };
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(touchListener_, this);
}

// Also clears the pressed state, or update would go on adding to the slide time with no finger
// down. A drag in progress ends without a tap or a glide.
void WorldLayerView::stopTrackingTouch() {
    if (!touchListener_) return;
    engine::Director::instance().getEventDispatcher().removeEventListener(touchListener_.get());
    touchListener_.reset();
    trackedTouchId_.reset();
    bePressed_ = false;
}

void WorldLayerView::stopAutoScrollChildren() {
    glide_.running = false;
    glide_.speed = 0;
    glide_.elapsed = 0;
}

// Takes one finger at a time: while an id is tracked, another touch is refused and cannot pull the
// map away from the first.
bool WorldLayerView::onTouchBegan(engine::Touch& touch) {
    if (trackedTouchId_) return false;
    // The last lift may have left delayed hides running. Unless they are stopped, the label would
    // vanish in the middle of the new drag.
    tilePosBg->stopAllActions();
    tileLabel->stopAllActions();
    tilePosBg->setVisible(true);
    tileLabel->setVisible(true);
    // This point and the background position below are the fixed pair from which dragTo measures
    // the whole drag.
    moveBegin_ = touch.getLocation();
    bkBegin_ = mapBackground->getPosition();
    outAlertCount = 0;
    touchBeganPosition_ = touch.getLocation();
    stopAutoScrollChildren();
    // Restarts the clock that update advances while bePressed_ is set; the lift hands the total to
    // the glide.
    slidTime_ = 0;
    bePressed_ = true;
    trackedTouchId_ = touch.getId();
    if (foldCastleWarBoard) foldCastleWarBoard();
    return true;
}

// Works from the start of the drag rather than from the last move, so small errors do not add up.
// With the background at (-500, -300) and a finger that went from (100, 100) to (130, 90), p is
// (-470, -310).
void WorldLayerView::dragTo(engine::Vec2 point) {
    const auto p = bkBegin_ + (point - moveBegin_);
    // The tile that would lie under the middle of the view. With halfWidth 320 and p.x -470, the
    // point on the map is x 790.
    const auto tile = WorldMapBackground::screenToTile(halfWidth - p.x, halfHeight - p.y);
    if (!world_map::onMap(tile.x, tile.y)) {
        // The map stays where it is while the drag points off the map. The counter limits the
        // notices and restarts at the next valid position.
        if (outAlertCount < world_map::kMaxEdgeNotices) {
            LayerManager::createNotice({TT(txt::worldview::EdgeWorld), "word", shared_from_this()});
            ++outAlertCount;
        }
        return;
    }
    outAlertCount = 0;
    setWorldPosition(p);
    calculateTilePos();
    showPositionLabel();
    // New data is requested only when the centre is far enough, on either axis, from the last
    // requested tile; shorter drags send nothing.
    if (std::abs(curTileX - reqTileX) >= world_map::kDragRequestTiles ||
        std::abs(curTileY - reqTileY) >= world_map::kDragRequestTiles) {
        reqTileX = curTileX;
        reqTileY = curTileY;
        requestMapData(curTileX, curTileY);
    }
    if (shutChannelSelection) shutChannelSelection();
}

void WorldLayerView::onTouchMoved(engine::Touch& touch) {
    // With no tracked touch the optional is empty and equals no id, so stray moves are ignored.
    if (trackedTouchId_ != touch.getId()) return;
    dragTo(touch.getLocation());
}

void WorldLayerView::onTouchEnded(engine::Touch& touch) {
    if (trackedTouchId_ != touch.getId()) return;
    touchEndPosition_ = touch.getLocation();
    // Applies the final finger position first, so that the tap test and the glide start from where
    // the map really ends up.
    dragTo(touchEndPosition_);
    if (world_map::isTap(moveBegin_, touchEndPosition_)) {
        // The ground is drawn tilted, so the screen point is converted to the ground plane before
        // the background's offset is taken away. Without this the tap would pick the wrong tile.
        const auto ground = screenTouchPoint2GroundLayerTouchPoint(touchEndPosition_) - mapBackground->getPosition();
        const auto tile = WorldMapBackground::screenToTile(ground.x, ground.y);
        // The centre may be on the map while the tapped point lies beyond its edge, hence this
        // separate test.
        if (world_map::onMap(tile.x, tile.y)) onTileClicked(tile.x, tile.y);
    }
    outAlertCount = 0;
    // The background hides after half a second and the label after a full second; the next touch
    // cancels both.
    tilePosBg->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::Hide::create()));
    tileLabel->runAction(engine::Sequence::create(engine::DelayTime::create(1.f), engine::Hide::create()));
    // No value means that this lift starts no glide. Otherwise update moves the map on through
    // autoScrollStep.
    if (auto g = world_map::Glide::start(touchBeganPosition_, touchEndPosition_, slidTime_)) {
        glide_ = *g;
        slidTime_ = 0;
    }
    bePressed_ = false;
    trackedTouchId_.reset();
}

// A cancelled touch ends the drag without a tap or a glide, so that later touches are taken.
void WorldLayerView::onTouchCancelled(engine::Touch& touch) {
    if (trackedTouchId_ != touch.getId()) return;
    bePressed_ = false;
    trackedTouchId_.reset();
}

engine::Vec2 WorldLayerView::screenTouchPoint2GroundLayerTouchPoint(engine::Vec2 touch) const {
    return perspective_.screenToGround(touch);
}

// Moves the map by one frame of the glide. An empty distance means the glide is over; it is then
// reset and the data request is checked one last time.
void WorldLayerView::autoScrollStep(float dt) {
    // Same rule as in dragTo but with the glide's own threshold. It runs on each way out, so the
    // area is also requested after a stop or a bounce.
    auto requestCheck = [this] {
        if (std::abs(curTileX - reqTileX) >= world_map::kGlideRequestTiles ||
            std::abs(curTileY - reqTileY) >= world_map::kGlideRequestTiles) {
            reqTileX = curTileX;
            reqTileY = curTileY;
            requestMapData(curTileX, curTileY);
        }
    };
    const auto distance = glide_.step(dt);
    if (!distance) {
        stopAutoScrollChildren();
        requestCheck();
        return;
    }
    const auto offset = glide_.dir * *distance;
    const auto pos = mapBackground->getPosition();
    // The target is tested before the map moves. The offset is subtracted because the map slides
    // against the view: with halfWidth 320, pos.x -500 and an offset of 20, the centre goes from
    // 820 to 800.
    const auto tile = WorldMapBackground::screenToTile(halfWidth - (pos.x + offset.x), halfHeight - (pos.y + offset.y));
    if (!world_map::onMap(tile.x, tile.y)) {
        if (outAlertCount < world_map::kMaxEdgeNotices) {
            LayerManager::createNotice({TT(txt::worldview::EdgeWorld), "word", shared_from_this()});
            ++outAlertCount;
        }
        // The map keeps its place in this frame, and the next step goes on with the glide as the
        // bounce left it.
        glide_.bounce();
        requestCheck();
        return;
    }
    outAlertCount = 0;
    setWorldPosition(pos + offset);
    calculateTilePos();
    showPositionLabel();
    requestCheck();
}

void WorldLayerView::setDistanceTip(engine::NodePtr tip) {
    distanceTip = std::move(tip);
    if (!distanceTip) return;
    auto listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Held weakly so that the listener does not keep the tip alive; once the tip is gone, its
    // touches are refused.
    std::weak_ptr<engine::Node> weakTip = distanceTip;
    listener->onTouchBegan = [weakTip](engine::Touch& t, engine::Event&) {
        auto tipNode = weakTip.lock();
        return tipNode && tipNode->isVisible() && tipNode->hitTest(t.getLocation());
    };
    listener->onTouchEnded = [this](engine::Touch&, engine::Event&) {
        playSoundByName("click");
        // The base is read at the moment of the tap, so the arrow leads to the right place after a
        // base move too.
        if (const auto& c = Player::instance().charInfo) gotoTile(c->basex(), c->basey());
    };
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                             distanceTip.get());
}

// Called from setWorldPosition, so the arrow follows each move of the map.
void WorldLayerView::showDistanceTip() {
    if (!distanceTip) return;
    const auto& c = Player::instance().charInfo;
    if (!c) return;
    const auto base = WorldMapBackground::tileToScreen(c->basex(), c->basey());
    // The distance is counted in tiles: a base at (10, 20) and a current tile of (13, 24) give -3
    // and -4, so 5.
    const double dx = static_cast<double>(c->basex()) - curTileX, dy = static_cast<double>(c->basey()) - curTileY;
    const auto place = world_map::arrowPlace(perspective_, mapBackground->getPosition(),
                                             {static_cast<float>(base.x), static_cast<float>(base.y)},
                                             std::sqrt(dx * dx + dy * dy));
    if (!place) {
        distanceTip->setVisible(false);
        return;
    }
    // Position and rotation must be set before the bounding box is read below, as the box depends
    // on both.
    distanceTip->setPosition(place->at);
    distanceTip->setVisible(true);
    distanceTip->setRotation(place->rotation);
    if (auto lab = distanceTip->getChildByName("lab")) {
        const auto words = TF(txt::worldview::Km, {place->distance}).text();
        // The label may be either of two text classes; the cast that fails gives null and is
        // skipped.
        if (auto text = std::dynamic_pointer_cast<engine::ui::Text>(lab)) text->setString(words);
        if (auto text = std::dynamic_pointer_cast<engine::Label>(lab)) text->setString(words);
        // Turning the label back by the arrow's angle keeps the words upright.
        lab->setRotation(-place->rotation);
    }
    if (!controlsToKeepClear || !distanceTip->getParent()) return;
    const auto* parent = distanceTip->getParent();
    const auto box = distanceTip->getBoundingBox();
    // The box is in the parent's space, so both corners are converted to world space before they
    // are compared with the controls.
    const auto low = parent->convertToWorldSpace(box.origin);
    const auto high = parent->convertToWorldSpace({box.maxX(), box.maxY()});
    const auto screen = engine::Director::instance().getVisibleSize();
    const auto shift = world_map::shiftClearOf(engine::Rect(low, {high.x - low.x, high.y - low.y}),
                                               {screen.width / 2, screen.height / 2}, controlsToKeepClear());
    distanceTip->setPosition(place->at + shift);
}

}  // namespace korvane
