#pragma once
// The growth fund: bought once for 988 gold from VIP level 2, then a fixed amount of gold for each listed
// command-centre level reached, claimed one at a time. The server keeps the purchase and the claimed levels;
// the screen checks VIP level and gold before it asks, and follows the fund's record and the command centre.
#include <memory>

#include "engine/core/Value.h"
#include "engine/ui/ScrollView.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class InvestLayer : public ViewClass<> {
public:
    // The argument is not read.
    explicit InvestLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;
    void onLanguageChanged() override;

    std::shared_ptr<engine::ui::ListView> list() const { return list_; }
    void buy();
    void claim(int buildLevel);

private:
    void setLanguageImages();
    void initRewardView();
    void refreshList(const proto::GrowthFundProto* given);
    void successReward(EventDispatcher&, const EventDispatcher::Args&);
    void onGrowthFundRewardGottenInfo(EventDispatcher&, const EventDispatcher::Args&);
    void onBuildingUpgradeFinished(EventDispatcher&, const EventDispatcher::Args&);

    std::shared_ptr<engine::ui::ListView> list_;
    Subscriptions events_;
};

}  // namespace korvane
