#pragma once
// The item one slot wears, with the ways to change it (the choice list) or strengthen it.
#include <memory>
#include <optional>

#include "engine/core/Value.h"
#include "engine/ui/Widgets.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class CheckEquipLayer : public ViewClass<> {
public:
    // {eId: buff type, func: the equipment screen's refresh, posId, data: {instId}}
    explicit CheckEquipLayer(const engine::Value& args = {});
    std::optional<int> instId() const { return instId_; }
    std::shared_ptr<engine::ui::Button> btnUp;

private:
    void close();
    int eId_ = 0, posId_ = 0;
    std::optional<int> instId_;
    engine::Value func_;
};

// Reads an instance id from an open argument's entry: {instId} (or a bare number).
std::optional<int> entryInstId(const engine::Value& data);

}  // namespace korvane
