/*
 * Takes a typed code, sends it to the server behind the loading overlay and turns either answer
 * into a notice. The redeem button raises the overlay and the two event handlers take it down, so
 * they are subscribed for as long as the popup is entered. The text field is the source of the
 * code; the stored string is a copy of it, refreshed when editing ends and again on redeem.
 */
#include "src/features/activities/CDKeyLayer.h"

#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/ui/layout_nodes/CDKeyLayer.h"
#include "src/net/requests/ItemRequests.h"

namespace korvane {

namespace ui = engine::ui;

CDKeyLayer::CDKeyLayer(const engine::Value&) : ViewBase("CDKeyLayer.csb") {
    if (auto title = child<ui::Text>(nodes::CDKeyLayer::labTitle))
        title->setString(TT(txt::activityhub::GiftCode).text());
    if (auto redeem = child<ui::Button>(nodes::CDKeyLayer::btnRedeem))
        redeem->setTitleText(TT(txt::activityhub::Redeem).text());
    if (auto field = child<ui::TextField>(nodes::CDKeyLayer::tfCode)) {
        field->setPlaceHolder(TT(txt::activityhub::EnterGiftCode).text());
        // Copies the text only when the keyboard leaves the field, so editText() lags behind while
        // the player is still typing.
        field->addEventListener([this](ui::TextField* f, ui::TextField::EventType type) {
            if (type == ui::TextField::EventType::DetachWithIME) editText_ = f->getString();
        });
    }
    onTap(nodes::CDKeyLayer::btnClose, [this] {
        auto self = shared_from_this();  // alive until the tap is handled
        removeFromParent();
    });
    onTap(nodes::CDKeyLayer::btnRedeem, &CDKeyLayer::redeem);
}

void CDKeyLayer::onEnter() {
    ViewBase::onEnter();
    events_.on(svr::S2C_GET_COUPON, &CDKeyLayer::success, this);
    events_.on(svr::S2C_GET_COUPON_ERROR, &CDKeyLayer::faild, this);
}

void CDKeyLayer::onExit() {
    // The handlers are bound to a plain `this`, so the subscriptions end when the popup leaves.
    events_.clear();
    ViewBase::onExit();
}

void CDKeyLayer::redeem() {
    auto self = shared_from_this();  // alive until the tap is handled
    // What the field holds counts, whether or not its editing was ended first.
    if (auto field = child<ui::TextField>(nodes::CDKeyLayer::tfCode)) editText_ = field->getString();
    // An empty code stops here, before the overlay goes up: nothing is sent, so no answer would
    // come to take it down.
    if (editText_.empty()) {
        LayerManager::createNotice({TT(txt::activityhub::EnterGiftCodeFirst)});
        return;
    }
    LayerManager::showLoading();
    ProtoBuilder::sendC2SGetCoupon(editText_);
}

void CDKeyLayer::success(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    LayerManager::createNotice({TT(txt::activityhub::CodeRedeemedRewardsOn)});
}

void CDKeyLayer::faild(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    LayerManager::createNotice({TT(txt::activityhub::CodeCannotRedeemed)});
}

}  // namespace korvane
