#pragma once
// A chapter's star box: the stars it needs, the rewards it holds (each opens its item card) and the claim.
// A child of the chapter menu, named "RewardLayer"; it keeps the chapter data it was made with.
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/ui/ViewBase.h"

namespace korvane {

class RewardLayer : public ViewClass<ViewBase> {
public:
    RewardLayer(nlohmann::json chapterData, int starType);
    static std::shared_ptr<RewardLayer> create(const nlohmann::json& chapterData, int starType) {
        return std::make_shared<RewardLayer>(chapterData, starType);
    }

    int starType() const { return starType_; }
    std::int64_t neededStars() const { return needed_; }
    bool canClaim() const { return canClaim_; }
    const std::vector<nlohmann::json>& rewards() const { return rewards_; }
    const std::vector<engine::ui::Widget*>& slots() const { return slots_; }
    // The item card's fields for reward entry `i`.
    engine::Value cardInfo(std::size_t i) const;
    void onSlotTap(std::size_t i);
    void claim();

private:
    void showSlot(engine::ui::Widget& slot, const nlohmann::json& entry);

    nlohmann::json data_;
    int starType_ = 1;
    std::int64_t needed_ = 0;
    bool canClaim_ = false;
    std::vector<nlohmann::json> rewards_;
    std::vector<engine::ui::Widget*> slots_;
};

}  // namespace korvane
