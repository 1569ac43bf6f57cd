#pragma once
// The leader's join approvals: a copy of the requests taken at opening, each accepted or denied. A
// request is settled when a full-information reply no longer lists its player; new requests wait for the
// next opening.
#include <memory>
#include <string>
#include <vector>

#include "src/features/legion/LegionInfoRules.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"

namespace engine::ui {
class ListView;
}

namespace korvane {

class PopupApprovals : public ViewClass<> {
public:
    explicit PopupApprovals(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;
    const std::vector<legion::Approval>& entries() const { return entries_; }
    std::shared_ptr<engine::ui::ListView> list() const { return list_; }
    // The leader's answer to the entry at that index: 1 accept, 0 deny.
    void answer(std::size_t index, int acceptOrDeny);
    void refresh();

protected:
    void onButton(const std::string& name) override;

private:
    void onFullInfo(EventDispatcher&, const EventDispatcher::Args& a);
    std::vector<legion::Approval> entries_;
    std::shared_ptr<engine::ui::ListView> list_;
};

}  // namespace korvane
