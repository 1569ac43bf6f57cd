#pragma once
// The item factory. At level 0 it is the upgrade page that builds it; from level 1 it has no upgrade
// controls: an information page, the recipe list and the player's item queue with countdowns, cancel and a
// gold speed-up. Queue rows are known by their job (recipe, count, start), never by their position.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/ScrollView.h"
#include "src/features/buildings/JobRow.h"
#include "src/features/buildings/UpgradePage.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class ManuFactoryLayer : public UpgradePage, public PagedScreen {
public:
    static constexpr float kTickSeconds = 1.0f;
    static const UpgradePageRules& rules();
    // {level, instId, posId, id}
    explicit ManuFactoryLayer(const engine::Value& args = {});

    void onEnter() override;
    void onExit() override;

    void switchToPage(int n) override;
    void createBuff(const engine::Value& params);

    struct Record {
        int itemId = 0, itemCount = 0;
        std::int64_t startTime = 0, endTime = 0;  // ms; endTime 0 once the countdown has run out
        std::int64_t firstTime = 0;               // seconds
        JobRow row;
    };
    bool production() const { return currentLevel_ > 0; }
    int shownPage() const { return page_; }
    const std::vector<engine::Value>& itemsInfo() const { return itemsInfo_; }
    const std::vector<Record>& records() const { return itemInfoData_; }
    engine::ui::ListView* recipeList() const { return manu_.get(); }
    void produce(std::size_t recipe);  // the produce button of the recipe at that position (0-based)
    void tapCancel(int k);             // row k, 1-based
    void tapSpeed(int k);

protected:
    bool offerGoldStart() override { return korvane::offerGoldStart(*this, id_, currentLevel_, instId_); }
    void onUpgradeFinishedHere() override;
    void afterRefresh() override;
    void setUpgradingState(bool on) override;

private:
    void bindTabs();
    void getManuViewInfo();
    void initManuView();
    void initProInfo();
    void initProView();
    void setViewBtnTag();
    void updateProTankTimes();
    bool jobStillQueued(int itemId, int count, std::int64_t start) const;
    void removeRecord(int itemId, int count, std::int64_t start);
    void onStarted(EventDispatcher&, const EventDispatcher::Args& a);
    void onFinished(EventDispatcher&, const EventDispatcher::Args& a);
    void onCanceled(EventDispatcher&, const EventDispatcher::Args& a);
    void onTimeChanged(EventDispatcher&, const EventDispatcher::Args& a);

    int page_ = 1;
    bool openedAtZero_ = false;
    bool noBuildTime_ = false;  // the level-0 row has no build time: no requirement table, no level-up
    int index_ = 1;
    std::vector<engine::Value> itemsInfo_;
    std::vector<Record> itemInfoData_;
    std::shared_ptr<engine::ui::ListView> manu_, producing_;
    engine::ui::WidgetPtr template_;
    std::vector<engine::ui::Button*> tabs_;
    Subscriptions events_;
};

}  // namespace korvane
