#pragma once
// The tank factory: one kept-alive screen for both factories. Page 1 is the building upgrade page, page 2
// the production list, page 3 this factory's production queue. A level-0 factory shows only the upgrade
// page for building it. The screen only sends requests; the queue changes on the server's events.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/features/buildings/JobRow.h"
#include "src/features/buildings/UpgradePage.h"
#include "src/ui/GuideBuildingScreen.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class TankFactoryLayer;

// Page 1 (and the whole zero-level view): the upgrade page of the factory shown.
class TankFactoryPage : public UpgradePage {
public:
    static const UpgradePageRules& rules();
    // Built once per view of the screen; each opening then shows its factory on it.
    TankFactoryPage(TankFactoryLayer& host, const std::string& layout);
    void open(const engine::Value& args);
    void refreshRequirements() { refreshUpgradeConditionAndTitle(); }

protected:
    void closeByPlayer() override;
    void afterRefresh() override;
    void onUpgradeFinishedHere() override;

private:
    TankFactoryLayer& host_;
    int openedAt_ = 0;
};

// One row of the production queue, for one job.
class TankQueueRow : public engine::ui::Widget {
public:
    TankQueueRow();
    void init(const proto::TankInBuildProto& job);
    const proto::TankInBuildProto& job() const { return job_; }
    std::string key() const;
    bool waiting() const { return waiting_; }
    void checkMode(bool force);
    void refreshTime(std::int64_t now);
    // The job took new times (a speed-up or a time change).
    void setJob(const proto::TankInBuildProto& job) { job_ = job; }
    std::string timeText() const { return parts_.time->getString(); }
    float barFraction() const { return parts_.barFraction(); }
    engine::ui::Button& speedButton() { return *parts_.speed; }
    engine::ui::Button& cancelButton() { return *parts_.cancel; }
    std::string nameText() const { return parts_.name->getString(); }

private:
    void setWaitMode(bool force);
    void setProducingMode(bool force);

    proto::TankInBuildProto job_;
    bool hasJob_ = false;
    bool waiting_ = false;
    JobRow parts_;
};

class TankFactoryLayer : public FullScreenPageBase, public PagedScreen, public GuideBuildingScreen {
public:
    static constexpr float kTickSeconds = 0.1f;
    explicit TankFactoryLayer(const engine::Value& args = {});

    void reInitLayer(const engine::Value& params) override;
    void onShowAgain() override;
    void onShowFinished() override;
    void onEnter() override;
    void onExit() override;
    std::string pageName() const override { return "TankFactoryLayer"; }
    std::optional<int> guideInstId() const override { return instId_ ? std::optional<int>(instId_) : std::nullopt; }

    void switchToPage(int n) override;
    void produceTank(const engine::Value& pm);
    double getTrueTime(double reqTime) const;
    // The opener's callback first, then the close.
    void closeByPlayer();
    void onUpgradeFinished(int oldLevel, int newLevel);

    int instId() const { return instId_; }
    int currentLevel() const { return currentLevel_; }
    int shownPage() const { return page_; }
    bool zeroView() const { return zeroShown_; }
    std::shared_ptr<TankFactoryPage> upgradePage() const { return upgrade_; }
    engine::ui::ListView* productionList() const { return produce_.get(); }
    engine::ui::ListView* queueList() const { return producing_.get(); }
    // Rows of page 3 in list order.
    std::vector<TankQueueRow*> queueRows() const;
    TankQueueRow* rowOf(const std::string& key) const;
    const std::vector<engine::ui::Button*>& tabs() const { return mutexBtn_; }

private:
    void update(float dt) override;
    void initPageSecond();
    void refreshPageSecond();
    void refreshPageThird();
    void produce(int tankId);
    void cancel(const TankQueueRow& row);
    void speedUp(const TankQueueRow& row);
    TankQueueRow& pushNewItem(const proto::TankInBuildProto& job);
    void registerRecorder(TankQueueRow& row);
    void unregisterRecorder(const std::string& key, const TankQueueRow* row);
    void removeItem(TankQueueRow& row);
    void takeOffList(TankQueueRow& row);
    bool isMine(const proto::TankInBuildProto& job) const;
    int vipLevel() const;

    void onCreateStarted(int tank, int count, int factory, std::int64_t start);
    void onCreateFinished(int tank, int count, int factory, std::int64_t start);
    void onCreateCanceled(int tank, int count, int factory, std::int64_t start);
    void onTimeChanged(int tank, int count, int factory, std::int64_t start, std::int64_t end, std::int64_t newStart,
                       std::int64_t newEnd);
    void onBuildingFinished(std::int64_t building);

    int instId_ = 0, id_ = 0, posId_ = 0, currentLevel_ = 0;
    engine::Value callback_;
    std::string fromP_;
    std::string buildingName_;
    int page_ = 1;
    bool zeroShown_ = false;
    bool pageSecondInited_ = false, pageThirdInited_ = false;
    float barUpdater_ = 0;
    std::shared_ptr<TankFactoryPage> upgrade_;  // the shown one of the two below
    std::shared_ptr<TankFactoryPage> zeroPage_, normalPage_;
    engine::NodePtr pageOne_;
    std::shared_ptr<engine::ui::ListView> produce_, producing_;
    engine::ui::WidgetPtr rowTemplate_;
    std::vector<engine::ui::Button*> mutexBtn_;
    std::vector<engine::NodePtr> pages_;
    std::map<std::string, std::shared_ptr<TankQueueRow>> itemRecorder_;
    std::vector<std::shared_ptr<TankQueueRow>> spare_;  // rows kept for reuse
    Subscriptions events_;
};

}  // namespace korvane
