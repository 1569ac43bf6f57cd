#pragma once
// The exchange's count picker: opened with {"title", "itemData" (a store entry), "maxNum", "call"}; its
// confirm calls `call` with the count and stays open until the war contribution falls.
#include <cstdint>
#include <string>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class PopExchange : public ViewBase {
public:
    explicit PopExchange(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    std::int64_t count() const { return count_; }
    std::int64_t maxNum() const { return maxNum_; }
    int sliderPercent() const;
    void slideTo(int percent);
    void step(int by);  // -1 or +1
    void confirm();

private:
    void showCount();
    void close();
    void onWarContribution(EventDispatcher&, const EventDispatcher::Args& a);

    std::int64_t maxNum_ = 0, count_ = 0;
    engine::Value call_;
    Subscriptions events_;
};

}  // namespace korvane
