#pragma once
// The list of the nine timed buffs that items give (two battle buffs, march speed, war protection and the
// five resource yield boosts): how long each active one still runs, and the ways to the items that grant a
// buff, to the warehouse and to the VIP page.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/Widgets.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class BuffListLayer : public ViewClass<> {
public:
    struct Row {
        int buffType;  // mdl::BuffType
        int textId;    // the row's label
    };
    // The rows in list order.
    static const std::array<Row, 9>& rows();
    static constexpr float kTickSeconds = 1;

    explicit BuffListLayer(const engine::Value& args = {});

    // The timer label of row `index` (1 to 9).
    std::shared_ptr<engine::ui::Text> timerOf(int index) const;

private:
    struct RowState {
        std::shared_ptr<engine::ui::Text> timer;
        int buffType;
        int index;
    };
    void tick();
    void close();
    std::vector<RowState> rows_;
};

}  // namespace korvane
