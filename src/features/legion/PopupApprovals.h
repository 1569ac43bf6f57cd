#pragma once
// The leader's join approvals: a copy of the requests taken at opening, each accepted or denied. A
// request is settled when a full-information reply no longer lists its player; new requests wait for the
// next opening. Rows exist for the requests in sight; a row is filled again only when its request's mark
// changed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/features/legion/LegionInfoRules.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace engine::ui {
class ListView;
class Widget;
}  // namespace engine::ui

namespace korvane {

class RowWindow;

class PopupApprovals : public ViewClass<> {
public:
    explicit PopupApprovals(const engine::Value& args = {});
    ~PopupApprovals() override;
    void onEnter() override;
    void onExit() override;
    const std::vector<legion::Approval>& entries() const { return entries_; }
    std::shared_ptr<engine::ui::ListView> list() const { return list_; }
    // The leader's answer to the entry at that index: 1 accept, 0 deny.
    void answer(std::size_t index, int acceptOrDeny);
    void refresh();
    // The list's row of a request, or null while it is out of sight; rows filled since opening.
    engine::ui::Widget* rowOf(std::size_t index) const;
    std::size_t rowFills() const;

private:
    void onFullInfo(EventDispatcher&, const EventDispatcher::Args& a);
    void fillRow(engine::ui::Widget& row, std::size_t index);
    // The mark each row key stands for: a request's key changes with its mark.
    std::uintptr_t keyOf(std::size_t index) const;
    std::vector<legion::Approval> entries_;
    std::shared_ptr<engine::ui::ListView> list_;
    std::unique_ptr<RowWindow> rows_;
    Subscriptions events_;
};

}  // namespace korvane
