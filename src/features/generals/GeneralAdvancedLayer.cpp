/*
 * Merges a full set of free generals of one quality into a general of the next quality, and runs
 * the popup that picks cards for the slots. On entry the player's free cards are sorted into four
 * lists by quality; the current tab chooses the list, and the slots hold copies of its entries. An
 * advance goes out only with every slot filled, either paid in items or with gold for the missing
 * ones. The server's answer then plays an animation behind a touch catcher, after which the lists
 * are rebuilt and the slots emptied. The popup works on indexes into the list it was given and
 * hands the picked entries back to its owner.
 */
#include "src/features/generals/GeneralAdvancedLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/ui/Layout.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/generals/GeneralInfo.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/ui/layout_nodes/GeneralAdvancedLayer.h"
#include "src/ui/layout_nodes/PopupChooseGeneralBatch.h"
#include "src/net/requests/EquipmentRequests.h"

namespace korvane::generals {
namespace {

constexpr TextId kTitleText = txt::generals::AdvanceGenerals, kAutoText = txt::generals::AutoPick,
                 kAdvanceText = txt::generals::Advance2, kLine1Text = txt::generals::SixGeneralsMakeOne,
                 kLine2Text = txt::generals::General;
constexpr TextId kHelpText = txt::generals::SixFreeGeneralsOne, kFewText = txt::generals::PutSixGeneralsIn,
                 kPriceText = txt::generals::NotEnoughPayGold, kNoGoldText = txt::dialogs::NotEnoughGold,
                 kShortText = txt::generals::NotEnoughFreeGenerals;
constexpr TextId kChooserTitle = txt::generals::ChooseGenerals, kConfirmText = txt::settings::Confirm;
constexpr const char* kQualityIcons[] = {"general_star.png", "general_moon.png", "general_sun.png", "general_super.png",
                                         "general_ss.png"};
constexpr engine::Color4B kGreen{40, 229, 40, 255}, kRed{254, 0, 0, 255};
constexpr int kAnimationTag = 7;

// Out-of-range qualities are clamped to 1 to 5 before the table is read: 5 gives index 4, the last
// icon, and so does 7.
std::string qualityIcon(int quality) { return kQualityIcons[std::clamp(quality, 1, 5) - 1]; }

void showEmpty(GeneralView& view, int quality, bool withPlate) { view.showFrameOnly(quality, withPlate); }

// A quality without a known colour falls back to a default Rgb value; the alpha is always 255, so
// the name stays opaque.
void colourName(GeneralView& view, int quality) {
    const auto c = UtilTools::TankQuality(quality).value_or(Rgb{});
    view.nameLabel()->setTextColor({c.r, c.g, c.b, 255});
}

}  // namespace

// Items one advance costs, by the quality of the cards put in, which is also the tab number.
// Quality 1 falls to the default and costs none, so its advance never reaches the gold question.
int GeneralAdvancedLayer::itemsNeeded(int quality) {
    switch (quality) {
        case 2: return 10;
        case 3: return 20;
        case 4: return 40;
        default: return 0;
    }
}

GeneralAdvancedLayer::GeneralAdvancedLayer(const engine::Value&) : ViewClass("GeneralAdvancedLayer") {
    if (auto t = child<engine::ui::Text>(nodes::GeneralAdvancedLayer::labTitle)) t->setString(TT(kTitleText).text());
    if (auto b = child<engine::ui::Button>(nodes::GeneralAdvancedLayer::btnAuto)) {
        b->setTitleText(TT(kAutoText).text());
        UtilTools::btnTitleInWidth(b, 110);
    }
    if (auto b = child<engine::ui::Button>(nodes::GeneralAdvancedLayer::btnAdvance))
        b->setTitleText(TT(kAdvanceText).text());
    if (auto t = child<engine::ui::Text>(nodes::GeneralAdvancedLayer::labLine1)) t->setString(TT(kLine1Text).text());
    if (auto t = child<engine::ui::Text>(nodes::GeneralAdvancedLayer::labLine2)) t->setString(TT(kLine2Text).text());
    // Slot nodes are named from 1 while the arrays count from 0. A view is made and stored even
    // when the layout has no such node, because drawSlots() and onComposed() dereference every
    // entry of slotViews_ without a check.
    for (int i = 0; i < kSlots; ++i) {
        auto place = child("slot" + std::to_string(i + 1));
        auto view = GeneralView::create();
        view->setScale(0.7f);
        if (place) {
            view->setPosition(place->getPosition());
            if (auto parent = place->getParent()) parent->addChild(view, 2);
        }
        const int slot = i + 1;
        // The qualified name picks the free function that takes a button; inside this class a
        // plain onTap finds the member that takes a node name. The slot number is captured by
        // value, as the loop variable is gone when the tap comes.
        korvane::onTap(*view->getGeneralBtn(), [this, slot] { tapSlot(slot); });
        slotViews_[i] = view;
    }
    outputView_ = GeneralView::create();
    outputView_->setScale(0.8f);
    if (auto place = child(nodes::GeneralAdvancedLayer::outCard)) {
        outputView_->setPosition(place->getPosition());
        if (auto parent = place->getParent()) parent->addChild(outputView_, 2);
    }
    // No button acts while an advance plays.
    const auto unblocked = [this](std::function<void()> action) {
        // The check runs at each tap, not when the handler is bound, so one wrapper covers
        // animations that start later. Slot taps do not pass through here; tapSlot() makes the
        // same check itself.
        return [this, action = std::move(action)] {
            if (!touchBlocked()) action();
        };
    };
    onTap(nodes::GeneralAdvancedLayer::btnClose, unblocked([] { LayerManager::removeLayer("GeneralAdvancedLayer"); }));
    onTap(nodes::GeneralAdvancedLayer::btnTitle, unblocked([this] {
              auto title = child<engine::ui::Button>(nodes::GeneralAdvancedLayer::btnTitle);
              if (title && titleTapCloses(*title)) LayerManager::removeLayer("GeneralAdvancedLayer");
          }));
    const NodeName tabs[] = {nodes::GeneralAdvancedLayer::btnTab1, nodes::GeneralAdvancedLayer::btnTab2,
                             nodes::GeneralAdvancedLayer::btnTab3, nodes::GeneralAdvancedLayer::btnTab4};
    for (int quality = 1; quality <= 4; ++quality)
        onTap(tabs[quality - 1], unblocked([this, quality] { selectTab(quality); }));
    onTap(nodes::GeneralAdvancedLayer::btnAuto, unblocked([this] { autoFill(); }));
    onTap(nodes::GeneralAdvancedLayer::btnAdvance, unblocked([this] { advance(); }));
    onTap(nodes::GeneralAdvancedLayer::btnHelpInfo, unblocked([this] { showHelp(); }));
}

// Each entry starts again on tab 1 with an empty output. The lists must be built before
// autoFill(), which only copies from them.
void GeneralAdvancedLayer::onEnter() {
    ViewClass::onEnter();
    events_.on(svr::S2C_GENERAL_CARD_COMPOSED, &GeneralAdvancedLayer::onComposed, this);
    events_.on<svr::S2C_ITEM_NUM_CHANGE>(&GeneralAdvancedLayer::onItem, this);
    tab_ = 1;
    for (int t = 1; t <= 4; ++t)
        if (auto b = child<engine::ui::Button>("btnTab" + std::to_string(t))) b->setBright(t == tab_);
    buildLists();
    output_.reset();
    drawOutput();
    drawItemLine();
    autoFill();
}

void GeneralAdvancedLayer::onExit() {
    // Ends the subscriptions made in onEnter(), so they are not doubled when the layer is entered
    // again.
    events_.clear();
    ViewClass::onExit();
}

// Refills all four lists from the player's cards. Cards that are not free, have no config row or
// lie outside quality 1 to 4 are left out; quality 5 can be a result but never an ingredient.
// Without character info the lists stay empty, and the slots then draw as empty too.
void GeneralAdvancedLayer::buildLists() {
    for (auto& l : lists_) l.clear();
    const auto& info = Player::instance().charInfo;
    if (!info) return;
    for (const auto& card : info->generalcards().generalcards()) {
        if (!PlayerRules::isGeneralFree(card)) continue;
        const auto* row = generalRow(card.staticid());
        const auto quality = intField(row, "quality");
        if (!row || quality < 1 || quality > 4) continue;
        // List index is quality minus one, so tab 3 reads lists_[2].
        lists_[quality - 1].push_back({*row, card});
    }
}

// Switching tabs does not rebuild the lists, it only reads another one. The slots are refilled at
// once, so they never keep cards from the previous tab's list.
void GeneralAdvancedLayer::selectTab(int quality) {
    tab_ = std::clamp(quality, 1, 4);
    for (int t = 1; t <= 4; ++t)
        if (auto b = child<engine::ui::Button>("btnTab" + std::to_string(t))) b->setBright(t == tab_);
    output_.reset();
    drawOutput();
    drawItemLine();
    autoFill();
}

// Overwrites every slot, including ones the player picked by hand, with the first cards of the
// tab's list. A list of two cards fills slots 1 and 2 and clears the rest, and drawSlots() then
// gives the shortage notice.
void GeneralAdvancedLayer::autoFill() {
    const auto& list = lists_[tab_ - 1];
    for (int i = 0; i < kSlots; ++i)
        slots_[i] = static_cast<std::size_t>(i) < list.size() ? std::optional(list[i]) : std::nullopt;
    output_.reset();
    drawOutput();
    drawSlots(true);
}

// Redraws every slot from slots_. With notice set, one message appears if at least one slot is
// empty, however many are; callers pass false where an empty slot is expected, such as after the
// player takes a card out.
void GeneralAdvancedLayer::drawSlots(bool notice) {
    bool empty = false;
    for (int i = 0; i < kSlots; ++i) {
        auto& view = *slotViews_[i];
        if (slots_[i]) {
            view.showGeneral(slots_[i]->staticId());
            view.getGeneralBtn()->setTouchEnabled(true);
            colourName(view, static_cast<int>(intField(&slots_[i]->config, "quality", 1)));
        } else {
            empty = true;
            showEmpty(view, tab_, false);
            // An empty slot still answers a tap: the button stays, without a picture.
            view.getGeneralBtn()->loadTextures("general_empty.png", "general_empty.png", "general_empty.png");
            view.getGeneralBtn()->setOpacity(0);
            view.getGeneralBtn()->setVisible(true);
        }
        // The views are reused, so a slot that was empty still has opacity 0 from the branch above
        // and must be made visible again once it holds a card.
        if (slots_[i]) view.getGeneralBtn()->setOpacity(255);
    }
    if (notice && empty) LayerManager::createNotice({TT(kShortText)});
}

// Shows the composed general if output_ is set, otherwise an empty frame. The frame and the icon
// use the quality above the tab's: tab 2 takes quality 2 cards and shows 3. When the composed id
// has no config row, the frame is shown and the icon stays as it was.
void GeneralAdvancedLayer::drawOutput() {
    if (!outputView_) return;
    const int quality = tab_ + 1;
    if (output_) {
        const auto* row = generalRow(*output_);
        if (!row) {
            engine::log().error("GeneralAdvancedLayer:showComposedGeneral cannot find config for {}", *output_);
            showEmpty(*outputView_, quality, true);
            return;
        }
        outputView_->showGeneral(*output_);
        colourName(*outputView_, static_cast<int>(intField(row, "quality", 1)));
    } else {
        showEmpty(*outputView_, quality, true);
        outputView_->getGeneralBtn()->loadTextures("general_empty.png", "general_empty.png", "general_empty.png");
        outputView_->getGeneralBtn()->setOpacity(255);
        outputView_->getGeneralBtn()->setVisible(true);
    }
    if (auto icon = child<engine::ui::ImageView>(nodes::GeneralAdvancedLayer::imgQuality))
        icon->loadTexture(qualityIcon(quality));
}

// Uses the count passed in, or the player's current count when none is given. On tab 2 with 7
// items held it writes "10/" and a red "7"; from 10 upwards the held number is green.
void GeneralAdvancedLayer::drawItemLine(std::optional<int> held) {
    const int need = itemsNeeded(tab_);
    const int have = held.value_or(PlayerRules::getGeneralComposeItemNum(Player::instance()));
    if (auto t = child<engine::ui::Text>(nodes::GeneralAdvancedLayer::labNeed))
        t->setString(std::to_string(need) + "/");
    if (auto t = child<engine::ui::Text>(nodes::GeneralAdvancedLayer::labHeld)) {
        t->setString(std::to_string(have));
        t->setTextColor(have >= need ? kGreen : kRed);
    }
}

void GeneralAdvancedLayer::tapSlot(int slot) {
    if (slot < 1 || slot > kSlots || touchBlocked()) return;
    // A tap on a filled slot only takes its card out; the chooser opens on the next tap, when the
    // slot is empty.
    if (slots_[slot - 1]) {
        slots_[slot - 1].reset();
        drawSlots(false);
        return;
    }
    std::vector<AdvanceEntry> offered;
    // Cards already in a slot are held back, compared by instance id, so one card cannot be
    // offered for two slots. Two cards of the same general have separate instance ids and can both
    // be used.
    for (const auto& e : lists_[tab_ - 1])
        if (std::none_of(slots_.begin(), slots_.end(), [&](const auto& s) { return s && s->instId() == e.instId(); }))
            offered.push_back(e);
    // The limit counts all empty slots, not just the tapped one, so one visit to the chooser can
    // fill them all. It is at least 1 here, since the tapped slot is empty.
    const int limit = static_cast<int>(std::count(slots_.begin(), slots_.end(), std::nullopt));
    addChild(std::make_shared<PopupChooseGeneralBatch>(limit, std::move(offered), this), 50, "PopupChooseGeneralBatch");
}

// Entries go into the empty slots from the first one on, whichever slot was tapped. With slots 2
// and 5 empty and one entry, slot 2 gets it and 5 stays empty, which brings the shortage notice.
// Entries beyond the free slots are dropped.
void GeneralAdvancedLayer::addSelectedGenerals(const std::vector<AdvanceEntry>& entries) {
    std::size_t next = 0;
    for (auto& slot : slots_)
        if (!slot && next < entries.size()) slot = entries[next++];
    output_.reset();
    drawOutput();
    drawSlots(true);
}

// Every slot must be filled, as each one is dereferenced; advance() checks this first. The loading
// cover put up here is taken down by onComposed().
void GeneralAdvancedLayer::send() {
    std::vector<int> ids;
    for (const auto& s : slots_) ids.push_back(s->instId());
    ProtoBuilder::sendC2SComposeGeneralCard(ids);
    LayerManager::showLoading();
}

void GeneralAdvancedLayer::advance() {
    if (std::any_of(slots_.begin(), slots_.end(), [](const auto& s) { return !s; })) {
        LayerManager::createNotice({TT(kFewText)});
        return;
    }
    const auto& player = Player::instance();
    const int held = PlayerRules::getGeneralComposeItemNum(player), need = itemsNeeded(tab_);
    if (held >= need) return send();
    // Only the missing items are paid for: on tab 3, with 20 needed and 15 held, the price is 5
    // times kGoldPerItem. The multiplication is done in 64 bits.
    const std::int64_t price = std::int64_t{need - held} * kGoldPerItem;
    const auto* item = GCfg("ItemConfig").byKey(std::int64_t{kComposeItem});
    MessageBox::Params params;
    params.str = engine::Value(TF(kPriceText, {textField(item, "name"), price}).text());
    params.btnVisible = true;
    // The callback holds the layer weakly, so it neither keeps it alive nor uses it after it is
    // gone; in that case the confirmation does nothing.
    std::weak_ptr<engine::Node> weak = shared_from_this();
    params.sureCall = [weak, price] {
        auto self = std::static_pointer_cast<GeneralAdvancedLayer>(weak.lock());
        if (!self) return;
        // Gold is read again on confirmation, as it may have changed while the box was open,
        // whereas the price stays the one the player was shown.
        if (PlayerRules::getGold(Player::instance()) >= price) {
            self->send();
        } else {
            LayerManager::createNotice({TT(kNoGoldText)});
        }
    };
    addChild(MessageBox::create(std::move(params)), 60);
}

// The named catcher node is itself the flag: onComposed() adds it and its final callback removes
// it, so there is no separate boolean to keep in step.
bool GeneralAdvancedLayer::touchBlocked() const { return getChildByName("touchCatcher") != nullptr; }

// Handles the server's answer: the first argument is the id of the new general, 0 if there is
// none. The slots and lists keep their old content until the animation ends, so the cards that fly
// are the ones that were used up.
void GeneralAdvancedLayer::onComposed(EventDispatcher&, const EventDispatcher::Args& a) {
    LayerManager::removeLoading();
    const std::int64_t made = a.empty() ? 0 : a[0].asInt();
    auto catcher = engine::ui::Layout::create();
    catcher->setSize(engine::Director::instance().getVisibleSize());
    catcher->setTouchEnabled(true);
    catcher->setSwallowTouches(true);
    // The order 200 puts the catcher above the chooser at 50 and the message boxes at 60, and it
    // swallows touches over the whole visible area.
    addChild(catcher, 200, "touchCatcher");
    const auto target = outputView_ ? outputView_->getPosition() : engine::Vec2{};
    // Each card view glides to the output card and is then put straight back at its own place,
    // ready to be drawn as an empty slot.
    for (auto& view : slotViews_) {
        const auto home = view->getPosition();
        view->runAction(
            engine::Sequence::create(engine::MoveTo::create(kAnimationSeconds, target), engine::Place::create(home)));
    }
    // The wait equals the length of the flight, so the result appears as the cards arrive. The
    // lists are rebuilt because the player's cards have changed, and the catcher goes last, so no
    // tap can act on half-updated state.
    auto done = engine::Sequence::create(engine::DelayTime::create(kAnimationSeconds),
                                         engine::CallFunc::create([this, made] {
                                             output_ = made;
                                             drawOutput();
                                             buildLists();
                                             slots_.fill(std::nullopt);
                                             drawSlots(false);
                                             if (auto c = getChildByName("touchCatcher")) c->removeFromParent();
                                         }));
    done->setTag(kAnimationTag);
    runAction(done);
}

void GeneralAdvancedLayer::onItem(int item, int count) {
    // The count comes from the event itself, so the line does not depend on the player data being
    // updated first. Other items are ignored.
    if (item == kComposeItem) drawItemLine(count);
}

void GeneralAdvancedLayer::showHelp() {
    // The box's node name keeps a second help box from being stacked on the first.
    if (getChildByName("helpBox")) return;
    MessageBox::Params params;
    params.str = engine::Value(kHelpText);
    addChild(MessageBox::create(std::move(params)), 60, "helpBox");
}

// ---- the chooser -----------------------------------------------------------------------------------------

PopupChooseGeneralBatch::PopupChooseGeneralBatch(int limit, std::vector<AdvanceEntry> offered,
                                                 GeneralAdvancedLayer* owner)
    : ViewClass("PopupChooseGeneralBatch"), limit_(limit), offered_(std::move(offered)), owner_(owner) {
    if (auto t = child<engine::ui::Text>(nodes::PopupChooseGeneralBatch::labTitle))
        t->setString(TT(kChooserTitle).text());
    if (auto b = child<engine::ui::Button>(nodes::PopupChooseGeneralBatch::btnConfirm))
        b->setTitleText(TT(kConfirmText).text());
    list_ = child<engine::ui::ListView>(nodes::PopupChooseGeneralBatch::lvChoose);
    if (list_)
        list_->addEventListener([this](engine::ui::ScrollView*, engine::ui::ScrollView::EventType type) {
            if (type == engine::ui::ScrollView::EventType::BounceBottom) bounceBottom();
            if (type == engine::ui::ScrollView::EventType::BounceTop) bounceTop();
        });
    onTap(nodes::PopupChooseGeneralBatch::btnConfirm, &PopupChooseGeneralBatch::confirm);
    onTap(nodes::PopupChooseGeneralBatch::btnClose, [this] { removeFromParent(); });
    redraw();
}

// start_ is the 1-based number of the first offered card on show. With 30 offered and start_ at
// 21, ten remain (30 - 21 + 1), capped at kChooserWindow; nothing offered gives 0.
int PopupChooseGeneralBatch::shownCount() const {
    return std::clamp(static_cast<int>(offered_.size()) - start_ + 1, 0, kChooserWindow);
}

// Converts a 0-based place in the window to a 0-based index in offered_: with start_ at 21,
// position 3 is index 23. chosen_ stores these indexes, so ticks survive when the window moves.
bool PopupChooseGeneralBatch::ticked(int position) const {
    const int index = start_ - 1 + position;
    return std::find(chosen_.begin(), chosen_.end(), index) != chosen_.end();
}

void PopupChooseGeneralBatch::tick(int position, bool on) {
    if (position < 0 || position >= shownCount()) return;
    const int index = start_ - 1 + position;
    // Removing the index first keeps chosen_ free of duplicates and also does the whole work of
    // unticking.
    std::erase(chosen_, index);
    if (on) {
        // The newest tick goes to the front, so cutting the list to the limit drops the oldest.
        // With limit 2, ticking indexes 4, 7 and 9 gives {9, 7, 4}, then {9, 7}.
        chosen_.insert(chosen_.begin(), index);
        if (static_cast<int>(chosen_.size()) > limit_) chosen_.resize(static_cast<std::size_t>(std::max(0, limit_)));
    }
    // Needed even for a single tick, because the limit may just have unticked a card in another
    // box.
    syncTicks();
}

void PopupChooseGeneralBatch::syncTicks() {
    for (int p = 0; p < static_cast<int>(boxes_.size()); ++p)
        if (p < shownCount()) boxes_[p]->setSelected(ticked(p));
}

void PopupChooseGeneralBatch::redraw() {
    if (!list_) return;
    const int shown = shownCount();
    // Two cards to a row, rounded up: five cards need three rows, and the spare cell in the last
    // row is hidden below.
    const auto rows = static_cast<std::size_t>((shown + 1) / 2);
    while (list_->getItems().size() > rows) list_->removeLastItem();
    while (list_->getItems().size() < rows) {
        auto row = engine::ui::Layout::create();
        row->setSize({list_->getContentSize().width, kRowHeight});
        for (int c = 0; c < 2; ++c) {
            // The running size of cells_ is the cell's window position, captured for good by its
            // checkbox. Paging therefore needs no new listeners: tick() adds the current start_
            // each time.
            const int position = static_cast<int>(cells_.size());
            auto cell = GeneralView::create();
            cell->setScale(0.65f);
            cell->setPosition(row->getContentSize().width * (0.25f + 0.5f * static_cast<float>(c)), kRowHeight / 2);
            row->addChild(cell);
            auto box = std::make_shared<engine::ui::CheckBox>();
            box->loadTextures("adijiao.png", "", "selectedJ.png", "", "");
            box->setPosition(cell->getPosition().x + 50, kRowHeight - 30);
            box->addEventListener([this, position](engine::ui::CheckBox* b, engine::ui::CheckBox::EventType) {
                UtilTools::playSoundByName("click");
                tick(position, b->isSelected());
            });
            row->addChild(box);
            cells_.push_back(cell);
            boxes_.push_back(box);
        }
        list_->pushBackCustomItem(row);
    }
    for (int p = 0; p < static_cast<int>(cells_.size()); ++p) {
        const bool on = p < shown;
        cells_[p]->setVisible(on);
        boxes_[p]->setVisible(on);
        if (on) cells_[p]->showGeneral(offered_[static_cast<std::size_t>(start_ - 1 + p)].staticId());
    }
    syncTicks();
}

// Moves the window towards the end of the list when the player pulls past the bottom; without a
// further page nothing changes.
void PopupChooseGeneralBatch::bounceBottom() {
    const auto next = pageAtBottom(start_, static_cast<int>(offered_.size()));
    if (!next) return;
    const int d = (*next - start_) / 2;
    start_ = *next;
    redraw();
    // The cards last seen now sit d rows higher, so the list is scrolled back that far from its
    // bottom to keep them in view, less 100 to let some of the new ones show. A start moving from
    // 1 to 9 gives d = 4.
    if (list_ && d > 0) list_->setInnerContainerPosition({0, -kRowHeight * static_cast<float>(d) + 100});
}

void PopupChooseGeneralBatch::bounceTop() {
    const auto next = pageAtTop(start_, static_cast<int>(offered_.size()));
    if (!next) return;
    const int d = (start_ - *next) / 2;
    start_ = *next;
    redraw();
    if (list_ && d > 0) {
        const float inner = list_->getInnerContainerSize().height, visible = list_->getContentSize().height;
        // The mirror of the bottom case: the top of the list is at visible minus inner, the old
        // first row is now d rows below it, and 110 more leans towards the newly shown cards. The
        // inner height is read after redraw(), when the rows are settled.
        list_->setInnerContainerPosition({0, -(inner - kRowHeight * static_cast<float>(d) - visible) - 110});
    }
}

void PopupChooseGeneralBatch::confirm() {
    std::vector<AdvanceEntry> picked;
    // Entries go back newest tick first, and addSelectedGenerals() fills the slots in that order.
    for (int index : chosen_) picked.push_back(offered_[static_cast<std::size_t>(index)]);
    // Leaving the parent may release the last reference to this popup, so self keeps it alive
    // until owner_ has been read and called.
    auto self = shared_from_this();
    removeFromParent();
    if (owner_) owner_->addSelectedGenerals(picked);
}

}  // namespace korvane::generals
