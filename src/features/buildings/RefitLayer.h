#pragma once
// The refit factory: from level 1, the upgrade page, the refit list and the refit queue behind three tabs;
// at level 0 only the upgrade page that builds it. A refit turns tanks of one type into another; refits
// are open by the highest tank factory's level. The queue changes only on the server's answers.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/ScrollView.h"
#include "src/features/buildings/JobRow.h"
#include "src/features/buildings/UpgradePage.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class RefitLayer : public UpgradePage, public PagedScreen {
public:
    static constexpr float kTickSeconds = 0.1f;
    static const UpgradePageRules& rules();
    // {level (number or text), instId, posId, id}
    explicit RefitLayer(const engine::Value& args = {});

    void onEnter() override;
    void onExit() override;

    void showPageTwo();
    // Pages 1 to 3: the upgrade page, the refit list, the queue (the guide turns to page 2).
    void switchToPage(int n) override;
    void produceTank(const engine::Value& pm);
    double getTrueTime(double reqTime) const;

    struct Entry {
        int tankId = 0, tankCount = 0;
        std::string tankName, tankImg;
        std::int64_t startTime = 0, endTime = 0;  // ms; endTime 0 once its countdown has run out
        std::int64_t firstTime = 0;               // whole seconds
        JobRow row;
    };
    struct TankMsg {
        std::string name, tankimg;
        int num = 0, tankId = 0, reqFactLevel = 0;
        double reqTime = 0;
    };
    const std::vector<Entry>& entries() const { return buildingData_; }
    const std::vector<TankMsg>& tankMsg() const { return tankMsg_; }
    int playerMaxTankFactoryLevel() const { return maxTankFactoryLevel_; }
    const std::string& curPage() const { return curPage_; }
    engine::ui::ListView* refitList() const { return list_.get(); }
    void choose(int i);  // the produce button of refit-list row i (1-based)
    void tapSpeed(int k);
    void tapCancel(int k);

protected:
    bool offerGoldStart() override { return korvane::offerGoldStart(*this, id_, currentLevel_, instId_); }
    // A refit factory is upgraded for gold only below its best tank factory.
    int goldLevelCap() const override;
    void onUpgradeFinishedHere() override;
    void afterRefresh() override;
    void onLevelUpPassed() override;
    void setUpgradingState(bool on) override;

private:
    void showPage(const std::string& page, const std::string& tab);
    void bindTabs();
    void initUpTankView();
    void initViewInfo();
    void initView();
    void setViewBtnTag();
    void updateProTankTimes();
    void removeEntry(int tankId, int count, std::int64_t start);
    void onStarted();
    void onFinished(int tank, int count, int factory, std::int64_t start);
    void onCanceled(int tank, int count, int factory, std::int64_t start);
    void onTimeChanged();
    void onSpeedup(int kind);
    void onBuildingFinished(std::int64_t building, int newLevel);

    int maxTankFactoryLevel_ = 0;
    bool openedAtZero_ = false;
    std::vector<TankMsg> tankMsg_;
    std::vector<Entry> buildingData_;
    int index_ = 1, sid_ = 0;
    bool pageTwo_ = false;
    std::string curPage_ = "pBuilding";
    std::shared_ptr<engine::ui::ListView> list_, queue_;
    engine::ui::WidgetPtr template_;
    std::vector<engine::ui::Button*> tabs_;
    Subscriptions events_;
};

}  // namespace korvane
