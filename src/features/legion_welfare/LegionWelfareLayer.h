#pragma once
// The legion welfare: page 1 the day's gift by the welfare building's level with its claim and the
// leader's upgrade of the building, page 2 the legion's items, which the leader hands out to members.
// The page needs the legion record's full information; the server decides every claim, upgrade and
// hand-out, and the page redraws from the model when its answer comes.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/features/legion_welfare/LegionWelfareRules.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace engine::ui {
class Button;
class ListView;
class Widget;
}  // namespace engine::ui

namespace korvane {

class RowWindow;

class LegionWelfareLayer : public ViewClass<FullScreenPageBase>, public PagedScreen {
public:
    static constexpr float kGiftSpacing = 110;
    static constexpr float kDescWidthLeader = 330, kDescWidthMember = 450, kDescHeight = 125;

    explicit LegionWelfareLayer(const engine::Value& args = {});
    ~LegionWelfareLayer() override;
    void onEnter() override;
    void onExit() override;

    // 1 the gift, 2 the legion items.
    void switchToPage(int n) override;
    int page() const { return page_; }

    void updateView();
    void setBtnVisibleAndEnable();
    void initCurrentGift();
    void setWelfareClaimBtn();
    // The gifts page 1 shows, left to right.
    const std::vector<legion::GiftInfo>& gifts() const { return gifts_; }
    // The legion's items in row order.
    const std::vector<legion::LegionItem>& items() const { return items_; }
    engine::ui::ListView* itemList() const { return itemList_.get(); }
    // The tap on a gift icon: the item card.
    void openGiftCard(std::size_t index) const;
    void claim();
    void upgrade();
    void handOut(std::size_t row) const;

private:
    void fillItems(const proto::ItemsProto& items);
    void fillItemRow(engine::ui::Widget& row, std::size_t index);
    void close();
    void onUpgraded(EventDispatcher&, const EventDispatcher::Args&);
    void onClaimed(EventDispatcher&, const EventDispatcher::Args&);
    void onContribution(EventDispatcher&, const EventDispatcher::Args&);
    void onItems(EventDispatcher&, const EventDispatcher::Args&);

    int page_ = 1;
    bool leader_ = false;
    std::vector<engine::ui::Button*> tabs_;
    std::vector<legion::GiftInfo> gifts_;
    std::vector<legion::LegionItem> items_;
    std::shared_ptr<engine::ui::ListView> itemList_;
    std::unique_ptr<RowWindow> itemRows_;
    Subscriptions events_;
};

}  // namespace korvane
