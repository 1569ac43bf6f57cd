/*
 * Runs one spin at a time as a round trip with the server. A tap on the spin button checks the
 * gold and sends the request; the result event hands three symbols to the reel machine; the
 * machine's end callback highlights them and sends the claim; the confirming event schedules the
 * reset that enables the button again. Two flags carry the state between these steps: resultTaken_
 * marks a claim still owed, and ready2GetReward_ bars a new spin from the reels' stop until the
 * reset. The constructor picks table and texts by slot kind and must set both before the machine's
 * callbacks use them.
 */
#include "src/features/slots/SlotMachinePopup.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/ui/layout_nodes/PopupSlot3X3.h"
#include "src/net/requests/ItemRequests.h"

namespace korvane {
namespace {

namespace ui = engine::ui;
constexpr TextId kSlotMachinePopupSpin = txt::slots::Spin, kSpareTitle = txt::slots::SparePartSlot,
                 kTankTitle = txt::slots::TankSlot;
constexpr TextId kTankDesc = txt::slots::SpinThreeReelsTanks, kTankNote = txt::slots::N200GoldPerSpin,
                 kSpareDesc = txt::slots::SpinThreeReelsSpare, kSpareNote = txt::slots::N400GoldPerSpin;
constexpr int kTankFillers = 300;
constexpr float kSlotMachinePopupGap = 80, kDescWidth = 600;
// Seconds the highlighted symbols stay on view after the claim is confirmed.
constexpr float kResetDelay = 1;

}  // namespace

SlotMachinePopup::SlotMachinePopup(const engine::Value& args) : ViewBase("PopupSlot3X3.csb") {
    slotId_ = static_cast<int>(args[0].asInt());
    if (slotId_ == mdl::Slot3X3::TankSlot) {
        table_ = "ActivityTankSlot";
    } else if (slotId_ == mdl::Slot3X3::SparePartSlot) {
        table_ = "ActivitySparePartSlot";
    } else {
        throw std::runtime_error("slotid 不正确");
    }
    brief_ = args[1].messageAs<proto::NormalActivityBriefProto>();
    const auto& brief = brief_;
    if (auto title = child<ui::Text>(nodes::PopupSlot3X3::labTitle)) {
        // The type's own title wins over the brief's text. With no brief, or another type whose
        // title is empty, the layout's title stays.
        const int type = brief ? brief->type() : -1;
        if (type == mdl::NormalActivityType::sparePartSlot) title->setString(TT(kSpareTitle).text());
        else if (type == mdl::NormalActivityType::tankSlot) title->setString(TT(kTankTitle).text());
        else if (brief && !brief->title().empty()) title->setString(brief->title());
    }
    const bool tank = slotId_ == mdl::Slot3X3::TankSlot;
    if (auto desc = child<ui::Text>(nodes::PopupSlot3X3::labDesc)) {
        desc->setWrapWidth(kDescWidth);
        desc->setString(TT(tank ? kTankDesc : kSpareDesc).text());
    }
    if (auto note = child<ui::Text>(nodes::PopupSlot3X3::labNote))
        note->setString(TT(tank ? kTankNote : kSpareNote).text());
    if (auto get = child<ui::Button>(nodes::PopupSlot3X3::btnGet)) get->setTitleText(TT(kSlotMachinePopupSpin).text());

    slots::MachineParams params;
    params.gap = kSlotMachinePopupGap;
    // The upper bound is kept at 1 or more because the distribution needs min <= max: an empty
    // table gives the range 1 to 1. The callbacks capture this, which is sound because the popup
    // owns the machine that holds them.
    params.filler = [this] {
        return std::uniform_int_distribution<int>(1, std::max(1, virtualTotalSymbol()))(random_);
    };
    params.rewardText = [this](int id) { return rewardTextOf(id); };
    params.bringToFront = true;
    params.card = slots::CardStyle::Slot3X3;
    engine::NodePtr reels = child(nodes::PopupSlot3X3::reelsNode);
    if (!reels) {
        engine::log().warn("PopupSlot3X3: the layout has no reelsNode");
        // The machine keeps only a reference to this node, so it is added as a child to stay alive
        // after the constructor returns.
        reels = std::make_shared<engine::Node>();
        addChild(reels);
    }
    machine_ = std::make_unique<slots::SlotMachine>(*reels, std::move(params), [this] { onSlotSpinEnd(); });
    onTap(nodes::PopupSlot3X3::btnClose, [this] {
        auto self = shared_from_this();  // alive until the tap is handled
        removeFromParent();
    });
    onTap(nodes::PopupSlot3X3::btnGet, [this] { spin(); });
}

int SlotMachinePopup::price() const {
    return slotId_ == mdl::Slot3X3::TankSlot ? UtilTools::TankSlotPrice : UtilTools::SparePartSlotPrice;
}

int SlotMachinePopup::virtualTotalSymbol() const {
    return slotId_ == mdl::Slot3X3::TankSlot ? kTankFillers : static_cast<int>(GCfg(table_).size());
}

// With a table of 12 rows, symbol 12 reads the row keyed "12" and symbol 13 gets a made-up tank.
// The null test on row comes first below, so the placeholder iterator is never compared.
std::string SlotMachinePopup::rewardTextOf(int symbolId) {
    if (symbolId > static_cast<int>(GCfg(table_).size())) return slots::madeUpTankEntry(random_);
    const auto* row = GCfg(table_).byKey(std::to_string(symbolId));
    const auto reward = row ? row->find("rewardItem") : nlohmann::json::const_iterator();
    if (!row || reward == row->end() || !reward->is_string()) {
        engine::log().warn("PopupSlot3X3: {} has no reward for symbol {}", table_, symbolId);
        return {};
    }
    return reward->get<std::string>();
}

void SlotMachinePopup::onEnter() {
    ViewBase::onEnter();
    events_.on(svr::S2C_SPIN_3X3_SLOT, &SlotMachinePopup::onSpinResult, this);
    events_.on(svr::S2C_3X3_SLOT_CLAIMED, &SlotMachinePopup::onClaimed, this);
}

void SlotMachinePopup::onExit() {
    // Unsubscribing comes first, so the reply to a claim sent here no longer reaches the popup.
    events_.clear();
    // The gold of a spin whose result came is spent: its rewards are claimed even when the reels never stop.
    if (resultTaken_) claim();
    ViewBase::onExit();
}

void SlotMachinePopup::showButton(bool on) {
    if (auto get = child<ui::Button>(nodes::PopupSlot3X3::btnGet)) {
        get->setEnabled(on);
        get->setBright(on);
    }
}

void SlotMachinePopup::spin() {
    // The machine is already waiting again once the reels stop, so its state alone would allow a
    // spin before the last one is claimed and reset. Gold equal to the price is enough.
    if (ready2GetReward_ || machine_->state() != slots::kSlotWaiting) return;
    if (price() > PlayerRules::getGold(Player::instance())) {
        LayerManager::createModal("GoldNotEnoughLayer", engine::Value::record({}));
        return;
    }
    ProtoBuilder::sendC2SSpin3X3Slot(slotId_);
    showButton(false);
    LayerManager::showLoading();
}

void SlotMachinePopup::onSpinResult(EventDispatcher&, const EventDispatcher::Args& args) {
    if (args.size() < 4) return;
    onSpinResultFromServer(static_cast<int>(args[0].asInt()), static_cast<int>(args[1].asInt()),
                           static_cast<int>(args[2].asInt()), static_cast<int>(args[3].asInt()));
}

void SlotMachinePopup::onSpinResultFromServer(int kind, int reel1, int reel2, int reel3) {
    if (kind != slotId_) return;
    // The loading cover goes before the state check, so a repeated result for this slot still
    // lifts it but cannot change a running spin.
    LayerManager::removeLoading();
    if (machine_->state() != slots::kSlotWaiting || ready2GetReward_ || resultTaken_) return;
    machine_->setResults({reel1, reel2, reel3});
    // Set only if the reels really start, since this flag is what lets a claim go out.
    resultTaken_ = machine_->slotSpin();
}

void SlotMachinePopup::onSlotSpinEnd() {
    machine_->highlightResults();
    // Must be set before the confirmation arrives, because onClaimedReward ignores it otherwise.
    ready2GetReward_ = true;
    claim();
}

void SlotMachinePopup::claim() {
    if (!resultTaken_) return;
    // Cleared before sending, so the end of the spin and a later exit send one claim between them.
    resultTaken_ = false;
    ProtoBuilder::sendC2SClaim3X3SlotReward(slotId_);
}

void SlotMachinePopup::onClaimed(EventDispatcher&, const EventDispatcher::Args& args) {
    if (args.empty()) return;
    onClaimedReward(static_cast<int>(args[0].asInt()));
}

void SlotMachinePopup::onClaimedReward(int kind) {
    if (kind != slotId_ || !ready2GetReward_) return;
    // ready2GetReward_ stays true through the delay, which keeps spin() blocked until slotReset
    // runs.
    scheduleOnce([this](float) { slotReset(); }, "slotReset", kResetDelay);
}

void SlotMachinePopup::slotReset() {
    machine_->resetHighlights();
    ready2GetReward_ = false;
    if (auto get = child<ui::Button>(nodes::PopupSlot3X3::btnGet)) get->setTitleText(TT(kSlotMachinePopupSpin).text());
    showButton(true);
}

}  // namespace korvane
