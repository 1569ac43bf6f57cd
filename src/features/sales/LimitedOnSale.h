#pragma once
// The limited-time sale packs: a tab per sale activity on offer, and the shown activity's one pack with its
// price, full price, discount, countdown, contents and buy button. A store pack is bought through the store,
// a gold pack by request; the server marks it bought and the screen redraws from the model.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class LimitedOnSale : public ViewClass<> {
public:
    // The argument is the activity id; the model should hold its item list.
    explicit LimitedOnSale(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    int openedId() const { return openedId_; }
    int shownId() const { return list_.id(); }
    const proto::NormalActivityItemProto& pack() const { return pack_; }
    const std::vector<proto::NormalActivityBriefProto>& tabs() const { return tabs_; }
    std::vector<std::shared_ptr<engine::ui::Button>> tabButtons() const;
    std::shared_ptr<engine::ui::ListView> contents() const { return contents_; }

    void tapTab(std::size_t index);
    void buy();

private:
    void initBtnList();
    void switchTab(std::size_t index);
    void show(const proto::NormalActivityItemsProto& list);
    void refreshContent();
    void refreshRestTime();
    void fitBuyButton(bool bought);
    void addRewardRows(float layoutGap);
    void disableBuy();

    void onItemList(EventDispatcher&, const EventDispatcher::Args& a);
    void onGotten(EventDispatcher&, const EventDispatcher::Args& a);
    void onOperateTime(EventDispatcher&, const EventDispatcher::Args& a);
    void onPurchases(EventDispatcher&, const EventDispatcher::Args& a);

    int openedId_ = 0;
    proto::NormalActivityItemsProto list_;
    proto::NormalActivityItemProto pack_;
    double stamp_ = 0;  // server seconds of the last list shown
    float tick_ = 1;
    std::vector<proto::NormalActivityBriefProto> tabs_;
    std::vector<engine::ui::Button*> tabGroup_;
    std::shared_ptr<engine::ui::ListView> tabList_, contents_;
    engine::ui::WidgetPtr rowModel_;
    float layoutGap_ = 10;
    Subscriptions events_;
};

}  // namespace korvane
