#pragma once
// Levelling a general up: one free card becomes the general its row names as upgrade target, for the items
// of the row's upgradeNeed. After each success the screen goes on with the new general.
#include <cstdint>
#include <vector>

#include "src/features/generals/GeneralInfo.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane::generals {

class GeneralLevelUpLayer : public ViewClass<ViewBase> {
public:
    static constexpr float kItemGap = 150;

    // The general's static id, as a number or as {id}.
    explicit GeneralLevelUpLayer(const engine::Value& args = {});

    void onEnter() override;
    void onExit() override;

    std::int64_t shownGeneral() const { return shown_; }
    bool itemsEnough() const { return enough_; }
    bool targetShown() const;
    // Per need box: the count held and whether it is enough, in order.
    struct NeedShown {
        ItemNeed need;
        std::int64_t held = 0;
    };
    const std::vector<NeedShown>& needs() const { return needs_; }

private:
    void show(std::int64_t staticId);
    void fillPanel(const std::string& panel, std::int64_t staticId);
    void levelUp();
    void onStrengthened(EventDispatcher&, const EventDispatcher::Args& a);

    std::int64_t shown_ = 0;
    bool enough_ = true;
    std::vector<NeedShown> needs_;
    Subscriptions events_;
};

}  // namespace korvane::generals
