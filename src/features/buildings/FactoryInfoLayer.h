#pragma once
// The information popup of a field type not built yet, opened from the field chooser: what it produces,
// its prosperity, the table's build time, the command-centre level it needs and the player's stock.
#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class FactoryInfoLayer : public ViewBase {
public:
    // {id: building type, pos: the plot (kept)}
    explicit FactoryInfoLayer(const engine::Value& args = {});
    const std::string& description() const { return description_; }

private:
    int id_ = 0;
    int pos_ = 0;
    std::string description_;
};

}  // namespace korvane
