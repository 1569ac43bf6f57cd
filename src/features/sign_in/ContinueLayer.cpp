/*
 * Builds one gift row per entry of the consecutiveRewards table by cloning the layout's first list
 * row, then keeps the claim buttons in step with the player's sign-in block. The constructor fills
 * in texts, rewards and tap handlers, and showClaimButtons sets the buttons from the run length
 * and the claim flag. A tap goes through claim, which shows the loading cover and sends the
 * request; the answer reaches onReceived, which lifts the cover and redraws the buttons. The
 * answer is listened for between onEnter and onExit.
 */
#include "src/features/sign_in/ContinueLayer.h"

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewLang.h"
#include "src/features/sign_in/SignInRewards.h"
#include "src/features/sign_in/SignInRules.h"
#include "src/ui/LayerManager.h"
#include "src/features/shop/ItemCells.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/ContinueLayer.h"
#include "src/net/requests/ItemRequests.h"

namespace korvane {
namespace {

namespace ui = engine::ui;
constexpr TextId kContinueTitle = txt::signin::LoginGifts, kExplain = txt::signin::SignInOnDays,
                 kRun = txt::signin::DaysInRow, kDayBefore = txt::signin::Day, kDayAfter = txt::signin::DaySuffix;

// Reads the player's record on each call, so a caller after a server answer sees the new values.
// Without charInfo it returns an empty message whose fields hold their defaults.
const proto::ContSignProto& sign() {
    static const proto::ContSignProto none;
    const auto& c = Player::instance().charInfo;
    return c ? c->contsign() : none;
}

}  // namespace

ContinueLayer::ContinueLayer(const engine::Value&) : ViewClass("ContinueLayer") {
    if (auto head = child<ui::ImageView>(nodes::ContinueLayer::imgHead))
        head->loadTexture(ViewLang::getTex("lianxudenglu.png"));
    if (auto t = child<ui::Text>(nodes::ContinueLayer::labTitle)) t->setString(TT(kContinueTitle).text());
    if (auto t = child<ui::Text>(nodes::ContinueLayer::labExplain)) t->setString(TT(kExplain).text());
    list_ = child<ui::ListView>(nodes::ContinueLayer::lvList);
    ui::WidgetPtr model;
    // The row is cloned before the list is emptied, because the list's first item is the only
    // template for the rows below.
    if (list_ && !list_->getItems().empty()) {
        model = list_->getItems().front()->cloneWidget();
        list_->removeAllItems();
    }
    onTap(nodes::ContinueLayer::btnClose, [] { LayerManager::removeLayer("ContinueLayer"); });
    onTap(nodes::ContinueLayer::btnTitle, [this] {
        auto title = child<ui::Button>(nodes::ContinueLayer::btnTitle);
        if (title && titleTapCloses(*title)) LayerManager::removeLayer("ContinueLayer");
    });
    // The close handlers are already attached here, so a layout without a row still gives a screen
    // that can be closed.
    if (!list_ || !model) {
        engine::log().warn("ContinueLayer: the layout has no list row");
        return;
    }
    const int count = sign().consecutivenum();
    const auto& rows = GCfg("consecutiveRewards");
    for (std::size_t i = 1; i <= rows.size(); ++i) {
        // byPosition counts from 1, so a row's position in the table is also its day number.
        const auto& data = *rows.byPosition(i);
        const int day = static_cast<int>(i);
        cards_.push_back(sign_in::cardsOf(data, false));
        auto row = model->cloneWidget();
        if (auto t = std::dynamic_pointer_cast<ui::Text>(viewnodes::under(*row, nodes::ContinueLayer::labDay)))
            t->setString(TT(kDayBefore).text() + std::to_string(day) + TT(kDayAfter).text());
        if (auto t = std::dynamic_pointer_cast<ui::Text>(viewnodes::under(*row, nodes::ContinueLayer::labRun))) {
            t->setString(TT(kRun).text() + std::to_string(count));
            // With a run of 3, days 1 to 3 are green and day 4 onwards is red.
            const Rgb c = day <= count ? CLR::GREEN : CLR::RED;
            t->setTextColor({c.r, c.g, c.b, 255});
        }
        sign_in::showRewards(*row, data, cards_.back(), {});
        if (auto get = std::dynamic_pointer_cast<ui::Widget>(viewnodes::under(*row, nodes::ContinueLayer::btnGet)))
            korvane::onTap(*get, [this, day] { claim(day); });
        list_->pushBackCustomItem(row);
    }
    // Runs after the rows are in the list, since it finds its buttons through row().
    showClaimButtons();
}

void ContinueLayer::onEnter() {
    ViewClass::onEnter();
    events_.on(svr::S2C_CONTSIGN_CONSECUTIVE_REWARD_RECEIVED, &ContinueLayer::onReceived, this);
}

void ContinueLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

std::shared_ptr<ui::Widget> ContinueLayer::row(int day) const {
    // Day 1 is list index 0. The null past the last row is also what ends the loop in
    // showClaimButtons.
    if (!list_ || day < 1 || static_cast<std::size_t>(day) > list_->getItems().size()) return nullptr;
    return list_->getItems()[static_cast<std::size_t>(day - 1)];
}

void ContinueLayer::showClaimButtons() {
    const auto& s = sign();
    for (int day = 1; auto r = row(day); ++day) {
        auto get = std::dynamic_pointer_cast<ui::Button>(viewnodes::under(*r, nodes::ContinueLayer::btnGet));
        if (!get) continue;
        const auto state = sign_in::consecutiveButton(day, s.consecutivenum(), s.consecutivereceiveflag());
        get->setTitleText(TT(state.text).text());
        get->setEnabled(state.enabled);
        get->setBright(state.enabled);
    }
}

void ContinueLayer::claim(int day) {
    LayerManager::showLoading();
    // The request counts days from 0: a tap on day 1 sends 0.
    ProtoBuilder::sendC2SClaimConsecutiveSignReward(day - 1);
}

void ContinueLayer::onReceived(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    showClaimButtons();
}

}  // namespace korvane
