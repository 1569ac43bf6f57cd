#pragma once
// Small view classes of the framework: the test scene the client runs in place of the login scene when
// the test entrance is switched on, the maker of list-row templates from "ListItems.csb", and a root widget
// that hands its scene notices to hooks.
#include <memory>
#include <vector>

#include "engine/ui/Widget.h"
#include "src/ui/ViewBase.h"

namespace korvane {

// A root widget whose size does not follow its content. Entering the scene, the end of the scene's entry
// and the start of its exit reach the three hooks, empty here, for derived views to fill.
class UIRoot : public engine::ui::Widget {
public:
    UIRoot() { setSizeFollowsContent(false); }
    void onEnter() override {
        Widget::onEnter();
        onUIEnterStart();
    }
    void onEnterTransitionDidFinish() override {
        Widget::onEnterTransitionDidFinish();
        onUIEnterEnd();
    }
    void onExitTransitionDidStart() override {
        Widget::onExitTransitionDidStart();
        onUIExitStart();
    }

protected:
    virtual void onUIEnterStart() {}
    virtual void onUIEnterEnd() {}
    virtual void onUIExitStart() {}
};

class TestScene : public ViewBase {
public:
    TestScene();
};

class ListItemCreator {
public:
    enum itemType { kMail = 1, kPackage = 2, kContact = 3 };
    // Loads the templates once, sized to the screen and laid out.
    ListItemCreator();
    // `count` copies of the kind's template row ("MailListItem", "PackageListItem"); none for other kinds.
    std::vector<engine::NodePtr> createItem(int kind, int count = 1) const;

private:
    engine::NodePtr templates_;
};

}  // namespace korvane
