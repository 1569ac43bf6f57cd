/*
 * Builds a panel in code, with a board, a title and a list, and fills the list from legion
 * entries. The create function picks the height and calls build, which must run before entries are
 * shown. Each refresh turns the entries into generic value records, because that is what the list
 * widget accepts, and initRow turns a record back into an entry to colour and label its row. The
 * record keys and the child names are therefore shared between functions and must change together.
 */
#include "src/features/cross_war/CrossWarStrongholdList.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "src/core/app/TextFormat.h"
#include "src/core/app/TextTable.h"

namespace korvane {

namespace {

namespace ui = engine::ui;

// The square is 2 smaller than the frame, which leaves a black border of 1 on each side.
constexpr float kSquare = 20, kFrame = 22, kLabelWidth = 200;
const engine::Color4B kOutline{0, 0, 0, 255};

}  // namespace

// Leaves title_ and list_ null until build runs, so panels have to come from create.
CrossWarStrongholdList::CrossWarStrongholdList() = default;

std::shared_ptr<CrossWarStrongholdList> CrossWarStrongholdList::create() {
    auto panel = std::make_shared<CrossWarStrongholdList>();
    const float visible = engine::Director::instance().getVisibleSize().height;
    // The lower bound keeps room for the title and one row: a visible height of 1136 gives 636,
    // while 560 would give 60 and is raised to 90.
    panel->build(std::max(visible - kFreeHeight, kTitleHeight + kRowHeight));
    return panel;
}

void CrossWarStrongholdList::build(float height) {
    setName("CrossWarStrongholdList");
    setContentSize({kWidth, height});
    setAnchorPoint({0.5f, 1});
    // The board alone is see-through; the title and rows stay opaque.
    auto board = ui::ImageView::create("crosswarInfoBoard.png");
    board->setName("imgBg");
    board->setScale9Enabled(true);
    board->setContentSize({kWidth, height});
    board->setAnchorPoint({0, 0});
    // 180 of 255 is about 71 percent. The board is a sibling of the title and list, not their
    // parent, so its opacity stays its own.
    board->setOpacity(180);
    addChild(board);

    title_ = ui::Text::create(TT(kTitleText).text(), "", 22);
    title_->setName("labTitle");
    title_->enableOutline(kOutline, 2);
    title_->setPosition({kWidth / 2, height - kTitleHeight / 2});
    addChild(title_);

    // One row model: the legion's colour in a black frame, and its line.
    auto row = ui::Layout::create();
    row->setName("itemModel");
    row->setContentSize({kWidth, kRowHeight});
    auto frame = ui::Layout::create();
    frame->setName("imgFrame");
    frame->setContentSize({kFrame, kFrame});
    frame->setBackgroundColor({0, 0, 0, 255});
    frame->setAnchorPoint({0.5f, 0.5f});
    frame->setPosition({18, kRowHeight / 2});
    // Added before the square and centred on the same point, so the square covers all but the
    // frame's edge.
    row->addChild(frame);
    auto square = ui::Layout::create();
    // initRow finds this child and "labName" by name; after a rename on one side only, rows would
    // silently keep the model's look.
    square->setName("imgColor");
    square->setContentSize({kSquare, kSquare});
    square->setBackgroundColor({255, 255, 255, 255});
    square->setAnchorPoint({0.5f, 0.5f});
    square->setPosition({18, kRowHeight / 2});
    row->addChild(square);
    auto label = ui::Text::create("", "", 18);
    label->setName("labName");
    label->enableOutline(kOutline, 2);
    // Anchored at its left edge, so a label that initRow shrinks still starts at the same x.
    label->setAnchorPoint({0, 0.5f});
    label->setPosition({34, kRowHeight / 2});
    row->addChild(label);

    list_ = CustomListView::create();
    list_->setName("list");
    list_->setContentSize({kWidth, height - kTitleHeight});
    list_->setPosition({0, 0});
    list_->setItemModel(row);
    list_->setItemInitfunction(&CrossWarStrongholdList::initRow);
    addChild(list_);
}

std::string CrossWarStrongholdList::rowText(const Entry& e) {
    // A legion with id 77 and no name is shown as "77".
    const std::string name = e.guildname.empty() ? std::to_string(e.guildid) : e.guildname;
    return formatText(TT(kRowText).text(), {engine::Value(name), engine::Value(static_cast<std::int64_t>(e.serverid)),
                                            engine::Value(static_cast<std::int64_t>(e.score))});
}

// Writes the keys that initRow reads. The colour is widened to 64 bits, so its unsigned value
// stays positive.
engine::Value CrossWarStrongholdList::toValue(const Entry& e) {
    return engine::Value::record({{"guildid", engine::Value(e.guildid)},
                                  {"color", engine::Value(static_cast<std::int64_t>(e.color))},
                                  {"serverid", engine::Value(static_cast<std::int64_t>(e.serverid))},
                                  {"guildname", engine::Value(e.guildname)},
                                  {"score", engine::Value(static_cast<std::int64_t>(e.score))}});
}

void CrossWarStrongholdList::initRow(ui::Widget& row, const engine::Value& data) {
    Entry e;
    e.guildid = data["guildid"].asInt();
    e.color = static_cast<std::uint32_t>(data["color"].asInt());
    e.serverid = static_cast<int>(data["serverid"].asInt());
    e.guildname = data["guildname"].asText();
    e.score = static_cast<int>(data["score"].asInt());
    // The cast gives null when the child is missing or of another type, and that part of the row
    // is then skipped.
    if (auto* square = dynamic_cast<ui::Layout*>(row.getChildByName("imgColor").get())) {
        // Takes the bytes from the top down: 0x3366CC becomes 51, 102, 204, always fully opaque.
        square->setBackgroundColor({static_cast<std::uint8_t>(e.color >> 16 & 0xFF),
                                    static_cast<std::uint8_t>(e.color >> 8 & 0xFF),
                                    static_cast<std::uint8_t>(e.color & 0xFF), 255});
    }
    if (auto* label = dynamic_cast<ui::Text*>(row.getChildByName("labName").get())) {
        label->setString(rowText(e));
        // Measured after the text is set. A width of 250 gives a scale of 0.8; a text that fits
        // gets 1 explicitly, so a row filled again does not keep an earlier shrink.
        const float width = label->getContentSize().width;
        label->setScale(width > kLabelWidth ? kLabelWidth / width : 1.f);
    }
}

void CrossWarStrongholdList::refreshList(const std::vector<Entry>& entries) {
    std::vector<engine::Value> rows;
    rows.reserve(entries.size());
    for (const auto& e : entries) rows.push_back(toValue(e));
    list_->refreshWithAllData(rows);
}

}  // namespace korvane
