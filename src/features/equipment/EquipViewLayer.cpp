/*
 * Shows the item worn in one slot above the items that could go there, and sends the requests to
 * dress or take off. current_ is the slot's item and chosen_ the one last picked from the rows. A
 * tap sends the request and puts up the loading cover; the server's event removes it, redraws the
 * panel and the rows from the player record and calls the opener's function. rows_, dressButtons_
 * and the list view are filled together by buildRows.
 */
#include "src/features/equipment/EquipViewLayer.h"

#include "engine/core/Log.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/equipment/CheckEquipLayer.h"
#include "src/features/equipment/EquipItemView.h"
#include "src/features/equipment/EquipItemWindow.h"
#include "src/features/equipment/EquipRules.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/requests/EquipmentRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/EquipViewLayer.h"

namespace korvane {
namespace {

constexpr TextId kEquipViewTitleText = txt::equipment::ChooseEquipment,
                 kEquipViewTipText = txt::equipment::NothingWornInSlot, kDownText = txt::equipment::TakeOff,
                 kEquipViewEmptyText = txt::equipment::OwnNoEquipmentKind, kDressText = txt::army::Equip,
                 kEquipViewDrawText = txt::equipment::Draw, kEquipViewMissionText = txt::equipment::Missions;
constexpr float kEquipViewDescWidth = 350;
constexpr EquipView::EmptyListPanel kEquipViewEmptyList{nodes::EquipViewLayer::btnAdd, nodes::EquipViewLayer::btnMiss,
                                                        "EquipViewLayer"};

using viewnodes::under;

}  // namespace

EquipViewLayer::EquipViewLayer(const engine::Value& args) : ViewClass("EquipViewLayer") {
    if (args.isRecord()) {
        eId_ = static_cast<int>(args["eId"].asInt());
        posId_ = static_cast<int>(args["posId"].asInt());
        if (args["func"].isCallable()) func_ = args["func"];
        // Stays empty when the slot holds nothing; the tip then takes the panel's place and a tap
        // on take off does nothing.
        current_ = entryInstId(args["data"]);
    }
    // Arguments out of range are logged and the screen still opens with them.
    if (!EquipRules::buffNameText(eId_)) engine::log().warn("EquipViewLayer: buff type {} is not 1 to 6", eId_);
    if (!EquipRules::validPosition(posId_)) engine::log().warn("EquipViewLayer: position {} is not 1 to 6", posId_);
    if (auto t = child<engine::ui::Text>(nodes::EquipViewLayer::labTitle)) t->setString(TT(kEquipViewTitleText).text());
    if (auto t = child<engine::ui::Text>(nodes::EquipViewLayer::labPosition))
        t->setString(EquipRules::positionText(posId_));
    if (auto t = child<engine::ui::Text>(nodes::EquipViewLayer::labTip)) t->setString(TT(kEquipViewTipText).text());
    if (auto t = child<engine::ui::Text>(nodes::EquipViewLayer::labEmpty)) t->setString(TT(kEquipViewEmptyText).text());
    if (auto b = child<engine::ui::Button>(nodes::EquipViewLayer::btnDown)) {
        b->setTitleText(TT(kDownText).text());
        b->setTitleFontSize(24);
    }
    if (auto b = child<engine::ui::Button>(nodes::EquipViewLayer::btnAdd))
        b->setTitleText(TT(kEquipViewDrawText).text());
    if (auto b = child<engine::ui::Button>(nodes::EquipViewLayer::btnMiss))
        b->setTitleText(TT(kEquipViewMissionText).text());
    list_ = child<engine::ui::ListView>(nodes::EquipViewLayer::lvRows);
    if (auto t = child(nodes::EquipViewLayer::rowTemplate)) {
        // Held here so that the row survives its removal from the tree; buildRows clones it per
        // item.
        template_ = t;
        t->removeFromParent(true);
    }
    kEquipViewEmptyList.bindTaps(*this, &EquipViewLayer::rebuildRows);
    onTap(nodes::EquipViewLayer::btnClose, &EquipViewLayer::close);
    onTap(nodes::EquipViewLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::EquipViewLayer::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    onTap(nodes::EquipViewLayer::btnDown, [this] {
        // Checked before the loading cover goes up: with no item no request is sent, so no event
        // would come to take the cover down.
        if (!current_) return;
        LayerManager::showLoading();
        ProtoBuilder::sendC2SUndressEquip(*current_);
    });
    // These come last because buildRows needs list_ and template_, which are set above.
    showCurrent();
    buildRows(Mode::Dress);
}

std::shared_ptr<engine::ui::Button> EquipViewLayer::dressButton(std::size_t row) const {
    return row < dressButtons_.size() ? dressButtons_[row] : nullptr;
}

// The panel and the tip replace each other. An empty slot and an id that the player record no
// longer has are handled alike: panel hidden, tip shown.
void EquipViewLayer::showCurrent() {
    auto panel = child(nodes::EquipViewLayer::pnlCurrent);
    const auto item = current_ ? EquipRules::findItem(Player::instance(), *current_) : std::nullopt;
    if (panel) {
        panel->setVisible(item.has_value());
        if (item) EquipView::drawItem(*panel, *item, kEquipViewDescWidth);
    }
    if (auto tip = child(nodes::EquipViewLayer::labTip)) tip->setVisible(!item);
}

void EquipViewLayer::buildRows(Mode mode) {
    const auto& player = Player::instance();
    // After taking off, current_ still holds the id of the item just removed. TakeOff mode
    // therefore passes no current item, so that this one is treated like the rest.
    const auto items = EquipRules::choiceRows(player, eId_, mode == Mode::Dress ? current_ : std::optional<int>());
    // The ids, the buttons and the list view are emptied together, as the old rows no longer match
    // the new items.
    rows_.clear();
    dressButtons_.clear();
    if (list_) list_->removeAllItems();
    for (const auto& item : items) {
        // Recorded before the view checks, so rows_ is complete even when the list or the template
        // is absent from the layout, and the empty panel below can rely on it.
        rows_.push_back(item.instId);
        if (!list_ || !template_) continue;
        auto row = std::dynamic_pointer_cast<engine::ui::Widget>(template_->clone());
        if (!row) continue;
        row->setVisible(true);
        EquipView::drawItem(*row, item, kEquipViewDescWidth);
        // Position 0 means not worn; the mark is then set to empty so that no text from the
        // template remains.
        if (auto mark = under<engine::ui::Text>(*row, nodes::EquipViewLayer::labPos))
            mark->setString(item.position != 0 ? EquipRules::positionText(item.position) : std::string());
        if (auto b = under<engine::ui::Button>(*row, nodes::EquipViewLayer::btnDress)) {
            b->setTitleText(TT(kDressText).text());
            // The tap comes long after the loop, so the handler keeps a copy of the id.
            const int id = item.instId;
            // Qualified because the class's own onTap would otherwise hide the free function that
            // takes a button.
            korvane::onTap(*b, [this, id] { dress(id); });
            dressButtons_.push_back(b);
        }
        list_->pushBackCustomItem(row);
    }
    kEquipViewEmptyList.show(*this, list_.get(), rows_.empty());
}

void EquipViewLayer::rebuildRows() { buildRows(Mode::Dress); }

// Remembers the pick for onDressed, which redraws the screen when the server answers. posId_ tells
// the server which slot the item goes to.
void EquipViewLayer::dress(int instId) {
    chosen_ = instId;
    current_ = instId;
    LayerManager::showLoading();
    ProtoBuilder::sendC2SDressEquip(instId, posId_);
}

void EquipViewLayer::close() { LayerManager::removeLayer("EquipViewLayer"); }

void EquipViewLayer::onEnter() {
    ViewClass::onEnter();
    events_.on(svr::S2C_POSITION_DRESSED_EQUIP, &EquipViewLayer::onDressed, this);
    events_.on(svr::S2C_POSITION_UNDRESSED_EQUIP, &EquipViewLayer::onUndressed, this);
}

void EquipViewLayer::onExit() {
    // Unsubscribed before the base class leaves, so no event reaches a screen that has been taken
    // down.
    events_.clear();
    ViewClass::onExit();
}

void EquipViewLayer::onDressed(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    // No pick was made on this screen, so there is nothing to redraw beyond removing the loading
    // cover.
    if (!chosen_) return;
    current_ = chosen_;
    showCurrent();
    buildRows(Mode::Dress);
    // Called after this screen is up to date, so the equipment screen behind it refreshes from the
    // same player record.
    func_.call();
}

void EquipViewLayer::onUndressed(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    if (!current_) return;
    // showCurrent is not used here: current_ is still set and the player still owns the item, so
    // it would draw the panel again. The swap to the tip is made by hand instead.
    if (auto panel = child(nodes::EquipViewLayer::pnlCurrent)) panel->setVisible(false);
    if (auto tip = child(nodes::EquipViewLayer::labTip)) tip->setVisible(true);
    buildRows(Mode::TakeOff);
    func_.call();
}

}  // namespace korvane
