/*
 * Fills the codex grid from the entries InfoHelper returns and builds it anew on each filter
 * change. The constructor wires the buttons and ends with selectFilter(0), which sets the button
 * states and calls build. build first collects the matching entries in shown_ and then makes the
 * list rows from it, so both keep the same order. Ownership is read at that moment, so a change
 * made while the screen is open shows at the next rebuild.
 */
#include "src/features/generals/GeneralBookLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/Layout.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/app/ViewLang.h"
#include "src/ui/LayerManager.h"
#include "src/features/generals/GeneralInfo.h"
#include "src/features/generals/GeneralPropertyLayer.h"
#include "src/features/generals/GeneralView.h"
#include "src/ui/layout_nodes/GeneralBookLayer.h"

namespace korvane::generals {
namespace {

constexpr TextId kGeneralBookTitleText = txt::generals::Codex, kAllText = txt::generals::All;

constexpr int kFilters = 6;
constexpr float kCellWidth = 200, kRowHeight = 230;
constexpr engine::Color3B kDimPicture{100, 100, 100}, kDimPlate{168, 168, 168};
constexpr engine::Color4B kDimName{198, 198, 198, 255};

}  // namespace

GeneralBookLayer::GeneralBookLayer(const engine::Value&) : ViewClass("GeneralBookLayer") {
    if (auto t = child<engine::ui::Text>(nodes::GeneralBookLayer::labTitle))
        t->setString(TT(kGeneralBookTitleText).text());
    // The empty list's picture carries words: the run's language's own.
    if (auto e = child<engine::ui::ImageView>(nodes::GeneralBookLayer::imgEmpty))
        e->loadTexture(ViewLang::getTex("generalListEmpty.png"), e->getImageSource());
    if (auto b = child<engine::ui::Button>(nodes::GeneralBookLayer::btnFilter0)) b->setTitleText(TT(kAllText).text());
    list_ = child<engine::ui::ListView>(nodes::GeneralBookLayer::lvBooks);
    // The screen goes on without its list: build still fills shown_ and skips the rows.
    if (!list_) engine::log().error("GeneralBookLayer.csb: no list \"lvBooks\"");
    onTap(nodes::GeneralBookLayer::btnClose, [] { LayerManager::removeLayer("GeneralBookLayer"); });
    onTap(nodes::GeneralBookLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::GeneralBookLayer::btnTitle);
        if (title && titleTapCloses(*title)) LayerManager::removeLayer("GeneralBookLayer");
    });
    const NodeName filters[] = {nodes::GeneralBookLayer::btnFilter0, nodes::GeneralBookLayer::btnFilter1,
                                nodes::GeneralBookLayer::btnFilter2, nodes::GeneralBookLayer::btnFilter3,
                                nodes::GeneralBookLayer::btnFilter4, nodes::GeneralBookLayer::btnFilter5};
    for (int filter = 0; filter < 6; ++filter) onTap(filters[filter], [this, filter] { selectFilter(filter); });
    selectFilter(0);
}

void GeneralBookLayer::selectFilter(int filter) {
    // Out-of-range filters go to the nearest end: 9 becomes 5 and -1 becomes 0.
    filter_ = std::clamp(filter, 0, kFilters - 1);
    for (int f = 0; f < kFilters; ++f)
        if (auto b = child<engine::ui::Button>("btnFilter" + std::to_string(f))) {
            // The chosen button takes no taps, which spares a rebuild of the same grid. It is
            // still set bright, so that it does not look switched off.
            b->setEnabled(f != filter_);
            b->setHighlighted(f == filter_);
            b->setBright(true);
        }
    build();
}

void GeneralBookLayer::build() {
    shown_.clear();
    const auto books = InfoHelper::getGeneralsBooksInfo();
    // The table is walked backwards, so its last rows come first. The filter is the id divided by
    // 100000: 300012 gives 3 and shows under filter 3. An entry without an id gives 0 and shows
    // under filter 0 alone.
    for (auto it = books.rbegin(); it != books.rend(); ++it)
        if (filter_ == 0 || intField(&*it, "id") / 100000 == filter_) shown_.push_back(*it);
    if (list_) {
        list_->removeAllItems();
        // Seven entries make rows starting at 0, 3 and 6, the last with a single cell.
        for (std::size_t first = 0; first < shown_.size(); first += kPerRow) {
            auto row = engine::ui::Layout::create();
            row->setSize({kCellWidth * kPerRow, kRowHeight});
            row->setName("bookRow");
            for (std::size_t i = 0; i < static_cast<std::size_t>(kPerRow); ++i) {
                if (first + i >= shown_.size()) break;
                const auto& entry = shown_[first + i];
                const auto id = intField(&entry, "id");
                auto cell = GeneralView::create(id);
                cell->setName("bookCell");
                // Cell centres lie at x 100, 300 and 500 in a row 600 wide.
                cell->setPosition(kCellWidth * (static_cast<float>(i) + 0.5f), kRowHeight / 2 + 5);
                // An entry without the "own" field counts as not owned.
                if (!entry.value("own", false)) {
                    cell->frame()->setColor(kDimPicture);
                    cell->getGeneralBtn()->setColor(kDimPicture);
                    cell->nameLabel()->setTextColor(kDimName);
                    cell->plate()->setColor(kDimPlate);
                }
                // The id is captured by value: the entry reference belongs to shown_, which the
                // next filter change clears.
                korvane::onTap(*cell->getGeneralBtn(), [id] {
                    auto card = std::dynamic_pointer_cast<GeneralPropertyLayer>(
                        LayerManager::createModal("GeneralPropertyLayer", engine::Value(id)));
                    // The codex also lists generals the player does not hold, so the card opens
                    // without its action buttons.
                    if (card) card->setCannotOperate();
                });
                row->addChild(cell);
            }
            list_->pushBackCustomItem(row);
        }
    }
    if (auto empty = child(nodes::GeneralBookLayer::imgEmpty)) empty->setVisible(shown_.empty());
}

}  // namespace korvane::generals
