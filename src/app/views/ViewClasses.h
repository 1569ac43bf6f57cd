#pragma once
// Two small view classes of the framework: the test scene the client runs in place of the login scene when
// the test entrance is switched on, and the maker of list-row templates from "ListItems.csb".
#include <memory>
#include <vector>

#include "src/app/views/ViewBase.h"

namespace korvane {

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
