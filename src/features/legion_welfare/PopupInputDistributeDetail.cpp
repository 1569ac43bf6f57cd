/*
 * Lets the leader set a count with a slider or the plus and minus buttons and sends the hand-out
 * on confirm. All three inputs go through count_, which enforces the limits, and showCount() then
 * redraws the number from it, so the label follows the count and not the slider. confirm() checks
 * the member and the count, sends the request and closes the popup without waiting for the answer.
 */
#include "src/features/legion_welfare/PopupInputDistributeDetail.h"

#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/ui/layout_nodes/PopupInputDistributeDetail.h"
#include "src/net/requests/LegionRequests.h"

namespace korvane {

namespace {

namespace ui = engine::ui;
// Caps the line width of the confirm button's title, so a long translation wraps.
constexpr float kConfirmWrap = 200;

// A free function, because count_ is built from it in the initialiser list. Without a usable
// number the stock is 0, and confirm() then refuses to send.
int stockOf(const engine::Value& args) {
    const auto& num = args["item"]["num"];
    return num.isInteger() ? static_cast<int>(num.asInt()) : 0;
}

}  // namespace

PopupInputDistributeDetail::PopupInputDistributeDetail(const engine::Value& args)
    : ViewBase("PopupInputDistributeDetail.csb"), count_(stockOf(args)) {
    // The fallback 0 is what confirm() treats as no member.
    memberId_ = static_cast<int>(args["playerId"].asInt(0));
    itemId_ = static_cast<int>(args["item"]["id"].asInt(-1));
    if (auto t = child<ui::Text>(nodes::PopupInputDistributeDetail::labTitle))
        t->setString(TT(txt::legionwelfare::HandOutItems).text());
    if (auto t = child<ui::Text>(nodes::PopupInputDistributeDetail::labTip))
        t->setString(TT(txt::legionwelfare::ChooseHowManyMember).text());
    if (auto b = child<ui::Button>(nodes::PopupInputDistributeDetail::btnSure)) {
        b->setTitleText(TT(txt::legionwelfare::HandOut3).text());
        if (auto label = b->getTitleRenderer()) label->setMaxLineWidth(kConfirmWrap);
    }
    slider_ = child<ui::Slider>(nodes::PopupInputDistributeDetail::slider);
    if (slider_) {
        // Set before the listener is attached, so placing the slider cannot reach slideTo().
        slider_->setPercent(count_.startPercent());
        slider_->addEventListener([this](ui::Slider* s, ui::Slider::EventType t) {
            if (t == ui::Slider::EventType::PercentChanged) slideTo(s->getPercent());
        });
    }
    onTap(nodes::PopupInputDistributeDetail::btnClose, [this] { removeFromParent(true); });
    onTap(nodes::PopupInputDistributeDetail::btnAdd, [this] { plus(); });
    onTap(nodes::PopupInputDistributeDetail::btnSub, [this] { minus(); });
    onTap(nodes::PopupInputDistributeDetail::btnSure, [this] { confirm(); });
    showCount();
}

int PopupInputDistributeDetail::sliderPercent() const { return slider_ ? slider_->getPercent() : 0; }

void PopupInputDistributeDetail::showCount() {
    if (auto t = child<ui::Text>(nodes::PopupInputDistributeDetail::labCount))
        t->setString(std::to_string(count_.count()));
}

void PopupInputDistributeDetail::slideTo(int percent) {
    count_.slideTo(percent);
    showCount();
}

void PopupInputDistributeDetail::plus() {
    // At the maximum the count stays as it is and the notice explains why the number does not
    // move.
    if (!count_.increase()) LayerManager::createNotice(LayerManager::Notice(TT(txt::legionwelfare::HandOut2)));
    showCount();
}

void PopupInputDistributeDetail::minus() {
    if (!count_.decrease())
        LayerManager::createNotice(LayerManager::Notice(TT(txt::legionwelfare::CountCannotGoBelow)));
    showCount();
}

void PopupInputDistributeDetail::confirm() {
    // Without a member the tap does nothing, not even a notice.
    if (memberId_ <= 0) return;
    // Catches a slider pulled to 0 as well as an item without stock, whose count cannot leave 0.
    if (!count_.valid()) {
        LayerManager::createNotice(LayerManager::Notice(TT(txt::legionwelfare::ChooseCount1Hand)));
        return;
    }
    ProtoBuilder::sendC2SGuildLeaderTransferItem(memberId_, itemId_, count_.count());
    LayerManager::showLoading();
    removeFromParent(true);
}

}  // namespace korvane
