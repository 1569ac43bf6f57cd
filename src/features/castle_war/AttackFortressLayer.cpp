/*
 * Lists the troops coming to attack the player's legion and leads from a row to its target on the
 * world map. The constructor prepares the row model and sends the request; the answer arrives as
 * an event, which the popup hears only between onEnter and onExit. Each answer replaces troops_
 * and keys_ together, index by index, and then tells the row window the new count. The row window
 * calls back into fillRow with an index, so both lists must be complete before it is shown.
 */
#include "src/features/castle_war/AttackFortressLayer.h"

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/castle_war/AttackFortressRules.h"
#include "src/ui/SceneViews.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/widgets/RowWindow.h"
#include "src/ui/layout_nodes/SeekNearbyLayer.h"
#include "src/net/requests/LegionRequests.h"

namespace korvane {

namespace {
constexpr TextId kAttackFortressTitleText = txt::attackfortress::AttacksOnLegion, kLegionHeading = txt::reports::Legion,
                 kTargetHeading = txt::attackfortress::Target;
constexpr float kUnderlineHeight = 2;

using viewnodes::under;
}  // namespace

AttackFortressLayer::AttackFortressLayer(const engine::Value&) : ViewBase("SeekNearbyLayer.csb") {
    viewnodes::setText(child(nodes::SeekNearbyLayer::labTitle).get(), TT(kAttackFortressTitleText).text());
    if (auto b = child(nodes::SeekNearbyLayer::btnChange)) b->setVisible(false);
    if (auto list = child<engine::ui::ListView>(nodes::SeekNearbyLayer::lvNearby)) {
        // The layout's second row is this popup's; the first is the nearby list's.
        const auto& items = list->getItems();
        // The model is taken before removeAllItems empties the list. Without a second row an empty
        // layout serves as the model, so fillRow finds no labels in it.
        if (items.size() >= 2) rowModel_ = items[1];
        else engine::log().warn("AttackFortressLayer: the layout's list has no second row; rows stay empty");
        list->removeAllItems();
        list->setItemModel(rowModel_ ? rowModel_->cloneWidget() : engine::ui::Layout::create());
        rows_ = std::make_unique<RowWindow>(
            list, [this](engine::ui::Widget& row, std::size_t i) { fillRow(row, i); },
            [this](std::size_t i) -> const void* {
                // The key is a number carried in a pointer type: it is only an identity and must
                // never be dereferenced. An index past the end gives null.
                return i < keys_.size() ? reinterpret_cast<const void*>(keys_[i]) : nullptr;
            });
    }
    onTap(nodes::SeekNearbyLayer::btnClose, [this] {
        // Keeps the popup alive until the handler returns, since its parent may hold the last
        // reference.
        auto self = shared_from_this();
        removeFromParent();
    });
    ProtoBuilder::sendC2SGetGuildComingAttackTroops();
}

// Defined here, where RowWindow.h is included, because destroying the object made by make_unique
// needs its complete type.
AttackFortressLayer::~AttackFortressLayer() = default;

void AttackFortressLayer::onEnter() {
    ViewBase::onEnter();
    events_.on(svr::S2C_GUILD_COMING_ATTACK_TROOPS, &AttackFortressLayer::onComingAttacks, this);
}

void AttackFortressLayer::onExit() {
    events_.clear();
    ViewBase::onExit();
}

void AttackFortressLayer::onComingAttacks(EventDispatcher&, const EventDispatcher::Args& args) {
    // An event without arguments or without the expected message leaves m null; the rows already
    // shown then stay.
    auto m = args.empty() ? nullptr : args[0].messageAs<proto::MovingTroopsProto>();
    if (!m) {
        engine::log().warn("AttackFortressLayer: S2C_GUILD_COMING_ATTACK_TROOPS without its troops; list kept");
        return;
    }
    initFortressInfo(*m);
}

// If A had key 1, B had key 2 and the next free key is 3, an answer of A, A, C gives the keys 1, 3
// and 4. B is forgotten and would get a new key if it came back.
void AttackFortressLayer::initFortressInfo(const proto::MovingTroopsProto& answer) {
    troops_.assign(answer.movingtroops().begin(), answer.movingtroops().end());
    // Equal troops keep their keys (the first of equal ones only); any other takes a new key.
    std::unordered_map<std::string, std::uintptr_t> kept;
    keys_.clear();
    keys_.reserve(troops_.size());
    for (const auto& t : troops_) {
        // The serialized bytes stand for the whole troop, so a change in any field makes it a
        // different one with a new key.
        std::string bytes = t.SerializeAsString();
        const auto old = keyOf_.find(bytes);
        const bool reuse = old != keyOf_.end() && !kept.count(bytes);
        const std::uintptr_t key = reuse ? old->second : nextKey_++;
        keys_.push_back(key);
        // emplace does not overwrite, so of equal troops the first one's key is remembered for the
        // next answer.
        kept.emplace(std::move(bytes), key);
    }
    keyOf_ = std::move(kept);
    auto list = child<engine::ui::ListView>(nodes::SeekNearbyLayer::lvNearby);
    if (!list) return;
    if (rows_) rows_->show(troops_.size());
    list->scrollToTop(0.1f);
}

// Gives null when the layout had no list, as no row window was made then.
engine::ui::Widget* AttackFortressLayer::rowOf(std::size_t index) const {
    return rows_ ? rows_->rowOf(index) : nullptr;
}

std::size_t AttackFortressLayer::rowFills() const { return rows_ ? rows_->fills() : 0; }

// The index must be below troops_.size(), which is not checked here. A row may have shown another
// troop before, so each fill sets texts, underline and touch anew.
void AttackFortressLayer::fillRow(engine::ui::Widget& row, std::size_t index) {
    const auto& troop = troops_[index];
    viewnodes::setText(viewnodes::findIn(&row, nodes::SeekNearbyLayer::labAttackName),
                       AttackFortress::attackerName(troop));
    if (auto head = under<engine::ui::ImageView>(row, nodes::SeekNearbyLayer::imgHead)) {
        head->loadTexture(AttackFortress::headImage(troop));
        if (auto sub = head->getChildByName("subphoto_7")) sub->setVisible(false);
    }
    auto corps = under<engine::ui::Text>(row, nodes::SeekNearbyLayer::labCorps);
    auto corpsName = under<engine::ui::Text>(row, nodes::SeekNearbyLayer::labCorpsName);
    if (corps) corps->setString(TT(kLegionHeading).text());
    if (corpsName) corpsName->setString(AttackFortress::legionName(troop));
    UtilTools::resetLabelPos(corps, corpsName);

    auto pos = under<engine::ui::Text>(row, nodes::SeekNearbyLayer::labAttackPos);
    auto target = under<engine::ui::Text>(row, nodes::SeekNearbyLayer::labAttackPosName);
    if (pos) pos->setString(TT(kTargetHeading).text());
    // The rest of the row concerns the target label alone, including its tap.
    if (!target) return;
    const std::string text = AttackFortress::targetText(troop);
    target->setString(text);
    target->setTextColor({CLR::GOLDEN.r, CLR::GOLDEN.g, CLR::GOLDEN.b, 255});
    UtilTools::resetLabelPos(pos, target);
    // Without this, each refill of the row would add another underline on top of the old one.
    target->removeChildByName("underline");
    if (!text.empty()) {
        // Measured after setString, so the line matches the new text; as a child of the label it
        // moves along with it.
        const float width = target->getContentSize().width;
        auto line = UtilTools::getUnderLine(CLR::GOLDEN, width, kUnderlineHeight);
        line->setName("underline");
        line->setPosition(width / 2, 0);
        target->addChild(line);
    }
    // An empty target is as wide as nothing and takes no tap.
    korvane::onTap(*target, [this, index] { gotoTarget(index); }, {.clickSound = false});
    // Set in both directions, because a row whose last troop had no target must take taps again.
    target->setTouchEnabled(!text.empty());
}

void AttackFortressLayer::gotoTarget(std::size_t index) {
    // The tap handler keeps the index from when the row was filled, and a later answer may have
    // fewer troops.
    if (index >= troops_.size()) return;
    const int x = troops_[index].targetx(), y = troops_[index].targety();
    // Both the scene change and removeFromParent can release the popup, so it is held until the
    // end.
    auto self = shared_from_this();
    // Centred before the switch, so a first visit's world guide started by it still shows the base first.
    if (auto* world = dynamic_cast<GameWorldViews*>(LayerManager::live("GameWorldLayer").get())) world->gotoTile(x, y);
    LayerManager::changeScene(SceneType::kWorld);
    removeFromParent();
}

}  // namespace korvane
