#pragma once
// The login offers of the start-up popup queue: the first-recharge rewards for a player who has never paid,
// leading to the recharge centre, and the second day of the cumulative sign-in with the time until it can be
// claimed, leading to the sign-in calendar. Neither sends a request; the close button runs the close function,
// the button that leads on does not.
#include <functional>
#include <string>

#include "engine/core/Value.h"
#include "src/ui/PopChain.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class FirstChargePop : public ViewBase, public ClosablePopup {
public:
    static constexpr float kCapInsets[4] = {166, 734, 174, 34};
    static constexpr float kNameWidth = 124;
    explicit FirstChargePop(const engine::Value& args = {});
    void setOnClosed(std::function<void()> call) override { onClosed_ = std::move(call); }

private:
    std::function<void()> onClosed_;
};

class SecondDayLogin : public ViewBase, public ClosablePopup {
public:
    explicit SecondDayLogin(const engine::Value& args = {});
    void setOnClosed(std::function<void()> call) override { onClosed_ = std::move(call); }

private:
    void showCells();
    void showCountdown();
    std::function<void()> onClosed_;
};

}  // namespace korvane
