#pragma once
// Breaking general cards up into items: one free card (single mode), or the cards of one general at once
// (batch mode, the yield shown for at most 200 of them). Made directly by the general card.
#include <cstdint>
#include <vector>

#include "src/features/generals/GeneralInfo.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane::generals {

class GeneralDecomposeLayer : public ViewClass<ViewBase> {
public:
    static constexpr int kBatchCap = 200;
    static constexpr float kRowGap = 120;

    GeneralDecomposeLayer(std::int64_t staticId, bool batch, int available);

    void onEnter() override;
    void onExit() override;

    bool batch() const { return batch_; }
    // Cards counted in the yield: 1 in single mode.
    int cardCount() const { return batch_ ? count_ : 1; }
    const std::vector<DecomposeOutput>& outputs() const { return outputs_; }
    // The count shown under each output, in order.
    std::vector<std::int64_t> shownCounts() const;
    float panelGrowth() const { return growth_; }

private:
    void confirm();
    void onRemoved(EventDispatcher&, const EventDispatcher::Args&);

    std::int64_t staticId_;
    bool batch_;
    int count_;
    float growth_ = 0;
    std::vector<DecomposeOutput> outputs_;
    Subscriptions events_;
};

}  // namespace korvane::generals
