#pragma once
// Strengthening one item: the stored items it can eat in a windowed list, chosen by hand or by the white,
// green and all boxes, and the target's progress and values. The list and the choice hold instance ids.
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

class EquipUpgradeLayer : public ViewClass<> {
public:
    // {posId: 0 in storage or the wearing position, data: the target's entry ({instId} or {data, info})}
    explicit EquipUpgradeLayer(const engine::Value& args = {});

    void pullRows();
    void tickRow(int instId, bool on);
    void tickBox(EquipStore::Box box, bool on);
    void strengthen();
    // Builds the fodder list again (the draw screen's callback).
    void rebuildList();

    int target() const { return target_; }
    const std::vector<int>& fodder() const { return window_.list; }
    std::size_t builtRows() const { return window_.rowIds.size(); }
    const std::vector<int>& choice() const { return choice_.ids(); }
    int sum() const { return sum_; }
    const EquipStore::QuickBoxes& boxes() const { return boxes_; }
    bool rowTicked(std::size_t row) const;

    void onEnter() override;
    void onExit() override;

protected:
private:
    void appendRows();
    void showChoice();
    void showTarget();
    void close();
    void onLevelChanged(EventDispatcher&, const EventDispatcher::Args&);

    int target_ = 0, posId_ = 0;
    EquipView::ItemWindow window_;
    EquipStore::Choice choice_;
    EquipStore::QuickBoxes boxes_;
    int sum_ = 0;
    std::shared_ptr<engine::ui::ListView> listView_;
    engine::NodePtr template_;
    Subscriptions events_;
};

}  // namespace korvane
