// The main scene's start-up popups and the player model's way into the queue.
#include "engine/core/Log.h"
#include "engine/platform/UserDefault.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/CustomSTR.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/TextIds.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"

namespace korvane {
namespace {

// Opens the popup and lets the queue go on when it leaves the scene.
void openThenResume(const std::string& name, const engine::Value& args = {}) {
    // The tick that ran this step left the queue paused, so the popup's exit is what makes it
    // ALIVE again for the next step.
    if (auto popup = LayerManager::createModal(name, args)) popup->pushExitCall([] { LayerManager::popChainResume(); });
}

// A card whose reward of today is not claimed yet.
bool cardRewardDue(const proto::MonthlyCardProto& card, std::int64_t day) {
    // Both ends of the card's span count, and a claim blocks only its own day. With buyday 100,
    // expireday 130 and lastclaimedday 104, day 104 fails because 104 < 105, while days 105 to 130
    // pass.
    return day >= card.buyday() && day <= card.expireday() && day >= card.lastclaimedday() + 1;
}

// The legion war notice at most once per server day on this device.
void legionWarNotice() {
    const auto& info = Player::instance().charInfo;
    if (!info) return;
    const auto& castle = info->empiremainbldginfo();
    const char* key = nullptr;
    // Only the legion that won last time is told of the preparing state; the battle states below
    // concern every legion. Each phase stores its day under its own key, so the preparing notice
    // does not use up the battle notice of the same day.
    if (castle.status() == mdl::EmpireBldgStatus::Preparing && info->guildid() == castle.lastwinnerguildid())
        key = "GuildWarTipDate&Preparing";
    const int status = castle.status();
    if (status == mdl::EmpireBldgStatus::OpenNoBattle || status == mdl::EmpireBldgStatus::OpenInBattle)
        key = "GuildWarTipDate&Battle";
    if (!key) return;
    auto& store = engine::UserDefault::instance();
    const std::int64_t day = Player::instance().getServerDay();
    if (store.getIntegerForKey(key, 0) >= day) return;
    // The day is written and flushed before the popup is made, so the notice counts as shown from
    // here on.
    store.setIntegerForKey(key, day);
    store.flush();
    // Its close action is the queue's check, which lets the queue go on no further.
    auto notice = LayerManager::createModal("PopupGuildWarNotice");
    if (auto* closable = dynamic_cast<ClosablePopup*>(notice.get()))
        closable->setOnClosed(&LayerManager::checkPopChains);
}

// The cross-server war notice at most once per server day and account.
void crossWarNotice() {
    // An open notice goes before the checks below, so none from an earlier run stays up when the
    // war is no longer active or today's notice was already shown.
    if (auto open = LayerManager::getModal("CrossWarPopupNotice")) open->removeFromParent();
    const auto& info = Player::instance().charInfo;
    if (!info || info->crosswaractive() == 0) return;
    auto& store = engine::UserDefault::instance();
    const std::string key = _KK("CrossWarNotice");
    std::int64_t shown = 0;
    try {
        // The day is kept as text, and the default "0" makes a first run parse cleanly. Text that
        // is no number, or one too large, throws and leaves shown at 0, the same as never shown.
        shown = std::stoll(store.getStringForKey(key, "0"));
    } catch (const std::exception&) {
        engine::log().warn("{}: not a day number; the notice shows again", key);
    }
    const std::int64_t day = Player::instance().getServerDay();
    if (day <= shown) return;
    auto notice = LayerManager::createModal("CrossWarPopupNotice");
    // The queue goes on when the player closes this notice, through the close action and not
    // through an exit call as in openThenResume.
    if (auto* closable = dynamic_cast<ClosablePopup*>(notice.get()))
        closable->setOnClosed([] { LayerManager::popChainResume(); });
    store.setStringForKey(key, std::to_string(day));
    store.flush();
}

}  // namespace

// Fills the queue from the player's state; without player data nothing is pushed. The conditions
// written here are judged now, although the steps run later, one per tick. The two war notices
// also judge their own conditions when their turn comes, so they see the state of that moment. The
// pushed priorities fix the order, not the order of the lines.
void LayerManager::initPopChains() {
    if (auto open = getModal("PopupGuildWarNotice")) open->removeFromParent();
    const auto& info = Player::instance().charInfo;
    if (!info) return;
    const std::int64_t day = Player::instance().getServerDay();
    if (info->ishungup())
        popChainPush(10, [] {
            openThenResume("Popup11", engine::Value::record({{"str", txt::common::BaseProsperityFellZero.id()}}));
        });
    if (info->has_monthlycard() && cardRewardDue(info->monthlycard(), day))
        popChainPush(12, [] { openThenResume("PopGetMonthlyCardReward"); });
    if (info->has_weeklycard() && cardRewardDue(info->weeklycard(), day))
        popChainPush(14, [] { openThenResume("PopGetWeeklyCardReward"); });
    // A spin on day 50 makes the bonus due again from day 51.
    if (day >= info->lastspindailyslotday() + 1)
        popChainPush(16, [] { openThenResume("DailyBonusLayer", engine::Value::record()); });
    if (!PlayerRules::isPaidPlayer(Player::instance()) && Global.canShowFirstChargeAndSecondDay)
        popChainPush(18, [] { openThenResume("FirstChargePop"); });
    const auto& sign = info->contsign();
    // Holds while the rewards taken are at most one behind the days counted: with cumulativenum 5,
    // 4 rewards give 6 > 5 and push the step, 3 give 5 > 5 and do not.
    if (sign.cumulativerewardnum() + 2 > sign.cumulativenum() && Global.canShowFirstChargeAndSecondDay)
        popChainPush(20, [] { openThenResume("SecondDayLogin"); });
    // Pushed without a condition, since the step returns by itself when there is no war or the day
    // was already used.
    popChainPush(21, crossWarNotice);
    if (info->guildid() != 0 && info->lv() > 60) popChainPush(22, legionWarNotice);
}

std::shared_ptr<ViewBase> LayerManager::createBuildingUpgradeVipDiscountModal(int fullPrice, int discountedPrice) {
    TextEntry text;
    // Equal prices count as no discount: 100 and 80 show both prices with the VIP level, 100 and
    // 100 show the plain text with 100. Either way the text carries discountedPrice.
    if (discountedPrice < fullPrice) {
        const auto& info = Player::instance().charInfo;
        const int vip = info ? info->vip().level() : 0;
        auto rich = _STR(TT(txt::rich::UpgradeNowWithVipDiscount)).format({fullPrice, discountedPrice, vip});
        rich.formatColor({CLR::GRAY, CLR::GREEN, CLR::RED});
        text = TextEntry(rich.items());
    } else {
        text = TF(txt::rich::UpgradeNowForGold, {discountedPrice});
    }
    MessageBox::Params params;
    params.btnVisible = true;
    params.entry = std::move(text);
    return showModal("Popup11", MessageBox::create(std::move(params)));
}

}  // namespace korvane
