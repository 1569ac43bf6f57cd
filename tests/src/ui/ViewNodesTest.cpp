// The shared node helpers screens use below their pages and rows: which of two same-named nodes each lookup
// finds, that a missing node or parent is no fault, and which node kinds take a text.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Label.h"
#include "engine/ui/Widgets.h"
#include "src/ui/ViewNodes.h"

namespace {

namespace vn = korvane::viewnodes;
using korvane::NodeName;

engine::NodePtr named(engine::NodePtr n, const std::string& name) {
    n->setName(name);
    return n;
}

// page
// ├── row            (a list row; its label comes first depth first)
// │   └── lab  "deep"
// └── lab  "shallow"
struct Page {
    engine::NodePtr page = engine::Node::create();
    engine::NodePtr row = named(engine::Node::create(), "row");
    std::shared_ptr<engine::ui::Text> deep = engine::ui::Text::create("deep");
    std::shared_ptr<engine::ui::Text> shallow = engine::ui::Text::create("shallow");
    Page() {
        page->addChild(row);
        row->addChild(named(deep, "lab"));
        page->addChild(named(shallow, "lab"));
    }
};

TEST(ViewNodes, LookupsFindTheSameNodeByStringAndByGeneratedName) {
    Page p;
    const NodeName lab{"Page", "lab"}, none{"Page", "gone"};
    // Breadth first: the page's own label wins over a row's.
    EXPECT_EQ(vn::findIn(p.page.get(), "lab"), p.shallow.get());
    EXPECT_EQ(vn::findIn(p.page.get(), lab), p.shallow.get());
    EXPECT_EQ(vn::findIn<engine::ui::Text>(p.page.get(), lab), p.shallow.get());
    EXPECT_EQ(vn::findIn<engine::ui::Button>(p.page.get(), lab), nullptr);
    // Depth first, as the engine's own lookup.
    EXPECT_EQ(vn::under(*p.page, "lab"), p.deep);
    EXPECT_EQ(vn::under(*p.page, lab), p.deep);
    EXPECT_EQ(vn::under<engine::ui::Text>(p.page, lab), p.deep);
    EXPECT_EQ(vn::under<engine::ui::Button>(p.page, lab), nullptr);

    // Direct children only.
    EXPECT_EQ(vn::childOf(p.page, lab), p.shallow);
    EXPECT_EQ(vn::childOf(p.row, lab), p.deep);
    EXPECT_EQ(vn::childOf<engine::ui::Button>(p.page, lab), nullptr);
    EXPECT_EQ(vn::childOf(p.row.get(), lab), p.deep);
    EXPECT_EQ(vn::childOf(engine::NodePtr(), lab), nullptr);
    EXPECT_EQ(vn::childOf(static_cast<engine::Node*>(nullptr), lab), nullptr);

    // Nothing there, or no parent at all, is a null and no fault.
    EXPECT_EQ(vn::findIn(nullptr, lab), nullptr);
    EXPECT_EQ(vn::findIn(p.page.get(), none), nullptr);
    EXPECT_EQ(vn::under(*p.page, none), nullptr);
    EXPECT_EQ(vn::under(engine::NodePtr(), lab), nullptr);
    EXPECT_EQ(vn::under(engine::NodePtr(), "lab"), nullptr);
}

TEST(ViewNodes, TextGoesToLabelsButtonTitlesAndEngineLabelsOnly) {
    auto text = engine::ui::Text::create("");
    auto button = engine::ui::Button::create();
    auto label = engine::Label::createWithSystemFont("", 20);
    auto image = engine::ui::ImageView::create();
    vn::setText(text, "a");
    vn::setText(button, "b");
    vn::setText(label, "c");
    vn::setText(image, "d");  // left alone
    vn::setText(std::shared_ptr<engine::ui::Text>(), "e");
    vn::setText(static_cast<engine::Node*>(nullptr), "f");
    EXPECT_EQ(text->getString(), "a");
    EXPECT_EQ(button->getTitleText(), "b");
    EXPECT_EQ(label->getString(), "c");

    // By name below a row, with a colour; a name the row lacks changes nothing.
    Page p;
    vn::setText(*p.row, NodeName{"Page", "lab"}, "won", korvane::Rgb{0, 255, 0});
    EXPECT_EQ(p.deep->getString(), "won");
    EXPECT_EQ(p.deep->getTextColor().g, 255);
    EXPECT_EQ(p.deep->getTextColor().r, 0);
    EXPECT_EQ(p.shallow->getString(), "shallow");
    vn::setText(*p.row, NodeName{"Page", "gone"}, "x");
    EXPECT_EQ(p.deep->getString(), "won");
}

}  // namespace
