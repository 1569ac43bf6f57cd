#pragma once
// The base of every screen, popup and scene view: loads the view's layout file, gives layout nodes whose
// names begin with a custom widget kind that kind's operations, fits the layout to the screen and then
// lets the view build itself. It also carries the optional hooks the screen registry calls.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Value.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"
#include "src/ui/NodeName.h"
#include "src/ui/Taps.h"

namespace korvane {

class MyApp;

class ViewBase : public engine::Node {
public:
    // Scene views are made with their view name ("LoginScene", "HomeScene"); screens and popups with none.
    // A non-empty `resourceFile` ("X.csb") is loaded and laid out; a missing file throws LayoutError.
    explicit ViewBase(const std::string& resourceFile = "", const std::string& viewName = "");
    ~ViewBase() override;

    const std::string& viewName() const { return name_; }
    // The application that runs this scene view; null for screens and popups.
    std::shared_ptr<MyApp> getApp() const { return app_.lock(); }
    const std::string& resourceFile() const { return resourceFile_; }
    engine::NodePtr getResourceNode() const { return resourceNode_; }
    // The layout node of that name anywhere under the view, or null.
    engine::NodePtr child(const std::string& name) const;
    template <class T>
    std::shared_ptr<T> child(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(child(name));
    }

    // A node by its generated name (src/ui/layout_nodes); a node that is not there is logged and recorded as
    // a miss, since the layout and the code disagree.
    engine::NodePtr child(NodeName node) const;
    template <class T>
    std::shared_ptr<T> child(NodeName node) const {
        return std::dynamic_pointer_cast<T>(child(node));
    }
    // Binds a tap on the layout node to `action` (see Taps.h); the widget, or null (and a recorded miss) when the
    // layout has no such widget.
    engine::ui::Widget* onTap(NodeName node, std::function<void()> action, TapOptions options = {});
    template <class V>
    engine::ui::Widget* onTap(NodeName node, void (V::*method)(), TapOptions options = {}) {
        return onTap(
            node, [view = static_cast<V*>(this), method] { (view->*method)(); }, options);
    }

    // Replaces the layout root with the one from `file` and lays it out to the screen.
    void createResourceNode(const std::string& file);

    // Binding layout nodes to the view: for each name, the resource node's direct child of that name is
    // kept under `varname` (when set) and its touches go to the view's method of each "touch" event.
    struct ResourceBinding {
        std::string varname;
        std::vector<std::pair<std::string, std::string>> events;  // {event, method}
    };
    // Throws std::logic_error when no resource node is loaded. A missing node, another event than
    // "touch" or an unknown method is logged and skipped.
    void createResourceBinding(const std::map<std::string, ResourceBinding>& binding);
    // The node a binding kept under that member name, or null.
    engine::NodePtr boundNode(const std::string& varname) const;
    // The view's operations that a binding's "touch" events can name.
    using TouchMethod = std::function<void(engine::ui::Widget*, engine::ui::TouchEventType)>;
    void defineMethod(const std::string& name, TouchMethod method) { methods_[name] = std::move(method); }

    // Makes a scene named after the view, puts the view in it and runs it (replacing the running one).
    std::shared_ptr<ViewBase> showWithScene();

    // --- hooks of the screen registry (empty unless the screen defines them) ---------------------------
    // Slide-in kind: "moveLeft", "moveRight", "moveBottom"; empty for none.
    virtual std::string state() const { return {}; }
    // Kept-alive screens: called on every opening with the open arguments.
    virtual void reInitLayer(const engine::Value& args) {}
    virtual void onShowFinished() {}
    virtual void onShowAgain() {}
    virtual void onEnterBackground() {}
    virtual void onEnterForeground(double secondsAway) {}
    virtual void onLanguageChanged() {}

    // Run when the view leaves the scene (popups that let the start-up queue go on).
    void pushExitCall(std::function<void()> call) { exitCalls_.push_back(std::move(call)); }
    void onExit() override;

protected:
    // The layout's nodes become the view's own children (for views that are their layout's root).
    void adoptResourceChildren();

private:
    std::string resourceFile_, name_;
    std::weak_ptr<MyApp> app_;
    engine::NodePtr resourceNode_;
    std::map<std::string, engine::NodePtr> bound_;
    std::map<std::string, TouchMethod> methods_;
    std::vector<std::function<void()>> exitCalls_;
};

// A screen class whose layout file is its name followed by ".csb" (createViewClass).
template <class Base = ViewBase>
class ViewClass : public Base {
public:
    explicit ViewClass(const std::string& className) : Base(className + ".csb"), className_(className) {}
    const std::string& className() const { return className_; }

private:
    std::string className_;
};

// Full-screen pages with a help button that starts the page's guide.
class FullScreenPageBase : public ViewBase {
public:
    using ViewBase::ViewBase;
    void showHelpButton();
    void hideHelpButton(bool cleanup);
    // The page's class name: the guide the help button starts.
    virtual std::string pageName() const { return resourceFile().substr(0, resourceFile().rfind('.')); }
};

// Many screens close when a tap on their title button ends in its upper 70 %.
bool titleTapCloses(engine::ui::Widget& title);

}  // namespace korvane
