#pragma once
// The fight-power advisor: the player's power and rank on the power ranking, and twelve rows that measure
// where combat power can still grow, each with a go button to the screen where it grows. Everything is
// worked out from the model when the screen opens and again on the listed events.
// Its rows' rules are PersonalInfo::collectFightPower and goTarget (FightPowerRules.h); its tests live with the
// parts' (tests/src/features/parts/FightPowerTest.cpp).
#include <array>
#include <memory>
#include <string>

#include "engine/core/Value.h"
#include "src/features/commander/FightPowerRules.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class FightPowerLayer : public ViewClass<> {
public:
    explicit FightPowerLayer(const engine::Value& args = {});

    void collectData();
    void initAndUpdateUI();
    void enterTargetLayer(const std::string& targetName, int row);
    void tapRow(int row);
    const std::array<commander::FightPowerRow, commander::kFightPowerRows>& rows() const { return rows_; }
    // What row n (1-based) shows: its status line pieces that are visible, in order, and its percentage.
    std::vector<std::string> statusLine(int row) const;
    std::string percent(int row) const;
    float bar(int row) const;
    std::string rankText() const;
    std::string powerText() const;

    void onEnter() override;
    void onExit() override;

private:
    void resetUI(EventDispatcher&, const EventDispatcher::Args&);
    void rankFight(EventDispatcher&, const EventDispatcher::Args&);
    void drawRow(int row);
    void close();
    engine::NodePtr rowNode(int row) const;

    std::array<commander::FightPowerRow, commander::kFightPowerRows> rows_{};
    bool goPressed_ = false;
    Subscriptions events_;
};

}  // namespace korvane
