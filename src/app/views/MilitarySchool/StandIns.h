#pragma once
// Generals: screens whose classes are not built yet. Each alias is replaced by the real class.
#include <functional>

#include "src/app/views/SceneViews.h"
#include "src/app/views/StandInScreen.h"

namespace korvane {

using GeneralBookLayer = StandIn<"GeneralBookLayer">;
using GeneralRecruitLayer = StandIn<"GeneralRecruitLayer">;
using GeneralAdvancedLayer = StandIn<"GeneralAdvancedLayer">;
using GeneralLevelUpLayer = StandIn<"GeneralLevelUpLayer">;
using GeneralPropertyLayer = StandIn<"GeneralPropertyLayer">;

// Records the choosing state; `choose` plays the player picking a general.
class MilitarySchoolLayer : public StandInScreen, public GeneralChooser {
public:
    explicit MilitarySchoolLayer(const engine::Value& args) : StandInScreen("MilitarySchoolLayer", args) {}
    void setStateInChoosingGeneral() override { choosing = true; }
    void addSetBattleGeneralCallback(std::function<void(const engine::Value&)> callback) override {
        onChosen = std::move(callback);
    }
    void choose(const engine::Value& general) {
        if (onChosen) onChosen(general);
    }
    bool choosing = false;

private:
    std::function<void(const engine::Value&)> onChosen;
};

}  // namespace korvane
