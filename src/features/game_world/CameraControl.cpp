/*
 * Connects touches to the zoom rules of ZoomCamera and applies the result to a scroll view. The
 * pinch listener measures the fingers and hands a zoom to the caller's function, which can use
 * applyZoom for the step. The name-tag layer works beside it: it notices the second finger and
 * switches scrolling and buttons off, and the pinch listener switches them on again at the end.
 * The scroll view's touch flag is the state the two share.
 */
#include "src/features/game_world/CameraControl.h"

#include <cmath>

#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/features/game_world/HeadsUpDisplay.h"
#include "src/ui/LayerManager.h"

namespace korvane::game_world {

bool applyZoom(ZoomCamera& camera, engine::ui::ScrollView& scroll, const std::vector<engine::Node*>& layers, float s) {
    // The camera decides first, so a refused step leaves the scroll view and the layers untouched.
    auto offset = camera.zoomTo(s, scroll.getInnerContainerPosition(), scroll.getContentSize());
    if (!offset) return false;
    const auto& o = camera.origInnerSize;
    // The offset was clamped for the scaled size, so the content takes that size before the offset
    // is set.
    scroll.getInnerContainer()->setContentSize({o.width * s, o.height * s});
    for (auto* layer : layers) layer->setScale(s);
    scroll.setInnerContainerPosition(*offset);
    return true;
}

std::shared_ptr<engine::EventListenerTouchAllAtOnce> addPinch(engine::Node& view, engine::Node& content,
                                                              ZoomCamera& camera, std::function<void(float)> zoom,
                                                              std::function<void()> restore) {
    auto l = engine::EventListenerTouchAllAtOnce::create();
    // Any new finger resets the distance, so a changed pair of fingers starts afresh instead of
    // making the zoom jump. The listener holds references to the view, the content and the camera,
    // which must outlive it.
    l->onTouchesBegan = [&camera](const std::vector<engine::Touch*>&, engine::Event&) { camera.touchDistance = 0; };
    l->onTouchesMoved = [&view, &content, &camera, zoom](const std::vector<engine::Touch*>&, engine::Event&) {
        // The touches come from the dispatcher rather than the event, so both fingers are measured
        // even when only one has moved.
        const auto all = engine::Director::instance().getEventDispatcher().activeTouches();
        if (!view.isVisibleInTree() || all.size() < 2) return;
        const auto a = all[0]->getLocation(), b = all[1]->getLocation();
        // Set before the zoom call, because zoomTo reads this centre to shift the offset.
        camera.centerZoomPoint = content.convertScreenToNodeSpace({(a.x + b.x) / 2, (a.y + b.y) / 2});
        if (auto s = camera.pinchMove(std::hypot(a.x - b.x, a.y - b.y))) zoom(*s);
    };
    // This runs after any touch ends, including a single tap, so `restore` must cope with being
    // called when no pinch took place.
    l->onTouchesEnded = [restore](const std::vector<engine::Touch*>&, engine::Event&) { restore(); };
    l->onTouchesCancelled = l->onTouchesEnded;
    engine::Director::instance().getEventDispatcher().addEventListenerWithFixedPriority(l, -1);
    return l;
}

std::shared_ptr<engine::EventListenerTouchAllAtOnce> addPinch(engine::Node& view, engine::ui::ScrollView& scroll,
                                                              engine::Node& content, ZoomCamera& camera,
                                                              std::function<void(float)> zoom,
                                                              std::function<void(bool)> setButtons) {
    return addPinch(view, content, camera, std::move(zoom), [&scroll, setButtons] {
        // Scrolling still on means no pinch took it away, so the buttons are left as they are.
        // After a pinch, the first finger lifted restores both and the second finds nothing to do.
        if (scroll.isTouchEnabled()) return;
        setButtons(true);
        scroll.setTouchEnabled(true);
    });
}

void addNameTouchLayer(engine::Node& view, std::function<void(bool)> showNames, engine::ui::ScrollView& scroll,
                       std::function<void(bool)> setButtons) {
    addNameTouchLayer(view, std::move(showNames), [&scroll, setButtons] {
        // Switching scrolling off is also the mark by which the pinch's end knows there is
        // something to give back.
        scroll.setTouchEnabled(false);
        setButtons(false);
    });
}

void removePinch(std::shared_ptr<engine::EventListenerTouchAllAtOnce>& listener) {
    // The dispatcher is reached only while the director is alive, since at shutdown a view may be
    // torn down after it. The caller's pointer is cleared either way.
    if (listener && engine::Director::alive())
        engine::Director::instance().getEventDispatcher().removeEventListener(listener.get());
    listener.reset();
}

bool namesSetting() {
    // The tags show by default until the player has stored a choice.
    return engine::UserDefault::instance().getBoolForKey(std::string(UtilTools::DefaultKey::BUILDINGSNAME), true);
}

// A drag over the ground closes the chat channel list the heads-up display may have open.
static void shutHudChannelSelection() {
    auto world = std::dynamic_pointer_cast<GameWorldLayer>(LayerManager::live("GameWorldLayer"));
    if (!world) return;
    // The cast fails when the home layer is only a plain stand-by view, and then nothing is
    // closed.
    if (auto* hud = dynamic_cast<HeadsUpDisplay*>(world->homeLayer.get())) hud->shutChannelSelection();
}

void addNameTouchLayer(engine::Node& view, std::function<void(bool)> showNames, std::function<void()> startPinch) {
    auto layer = engine::Node::create();
    layer->setContentSize(view.getContentSize());
    view.addChild(layer, 10, "touchLayer");
    auto names = engine::EventListenerTouchOneByOne::create();
    names->setSwallowTouches(false);
    names->onTouchBegan = [&view, showNames, startPinch](engine::Touch& t, engine::Event&) {
        if (!view.isVisibleInTree()) return false;
        // Touch ids start at 0, so the first finger on its own never starts a pinch.
        if (t.getId() > 0 && engine::Director::instance().getEventDispatcher().activeTouches().size() > 1) startPinch();
        showNames(true);
        // Returning true claims the touch; without it the move and end handlers below would not
        // run for it.
        return true;
    };
    names->onTouchMoved = [](engine::Touch&, engine::Event&) { shutHudChannelSelection(); };
    // The setting is read when the finger lifts, so a change made meanwhile takes effect.
    names->onTouchEnded = [showNames](engine::Touch&, engine::Event&) { showNames(namesSetting()); };
    names->onTouchCancelled = names->onTouchEnded;
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(names, layer.get());
}

}  // namespace korvane::game_world
