/*
 * Lists the gifts of the whole gift table, with a heading for each row. The constructor does all
 * the work: it first turns the table into headings_ and rows_, then builds one list entry per
 * index from the two. The data is gathered before the list node is checked, so rows() and
 * heading() answer even when the layout has no list.
 */
#include "src/features/legion_welfare/WelfareGiftsPopup.h"

#include "engine/core/Log.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/legion_welfare/LegionWelfareGift.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/ui/layout_nodes/Popup09.h"

namespace korvane {

namespace {

namespace ui = engine::ui;

constexpr float kGiftSpacing = 110;
constexpr float kGiftRowHeight = 150;
constexpr engine::Color4B kGold{255, 215, 0, 255};

}  // namespace

WelfareGiftsPopup::WelfareGiftsPopup(const engine::Value&) : ViewBase("Popup09.csb") {
    if (auto t = child<ui::Text>(nodes::Popup09::labTitle)) t->setString(TT(txt::legionwelfare::Gifts).text());
    auto list = child<ui::ListView>(nodes::Popup09::list);
    for (const LegionGiftConfigRow& row : tableRows<LegionGiftConfigRow>()) {
        // Both vectors grow by one per table row, and the loop below relies on that shared index.
        // A gift text without a usable entry still adds an empty row under its heading.
        headings_.push_back(TT(txt::legionwelfare::WelfareBuildingLv).text() + std::to_string(row.level) +
                            TT(txt::legionwelfare::Needs).text() + std::to_string(row.needDedicate) +
                            TT(txt::legionwelfare::Contribution2).text());
        rows_.push_back(legion::parseGift(row.gift));
    }
    if (!list) {
        engine::log().error("Popup09.csb: no gift list");
    } else {
        list->removeAllItems();
        const float width = list->getContentSize().width;
        for (std::size_t k = 0; k < rows_.size(); ++k) {
            auto heading = ui::Text::create(headings_[k], "", 22);
            // The wrap width must be set before the height is read, since a wrapped heading is
            // taller and the row's height is built on it.
            heading->setWrapWidth(kHeadingWidth);
            heading->setTextColor(kGold);
            const float headHeight = heading->getContentSize().height;
            auto item = ui::Layout::create();
            item->setName("giftRow");
            // A heading 52 high gives a row of 52 + 150 + 25 = 227; the heading's top edge goes to
            // 222, which leaves 5 above it.
            item->setContentSize({width, headHeight + kGiftRowHeight + 25});
            heading->setAnchorPoint({0, 1});
            heading->setPosition(10, headHeight + kGiftRowHeight + 20);
            heading->setName("labHeading");
            item->addChild(heading);
            for (std::size_t i = 0; i < rows_[k].size(); ++i) {
                auto cell = legion::giftCell(rows_[k][i]);
                // The gifts stand in columns, the first three at x 55, 165 and 275, all at y 90
                // below the heading.
                cell->setPosition(kGiftSpacing / 2 + kGiftSpacing * static_cast<float>(i), kGiftRowHeight / 2 + 15);
                item->addChild(cell);
            }
            list->pushBackCustomItem(item);
        }
        list->refreshView();
    }
    onTap(nodes::Popup09::btnClose, [this] { removeFromParent(true); });
}

std::string WelfareGiftsPopup::heading(std::size_t k) const {
    return k < headings_.size() ? headings_[k] : std::string();
}

}  // namespace korvane
