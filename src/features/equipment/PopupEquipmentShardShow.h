#pragma once
// One kind of equipment shard: how many are owned, combining them into an item, and the way to the missions
// that give more.
#include <optional>
#include <string>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class PopupEquipmentShardShow : public ViewClass<> {
public:
    // The shard's entry {id, num} with the fields of its ItemConfig row.
    explicit PopupEquipmentShardShow(const engine::Value& args = {});
    // The equipment kind asked for while a combine is under way.
    std::optional<int> combining() const { return combining_; }
    void combine();

    void onEnter() override;
    void onExit() override;

private:
    void close();
    void onCombined(EventDispatcher&, const EventDispatcher::Args&);
    int id_ = 0, num_ = 0;
    std::string prop1_;
    std::optional<int> combining_;
    Subscriptions events_;
};

}  // namespace korvane
