#pragma once
// The task screen: ordinary quests on the first tab, daily quests with the day's activity boxes on the other.
#include <memory>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/ScrollView.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class TaskLayer : public ViewClass<> {
public:
    explicit TaskLayer(const engine::Value& args = {});
    void switchToPage(int page);
    int currentPage() const { return page_; }
    void onShowAgain() override;
    void onEnter() override;
    void onExit() override;
    void updateLay1();
    void updateLay3();
    void refReshActives();
    // The list of a page (1 or 3).
    std::shared_ptr<engine::ui::ListView> list(int page) const;

private:
    void onQuestsChanged(EventDispatcher&, const EventDispatcher::Args&);
    void onQuestRewardClaimed(EventDispatcher&, const EventDispatcher::Args&);
    void onActives();
    engine::ui::WidgetPtr makeRow(int page, const proto::QuestProto& quest);
    void wireRow(const engine::ui::WidgetPtr& row, int page, int questId);
    void openDetails(int id, const engine::Value& options);
    void go(int page, int questId);
    void refreshTime();

    int page_ = 1;
    bool built_[4] = {false, false, false, false};
    engine::ui::WidgetPtr template1_, template3_;
    Subscriptions events_;
};

}  // namespace korvane
