/*
 * Runs one spin of a three-reel machine whose symbols come from the server, with a single button
 * that first spins and later closes the popup. spinOrLeave sends the request and disables the
 * button; the answer passes through onSpinResult to onSpinResultFromServer, which gives the
 * machine its symbols and starts it. When the machine reports the end, onSlotSpinEnd highlights
 * the result, sets ready2GetReward_, reopens the button and sends the claim.
 */
#include "src/features/slots/DailyBonusLayer.h"

#include <random>

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/core/data/GConfig.h"
#include "src/ui/layout_nodes/DailyBonusLayer.h"
#include "src/net/requests/ItemRequests.h"

namespace korvane {
namespace {

namespace ui = engine::ui;
constexpr TextId kDailyBonusTitle = txt::slots::DailySlot, kSpin = txt::slots::Spin, kDone = txt::slots::Collect;
constexpr int kFillers = 24;  // filler symbols are rows 1 to 24 of the daily table
constexpr float kGap = 20, kTitleWidth = 200;

void showButton(ui::Button& button, bool on) {
    button.setEnabled(on);
    button.setBright(on);
}

}  // namespace

DailyBonusLayer::DailyBonusLayer(const engine::Value&) : ViewBase("DailyBonusLayer.csb") {
    if (auto title = child<ui::Text>(nodes::DailyBonusLayer::labTitle)) {
        title->setString(TT(kDailyBonusTitle).text());
        UtilTools::scaleInWidth(title, kTitleWidth);
    }
    if (auto get = child<ui::Button>(nodes::DailyBonusLayer::btnGet)) get->setTitleText(TT(kSpin).text());
    slots::MachineParams params;
    params.gap = kGap;
    // The generator is static, so it is seeded once and shared by later openings. Both bounds are
    // included: 1 and 24 can come up.
    params.filler = [] {
        static std::mt19937 random{std::random_device{}()};
        return std::uniform_int_distribution<int>(1, kFillers)(random);
    };
    params.rewardText = [](int id) {
        const auto* reward = GConfig::getDailyBonusReward(id);
        // A symbol with no row, or with a reward that is not a string, gives an empty text and a
        // warning.
        if (!reward || !reward->is_string()) {
            engine::log().warn("DailyBonusLayer: no reward for symbol {}", id);
            return std::string();
        }
        return reward->get<std::string>();
    };
    params.card = slots::CardStyle::Daily;
    // Both branches create machine_, on the layout's node or on a new one, because the methods
    // below use it without a null check.
    if (auto reels = child(nodes::DailyBonusLayer::reelsNode)) {
        machine_ = std::make_unique<slots::SlotMachine>(*reels, std::move(params), [this] { onSlotSpinEnd(); });
    } else {
        engine::log().warn("DailyBonusLayer: the layout has no reelsNode");
        auto holder = std::make_shared<engine::Node>();
        addChild(holder);
        machine_ = std::make_unique<slots::SlotMachine>(*holder, std::move(params), [this] { onSlotSpinEnd(); });
    }
    onTap(nodes::DailyBonusLayer::btnGet, &DailyBonusLayer::spinOrLeave);
}

void DailyBonusLayer::onEnter() {
    ViewBase::onEnter();
    events_.on(svr::S2C_SPIN_DAILY_SLOT_RESULT, &DailyBonusLayer::onSpinResult, this);
}

void DailyBonusLayer::onExit() {
    events_.clear();
    ViewBase::onExit();
}

void DailyBonusLayer::spinOrLeave() {
    if (ready2GetReward_) {
        // removeFromParent may release the last other owner of this layer while its own tap
        // handler is still running.
        auto self = shared_from_this();  // alive until the tap is handled
        removeFromParent();
        return;
    }
    ProtoBuilder::sendC2SSpinDailySlot();
    // The button stays off until onSlotSpinEnd, so a second tap cannot send another spin.
    if (auto get = child<ui::Button>(nodes::DailyBonusLayer::btnGet)) showButton(*get, false);
    LayerManager::showLoading();
}

void DailyBonusLayer::onSpinResult(EventDispatcher&, const EventDispatcher::Args& args) {
    if (args.size() < 4) return;
    onSpinResultFromServer(static_cast<int>(args[0].asInt()), static_cast<int>(args[1].asInt()),
                           static_cast<int>(args[2].asInt()), static_cast<int>(args[3].asInt()));
}

void DailyBonusLayer::onSpinResultFromServer(int, int reel1, int reel2, int reel3) {
    LayerManager::removeLoading();
    // A result that comes while the reels are not waiting, or after the reward is shown, does not
    // restart them. The loading cover is lifted in either case.
    if (machine_->state() != slots::kSlotWaiting || ready2GetReward_) return;
    machine_->setResults({reel1, reel2, reel3});
    machine_->slotSpin();
}

void DailyBonusLayer::onSlotSpinEnd() {
    machine_->highlightResults();
    // Set before the button is enabled again, so that the next tap closes the popup instead of
    // asking for a spin.
    ready2GetReward_ = true;
    if (auto get = child<ui::Button>(nodes::DailyBonusLayer::btnGet)) {
        get->setTitleText(TT(kDone).text());
        showButton(*get, true);
    }
    ProtoBuilder::sendC2SClaimDailySlotReward();
}

}  // namespace korvane
