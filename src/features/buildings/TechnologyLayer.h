#pragma once
// The science centre: page 1 its upgrade page, page 2 the research list (built at its first visit), one row
// per technology, locked above the science centre's level; rows start, give up, speed up and count down
// the research the server runs, and open the technology's information.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/features/buildings/UpgradePage.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class TechnologyLayer : public UpgradePage, public PagedScreen {
public:
    // {level (a number or its text), instId, posId, id}; without them the first science centre's record.
    explicit TechnologyLayer(const engine::Value& args = {});
    static const UpgradePageRules& rules();

    void switchToPage(int n) override;
    int page() const { return page_; }
    bool pageTwo() const { return pageTwo_; }

    struct RowRecord {
        int tech = 0;
        engine::NodePtr node;
        std::int64_t startTime = 0, endTime = 0, firstTime = 0;  // whole seconds; endTime 0: no countdown
    };
    const std::vector<RowRecord>& rows() const { return techBar_; }
    // The research check of a technology at its level; a missing row means the top level.
    bool checkResEnough(int tech, int level) const;
    static bool atTopLevel(int tech, int level);

    void onEnter() override;
    void onExit() override;
    void onShowFinished() override;
    void onShowAgain() override;

protected:
    void afterRefresh() override;
    void onUpgradeFinishedHere() override;

private:
    void changeBtn(int n);
    void initPageTwo();
    void refreshRowTimers();
    void cellChanged();
    void updateTechTime();
    void settingTime();
    void startResearch(int tech);
    void cancelResearch(int tech);
    void techStarted();
    void techFinished();
    void techCancel();
    void techTimeChange();
    void onTechSpeedup(int kind);

    int page_ = 1;
    bool pageTwo_ = false;
    bool openedAtZero_ = false;  // built on the level-0 layout, which has no research tabs
    std::shared_ptr<engine::ui::Widget> template_;
    std::vector<RowRecord> techBar_;
    Subscriptions events_;
};

}  // namespace korvane
