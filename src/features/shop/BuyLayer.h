#pragma once
// The item shop's buy dialog: the item, a count of 1 to 100 on a slider, the total and the gold held. Buying
// checks the gold at the tap: enough asks for confirmation on the shop (and closes the dialog), too little
// opens the not-enough-gold prompt.
#include <cstdint>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class BuyLayer : public ViewBase {
public:
    static constexpr int kMaxCount = 100;
    // {Info = shop entry}
    explicit BuyLayer(const engine::Value& args);
    void onEnter() override;
    void onExit() override;

    // The slider's percent is the count, except that 0 reads as 1.
    static int countOfPercent(int percent) { return percent < 1 ? 1 : percent; }
    int count() const;
    std::int64_t total() const { return price_ * count(); }
    std::int64_t goldHeld() const { return gold_; }

protected:
    // One more (by 1) or one fewer (by -1) on the slider.
    void step(int by);

private:
    void show();
    void buy();
    void onGold(EventDispatcher&, const EventDispatcher::Args&);

    engine::Value entry_;
    std::int64_t price_ = 0;
    std::int64_t gold_ = 0;
    Subscriptions events_;
};

}  // namespace korvane
