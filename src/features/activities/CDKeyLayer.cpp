#include "src/features/activities/CDKeyLayer.h"

#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/net/requests/ItemRequests.h"

namespace korvane {

namespace ui = engine::ui;

CDKeyLayer::CDKeyLayer(const engine::Value&) : ViewBase("CDKeyLayer.csb") {
    if (auto title = child<ui::Text>("labTitle")) title->setString(TT(9689).text());
    if (auto redeem = child<ui::Button>("btnRedeem")) redeem->setTitleText(TT(9690).text());
    if (auto field = child<ui::TextField>("tfCode")) {
        field->setPlaceHolder(TT(9691).text());
        field->addEventListener([this](ui::TextField* f, ui::TextField::EventType type) {
            if (type == ui::TextField::EventType::DetachWithIME) editText_ = f->getString();
        });
    }
    bindButtons();
}

void CDKeyLayer::onEnter() {
    ViewBase::onEnter();
    auto& bus = globalDispatcher();
    bus.addEventListener(svr::S2C_GET_COUPON, &CDKeyLayer::success, this);
    bus.addEventListener(svr::S2C_GET_COUPON_ERROR, &CDKeyLayer::faild, this);
}

void CDKeyLayer::onExit() {
    auto& bus = globalDispatcher();
    bus.removeEventListener(svr::S2C_GET_COUPON, &CDKeyLayer::success, this);
    bus.removeEventListener(svr::S2C_GET_COUPON_ERROR, &CDKeyLayer::faild, this);
    ViewBase::onExit();
}

void CDKeyLayer::onButton(const std::string& name) {
    auto self = shared_from_this();  // alive until the tap is handled
    if (name == "btnClose") {
        removeFromParent();
    } else if (name == "btnRedeem") {
        // What the field holds counts, whether or not its editing was ended first.
        if (auto field = child<ui::TextField>("tfCode")) editText_ = field->getString();
        if (editText_.empty()) {
            LayerManager::createNotice({TT(9694)});
            return;
        }
        LayerManager::showLoading();
        ProtoBuilder::sendC2SGetCoupon(editText_);
    }
}

void CDKeyLayer::success(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    LayerManager::createNotice({TT(9692)});
}

void CDKeyLayer::faild(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    LayerManager::createNotice({TT(9693)});
}

}  // namespace korvane
