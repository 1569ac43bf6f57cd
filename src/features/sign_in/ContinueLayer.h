#pragma once
// The consecutive sign-in gifts: one row per day of the table, gold, experience and up to six items each,
// and a claim button that opens once the run reaches the day. The screen reads the sign-in block when it is
// built and on each claim's answer, and computes no days itself.
#include <memory>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/ScrollView.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class ContinueLayer : public ViewClass<> {
public:
    // The argument is not read.
    explicit ContinueLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    std::shared_ptr<engine::ui::ListView> list() const { return list_; }
    // Day `day`'s row (from 1), or null.
    std::shared_ptr<engine::ui::Widget> row(int day) const;
    // The claim button's tap on day `day`.
    void claim(int day);

private:
    void showClaimButtons();
    void onReceived(EventDispatcher&, const EventDispatcher::Args&);

    std::shared_ptr<engine::ui::ListView> list_;
    std::vector<std::vector<engine::Value>> cards_;  // by day from 0, by slot
    Subscriptions events_;
};

}  // namespace korvane
