/*
 * Loads a layout into a view and gives the view ways to find, bind and tap its nodes. The
 * constructor sizes the view and loads the layout; lookups then go through child, and touches
 * through onTap or a binding table. Handlers bound by that table run guarded, under their method
 * name. adoptResourceChildren dissolves the layout root, after which lookups go on working but
 * createResourceBinding throws. The full-screen page adds a help button that it builds when first
 * shown.
 */
#include "src/ui/ViewBase.h"

#include <chrono>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/AudioHelper.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/MyApp.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/ViewsHelper.h"

namespace korvane {

ViewHooks& ViewHooks::instance() {
    static ViewHooks hooks;
    return hooks;
}

// A role without a file plays nothing.
void playSoundByName(const std::string& role) {
    if (auto file = _AN::file(role)) engine::Audio::instance().playEffect(std::string(*file));
}

// An empty view name skips setName and the app lookup; an empty resource file gives a view without
// a layout.
ViewBase::ViewBase(const std::string& resourceFile, const std::string& viewName)
    : resourceFile_(resourceFile), name_(viewName) {
    if (!name_.empty()) {
        setName(name_);
        app_ = app();
    }
    setContentSize(engine::Director::instance().getVisibleSize());
    if (!resourceFile_.empty()) createResourceNode(resourceFile_);
}

ViewBase::~ViewBase() = default;

// The root is compared first, then the search starts at the view itself, so it also finds nodes
// that adoptResourceChildren moved up or that code added.
engine::NodePtr ViewBase::child(const std::string& name) const {
    if (resourceNode_ && resourceNode_->getName() == name) return resourceNode_;
    return findChildByName(name);
}

engine::NodePtr ViewBase::child(NodeName node) const {
    auto found = child(std::string(node.name));
    if (!found) reportNodeMiss(resourceFile_.empty() ? name_ : resourceFile_, node);
    return found;
}

// Returns null, with no action bound, when the node is missing or is not a widget. The namespace
// must be spelled out in the call, because this member hides the free function of the same name.
engine::ui::Widget* ViewBase::onTap(NodeName node, std::function<void()> action, TapOptions options) {
    auto* widget = dynamic_cast<engine::ui::Widget*>(child(node).get());
    if (!widget) return nullptr;
    korvane::onTap(*widget, std::move(action), options);
    return widget;
}

void ViewBase::adoptResourceChildren() {
    if (!resourceNode_) return;
    // Works on a copy of the list, since removing a child changes the original. The copy also
    // keeps each node alive between its two parents, and its z order is read before the move.
    const auto children = resourceNode_->getChildren();
    for (const auto& c : children) {
        const int z = c->getLocalZOrder();
        c->removeFromParent(false);
        addChild(c, z);
    }
    resourceNode_->removeFromParent();
    resourceNode_.reset();
}

void ViewBase::createResourceNode(const std::string& file) {
    if (resourceNode_) {
        resourceNode_->removeFromParent();
        resourceNode_.reset();
    }
    auto started = std::chrono::steady_clock::now();
    // Nodes named after a custom widget kind (or the kind and a suffix) get that kind's operations.
    engine::ui::LayoutReader::setNodeHook([](engine::Node& node) { ViewsHelper::bindCustomWidget(node); });
    engine::NodePtr root;
    try {
        root = engine::ui::LayoutReader::load(file);
    } catch (...) {
        // The hook is shared by every LayoutReader load, so it is cleared on failure as well; left
        // set, it would also run for later loads that did not ask for it.
        engine::ui::LayoutReader::setNodeHook(nullptr);
        throw;
    }
    engine::ui::LayoutReader::setNodeHook(nullptr);
    auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    engine::log().debug("load layout {} in {:.1f} ms", file, ms);
    resourceNode_ = root;
    addChild(resourceNode_);
    ViewsHelper::doLayout(*resourceNode_);
}

// Needs a loaded layout and throws without one. A bad entry is logged and skipped, and the others
// still bind. "touch" is the one event accepted, and the method must already be in methods_.
void ViewBase::createResourceBinding(const std::map<std::string, ResourceBinding>& binding) {
    if (!resourceNode_) throw std::logic_error("createResoueceBinding: no resource node is loaded");
    for (const auto& [nodeName, entry] : binding) {
        auto node = resourceNode_->getChildByName(nodeName);
        if (!node) {
            engine::log().warn("{}: the binding names \"{}\", which the layout does not hold", resourceFile_, nodeName);
            continue;
        }
        // Stored before the events are looked at, so boundNode finds the node even if none of them
        // can be bound.
        if (!entry.varname.empty()) bound_[entry.varname] = node;
        for (const auto& [event, method] : entry.events) {
            auto it = methods_.find(method);
            auto* widget = dynamic_cast<engine::ui::Widget*>(node.get());
            if (event != "touch" || it == methods_.end() || !widget) {
                engine::log().warn("{}: \"{}\" cannot bind {} to \"{}\"", resourceFile_, nodeName, event, method);
                continue;
            }
            // The handler is copied, so a later change in methods_ does not reach this widget. It
            // gets the touch type passed on and must itself pick out the end of a touch.
            widget->addTouchEventListener(
                [handler = it->second, method = method](engine::ui::Widget* w, engine::ui::TouchEventType t) {
                    runGuarded(method, [&] { handler(w, t); });
                });
        }
    }
}

engine::NodePtr ViewBase::boundNode(const std::string& varname) const {
    auto it = bound_.find(varname);
    return it == bound_.end() ? nullptr : it->second;
}

// The view must already be owned by a shared pointer, or shared_from_this throws. The new scene
// takes the view's name and holds it as its child.
std::shared_ptr<ViewBase> ViewBase::showWithScene() {
    auto self = std::static_pointer_cast<ViewBase>(shared_from_this());
    setVisible(true);
    auto scene = engine::Scene::create();
    scene->setName(name_);
    scene->addChild(self, 0, name_);
    auto& director = engine::Director::instance();
    if (director.getRunningScene()) {
        director.replaceScene(scene);
    } else {
        director.runWithScene(scene);
    }
    return self;
}

void ViewBase::onExit() {
    engine::Node::onExit();
    // The list is taken out first, so each call runs once, and one that a callback adds waits for
    // the next exit instead of disturbing this loop.
    auto calls = std::move(exitCalls_);
    exitCalls_.clear();
    for (auto& call : calls)
        if (call) call();
}

void FullScreenPageBase::showHelpButton() {
    // A node named "btnHelp" that is not a button counts as none, and a new button is made.
    auto button = std::dynamic_pointer_cast<engine::ui::Button>(getChildByName("btnHelp"));
    if (!button) {
        button = engine::ui::Button::create("guidehelp.png");
        button->setTouchEnabled(true);
        // The scale also applies to the label added below: its font size of 40 looks like 20, and
        // its offset of (95, 125) like (47.5, 62.5).
        button->setScale(0.5f);
        auto screen = engine::Director::instance().getVisibleSize();
        button->setPosition(50, screen.height - 66);
        button->setName("btnHelp");
        auto label = engine::Label::createWithSystemFont(TT(txt::buildings::Guide).text(), 40);
        label->setName("labTitle");
        label->setPosition(95, 125);
        button->addChild(label);
        button->addTouchEventListener([this](engine::ui::Widget*, engine::ui::TouchEventType type) {
            if (type != engine::ui::TouchEventType::Ended) return;
            runGuarded("btnHelp", [this] {
                playSoundByName("click");
                ViewHooks::instance().runGuide(pageName());
            });
        });
        addChild(button);
    }
    button->setVisible(true);
}

// With `cleanup` the next showHelpButton builds a new button and reads its label text again;
// without it the same button comes back.
void FullScreenPageBase::hideHelpButton(bool cleanup) {
    auto button = getChildByName("btnHelp");
    if (!button) {
        engine::log().info("{} has no help button", pageName());
        return;
    }
    if (cleanup) {
        button->removeFromParent();
    } else {
        button->setVisible(false);
    }
}

bool titleTapCloses(engine::ui::Widget& title) {
    const engine::Vec2 at = title.convertScreenToNodeSpace(title.getTouchEndPosition());
    // Touches in the first 30 % of the title's height do not close: on a title 100 high, y = 20 is
    // ignored and y = 40 closes. The x position is not checked.
    return at.y >= title.getContentSize().height * 0.3f;
}

}  // namespace korvane
