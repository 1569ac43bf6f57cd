/*
 * Helpers that views share: fitting layouts to the screen, switching tabs, short animations, and a
 * registry of binders for custom widgets. Binders are registered by kind and later applied to
 * nodes by name, which ViewBase does for the nodes of a layout while it loads. Registration must
 * therefore come before the layouts that rely on it.
 */
#include "src/ui/ViewsHelper.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Widgets.h"

namespace korvane {
namespace {

std::map<std::string, ViewsHelper::Binder>& binders() {
    static std::map<std::string, ViewsHelper::Binder> b;
    return b;
}

// The size is set first because the layout pass works from it.
void fitToScreen(engine::Node& node) {
    node.setContentSize(ViewsHelper::screenSize());
    engine::ui::doLayout(node);
}

}  // namespace

engine::Size ViewsHelper::screenSize() { return engine::Director::instance().getVisibleSize(); }

// Direct children whose names begin with "pro" get the full screen size as well; deeper ones are
// not looked at.
void ViewsHelper::doLayout(engine::Node& node) {
    fitToScreen(node);
    for (const auto& child : node.getChildren())
        if (child->getName().starts_with("pro")) fitToScreen(*child);
}

void ViewsHelper::labelBtnSwitch(engine::ui::Button& button, const std::vector<engine::ui::Button*>& group,
                                 const TabTextures& textures, const std::vector<std::string>& fixedSize) {
    // A button outside the group changes nothing, so the group is not left without a chosen tab.
    if (std::find(group.begin(), group.end(), &button) == group.end()) return;
    for (engine::ui::Button* b : group) {
        if (!b) continue;
        if (std::find(fixedSize.begin(), fixedSize.end(), b->getName()) == fixedSize.end())
            b->setSizeFollowsContent(true);
        const bool chosen = b == &button;
        // The chosen tab stops taking touches, so it cannot be picked again until another one is
        // chosen.
        b->setTouchEnabled(!chosen);
        b->loadTextureNormal(chosen ? textures.light : textures.normal, engine::ui::ImageSource::Frame);
    }
}

// Tabs count from 1, so n = 2 picks tabs[1]. A number out of range leaves the choice as it was,
// but the sizes are still applied. Sizing comes last because the switch makes buttons follow their
// content.
void ViewsHelper::chooseTab(int n, const std::vector<engine::ui::Button*>& tabs, engine::Size size) {
    if (n >= 1 && static_cast<std::size_t>(n) <= tabs.size())
        labelBtnSwitch(*tabs[static_cast<std::size_t>(n - 1)], tabs);
    for (auto* tab : tabs) {
        if (!tab) continue;
        tab->setScale9Enabled(true);
        tab->setContentSize(size);
    }
}

// The action runs after both tints, about 0.2 s after the call, and the node is left with a white
// tint.
void ViewsHelper::blackBlinkCall(engine::Node& node, std::function<void()> action) {
    node.runAction(engine::Sequence::create(engine::TintTo::create(0.1f, {0, 0, 0}),
                                            engine::TintTo::create(0.1f, {255, 255, 255}),
                                            engine::CallFunc::create(std::move(action))));
}

// An interval of zero or less becomes 0.2 s per frame; an empty frame list throws.
std::shared_ptr<engine::ActionInterval> ViewsHelper::createAnimate(const std::vector<std::string>& frames,
                                                                   float interval, unsigned loops) {
    if (frames.empty()) throw std::invalid_argument("createAnimate: no frames");
    // Frames come from sheets registered on demand; a missing one is logged by the cache.
    auto animation = engine::Animate::animationFromFrameNames(frames, interval > 0 ? interval : 0.2f, loops);
    return engine::Animate::create(animation);
}

engine::NodePtr ViewsHelper::makeOutstandingLayer(engine::Node& root, const engine::Node& widget) {
    auto ring = engine::Sprite::create("GuideSelect.png");
    ring->setPosition(root.convertToNodeSpace(widget.convertToWorldSpaceAR({0, 0})));
    root.addChild(ring);
    // 2160 degrees in 3 s is six full turns, two a second, after which the ring removes itself.
    ring->runAction(engine::Sequence::create(engine::RotateBy::create(3.0f, 2160.0f), engine::RemoveSelf::create()));
    return ring;
}

// After 0.2 s the halves slide for 0.2 s to the top and bottom edges. A missing half is skipped.
void ViewsHelper::runOpenDoorAction(engine::Node& door) {
    auto screen = screenSize();
    auto up = door.getChildByName("upDoor");
    auto under = door.getChildByName("underDoor");
    if (up)
        up->runAction(engine::Sequence::create(engine::DelayTime::create(0.2f),
                                               engine::MoveTo::create(0.2f, {screen.width / 2, screen.height})));
    if (under)
        under->runAction(engine::Sequence::create(engine::DelayTime::create(0.2f),
                                                  engine::MoveTo::create(0.2f, {screen.width / 2, 0})));
}

// Registering a kind again replaces its earlier binder.
void ViewsHelper::registerCustomWidgetFunctionBind(const std::string& kind, Binder binder) {
    binders()[kind] = std::move(binder);
}

void ViewsHelper::bindFunctions(const std::string& kind, engine::Node& node) {
    auto it = binders().find(kind);
    if (it != binders().end() && it->second) it->second(node);
}

// Each kind that begins the name is applied, in alphabetical order: with kinds "Bar" and
// "BarItem", a node "BarItem_2" gets "Bar" first and then "BarItem".
void ViewsHelper::bindCustomWidget(engine::Node& node) {
    const std::string& name = node.getName();
    for (const auto& [kind, binder] : binders())
        if (name.starts_with(kind) && binder) binder(node);
}

void ViewsHelper::reset() { binders().clear(); }

}  // namespace korvane
