#pragma once
// The choice list of one slot: the slot's current item above every item of the slot's buff type the player
// owns, with dressing, taking off and, when there is nothing to choose, the ways to the draws and missions.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class EquipViewLayer : public ViewClass<> {
public:
    // {eId: buff type, posId, func: the equipment screen's refresh, data: {instId} of the slot's item}
    explicit EquipViewLayer(const engine::Value& args = {});

    std::optional<int> currentItem() const { return current_; }
    // The instance ids of the rows, in row order.
    const std::vector<int>& rows() const { return rows_; }
    // The row's dress button (0-based), null past the end.
    std::shared_ptr<engine::ui::Button> dressButton(std::size_t row) const;
    // Empties the rows and builds them again in dress mode (the draw screen's callback).
    void rebuildRows();

    void onEnter() override;
    void onExit() override;

protected:
private:
    enum class Mode { Dress, TakeOff };
    void buildRows(Mode mode);
    void showCurrent();
    void dress(int instId);
    void close();
    void onDressed(EventDispatcher&, const EventDispatcher::Args&);
    void onUndressed(EventDispatcher&, const EventDispatcher::Args&);

    int eId_ = 0, posId_ = 0;
    engine::Value func_;
    std::optional<int> current_, chosen_;
    std::vector<int> rows_;
    std::vector<std::shared_ptr<engine::ui::Button>> dressButtons_;
    std::shared_ptr<engine::ui::ListView> list_;
    engine::NodePtr template_;
    Subscriptions events_;
};

}  // namespace korvane
