#include "src/features/legion_welfare/PopupInputDistributeDetail.h"

#include "engine/ui/Widgets.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/net/requests/LegionRequests.h"

namespace korvane {

namespace {

namespace ui = engine::ui;
constexpr float kConfirmWrap = 200;

int stockOf(const engine::Value& args) {
    const auto& num = args["item"]["num"];
    return num.isInteger() ? static_cast<int>(num.asInt()) : 0;
}

}  // namespace

PopupInputDistributeDetail::PopupInputDistributeDetail(const engine::Value& args)
    : ViewBase("PopupInputDistributeDetail.csb"), count_(stockOf(args)) {
    memberId_ = static_cast<int>(args["playerId"].asInt(0));
    itemId_ = static_cast<int>(args["item"]["id"].asInt(-1));
    if (auto t = child<ui::Text>("labTitle")) t->setString(TT(10104).text());
    if (auto t = child<ui::Text>("labTip")) t->setString(TT(10106).text());
    if (auto b = child<ui::Button>("btnSure")) {
        b->setTitleText(TT(10105).text());
        if (auto label = b->getTitleRenderer()) label->setMaxLineWidth(kConfirmWrap);
    }
    slider_ = child<ui::Slider>("slider");
    if (slider_) {
        slider_->setPercent(count_.startPercent());
        slider_->addEventListener([this](ui::Slider* s, ui::Slider::EventType t) {
            if (t == ui::Slider::EventType::PercentChanged) slideTo(s->getPercent());
        });
    }
    bindButtons();
    showCount();
}

int PopupInputDistributeDetail::sliderPercent() const { return slider_ ? slider_->getPercent() : 0; }

void PopupInputDistributeDetail::showCount() {
    if (auto t = child<ui::Text>("labCount")) t->setString(std::to_string(count_.count()));
}

void PopupInputDistributeDetail::slideTo(int percent) {
    count_.slideTo(percent);
    showCount();
}

void PopupInputDistributeDetail::plus() {
    if (!count_.increase()) LayerManager::createNotice(LayerManager::Notice(TT(9982)));
    showCount();
}

void PopupInputDistributeDetail::minus() {
    if (!count_.decrease()) LayerManager::createNotice(LayerManager::Notice(TT(9983)));
    showCount();
}

void PopupInputDistributeDetail::confirm() {
    if (memberId_ <= 0) return;
    if (!count_.valid()) {
        LayerManager::createNotice(LayerManager::Notice(TT(9984)));
        return;
    }
    ProtoBuilder::sendC2SGuildLeaderTransferItem(memberId_, itemId_, count_.count());
    LayerManager::showLoading();
    removeFromParent(true);
}

void PopupInputDistributeDetail::onButton(const std::string& name) {
    if (name == "btnClose") return removeFromParent(true);
    if (name == "btnAdd") return plus();
    if (name == "btnSub") return minus();
    if (name == "btnSure") return confirm();
}

}  // namespace korvane
