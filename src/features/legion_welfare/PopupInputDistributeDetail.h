#pragma once
// The leader's hand-out, second step: how many of the item the member gets, at most 100 and at most the
// legion's stock. The confirm sends the hand-out; the welfare page's item list refreshes on the answer.
#include <memory>

#include "engine/core/Value.h"
#include "src/features/legion_welfare/LegionWelfareRules.h"
#include "src/ui/ViewBase.h"

namespace engine::ui {
class Slider;
}

namespace korvane {

class PopupInputDistributeDetail : public ViewBase {
public:
    // {playerId, item = {id, num}}.
    explicit PopupInputDistributeDetail(const engine::Value& args = {});
    int memberId() const { return memberId_; }
    int itemId() const { return itemId_; }
    const legion::HandOutCount& count() const { return count_; }
    int sliderPercent() const;
    void slideTo(int percent);
    void plus();
    void minus();
    void confirm();

private:
    void showCount();

    int memberId_ = 0, itemId_ = -1;
    legion::HandOutCount count_;
    std::shared_ptr<engine::ui::Slider> slider_;
};

}  // namespace korvane
