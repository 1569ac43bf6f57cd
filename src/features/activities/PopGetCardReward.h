#pragma once
// The daily claims of the monthly and weekly cards: fixed reward labels (the server decides what is granted)
// and one confirm button that sends the claim, runs the exit function and closes. The weekly popup opened on a
// day without a claim (card not running, or claimed today) only shows its rewards.
#include <functional>
#include <string>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class PopGetCardReward : public ViewBase {
public:
    struct Cell {
        const char* icon;
        int text;
        const char* amount;  // after the text: ":" and this for the weekly card, directly for the monthly
    };
    void setExitCallback(std::function<void()> call) { exit_ = std::move(call); }
    bool viewOnly() const { return viewOnly_; }
    void onEnter() override;

protected:
    PopGetCardReward(const std::string& layout, bool weekly);
    void confirm();

private:
    void showCells();
    bool weekly_;
    bool viewOnly_ = false;
    std::function<void()> exit_;
};

class PopGetMonthlyCardReward : public PopGetCardReward {
public:
    explicit PopGetMonthlyCardReward(const engine::Value& args = {});
};

class PopGetWeeklyCardReward : public PopGetCardReward {
public:
    explicit PopGetWeeklyCardReward(const engine::Value& args = {});
};

}  // namespace korvane
