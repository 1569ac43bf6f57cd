/*
 * Shows a movable window of days from the cumulativeRewards table and rebuilds the visible rows
 * whenever the window changes. The constructor keeps a template row and the reward cards of all
 * days, places the window by the first unclaimed day and draws it. A bounce at either end of the
 * list asks the sign_in rules for a new window and redraws. claim sends a request that names no
 * day, and its answer in onReceived places the window afresh. showRows draws from model_, cards_
 * and window_, so these must be set before it runs.
 */
#include "src/features/sign_in/OpenServiceLayer.h"

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewLang.h"
#include "src/features/sign_in/SignInRewards.h"
#include "src/ui/LayerManager.h"
#include "src/features/shop/ItemCells.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/OpenServiceLayer.h"
#include "src/net/requests/ItemRequests.h"

namespace korvane {
namespace {

namespace ui = engine::ui;
constexpr TextId kOpenServiceTitle = txt::signin::SignInCalendar, kExplain1 = txt::signin::EveryDaySignIn,
                 kExplain2 = txt::signin::RewardsClaimedInDay, kOpenDayBefore = txt::signin::SignInDay,
                 kOpenDayAfter = txt::signin::DaySuffix;
// In field order: slots 115 apart, a name box of 120 by 50 centred 68 below the slot, and both
// glow options on.
const sign_in::SlotLook kLook{115, 120, 50, 68, true, true};

// An empty message stands in while charInfo is null, so the window and button rules can run
// without a player record.
const proto::ContSignProto& signOpenService() {
    static const proto::ContSignProto none;
    const auto& c = Player::instance().charInfo;
    return c ? c->contsign() : none;
}

int days() { return static_cast<int>(GCfg("cumulativeRewards").size()); }

}  // namespace

OpenServiceLayer::OpenServiceLayer(const engine::Value&) : ViewClass("OpenServiceLayer") {
    if (auto head = child<ui::ImageView>(nodes::OpenServiceLayer::imgHead))
        head->loadTexture(ViewLang::getTex("leijidenglu.png"));
    if (auto t = child<ui::Text>(nodes::OpenServiceLayer::labTitle)) t->setString(TT(kOpenServiceTitle).text());
    if (auto t = child<ui::Text>(nodes::OpenServiceLayer::labExplain))
        t->setString(TT(kExplain1).text() + TT(kExplain2).text());
    list_ = child<ui::ListView>(nodes::OpenServiceLayer::lvList);
    // The template is kept in a member because showRows clones it again each time the window
    // moves.
    if (list_ && !list_->getItems().empty()) {
        model_ = list_->getItems().front()->cloneWidget();
        list_->removeAllItems();
    }
    onTap(nodes::OpenServiceLayer::btnClose, [] { LayerManager::removeLayer("OpenServiceLayer"); });
    onTap(nodes::OpenServiceLayer::btnTitle, [this] {
        auto title = child<ui::Button>(nodes::OpenServiceLayer::btnTitle);
        if (title && titleTapCloses(*title)) LayerManager::removeLayer("OpenServiceLayer");
    });
    if (!list_ || !model_) {
        engine::log().warn("OpenServiceLayer: the layout has no list row");
        return;
    }
    // With day 4 the first unclaimed and 10 rows, the window is 4 to 8; with 6 rows it is 4 to 6.
    window_ = sign_in::windowFrom(sign_in::firstUnclaimedDay(signOpenService()), days());
    // Cards are made once for the whole table, not just the window, so showRows can index them by
    // day - 1 wherever the window stands.
    for (const auto& row : GCfg("cumulativeRewards")) cards_.push_back(sign_in::cardsOf(row, true));
    list_->addEventListener([this](ui::ScrollView*, ui::ScrollView::EventType e) {
        if (e == ui::ScrollView::EventType::BounceBottom) draggedPastBottom();
        if (e == ui::ScrollView::EventType::BounceTop) draggedPastTop();
    });
    showRows();
}

void OpenServiceLayer::onEnter() {
    ViewClass::onEnter();
    events_.on(svr::S2C_CONTSIGN_CUMULATIVE_REWARD_RECEIVED, &OpenServiceLayer::onReceived, this);
}

void OpenServiceLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

void OpenServiceLayer::showRows() {
    if (!list_ || !model_) return;
    list_->removeAllItems();
    const int n = days();
    const auto& s = signOpenService();
    // The bounds on day keep byPosition and cards_ inside the table. A window that ends before it
    // starts, such as the default 1 to 0, draws nothing.
    for (int day = window_.start; day <= window_.end && day <= n; ++day) {
        if (day < 1) continue;
        const auto& data = *GCfg("cumulativeRewards").byPosition(static_cast<std::size_t>(day));
        auto row = model_->cloneWidget();
        row->setTag(day);
        if (auto t = std::dynamic_pointer_cast<ui::Text>(viewnodes::under(*row, nodes::OpenServiceLayer::labDay)))
            t->setString(TT(kOpenDayBefore).text() + std::to_string(day) + TT(kOpenDayAfter).text());
        if (auto t = viewnodes::under(*row, nodes::OpenServiceLayer::labRun)) t->setVisible(false);
        sign_in::showRewards(*row, data, cards_[static_cast<std::size_t>(day - 1)], kLook);
        if (auto get = std::dynamic_pointer_cast<ui::Button>(viewnodes::under(*row, nodes::OpenServiceLayer::btnGet))) {
            const auto state = sign_in::cumulativeButton(day, s);
            get->setTitleText(TT(state.text).text());
            get->setEnabled(state.enabled);
            get->setBright(state.enabled);
            // The handler captures no day, because the server picks the day that a claim takes.
            korvane::onTap(*get, [this] { claim(); });
        }
        list_->pushBackCustomItem(row);
    }
}

void OpenServiceLayer::draggedPastBottom() {
    const auto moved = sign_in::pastBottom(window_, days());
    // No new window means no rebuild, so the list keeps its rows and scroll position.
    if (!moved) return;
    window_ = *moved;
    showRows();
    // After a move forward the list starts at its top, so reading goes on downwards through the
    // later days.
    list_->jumpToTop();
}

void OpenServiceLayer::draggedPastTop() {
    // Besides the table's size, this move takes the first unclaimed day into account, read afresh
    // from the player's record.
    const auto moved = sign_in::pastTop(window_, sign_in::firstUnclaimedDay(signOpenService()), days());
    if (!moved) return;
    window_ = *moved;
    showRows();
    // After a move back the list stands at its bottom, next to the days the player dragged away
    // from.
    list_->jumpToBottom();
}

void OpenServiceLayer::claim() {
    LayerManager::showLoading();
    ProtoBuilder::sendC2SClaimCumulativeSignReward();
}

void OpenServiceLayer::onReceived(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    // The window returns to the first unclaimed day even if the player had dragged it elsewhere,
    // and the rows are rebuilt with new button states.
    window_ = sign_in::windowFrom(sign_in::firstUnclaimedDay(signOpenService()), days());
    showRows();
}

}  // namespace korvane
