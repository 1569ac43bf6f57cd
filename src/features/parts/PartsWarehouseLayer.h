#pragma once
// The part warehouse: the parts not fitted, the part shards and the part materials on three tabs, filled a few
// entries a frame. It hosts the part card, the upgrade window, the resolve preview and the shard card as its
// own children.
#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/ScrollView.h"
#include "src/features/parts/PartsRules.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class PartsWarehouseLayer : public ViewClass<> {
public:
    static constexpr int kPerFrame = 10, kPerRow = 5;

    explicit PartsWarehouseLayer(const engine::Value& args = {});

    void showTab(int tab);
    int tab() const { return tab_; }
    // One frame of the fill: a step of the part walk, then up to ten queued entries of each list.
    void fillStep();
    // The ids placed in a list so far (instance ids for parts, item ids otherwise), in the order shown.
    const std::vector<int>& placed(int tab) const { return placed_.at(static_cast<std::size_t>(tab - 1)); }
    bool filling() const;
    void tapPart(int instId);
    void tapShard(int itemId);
    void tapMaterial(int itemId);

    void showPopupPartsInfo(const parts::PartDetail& part);
    void showPopupPartResolvePreview(const parts::PartDetail& part);
    void showPopupShardResolvePreview(const parts::ItemDetail& shard);
    void showPopupPartShardShow(const parts::ItemDetail& shard);
    void shutPopupPartsInfo();
    void shutPopupPartResolvePreview();
    void shutPopupPartShardShow();

    void onEnter() override;
    void onExit() override;

protected:
private:
    void rebuild(int tab);
    void place(int tab, int id);
    void confirmUseAll(int itemId);
    void shut(const std::string& name);
    void close();
    void onPartsEvent(EventDispatcher&, const EventDispatcher::Args&);
    void onRemoved(EventDispatcher&, const EventDispatcher::Args&);
    void onDressed(EventDispatcher&, const EventDispatcher::Args&);
    void onItemNum(EventDispatcher&, const EventDispatcher::Args&);

    int tab_ = 1;
    parts::InfoHelper::FreePartsWalk walk_;
    std::vector<parts::PartDetail> walked_;
    std::size_t walkedTaken_ = 0;
    std::array<std::deque<int>, 3> queued_;
    std::array<std::vector<int>, 3> placed_;
    std::array<std::shared_ptr<engine::ui::ListView>, 3> lists_;
    std::array<std::shared_ptr<engine::ui::Widget>, 3> openRow_;
    engine::NodePtr cellTemplate_, materialTemplate_;
    Subscriptions events_;
};

}  // namespace korvane
