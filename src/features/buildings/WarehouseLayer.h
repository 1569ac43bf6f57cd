#pragma once
// The resource overview: the protected amount, and for each resource its stock against the capacity, its
// state, its hourly yield with every bonus, the bonuses by source (a tap lists them) and the use-or-buy
// button. It only reads the player model.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"
#include "src/core/model/PlayerRules.h"

namespace korvane {

class WarehouseLayer : public ViewBase {
public:
    static constexpr int kRows = 5;
    using Bonuses = std::optional<std::map<int, PlayerRules::BuffList>>;  // by yield bonus type

    explicit WarehouseLayer(const engine::Value& args = {});

    struct Row {
        int building = 0;  // also the capacity key
        int buff = 0;
        int nameText = 0;
        double amount = 0, capacity = 0;
        engine::NodePtr node;
    };
    const Row& row(int i) const { return rows_.at(i - 1); }  // 1: diamond, iron, oil, copper, 5: silicon
    // Shown yield per hour of row i before the display factor, and its bonus rate.
    double yieldPerHour(int i) const;
    double rate(int i) const;

    void refreshResInfo();
    static Bonuses getBuffsOfResourceYieldType();
    void initUIMsg(const Bonuses& bonuses);
    void showBuffInfo(const Bonuses& bonuses);
    static double getResourceProduceBaseRate(int buildingType);

    void onEnter() override;
    void onExit() override;

private:
    PlayerRules::BuffList entriesOf(const Row& r, const Bonuses& bonuses) const;
    void placeTipsAfterCount();
    void updateBuffTime();
    void resChange();
    void onTechUpgradeFinished(int tech);

    std::array<Row, kRows> rows_;
    std::array<engine::Value, kRows> breakdown_;  // the lines a row's tap shows; null: none
    double protected_ = 0;
    bool tipsOnSecondLine_ = false;
    Subscriptions events_;
};

}  // namespace korvane
