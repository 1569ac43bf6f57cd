/*
 * Runs the equipment screen: a row of position buttons, the slots of the chosen position, its
 * attribute rows and the overall counts. Most drawing hangs on pos_: drawPosition fills the slots
 * from the items worn there and ends in drawAttributes, while drawCounts shows totals that don't
 * depend on it. The constructor has to gather the slots and arrange the buttons before the first
 * draw, since the draw methods walk those lists. Taps and swaps only send requests for worn items;
 * the server events bound in onEnter bring the redraw once the answers arrive. Screens opened from
 * a slot get a callable that refreshes this one.
 */
#include "src/features/equipment/EquipLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Sprite.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/equipment/EquipItemView.h"
#include "src/features/equipment/EquipRules.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/EquipmentRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/core/app/UtilFormats.h"
#include "src/ui/layout_nodes/ArmyEquipLayer.h"

namespace korvane {
namespace {

using EquipView::color3;
using EquipView::color4;
namespace EQR = EquipRules;

constexpr TextId kStorageText = txt::equipment::Storage, kAutoText = txt::equipment::AutoWear,
                 kUnusedText = txt::equipment::Unused, kMaterialText = txt::equipment::Material,
                 kPiecesText = txt::equipment::Pcs, kWornText = txt::equipment::Worn, kBestText = txt::equipment::Best;
// The width an occupied row's value text is fitted into.
constexpr float kValueWidth = 140;
// The order here is the position order, whatever numbers the node names carry: entry 0,
// imgLockLv5, is position 1, and entry 3, imgLockLv10, is position 4. The number of entries has to
// equal EQR::kPositions, or arrangePositions sets up no tapping or dragging.
constexpr NodeName kPositionNodes[] = {nodes::ArmyEquipLayer::imgLockLv5, nodes::ArmyEquipLayer::imgLockLv1,
                                       nodes::ArmyEquipLayer::imgLockLv6, nodes::ArmyEquipLayer::imgLockLv10,
                                       nodes::ArmyEquipLayer::imgLockLv2, nodes::ArmyEquipLayer::imgLockLv15};
struct SlotName {
    NodeName node;
    int buffType;
};
// Each buff type may stand here once. drawPosition puts an item into the first slot of its type,
// so a second slot of the same type would stay empty.
constexpr SlotName kSlots[] = {{nodes::ArmyEquipLayer::imgResistBg, mdl::EquipBuffType::IncreaseDeCrit},
                               {nodes::ArmyEquipLayer::imgAttackBg, mdl::EquipBuffType::IncreaseAttack},
                               {nodes::ArmyEquipLayer::imgTargetBg, mdl::EquipBuffType::IncreaseHit},
                               {nodes::ArmyEquipLayer::imgCriticalBg, mdl::EquipBuffType::IncreaseCrit},
                               {nodes::ArmyEquipLayer::imgLifeBg, mdl::EquipBuffType::IncreaseLife},
                               {nodes::ArmyEquipLayer::imgDodgeBg, mdl::EquipBuffType::IncreaseDodge}};

using viewnodes::under;

// The empty slot's picture by buff type 1 to 6.
constexpr const char* kEmptySlots[] = {"equipSlot1.png", "equipSlot2.png", "equipSlot3.png",
                                       "equipSlot4.png", "equipSlot5.png", "equipSlot6.png"};
constexpr float kShineFrameSeconds = 0.05f, kShinePause = 2;

// The position buttons' shine: eight frames, then a pause, over and over.
void addShine(const engine::NodePtr& button) {
    std::vector<std::string> frames;
    for (int i = 0; i <= 7; ++i) frames.push_back("BtnEffectShining" + std::to_string(i) + ".png");
    auto anim = engine::Animate::animationFromFrameNames(frames, kShineFrameSeconds);
    if (anim->frames.empty()) return;  // the sheet is not loaded: no shine, nothing else lost
    auto shine = engine::Sprite::createWithSpriteFrameName(frames[0]);
    shine->setName("shine");
    const auto size = button->getContentSize();
    const auto own = shine->getContentSize();
    // The shine is stretched on each axis by itself to cover the button: a 50 x 100 picture on a
    // 100 x 100 button is scaled by 2 and 1. A picture without a size is left unscaled, which
    // avoids dividing by zero.
    if (own.width > 0 && own.height > 0) shine->setScale(size.width / own.width, size.height / own.height);
    shine->setPosition(size.width / 2, size.height / 2);
    button->addChild(shine, 2);
    // One round takes 2.4 seconds: eight frames of 0.05 seconds make 0.4, then the pause of 2.
    shine->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::Animate::create(anim), engine::DelayTime::create(kShinePause))));
}

// Types count from 1 and the array from 0, so type 3 reads entry 2, "equipSlot3.png". A type
// outside 1 to 6 gets the plain picture instead of reading past the array.
std::string emptySlotPicture(int buffType) {
    return buffType >= 1 && buffType <= 6 ? kEmptySlots[buffType - 1] : "gWhite.png";
}

}  // namespace

EquipLayer::EquipLayer(const engine::Value& args) : FullScreenPageBase("ArmyEquipLayer.csb") {
    if (args.isRecord() && args["func"].isCallable()) func_ = args["func"];
    if (auto title = child<engine::ui::Text>(nodes::ArmyEquipLayer::labTitle))
        if (const auto* row = tableRows<BuildingConfigRow>().byKey(std::int64_t{mdl::BuildingType::EquipFactory}))
            title->setString(row->name);
    if (auto b = child<engine::ui::Button>(nodes::ArmyEquipLayer::btnEquipHouse))
        b->setTitleText(TT(kStorageText).text());
    if (auto b = child<engine::ui::Button>(nodes::ArmyEquipLayer::btnOnce)) b->setTitleText(TT(kAutoText).text());
    bindTaps();
    gatherSlots();
    arrangePositions();
    const auto& player = Player::instance();
    // Without character info the start position is worked out as for level 1.
    pos_ = EQR::startPosition(player.charInfo ? player.charInfo->lv() : 1);
    // This has to come before drawPosition. It writes the plates' texts in gray, and drawPosition
    // then turns the chosen one golden; the other way round the chosen plate would end up gray.
    drawBestLabels();
    drawPosition();
    drawCounts();
    showHelpButton();
}

void EquipLayer::bindTaps() {
    onTap(nodes::ArmyEquipLayer::btnClose, &EquipLayer::close);
    onTap(nodes::ArmyEquipLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::ArmyEquipLayer::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    onTap(nodes::ArmyEquipLayer::btnEquipHouse, [this] {
        auto parent = getParent() ? getParent()->shared_from_this() : nullptr;
        LayerManager::createLayer("EquipStorageLayer", parent, engine::Value::record({}));
    });
    onTap(nodes::ArmyEquipLayer::btnOnce, [this] {
        // With nothing unused no request goes out, so the loading cover must not go up either: it
        // is onAutoDressed, run by the server's answer, that takes it down.
        if (EQR::counts(Player::instance()).unused == 0) return;
        LayerManager::showLoading();
        ProtoBuilder::sendC2SAutoDressEquip4Position(pos_);
    });
    onTap(nodes::ArmyEquipLayer::btnInfo, [this] {
        LayerManager::createModal("SuitLayer", engine::Value::record({{"posId", engine::Value(pos_)}}));
    });
}

// The equipment slots and the attribute rows of the chosen position.
void EquipLayer::gatherSlots() {
    for (const auto& s : kSlots) {
        Slot slot;
        slot.buffType = s.buffType;
        slot.btn = child<engine::ui::Button>(s.node);
        if (slot.btn) {
            // The tap keeps the index and reads the slot when it fires, so it sees the item
            // drawPosition put there last. A copy of the slot taken here would stay empty for
            // good.
            const std::size_t index = equipBgs_.size();
            korvane::onTap(*slot.btn, [this, index] { openSlot(equipBgs_[index]); });
        }
        // A slot whose button is absent from the layout is still added; the draw methods skip its
        // node.
        equipBgs_.push_back(slot);
    }
    for (int k = 1; k <= EQR::kPositions; ++k) {
        AttributeView a;
        if (auto row = child("attr" + std::to_string(k))) {
            a.caption = under<engine::ui::Text>(*row, nodes::ArmyEquipLayer::labCaption);
            a.value = under<engine::ui::Text>(*row, nodes::ArmyEquipLayer::labValue);
            a.line = under(*row, nodes::ArmyEquipLayer::imgLine);
        }
        // A view is added even when the layout has no such row, so that attrs_[k] keeps matching
        // entry k of attributeRows.
        attrs_.push_back(a);
    }
}

// The position buttons: tapped to choose, dragged to swap.
void EquipLayer::arrangePositions() {
    std::vector<engine::NodePtr> buttons;
    for (NodeName name : kPositionNodes) {
        auto b = child(name);
        if (!b) {
            engine::log().error("ArmyEquipLayer.csb: no position button {}", name.name);
            continue;
        }
        buttons.push_back(b);
        addShine(b);
    }
    auto holder = child(nodes::ArmyEquipLayer::pnlMain);
    // It is all or nothing. If the third button were absent, the fourth would move up to index 2
    // and be taken for position 3, so with an incomplete set none are handed over.
    if (holder && buttons.size() == EQR::kPositions) {
        permutate_->init(buttons, holder);
        permutate_->setContains([](const engine::Node& node, engine::Vec2 point) {
            // The bounding box is in the parent's coordinates, so the point is converted to that
            // space before the test. A node without a parent is never hit.
            const auto* parent = node.getParent();
            return parent && node.getBoundingBox().containsPoint(parent->convertToNodeSpace(point));
        });
        permutate_->setHitCallback([this](engine::Node& node, engine::ui::TouchEventType) {
            // The position comes from the button's place in units(), not from its name: the button
            // at index 3 chooses position 4.
            const auto& units = permutate_->units();
            for (std::size_t k = 0; k < units.size(); ++k)
                if (units[k].get() == &node) {
                    UtilTools::playSoundByName("click");
                    selectPosition(static_cast<int>(k) + 1);
                }
        });
        permutate_->onSwap([this](std::size_t i, std::size_t j) { swapPositions(i, j); });
        // The redraw waits for the end of the slide. pos_ means a place and not a button, so a
        // swap leaves it alone and the redraw marks the button that units() holds at that place.
        permutate_->onSwapActionEnd([this] {
            drawPosition();
            drawCounts();
        });
    }
}

const std::vector<engine::NodePtr>& EquipLayer::positionButtons() const { return permutate_->units(); }

std::shared_ptr<engine::ui::Button> EquipLayer::getAutoWearButton() const {
    return child<engine::ui::Button>(nodes::ArmyEquipLayer::btnOnce);
}

// A position out of range is logged and the current choice stays, so pos_ keeps a value that the
// other methods can use as it is.
void EquipLayer::selectPosition(int position) {
    if (!EQR::validPosition(position)) {
        engine::log().warn("EquipLayer: position {} is not 1 to 6", position);
        return;
    }
    pos_ = position;
    drawPosition();
}

void EquipLayer::fullRefresh() {
    drawPosition();
    drawCounts();
}

// The callable may outlive the screen, since other screens hold it. It therefore keeps only a weak
// pointer and does nothing once the screen is gone. Don't call this from the constructor:
// shared_from_this works only once a shared pointer owns the object.
engine::Value EquipLayer::refreshCallable() {
    std::weak_ptr<engine::Node> self = shared_from_this();
    return engine::Value(engine::ValueCallable([self](const engine::ValueList&) {
        if (auto screen = std::static_pointer_cast<EquipLayer>(self.lock())) screen->fullRefresh();
        return engine::Value();
    }));
}

// Without a buff type this only recolours the label: its text and the plate's visibility stay as
// they were. drawAttributes relies on that to turn unchosen plates gray without losing what
// drawBestLabels wrote. A button without a label is left entirely alone, its plate included.
void EquipLayer::setPlate(const engine::NodePtr& button, std::optional<int> buffType, Rgb colour) {
    if (!button) return;
    auto plate = viewnodes::under(button, nodes::ArmyEquipLayer::imgPlate);
    auto label = under<engine::ui::Text>(*button, nodes::ArmyEquipLayer::labPlate);
    if (!label) return;
    if (buffType) {
        const auto text = EQR::buffNameText(*buffType);
        label->setString(TT(kBestText).text() + (text ? TT(*text).text() : std::string()));
    }
    label->setTextColor(color4(colour));
    if (buffType && plate) plate->setVisible(true);
}

void EquipLayer::drawBestLabels() {
    const auto& player = Player::instance();
    const auto& units = permutate_->units();
    // A position without a best buff is passed over and its plate stays as the layout has it.
    for (std::size_t k = 0; k < units.size(); ++k)
        if (const auto best = EQR::bestBuff(player, static_cast<int>(k) + 1)) setPlate(units[k], best, CLR::GRAY);
}

// Works in two passes: first each slot is emptied, then the worn items are drawn over the empty
// ones. The first pass can't be left out, because a slot whose item has moved away isn't visited
// by the second and would go on showing it.
void EquipLayer::drawPosition() {
    const auto& player = Player::instance();
    for (auto& slot : equipBgs_) {
        // The record is cleared before the button check, so a slot without a node doesn't keep an
        // old id.
        slot.instId.reset();
        slot.occupied = false;
        if (!slot.btn) continue;
        slot.btn->loadTextureNormal("gWhite.png");
        if (auto badge = slot.btn->getChildByName(UtilTools::kLevelNodeName)) badge->removeFromParent();
        UtilTools::addEffectByType(std::nullopt, slot.btn);
        if (auto pic = under<engine::ui::ImageView>(*slot.btn, nodes::ArmyEquipLayer::imgItem))
            pic->loadTexture(emptySlotPicture(slot.buffType));
    }
    for (const auto& item : EQR::wornAt(player, pos_)) {
        const int type = EQR::buffTypeOf(*item.row);
        // Items find their slot by buff type alone. One whose type no slot has is logged and left
        // out, and the rest are still drawn.
        auto slot = std::find_if(equipBgs_.begin(), equipBgs_.end(), [&](const Slot& s) { return s.buffType == type; });
        if (slot == equipBgs_.end()) {
            engine::log().warn("EquipLayer: item {} of buff type {} has no slot", item.instId, type);
            continue;
        }
        EquipView::drawFrame(slot->btn, "imgItem", item);
        // openSlot and onLevelChange read these two later to tell which item the slot shows.
        slot->instId = item.instId;
        slot->occupied = true;
    }
    drawAttributes();
}

void EquipLayer::drawAttributes() {
    const auto rows = EQR::attributeRows(Player::instance(), pos_);
    // Views and rows are matched by index, and the loop stops at the shorter list, so a difference
    // in length does no harm.
    for (std::size_t k = 0; k < attrs_.size() && k < rows.size(); ++k) {
        auto& view = attrs_[k];
        const auto& row = rows[k];
        view.buffType = row.buffType;
        view.occupied = row.occupied;
        // The first row stands out: occupied it is golden, while an occupied row below it is blue.
        // An unoccupied row is white wherever it stands.
        const Rgb mark = !row.occupied ? CLR::WHITE : (k == 0 ? CLR::GOLDEN : CLR::BLUE);
        if (view.caption) {
            view.caption->setString(TT(row.captionText).text());
            view.caption->setTextColor(color4(mark));
        }
        if (view.line) view.line->setColor(color3(mark));
        if (view.value) {
            view.value->setString(row.label);
            view.value->setTextColor(color4(row.occupied ? CLR::WHITE : CLR::GRAY));
            // Only an occupied row has a width to fit; the others pass none.
            UtilTools::scaleInWidth(view.value, row.occupied ? std::optional<float>(kValueWidth) : std::nullopt);
        }
    }
    // This also guards the rows.front() below, which must not be read when the list is empty.
    const bool best = !rows.empty() && rows.front().occupied;
    const auto& units = permutate_->units();
    for (std::size_t k = 0; k < units.size(); ++k) {
        const bool selected = static_cast<int>(k) + 1 == pos_;
        if (auto frame = std::dynamic_pointer_cast<engine::ui::ImageView>(units[k]))
            frame->loadTexture(selected ? "a_selected.png" : "a_unlock.png");
        if (auto outline = under<engine::ui::ImageView>(*units[k], nodes::ArmyEquipLayer::imgOutline))
            outline->loadTexture(selected ? "planeOutLine1.png" : "planeOutLine2.png");
        // The chosen plate gets the first row's buff and turns golden. Each other plate keeps its
        // text and turns gray, which also takes the gold off the one chosen before.
        if (selected && best) setPlate(units[k], rows.front().buffType, CLR::GOLDEN);
        else setPlate(units[k], std::nullopt, CLR::GRAY);
    }
}

void EquipLayer::drawCounts() {
    const auto c = EQR::counts(Player::instance());
    if (auto l = child<engine::ui::Text>(nodes::ArmyEquipLayer::labUnused))
        l->setString(TT(kUnusedText).text() + std::to_string(c.unused) + TT(kPiecesText).text());
    if (auto l = child<engine::ui::Text>(nodes::ArmyEquipLayer::labMaterial))
        l->setString(TT(kMaterialText).text() + std::to_string(c.material) + TT(kPiecesText).text());
    if (auto l = child<engine::ui::Text>(nodes::ArmyEquipLayer::labEquipsCount))
        l->setString(TT(kWornText).text() + "\n" + std::to_string(c.worn) + "/" + std::to_string(EQR::kWornMost));
    // The button's red mark counts both kinds together: 3 unused items and 5 materials give 8.
    if (auto b = child(nodes::ArmyEquipLayer::btnEquipHouse))
        UtilTools::AddRedTipsWithNormalizedPos(b, c.unused + c.material, {1, 1});
}

// An occupied slot opens the item's own window, anything else the list of items to choose from.
// The item must still be held and still be at pos_: if the slot was drawn with an item of position
// 2 that has since gone to position 5, the tap opens the list. The list then gets no "data" entry,
// as there is no worn item to name.
void EquipLayer::openSlot(const Slot& slot) {
    auto parent = getParent() ? getParent()->shared_from_this() : nullptr;
    // The slot's item is looked up again: it may have moved since the slot was drawn.
    const auto item = slot.instId ? EQR::findItem(Player::instance(), *slot.instId) : std::nullopt;
    if (slot.occupied && item && item->position == pos_) {
        const auto entry = engine::Value::record({{"instId", engine::Value(item->instId)}});
        LayerManager::createModal("CheckEquipLayer", engine::Value::record({{"eId", engine::Value(slot.buffType)},
                                                                            {"func", refreshCallable()},
                                                                            {"posId", engine::Value(pos_)},
                                                                            {"data", entry}}));
        return;
    }
    LayerManager::createLayer(
        "EquipViewLayer", parent,
        engine::Value::record(
            {{"eId", engine::Value(slot.buffType)}, {"func", refreshCallable()}, {"posId", engine::Value(pos_)}}));
}

// Takes places counted from 0, while the rules count positions from 1: a swap of places 0 and 3
// asks for the moves between positions 1 and 4. Indices past the end are ignored. The worn items
// aren't changed here; onMoved redraws when the server reports each move.
void EquipLayer::swapPositions(std::size_t i, std::size_t j) {
    auto& units = permutate_->units();
    if (i >= units.size() || j >= units.size()) return;
    // The buttons trade names with their places, so the button at place k always stands for position k + 1.
    const std::string a = units[i]->getName(), b = units[j]->getName();
    units[i]->setName(b);
    units[j]->setName(a);
    const auto sends = EQR::swapRequests(Player::instance(), static_cast<int>(i) + 1, static_cast<int>(j) + 1);
    for (const auto& [instId, position] : sends) ProtoBuilder::sendC2SDressEquip(instId, position);
}

void EquipLayer::close() {
    const engine::Value func = func_;  // the screen may be gone once it is closed
    // The opener's callback runs while this screen is still in place, and the removal comes last.
    func.call();
    LayerManager::removeLayer("EquipLayer");
}

// The subscriptions last from onEnter to onExit, which clears them all. Entering again therefore
// doesn't bind a handler twice, and a screen that has left gets no redraws.
void EquipLayer::onEnter() {
    FullScreenPageBase::onEnter();
    events_.on(svr::S2C_EQUIP_LEVEL_EXPERIENCE_CHANGE, &EquipLayer::onLevelChange, this);
    events_.on(svr::S2C_EQUIP_DRAWED, &EquipLayer::onCounts, this);
    events_.on(svr::S2C_EQUIP_REMOVE, &EquipLayer::onCounts, this);
    events_.on(svr::S2C_AUTO_DRESS_EQUIP_4_TROOP, &EquipLayer::onAutoDressed, this);
    // A swap's moves are answered after its slide may have ended; the position follows them as they come.
    events_.on(svr::S2C_POSITION_DRESSED_EQUIP, &EquipLayer::onMoved, this);
    events_.on(svr::S2C_POSITION_UNDRESSED_EQUIP, &EquipLayer::onMoved, this);
}

void EquipLayer::onExit() {
    events_.clear();
    FullScreenPageBase::onExit();
}

// Changes just the level badges of the occupied slots, without reloading frames and icons as
// drawPosition would. A slot whose item is no longer held keeps its badge. The counts and
// attribute rows are then drawn anew.
void EquipLayer::onLevelChange(EventDispatcher&, const EventDispatcher::Args&) {
    const auto& player = Player::instance();
    for (const auto& slot : equipBgs_) {
        if (!slot.occupied || !slot.instId || !slot.btn) continue;
        if (const auto item = EQR::findItem(player, *slot.instId))
            UtilTools::changeLevelNode(UtilTools::levelText(item->level), slot.btn);
    }
    drawCounts();
    drawAttributes();
}

void EquipLayer::onCounts(EventDispatcher&, const EventDispatcher::Args&) { drawCounts(); }

void EquipLayer::onMoved(EventDispatcher&, const EventDispatcher::Args&) { fullRefresh(); }

void EquipLayer::onAutoDressed(EventDispatcher&, const EventDispatcher::Args&) {
    // Takes down the cover that the auto-wear tap put up.
    LayerManager::removeLoading();
    fullRefresh();
}

}  // namespace korvane
