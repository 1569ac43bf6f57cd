/*
 * Builds a test scene with one centred label, and makes list rows by cloning templates from a
 * layout that is loaded once per creator.
 */
#include "src/ui/ViewClasses.h"

#include "engine/scene/Label.h"
#include "engine/ui/LayoutReader.h"
#include "src/ui/ViewsHelper.h"

namespace korvane {

TestScene::TestScene() : ViewBase("", "TestScene") {
    auto label = engine::Label::createWithSystemFont("这是测试场景", 30);
    label->setAnchorPoint({0.5f, 0.5f});
    auto screen = ViewsHelper::screenSize();
    label->setPosition(screen.width / 2, screen.height / 2);
    addChild(label);
}

ListItemCreator::ListItemCreator() : templates_(engine::ui::LayoutReader::load("ListItems.csb")) {
    ViewsHelper::doLayout(*templates_);
}

std::vector<engine::NodePtr> ListItemCreator::createItem(int kind, int count) const {
    // Kinds without a template, kContact among them, leave the name null; the row is then null too
    // and the loop does not run. A count of zero or less also gives an empty list.
    const char* name = kind == kMail ? "MailListItem" : kind == kPackage ? "PackageListItem" : nullptr;
    std::vector<engine::NodePtr> items;
    auto row = name ? templates_->findChildByName(name) : nullptr;
    for (int i = 0; row && i < count; ++i) items.push_back(row->clone());
    return items;
}

}  // namespace korvane
