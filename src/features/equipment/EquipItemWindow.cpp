/*
 * Builds long item lists in steps and holds the helpers shared by the screens that show them. A
 * caller runs reset, then build, and for more rows next followed by build; pullOnBounce can supply
 * the trigger for that. The row nodes and their instance ids are kept in parallel vectors, which
 * the tick methods index together. The remaining functions handle an empty list and the screens
 * where more items can be gained.
 */
#include "src/features/equipment/EquipItemWindow.h"

#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Log.h"

#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "engine/ui/Widgets.h"
#include "src/ui/LayerManager.h"
#include "src/features/equipment/EquipItemView.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"

namespace korvane::EquipView {
namespace {

constexpr int kEquipmentChapter = 201;

}  // namespace

void ItemWindow::reset(std::vector<int> ids, engine::ui::ListView* view) {
    list = std::move(ids);
    if (view) view->removeAllItems();
    rows.clear();
    rowIds.clear();
    start_ = 0;
    end_ = EquipStore::kWindow;
}

// The range moves by whole windows and may end beyond the list. If kWindow were 10 with 25 ids,
// the ranges would be 0-10, 10-20 and 20-30, and the next call would return false because 30 >=
// 25.
bool ItemWindow::next() {
    if (end_ >= list.size()) return false;
    start_ += EquipStore::kWindow;
    end_ += EquipStore::kWindow;
    return true;
}

void ItemWindow::build(const engine::NodePtr& rowTemplate, engine::ui::ListView* view, const DescWidth& descWidth,
                       const SetUp& setUp) {
    const auto& p = Player::instance();
    for (std::size_t i = start_; i < end_ && i < list.size(); ++i) {
        // Ids were collected at reset, so an item may have gone since; it is skipped without a
        // row, and a window can therefore yield fewer rows than its size.
        const auto item = EquipRules::findItem(p, list[i]);
        if (!item) continue;
        rowIds.push_back(item->instId);
        auto row = rowTemplate ? std::dynamic_pointer_cast<engine::ui::Widget>(rowTemplate->clone()) : nullptr;
        // Pushed even when null, so that rows[i] and rowIds[i] keep describing the same item.
        rows.push_back(row);
        if (!row) continue;
        row->setVisible(true);
        // descWidth must hold a function, since it is called unchecked, while setUp may be empty.
        drawItem(*row, *item, descWidth(*item));
        // Has to follow drawItem, which puts the level badge on the frame; the card's growth then
        // replaces that text.
        if (EquipStore::isExpCard(*item->row))
            if (auto frame = row->findChildByName("imgFrame"))
                UtilTools::changeLevelNode(UtilTools::resFormat(EquipStore::expGrow(*item->row)), frame);
        if (setUp) setUp(row, *item);
        if (view) view->pushBackCustomItem(row);
    }
}

bool ItemWindow::ticked(std::size_t row, const char* box, const EquipStore::Choice& choice) const {
    // An index beyond the built rows gives false, and a row without a node answers from the
    // choice.
    if (row >= rows.size() || !rows[row]) return row < rowIds.size() && choice.has(rowIds[row]);
    auto tick = std::dynamic_pointer_cast<engine::ui::CheckBox>(rows[row]->findChildByName(box));
    return tick && tick->isSelected();
}

void ItemWindow::showTicks(const char* box, const EquipStore::Choice& choice) const {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i])
            if (auto tick = std::dynamic_pointer_cast<engine::ui::CheckBox>(rows[i]->findChildByName(box)))
                tick->setSelected(choice.has(rowIds[i]));
}

void openDraws(const engine::NodePtr& parent, std::function<void()> rebuild) {
    auto done = engine::Value(engine::ValueCallable([rebuild = std::move(rebuild)](const engine::ValueList&) {
        if (rebuild) rebuild();
        return engine::Value();
    }));
    LayerManager::createLayer("ExtractEquipLayer", parent, engine::Value::record({{"func", done}}));
}

void openEquipmentMissions(const engine::NodePtr& parent, const char* screen) {
    const auto* row = GConfig::getConfig("ChapterConfig").byKey(kEquipmentChapter);
    if (!row) engine::log().warn("{}: no ChapterConfig row for chapter {}", screen, kEquipmentChapter);
    // Without a config row the mission screen still opens, with a record that carries just the
    // chapter id.
    LayerManager::createLayer(
        "SelectMissionLayer", parent,
        row ? engine::Value::fromJson(*row) : engine::Value::record({{"id", engine::Value(kEquipmentChapter)}}));
}

void EmptyListPanel::show(const engine::Node& view, engine::ui::ListView* list, bool empty) const {
    if (list) list->setVisible(!empty);
    for (std::string_view name : {std::string_view("labEmpty"), drawsButton.name, missionsButton.name})
        if (auto node = view.findChildByName(std::string(name))) node->setVisible(empty);
}

// pull must hold a function, as it is called unchecked at each bottom bounce.
void pullOnBounce(engine::ui::ListView& view, std::function<void()> pull) {
    view.setBounceEnabled(true);
    view.addEventListener([pull = std::move(pull)](engine::ui::ScrollView*, engine::ui::ScrollView::EventType type) {
        if (type == engine::ui::ScrollView::EventType::BounceBottom) pull();
    });
}

}  // namespace korvane::EquipView
