#pragma once
// The leader's editor of the join way, the join conditions (level, power) and the notice. It checks the
// fields before it sends; the page shows the result from the next full-information reply.
#include <string>

#include "src/features/legion/LegionInfoRules.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class PopupLegionEdit : public ViewClass<> {
public:
    explicit PopupLegionEdit(const engine::Value& args = {});
    void onExit() override;
    // The form as the boxes and fields hold it.
    legion::EditForm form() const;
    // The two join way boxes act as a pair; a condition box locks or unlocks its field.
    void tickJoinWay(bool free, bool on);
    void tickCondition(bool level, bool on);
    void save();
};

}  // namespace korvane
