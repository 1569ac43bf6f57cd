#pragma once
// The registry's side of choosing a general, without the school: records the choosing state and the
// opener's arguments, and plays the pick of a card (an instance id, or null when no card is free).
#include <functional>
#include <utility>

#include "src/ui/SceneViews.h"
#include "src/ui/StandInScreen.h"

namespace viewstest {

class ChooserStandIn : public korvane::StandInScreen, public korvane::GeneralChooser {
public:
    explicit ChooserStandIn(const engine::Value& args) : StandInScreen("MilitarySchoolLayer", args) {}
    void setStateInChoosingGeneral() override { choosing = true; }
    void addSetBattleGeneralCallback(std::function<void(const engine::Value&)> callback) override {
        onChosen = std::move(callback);
    }
    void choose(const engine::Value& instId) {
        if (onChosen) onChosen(instId);
    }
    bool choosing = false;

private:
    std::function<void(const engine::Value&)> onChosen;
};

}  // namespace viewstest
