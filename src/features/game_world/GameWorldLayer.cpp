/*
 * Builds the container for the game's main views and switches between them. The world map, base
 * and outside views are made in the constructor and afterwards only shown or hidden, while the
 * legion, cross-war and guide views are made when first asked for. The constructor also connects
 * the views, the display above them and some shared hooks through callbacks. These hold weak
 * references, so a call that arrives after its target is gone does no harm and keeps nothing
 * alive. Showing one view does not hide another: the caller pairs showView with hideView.
 */
#include "src/features/game_world/GameWorldLayer.h"

#include <functional>

#include "engine/scene/Director.h"
#include "engine/scene/FramePacing.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Widgets.h"
#include "src/features/game_world/HeadsUpDisplay.h"
#include "src/features/game_world/HomeScene.h"
#include "src/features/game_world/WorldGuideMap.h"
#include "src/features/home_boards/EventsBoard.h"
#include "src/core/app/AppHooks.h"
#include "src/core/app/Global.h"
#include "src/core/world/WorldLayer.h"
#include "src/core/model/Player.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewHooks.h"
#include "src/features/cross_war/CrossWarLayer.h"
#include "src/net/requests/CrossWarRequests.h"

namespace korvane {

namespace {
// An empty node as large as the parent, so the parent needs its content size before this is
// called. Code that casts the view to its real class gets null for it and skips the class's own
// steps.
engine::NodePtr plainView(const engine::Node& parent, const std::string& name) {
    auto v = engine::Node::create();
    v->setName(name);
    v->setContentSize(parent.getContentSize());
    return v;
}

// A view from the registry's screen classes, outside its stack; a plain view when none is registered.
engine::NodePtr registryView(const engine::Node& parent, const std::string& className, const std::string& name) {
    engine::NodePtr v = LayerManager::makeScreen(className);
    if (!v) return plainView(parent, name);
    v->setName(name);
    return v;
}

// The screen boxes of the heads-up display's visible controls: every touchable widget that covers less than half
// of the screen (the full-screen panels that only hold the others are looked into, not taken).
void collectControls(const engine::Node& node, float screenArea, std::vector<engine::Rect>& out) {
    // Depth first. On a 640 x 960 screen the limit is 307200: a touchable 640 x 480 panel covers
    // exactly that, which is not less, so its children are searched instead. A hidden child is
    // skipped with its whole subtree.
    for (const auto& child : node.getChildren()) {
        if (!child->isVisible()) continue;
        const auto* w = dynamic_cast<const engine::ui::Widget*>(child.get());
        if (w && w->isTouchEnabled()) {
            const auto box = child->getBoundingBox();
            // The bounding box is in the space of the child's parent, so `node` converts it, not
            // the child. Converting both corners, rather than the origin alone, brings the scale
            // of the ancestors into the size.
            const auto low = node.convertToWorldSpace(box.origin);
            const auto high = node.convertToWorldSpace({box.maxX(), box.maxY()});
            const engine::Rect screenBox(low, {high.x - low.x, high.y - low.y});
            if (screenBox.size.width * screenBox.size.height < screenArea / 2) {
                out.push_back(screenBox);
                // A widget that was taken stands for its whole subtree, so its own children add no
                // boxes.
                continue;
            }
        }
        collectControls(*child, screenArea, out);
    }
}
// The world map view's jump to a tile, for as long as the view lives.
std::function<void(int, int)> worldMapGoTo(const std::shared_ptr<WorldLayerView>& world) {
    std::weak_ptr<WorldLayerView> weakWorld = world;
    return [weakWorld](int x, int y) {
        if (auto w = weakWorld.lock()) w->gotoTile(x, y);
    };
}
}  // namespace

WorldGuideMap& WorldGuideMap::instance() {
    // Made at the first call and kept until the program ends, so the functions stored in it can
    // outlast the container that set them.
    static WorldGuideMap map;
    return map;
}

// The order matters: the display's callbacks and the world map's hooks capture views that
// makeViews creates, and keepDisplayControlsClear needs the display from makeDisplay. The display
// and the distance tip are added at order 1, above the views at 0.
GameWorldLayer::GameWorldLayer(const engine::Value&) {
    setContentSize(engine::Director::instance().getVisibleSize());
    makeViews();
    makeDisplay();
    wireWorldMap();
    addChild(homeLayer, 1);
    for (auto& v : {engine::NodePtr(worldLayer), engine::NodePtr(baseLayer), engine::NodePtr(outSideLayer)})
        v->setVisible(false);
    LayerManager::clearShowSceneType();
    makeDistanceTip();
    keepDisplayControlsClear();
}

void GameWorldLayer::makeViews() {
    // The world map view: made once, hidden; it is the dominion index the bonus rules and the tip buttons read.
    worldLayer = WorldLayerView::create();
    worldLayer->updateWorldOccupiedInfo();
    currentWorldLayer() = worldLayer;
    addChild(worldLayer, 0);
    baseLayer = game_world::BaseLayer::create();
    baseLayer->setName("baseLayer");
    addChild(baseLayer, 0);
    outSideLayer = std::make_shared<game_world::OutSideLayer>();
    outSideLayer->setName("outSideLayer");
    addChild(outSideLayer, 0);
    // The base and the fields around it only live ambiently at rest (smoke, cars, planes, building bars).
    engine::markAmbient(baseLayer);
    engine::markAmbient(outSideLayer);
}

void GameWorldLayer::makeDisplay() {
    // The heads-up display from the registry (src/main/screens.cpp), beside the main scene's tip buttons.
    homeLayer = registryView(*this, "HomeLayer", "homeLayer");
    // The cast gives null when the registry had no display and a plain view took its place; the
    // callbacks are then left unset.
    if (auto hud = std::dynamic_pointer_cast<HeadsUpDisplay>(homeLayer))
        hud->showEnterTips = [](const engine::NodePtr& v) {
            if (auto b = std::dynamic_pointer_cast<game_world::BaseLayer>(v)) b->showEnterTips();
            if (auto o = std::dynamic_pointer_cast<game_world::OutSideLayer>(v)) o->showEnterTips();
        };
    if (auto hud = std::dynamic_pointer_cast<HeadsUpDisplay>(homeLayer)) {
        std::weak_ptr<WorldLayerView> weakWorld = worldLayer;
        // While the map lives, it does the switch and its answer is returned. Without it the
        // global flag is flipped here and the new value returned, so false becomes true and true
        // comes back.
        hud->changeDominionAreaVisible = [weakWorld] {
            if (auto w = weakWorld.lock()) return w->switchDominionAreaVisible();
            return Global.dominionAreaVisible = !Global.dominionAreaVisible;
        };
        hud->gotoTile = worldMapGoTo(worldLayer);
        // The views keep these callbacks, so a strong pointer in them would hold the display alive
        // for as long as one of the views lives.
        std::weak_ptr<HeadsUpDisplay> weakHud = hud;
        const auto shutChannels = [weakHud] {
            if (auto h = weakHud.lock()) h->shutChannelSelection();
        };
        worldLayer->shutChannelSelection = shutChannels;
        if (outSideLayer) outSideLayer->shutChannelSelection = shutChannels;
        if (baseLayer) baseLayer->shutChannelSelection = shutChannels;
        worldLayer->foldCastleWarBoard = [weakHud] {
            if (auto h = weakHud.lock()) h->foldCastleWarBoard();
        };
    }
}

// Whoever leads the player to a tile or asks a tile's detail reaches the world map view through these.
void GameWorldLayer::wireWorldMap() {
    // The hooks set below are shared objects outside this container, so constructing another
    // container replaces them with functions for its own map.
    std::weak_ptr<WorldLayerView> weakWorld = worldLayer;
    const auto goTo = worldMapGoTo(worldLayer);
    EventsBoard::hooks().gotoTile = goTo;
    WorldGuideMap::instance().gotoTile = goTo;
    // An empty value stands for three cases alike: the map view is gone, it has no such cell, or
    // the cell carries no detail.
    WorldGuideMap::instance().cellDetail = [weakWorld](int x, int y) -> engine::Value {
        auto w = weakWorld.lock();
        const WorldCell* c = w ? w->cell(x, y) : nullptr;
        if (!c || !c->detail) return {};
        return engine::Value(engine::MessagePtr(c->detail));
    };
    AppHooks.worldMapEnterForeground = [weakWorld] {
        if (auto w = weakWorld.lock()) w->onEnterForeground();
    };
    // The conversion is a static function that doesn't use the view; the check only makes the hook
    // answer nullopt once the map view is gone. The same holds for screenToTile.
    AppHooks.tileToScreen = [weakWorld](double x, double y) -> std::optional<std::pair<double, double>> {
        if (weakWorld.expired()) return std::nullopt;
        const auto p = WorldMapBackground::tileToScreen(x, y);
        return std::pair{p.x, p.y};
    };
    AppHooks.screenToTile = [weakWorld](double x, double y) -> std::optional<std::pair<double, double>> {
        if (weakWorld.expired()) return std::nullopt;
        const auto t = WorldMapBackground::screenToTile(x, y);
        return std::pair{static_cast<double>(t.x), static_cast<double>(t.y)};
    };
}

void GameWorldLayer::makeDistanceTip() {
    auto tip = engine::Sprite::createWithSpriteFrameName("distanceTip.png");
    tip->setName("distanceTip");
    tip->setAnchorPoint({1, 1});
    tip->setScale(0.6f);
    tip->setVisible(false);
    auto lab = engine::ui::Text::create("", "", 24);
    lab->setName("lab");
    lab->setPosition(60, 60);
    tip->addChild(lab);
    distanceTip = tip;
    addChild(distanceTip, 1);
    worldLayer->setDistanceTip(distanceTip);
}

void GameWorldLayer::keepDisplayControlsClear() {
    std::weak_ptr<engine::Node> hud = homeLayer;
    // The boxes are gathered anew at each call, so they follow what the display shows at that
    // moment. A hidden display gives an empty list, as while the guide map is up.
    worldLayer->controlsToKeepClear = [hud] {
        std::vector<engine::Rect> out;
        const auto screen = engine::Director::instance().getVisibleSize();
        if (auto h = hud.lock(); h && h->isVisible()) collectControls(*h, screen.width * screen.height, out);
        return out;
    };
}

void GameWorldLayer::changeUI(const std::string& button) {
    // The name is recorded even when the display is a plain view that cannot act on it.
    uiSwitches.push_back(button);
    if (auto hud = std::dynamic_pointer_cast<HeadsUpDisplay>(homeLayer)) hud->changeUI(button);
}

// The result is looked up after the switch, since the legion and cross-war views may only come
// into being there. It is null for a type that view() does not list.
engine::NodePtr GameWorldLayer::showView(SceneType type) {
    switch (type) {
        case SceneType::kLegion: showLegionLayer(); break;
        case SceneType::kCrossWar: showCrossWarLayer(); break;
        default:
            if (auto v = view(type)) v->setVisible(true);
            if (type == SceneType::kWorld) {
                worldLayer->startTrackingTouch();
                worldLayer->showDistanceTip();
            }
            break;
    }
    return view(type);
}

void GameWorldLayer::hideView(SceneType type) {
    switch (type) {
        case SceneType::kLegion: hideLegionLayer(); break;
        case SceneType::kCrossWar: hideCrossWarLayer(); break;
        default:
            if (auto v = view(type)) v->setVisible(false);
            if (type == SceneType::kWorld) {
                worldLayer->stopTrackingTouch();
                worldLayer->stopAutoScrollChildren();
                // The tip is a child of this container, not of the map, so hiding the map would
                // leave it on the screen.
                distanceTip->setVisible(false);
            }
            break;
    }
}

void GameWorldLayer::gotoTile(int x, int y) { worldLayer->gotoTile(x, y); }

void GameWorldLayer::stopMarchLinePainter() { worldLayer->linePainter->unscheduleUpdate(); }

engine::Vec2 GameWorldLayer::worldMapPosition() const { return worldLayer->mapBackground->getPosition(); }

// The legion and cross-war entries are null until their view is first shown, and again after it is
// removed, so callers must check the result.
engine::NodePtr GameWorldLayer::view(SceneType type) const {
    switch (type) {
        case SceneType::kBase: return baseLayer;
        case SceneType::kOutSide: return outSideLayer;
        case SceneType::kWorld: return worldLayer;
        case SceneType::kLegion: return legionLayer;
        case SceneType::kCrossWar: return crossWarLayer;
    }
    return nullptr;
}

// The map is told even while it is hidden.
void GameWorldLayer::onEnterForeground(double) { worldLayer->onEnterForeground(); }

void GameWorldLayer::onShowAgain() {
    if (baseLayer && baseLayer->isVisible()) LayerManager::popChainResume();
}

// The legion and cross-war views come from the registry's classes, outside its stack.
void GameWorldLayer::showLegionLayer() {
    // Hiding the legion view removes it, so one that still exists is already on show and needs no
    // setVisible, unlike the cross-war view, which may be kept hidden.
    if (legionLayer) return;
    legionLayer = registryView(*this, "LegoinLayer", "legoinLayer");
    addChild(legionLayer, 0);
}

void GameWorldLayer::hideLegionLayer() {
    if (!legionLayer) return;
    legionLayer->removeFromParent();
    legionLayer.reset();
}

void GameWorldLayer::showCrossWarLayer() {
    if (!crossWarLayer) {
        crossWarLayer = registryView(*this, "CrossWarLayer", "crossWarLayer");
        addChild(crossWarLayer, 0);
    }
    crossWarLayer->setVisible(true);
}

// With `remove` the view is dropped and the next show builds a new one; otherwise it stays as a
// hidden child for showCrossWarLayer to reuse.
void GameWorldLayer::hideCrossWarLayer(bool remove) {
    // A hidden view counts as already left, so a second call in a row sends no second close
    // request.
    if (!crossWarLayer || !crossWarLayer->isVisible()) return;
    // Leaving the room: the view forgets it and its marches before the server stops sending them.
    if (auto map = std::dynamic_pointer_cast<CrossWarLayer>(crossWarLayer)) map->onPlayerExitCrossWarRoom();
    if (remove) {
        crossWarLayer->removeFromParent();
        crossWarLayer.reset();
    } else {
        crossWarLayer->setVisible(false);
    }
    ProtoBuilder::sendC2SCloseCrossWarRoom();
}

// The staged map is made on the first call and shown again on later ones until
// removeGuideWorldLayer drops it. The display gives way to it meanwhile.
engine::NodePtr GameWorldLayer::showGuideWorldLayer() {
    if (guideWorldLayer) {
        guideWorldLayer->setVisible(true);
    } else {
        guideWorldLayer = ViewHooks::instance().stagedWorldMap();
        addChild(guideWorldLayer, 0);
    }
    homeLayer->setVisible(false);
    distanceTip->setVisible(false);
    return guideWorldLayer;
}

void GameWorldLayer::removeGuideWorldLayer() {
    if (guideWorldLayer) {
        guideWorldLayer->removeFromParent();
        guideWorldLayer.reset();
    }
    // Outside the check above, so the display comes back even when there was no guide map to
    // remove.
    homeLayer->setVisible(true);
    distanceTip->setVisible(true);
}

}  // namespace korvane
