#pragma once
// The equipment storage: the stored items in a windowed list, sold in batches, more room bought with gold,
// and the equipment shards of the bag on a second page. Rows and the selection hold instance ids.
#include <memory>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/ui/ViewBase.h"
#include "src/features/equipment/EquipItemWindow.h"
#include "src/features/equipment/EquipStoreRules.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class EquipStorageLayer : public ViewClass<> {
public:
    explicit EquipStorageLayer(const engine::Value& args = {});

    void switchToPage(int n);
    void onShowAgain() override;
    // The list dragged past its bottom: the next window of rows.
    void pullRows();
    void setSellMode(bool on);
    void tickAll(bool on);
    void tickRow(int instId, bool on);
    void confirmSale();
    void expand();  // the confirmed expansion

    const std::vector<int>& list() const { return window_.list; }
    std::size_t builtRows() const { return window_.rowIds.size(); }
    const std::vector<int>& selection() const { return selection_.ids(); }
    int selectedPrice() const { return price_; }
    bool sellMode() const { return sellMode_; }
    bool rowTicked(std::size_t row) const;
    int page() const { return page_; }
    // The shard cells in grid order: item id and the count shown.
    const std::vector<std::pair<int, int>>& shardCells() const { return cells_; }

    void onEnter() override;
    void onExit() override;

protected:
    void askToExpand();

private:
    void rebuildList();
    void appendRows();
    void showMode();
    void showTotals();
    void refresh();
    void buildShards();
    void addCell(int id, int num);
    void openCard(int instId);
    void close();
    void onAdded(EventDispatcher&, const EventDispatcher::Args&);
    void onRemoved(EventDispatcher&, const EventDispatcher::Args&);
    void onMaxCount(EventDispatcher&, const EventDispatcher::Args&);
    void onItemNum(EventDispatcher&, const EventDispatcher::Args&);

    EquipView::ItemWindow window_;
    bool sellMode_ = false;
    EquipStore::Choice selection_;
    int price_ = 0;
    std::vector<int> pending_;
    std::size_t removed_ = 0;
    int page_ = 1;
    bool shardsBuilt_ = false;
    std::vector<std::pair<int, int>> cells_;
    std::vector<engine::NodePtr> cellNodes_;
    std::shared_ptr<engine::ui::ListView> listView_;
    engine::NodePtr template_, cellTemplate_;
    Subscriptions events_;
};

}  // namespace korvane
